#include "layout/layeredlayout.h"

#include <gvc.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Graphviz keeps global state (its attribute dictionaries, the plugin list): one layout at a time.
std::mutex graphvizLock;

constexpr double PointsPerInch = 72.0;

std::string inches(float units)
{
    return std::to_string(double(units) / PointsPerInch);
}

float snap(double v)
{
    return float(std::round(v / LayeredLayout::Grid) * LayeredLayout::Grid);
}

float snapUp(double v)
{
    return float(std::ceil(v / LayeredLayout::Grid - 1e-6) * LayeredLayout::Grid);
}

void setAttribute(Agraph_t* graph, int kind, const char* name, const std::string& value)
{
    agattr(graph, kind, const_cast<char*>(name), const_cast<char*>(value.c_str()));
}

struct Placed
{
    int rank = 0;
    int order = 0; // place within its rank
    double top = 0; // downwards, when dot placed the boxes
};

// A Graphviz context with dot's layout and nothing else. The context gvContext() makes loads
// every installed plugin, the Pango text measurer among them, which keeps a pointer to the
// last font name across graphs and reads it after the graph that owned it is freed; the boxes'
// fields hold no text, so Graphviz's own estimate measures them as well.
GVC_t* dotContext()
{
    static void* const plugin = dlopen(VELMORA_GRAPHVIZ_PLUGIN_DIR "/libgvplugin_dot_layout.so.6", RTLD_NOW | RTLD_LOCAL);
    static void* const library = plugin ? dlsym(plugin, "gvplugin_dot_layout_LTX_library") : nullptr;
    if (!library)
        return nullptr;
    lt_symlist_t builtins[] = {{"gvplugin_dot_layout_LTX_library", library}, {nullptr, nullptr}};
    return gvContextPlugins(builtins, 0);
}

// Runs dot on the boxes; fills rank and vertical centre of each. False on failure.
bool runDot(const std::vector<LayeredLayout::Node>& nodes, const std::vector<LayeredLayout::Edge>& edges,
            std::vector<Placed>& placed)
{
    std::lock_guard<std::mutex> guard(graphvizLock);
    GVC_t* context = dotContext();
    if (!context)
        return false;
    Agraph_t* graph = agopen(const_cast<char*>("arrange"), Agdirected, nullptr);
    setAttribute(graph, AGRAPH, "rankdir", "LR");
    // The classic ranking of this Graphviz grows badly past a few hundred boxes; the newer
    // one is much faster and ranks the same way for graphs without clusters.
    setAttribute(graph, AGRAPH, "newrank", "true");
    setAttribute(graph, AGRAPH, "nodesep", inches(LayeredLayout::RowGap));
    setAttribute(graph, AGRAPH, "ranksep", inches(LayeredLayout::ColumnGap));
    // Dot stops once the boxes are placed, or on large models once the columns and their order
    // are known: its placement costs more than both together there and grows faster, and ours
    // (placeInColumns) does. The flows are routed by our own router.
    const bool dotPlaces = nodes.size() <= LayeredLayout::DotPlacementLimit;
    setAttribute(graph, AGRAPH, "phase", dotPlaces ? "3" : "2");
    setAttribute(graph, AGRAPH, "splines", "false");
    // A record of two stacks, inputs on the left and outputs on the right, gives every link
    // its own port, in the order the box spreads them along its edge.
    setAttribute(graph, AGNODE, "shape", "record");
    setAttribute(graph, AGNODE, "fixedsize", "true");
    setAttribute(graph, AGNODE, "margin", "0");
    Agsym_t* label = agattr(graph, AGNODE, const_cast<char*>("label"), const_cast<char*>(""));
    Agsym_t* width = agattr(graph, AGNODE, const_cast<char*>("width"), const_cast<char*>("1"));
    Agsym_t* height = agattr(graph, AGNODE, const_cast<char*>("height"), const_cast<char*>("0.5"));
    Agsym_t* tailPort = agattr(graph, AGEDGE, const_cast<char*>("tailport"), const_cast<char*>(""));
    Agsym_t* headPort = agattr(graph, AGEDGE, const_cast<char*>("headport"), const_cast<char*>(""));

    auto stack = [](char side, int count) {
        std::string text = "{";
        for (int k = 0; k < std::max(1, count); ++k)
            text += (k ? "|<" : "<") + std::string(1, side) + std::to_string(k) + ">";
        return text + "}";
    };
    std::vector<Agnode_t*> made(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string name = "n" + std::to_string(i);
        made[i] = agnode(graph, const_cast<char*>(name.c_str()), 1);
        agxset(made[i], width, const_cast<char*>(inches(nodes[i].width).c_str()));
        agxset(made[i], height, const_cast<char*>(inches(nodes[i].height).c_str()));
        const std::string fields = "{" + stack('i', nodes[i].inputs) + "|" + stack('o', nodes[i].outputs) + "}";
        agxset(made[i], label, const_cast<char*>(fields.c_str()));
    }
    for (const LayeredLayout::Edge& e : edges) {
        if (e.from == e.to)
            continue;
        Agedge_t* edge = agedge(graph, made[std::size_t(e.from)], made[std::size_t(e.to)], nullptr, 1);
        const int outputs = std::max(1, nodes[std::size_t(e.from)].outputs);
        const int inputs = std::max(1, nodes[std::size_t(e.to)].inputs);
        const std::string tail = "o" + std::to_string(std::clamp(e.fromPort, 0, outputs - 1)) + ":e";
        const std::string head = "i" + std::to_string(std::clamp(e.toPort, 0, inputs - 1)) + ":w";
        agxset(edge, tailPort, const_cast<char*>(tail.c_str()));
        agxset(edge, headPort, const_cast<char*>(head.c_str()));
    }

    const bool laidOut = gvLayout(context, graph, "dot") == 0;
    if (laidOut) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            placed[i].rank = ND_rank(made[i]);
            placed[i].order = ND_order(made[i]);
            placed[i].top = dotPlaces ? -ND_coord(made[i]).y - nodes[i].height / 2.0 : 0.0;
        }
        gvFreeLayout(context, graph);
    }
    agclose(graph);
    gvFreeContext(context);
    return laidOut;
}

double portOffset(float height, int port, int count)
{
    const int n = std::max(1, count);
    return double(height) * (std::clamp(port, 0, n - 1) + 1) / (n + 1);
}

// Heights of the boxes, column by column in the given order: each box is drawn towards where
// its links would run level (port to port), without two boxes of a column coming closer than
// the row gap. Alternating sweeps over the columns; each column is placed by least squares
// under its order (pooling adjacent violators).
std::vector<double> placeInColumns(const std::vector<LayeredLayout::Node>& nodes,
                                   const std::vector<LayeredLayout::Edge>& edges,
                                   const std::vector<std::vector<std::size_t>>& members)
{
    constexpr int Sweeps = 6;
    std::vector<double> top(nodes.size(), 0);
    // Offsets from a box's top to the top each link would have it at, by its other end.
    struct Pull
    {
        std::size_t other;
        double offset; // this top = other's top + offset
    };
    std::vector<std::vector<Pull>> pulls(nodes.size());
    for (const LayeredLayout::Edge& e : edges) {
        const auto from = std::size_t(e.from), to = std::size_t(e.to);
        if (from == to)
            continue;
        const double out = portOffset(nodes[from].height, e.fromPort, nodes[from].outputs);
        const double in = portOffset(nodes[to].height, e.toPort, nodes[to].inputs);
        pulls[to].push_back({from, out - in});
        pulls[from].push_back({to, in - out});
    }
    for (const std::vector<std::size_t>& column : members) {
        double y = 0;
        for (std::size_t i : column) {
            top[i] = y;
            y += nodes[i].height + LayeredLayout::RowGap;
        }
    }

    std::vector<double> floor, want, weight;
    std::vector<std::size_t> blockEnd;
    for (int sweep = 0; sweep < Sweeps; ++sweep) {
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::vector<std::size_t>& column = members[sweep % 2 == 0 ? k : members.size() - 1 - k];
            const std::size_t n = column.size();
            // z = top - least top under the order; the z must not decrease down the column.
            floor.assign(n, 0);
            for (std::size_t j = 1; j < n; ++j)
                floor[j] = floor[j - 1] + nodes[column[j - 1]].height + LayeredLayout::RowGap;
            std::vector<double> z(n), w(n);
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t i = column[j];
                double sum = 0;
                for (const Pull& p : pulls[i])
                    sum += top[p.other] + p.offset;
                z[j] = (pulls[i].empty() ? top[i] : sum / double(pulls[i].size())) - floor[j];
                w[j] = pulls[i].empty() ? 0.5 : double(pulls[i].size());
            }
            // Pool adjacent violators: blocks of equal z, each at its weighted mean.
            want.clear();
            weight.clear();
            blockEnd.clear();
            for (std::size_t j = 0; j < n; ++j) {
                want.push_back(z[j]);
                weight.push_back(w[j]);
                blockEnd.push_back(j + 1);
                while (want.size() > 1 && want[want.size() - 2] > want.back()) {
                    const double wa = weight[weight.size() - 2], wb = weight.back();
                    const double merged = (want[want.size() - 2] * wa + want.back() * wb) / (wa + wb);
                    want.pop_back();
                    weight.pop_back();
                    const std::size_t end = blockEnd.back();
                    blockEnd.pop_back();
                    want.back() = merged;
                    weight.back() = wa + wb;
                    blockEnd.back() = end;
                }
            }
            std::size_t j = 0;
            for (std::size_t b = 0; b < want.size(); ++b)
                for (; j < blockEnd[b]; ++j)
                    top[column[j]] = want[b] + floor[j];
        }
    }
    return top;
}

} // namespace

bool LayeredLayout::compute(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                            Result& result, const std::atomic<bool>* cancelled)
{
    result = Result();
    auto stopped = [cancelled] { return cancelled && cancelled->load(); };
    if (nodes.empty())
        return !stopped();
    for (const Edge& e : edges)
        if (e.from < 0 || e.to < 0 || std::size_t(e.from) >= nodes.size() || std::size_t(e.to) >= nodes.size())
            return false;

    std::vector<Placed> placed(nodes.size());
    if (stopped() || !runDot(nodes, edges, placed) || stopped())
        return false;

    // Ranks holding only bends of long links are dropped: columns of boxes, numbered from 0.
    std::vector<int> ranks;
    for (const Placed& p : placed)
        ranks.push_back(p.rank);
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    std::vector<int> column(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        column[i] = int(std::lower_bound(ranks.begin(), ranks.end(), placed[i].rank) - ranks.begin());
    const std::size_t columns = ranks.size();

    std::vector<float> columnWidth(columns, 0), leftRoom(columns, 0), rightRoom(columns, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto c = std::size_t(column[i]);
        columnWidth[c] = std::max(columnWidth[c], nodes[i].width);
        leftRoom[c] = std::max(leftRoom[c], nodes[i].leftRoom);
        rightRoom[c] = std::max(rightRoom[c], nodes[i].rightRoom);
    }
    // A label sits from the middle of its link rightwards, so the gap after the link's first
    // column must be twice as wide as the label.
    std::vector<float> labelRoom(columns, 0);
    for (const Edge& e : edges) {
        if (e.labelWidth <= 0)
            continue;
        const auto c = std::size_t(std::min(column[std::size_t(e.from)], column[std::size_t(e.to)]));
        labelRoom[c] = std::max(labelRoom[c], 2 * (e.labelWidth + LabelPad));
    }

    std::vector<float> columnLeft(columns, 0);
    float x = snapUp(leftRoom[0]);
    for (std::size_t c = 0; c < columns; ++c) {
        columnLeft[c] = x;
        if (c + 1 < columns) {
            // Free ends keep clear of the flows entering and leaving the columns beside them.
            const float ends = rightRoom[c] > 0 || leftRoom[c + 1] > 0 ? ColumnGap / 2 : 0.0f;
            const float gap = std::max({ColumnGap, rightRoom[c] + leftRoom[c + 1] + ends, labelRoom[c]});
            x = snapUp(x + columnWidth[c] + gap);
        }
    }

    // Each column in dot's order, placed, then on the grid; rounding never brings two boxes of
    // a column closer than half the row gap.
    std::vector<std::vector<std::size_t>> members(columns);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        members[std::size_t(column[i])].push_back(i);
    // With rank direction left to right, dot counts a rank's order from the bottom up.
    for (std::vector<std::size_t>& list : members)
        std::stable_sort(list.begin(), list.end(),
                         [&](std::size_t a, std::size_t b) { return placed[a].order > placed[b].order; });
    if (stopped())
        return false;
    std::vector<double> heights(nodes.size());
    if (nodes.size() <= DotPlacementLimit) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            heights[i] = placed[i].top;
    } else {
        heights = placeInColumns(nodes, edges, members);
    }

    std::vector<libQuend::Point> corners(nodes.size());
    float top = 0;
    bool first = true;
    for (std::size_t c = 0; c < columns; ++c) {
        float lowestBottom = 0;
        bool any = false;
        for (std::size_t i : members[c]) {
            float y = snap(heights[i]);
            if (any)
                y = std::max(y, snapUp(lowestBottom + RowGap / 2));
            any = true;
            lowestBottom = y + nodes[i].height;
            const float left = snap(columnLeft[c] + (columnWidth[c] - nodes[i].width) / 2.0);
            corners[i] = libQuend::Point(left, y);
            top = first ? y : std::min(top, y);
            first = false;
        }
    }
    for (libQuend::Point& p : corners)
        p.setY(p.getY() - top);
    if (stopped())
        return false;
    result.corners = std::move(corners);
    result.columns = std::move(column);
    return true;
}
