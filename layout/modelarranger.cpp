/*
 * Rearranges a model's functions, or a selected part of them, into columns along their flows. The
 * constructor copies boxes, flow ends, label widths and text box positions out of the model.
 * compute() then works on those copies: it derives an input order that doesn't depend on the order
 * of the model's lists except for full ties, hands boxes and links to LayeredLayout, places the
 * resulting block in the scene and moves free flow ends, placed labels and text boxes along with
 * it. The outcome is a pair of geometries, before and after, and the model changes only when the
 * latter is applied, as arrangeNow() does.
 */
#include "layout/modelarranger.h"

#include "layout/layeredlayout.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/scenepoint.h"
#include "scene/textbox.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// Folds one value into a running key. The result depends on the order of the calls, so callers
// sort a collection whose order carries no meaning before folding it in. The added constant makes
// even a zero value change a zero seed.
std::uint64_t mix(std::uint64_t seed, std::uint64_t value)
{
    // The 64-bit finaliser of MurmurHash3 over the running sum: cheap and well spread.
    std::uint64_t h = seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb93e2b7c1b5full;
    h ^= h >> 33;
    return h;
}

// An empty text gives the non-zero start value, so an empty name still contributes to a key.
std::uint64_t hashText(const std::string& text)
{
    // FNV-1a: std::hash may differ between library builds, this never does.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The bytes are taken as unsigned: a negative char, as in UTF-8 text beyond ASCII, would be
    // sign-extended and flip the upper bits of h as well.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Rounds to sixteenths of a unit, so that tiny differences in a size don't tell two functions
// apart: 10.0 and 10.03 both become 160, while 10.1 becomes 162.
std::uint64_t hashFloat(double v)
{
    return std::uint64_t(std::llround(v * 16.0));
}

// Width of a flow's label as the flow draws it: its name over its description in italics.
float labelWidth(const libQuend::Flow& flow, const QFontMetricsF& plain, const QFontMetricsF& italic)
{
    // Inner margin of a text item's document on each side.
    constexpr qreal DocumentMargin = 4;
    // Name and description are measured as one line each and the wider one counts. If both are
    // empty the result is 0 without margins, which the layout reads as no label; a widest text of
    // 50.3 gives 58.3 and is rounded up to 59.
    const qreal name = plain.horizontalAdvance(QString::fromStdString(flow.getName()));
    const qreal description = italic.horizontalAdvance(QString::fromStdString(flow.getDescription()));
    const qreal widest = std::max(name, description);
    return widest > 0 ? float(std::ceil(widest + 2 * DocumentMargin)) : 0.0f;
}

// Rounds to the nearest grid line, halves away from zero: with a grid of 10, 14 becomes 10 and 15
// becomes 20.
float snapToGrid(double v)
{
    return float(std::round(v / LayeredLayout::Grid) * LayeredLayout::Grid);
}

// Distance from a point to the nearest part of the box, 0 when the point is inside or on the edge.
double distance(const QRectF& box, const QPointF& p)
{
    // At most one of the outer terms is positive. For a box from 0 to 100 and a point at x = 130
    // they are -130, 0 and 30, so dx is 30; for a point at 40 both are negative and the 0 wins.
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

// Takes the snapshot compute() works from. An empty scope means the whole model. The fonts come
// from QGuiApplication, so the application object must exist by now.
ModelArranger::ModelArranger(const FunctionalModel& model, const QList<libQuend::Function*>& scope)
    : m_wholeModel(scope.isEmpty())
{
    const std::list<libQuend::Function*>& functions = model.getFunctions();
    // From here on functions and flows refer to each other by position in m_functions and m_flows,
    // with -1 for a free end; this map turns the model's pointers into those positions.
    std::unordered_map<const libQuend::Function*, int> index;
    index.reserve(functions.size());
    m_functions.reserve(functions.size());
    m_flows.reserve(model.getFlows().size());
    for (libQuend::Function* function : functions) {
        FunctionData data;
        data.function = function;
        const libQuend::Rect r = function->getRect();
        data.box = QRectF(r.x, r.y, r.width, r.height);
        data.functionality = function->getFunctionality();
        data.inScope = m_wholeModel;
        // Must come before the push_back, while the size still equals the position the new entry
        // will get.
        index.emplace(function, int(m_functions.size()));
        m_functions.push_back(std::move(data));
    }
    for (libQuend::Function* function : scope) {
        // Functions that are not in the model are ignored, and one listed twice is just marked
        // twice. m_scope is built from the marks below, so it has no duplicates and follows the
        // model's order.
        const auto found = index.find(function);
        if (found != index.end())
            m_functions[std::size_t(found->second)].inScope = true;
    }
    for (std::size_t i = 0; i < m_functions.size(); ++i)
        if (m_functions[i].inScope)
            m_scope.push_back(int(i));

    QFont italicFont = QGuiApplication::font();
    italicFont.setItalic(true);
    const QFontMetricsF plain(QGuiApplication::font());
    const QFontMetricsF italic(italicFont);

    for (libQuend::Flow* flow : model.getFlows()) {
        FlowData data;
        data.flow = flow;
        if (const libQuend::Function* from = flow->getPreviousFunction()) {
            // at() throws if a flow is attached to a function the model doesn't list, so attached
            // flows must never outlive their function's place in that list.
            data.from = index.at(from);
            // Ports are kept relative to the box's corner, so they can be added to whatever corner
            // the layout chooses. A port at (150, 30) on a box at (100, 10) is stored as (50, 20).
            data.startPortOffset = toScene(flow->getPreviousPoint()) - m_functions[std::size_t(data.from)].box.topLeft();
        }
        if (const libQuend::Function* to = flow->getNextFunction()) {
            data.to = index.at(to);
            data.endPortOffset = toScene(flow->getNextPoint()) - m_functions[std::size_t(data.to)].box.topLeft();
        }
        // A text position of exactly (0, 0) counts as not placed, even when the text is movable.
        data.hasPlacedText = flow->getTextMovable() && flow->getTextPosition() != libQuend::Point(0, 0);
        data.textPosition = toScene(flow->getTextPosition());
        // The width goes to one of two fields because the two kinds of label need room in
        // different places: labelWidth widens the gap between columns, while placedLabelWidth
        // counts only towards the length of a free end.
        if (flow->getDisplayText())
            (data.hasPlacedText ? data.placedLabelWidth : data.labelWidth) = labelWidth(*flow, plain, italic);
        data.freeStart = toScene(flow->getPreviousPoint());
        data.freeEnd = toScene(flow->getNextPoint());
        std::uint64_t key = mix(hashText(flow->getName()), hashText(flow->getDescription()));
        key = mix(key, std::uint64_t(flow->getType()));
        // Records which ends are free: 1 for the start, 2 for the end, 3 for both. The functions
        // at the attached ends are left out here; contentKeys() brings them in.
        key = mix(key, (data.from < 0 ? 1u : 0u) | (data.to < 0 ? 2u : 0u));
        data.key = key;
        const int flowIndex = int(m_flows.size());
        // The position of a flow in these lists is the port number compute() passes to the layout.
        // A flow from a function to itself is entered in both lists.
        if (data.from >= 0)
            m_functions[std::size_t(data.from)].outputs.push_back(flowIndex);
        if (data.to >= 0)
            m_functions[std::size_t(data.to)].inputs.push_back(flowIndex);
        m_flows.push_back(data);
    }
    for (TextBox* box : model.textBoxItems())
        m_textBoxes.push_back({box, box->pos()});

    QList<libQuend::Function*> scopeFunctions;
    for (int i : m_scope)
        scopeFunctions.append(m_functions[std::size_t(i)].function);
    m_before = ModelGeometry::capture(model, scopeFunctions);
    // Only the text boxes an arrangement may move belong to its geometry; compute() says which.
    m_before.textBoxes.clear();
}

// A key per function from its own content and, round by round, its neighbours' keys, so that
// functions are told apart without their position or the order they were made in.
std::vector<std::uint64_t> ModelArranger::contentKeys() const
{
    // First pass: text, size and the function's own flows. The tags 1 and 2 keep an incoming flow
    // from counting the same as an equal outgoing one.
    std::vector<std::uint64_t> keys(m_functions.size());
    for (std::size_t i = 0; i < m_functions.size(); ++i) {
        const FunctionData& f = m_functions[i];
        std::uint64_t key = mix(hashText(f.functionality), hashFloat(f.box.width()));
        key = mix(key, hashFloat(f.box.height()));
        std::vector<std::uint64_t> flows;
        for (int flow : f.inputs)
            flows.push_back(mix(1, m_flows[std::size_t(flow)].key));
        for (int flow : f.outputs)
            flows.push_back(mix(2, m_flows[std::size_t(flow)].key));
        // Sorted because mix() depends on order; otherwise the key would change with the order of
        // the model's flows.
        std::sort(flows.begin(), flows.end());
        for (std::uint64_t k : flows)
            key = mix(key, k);
        keys[i] = key;
    }

    // Takes its argument by value, since sorting the keys themselves would detach them from their
    // functions.
    auto distinct = [](std::vector<std::uint64_t> values) {
        std::sort(values.begin(), values.end());
        return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
    };
    std::size_t classes = distinct(keys);
    // Each round lets a key see one flow further. In a chain of five equal functions with equal
    // flows the first pass tells apart only the first, the middle three and the last; one round
    // later the second knows it follows the first and the fourth that it precedes the last, so all
    // five differ.
    for (int round = 0; round < 16 && classes < keys.size(); ++round) {
        // Written to a second vector so that every function sees its neighbours' keys from the
        // previous round. Updating in place would make the result depend on the order of the
        // functions.
        std::vector<std::uint64_t> next(keys.size());
        for (std::size_t i = 0; i < m_functions.size(); ++i) {
            std::vector<std::uint64_t> around;
            for (int flow : m_functions[i].inputs) {
                const FlowData& f = m_flows[std::size_t(flow)];
                // For a free end the index 0 merely keeps the access in range; the factor is then
                // 0, so no function's key gets in.
                around.push_back(mix(mix(1, f.key), keys[std::size_t(f.from < 0 ? 0 : f.from)] * (f.from >= 0)));
            }
            for (int flow : m_functions[i].outputs) {
                const FlowData& f = m_flows[std::size_t(flow)];
                around.push_back(mix(mix(2, f.key), keys[std::size_t(f.to < 0 ? 0 : f.to)] * (f.to >= 0)));
            }
            std::sort(around.begin(), around.end());
            std::uint64_t key = keys[i];
            for (std::uint64_t k : around)
                key = mix(key, k);
            next[i] = key;
        }
        const std::size_t nextClasses = distinct(next);
        keys.swap(next);
        // The old key is part of the new one, so apart from hash collisions groups can split but
        // not merge. An unchanged count means that further rounds would split nothing either, as
        // with fully symmetric functions.
        if (nextClasses == classes)
            break;
        classes = nextClasses;
    }
    return keys;
}

// Breadth-first search along the flows inside the scope, starting from functions that no function
// in the scope feeds. A function on a cycle without an entry from such a start, or one whose
// single feeder is itself, stays Unreached and so sorts last.
std::vector<int> ModelArranger::depths() const
{
    constexpr int Unreached = std::numeric_limits<int>::max();
    std::vector<int> depth(m_functions.size(), Unreached);
    std::vector<int> queue;
    for (int i : m_scope) {
        const bool fed = std::any_of(m_functions[std::size_t(i)].inputs.begin(), m_functions[std::size_t(i)].inputs.end(),
                                     [&](int flow) {
                                         const int from = m_flows[std::size_t(flow)].from;
                                         return from >= 0 && m_functions[std::size_t(from)].inScope;
                                     });
        if (!fed) {
            depth[std::size_t(i)] = 0;
            queue.push_back(i);
        }
    }
    // The queue grows inside the loop, so it is walked by index and the entry is copied; iterators
    // or references would be invalidated by push_back.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int i = queue[head];
        for (int flow : m_functions[std::size_t(i)].outputs) {
            const int to = m_flows[std::size_t(flow)].to;
            // The test for Unreached lets a function enter the queue once. That ends the search on
            // cycles and keeps the first depth found, which is the smallest.
            if (to >= 0 && m_functions[std::size_t(to)].inScope && depth[std::size_t(to)] == Unreached) {
                depth[std::size_t(to)] = depth[std::size_t(i)] + 1;
                queue.push_back(to);
            }
        }
    }
    return depth;
}

// How far out each free flow end goes. A label sits from the flow's middle rightwards, so a
// labelled free start must lie twice the label's width out to clear its function, and the
// labels of several free ends on one side are staggered so that they do not cover each other:
// the lowest end is the shortest, so that no label (which hangs below its flow) lies over a
// longer flow underneath.
std::vector<float> ModelArranger::freeLengths() const
{
    // A placed label of a free end moves with that end (see compute), so it needs the same room.
    auto shownWidth = [](const FlowData& flow) { return std::max(flow.labelWidth, flow.placedLabelWidth); };
    constexpr float Pad = LayeredLayout::LabelPad;
    // Twice the label and its pad, rounded up to the grid: a width of 35 gives 90, a width of 36
    // gives 92 and so 100.
    auto room = [](float width) { return float(std::ceil(2 * (width + Pad) / LayeredLayout::Grid)) * LayeredLayout::Grid; };
    std::vector<float> lengths(m_flows.size(), FreeEndLength);
    for (int i : m_scope) {
        const FunctionData& f = m_functions[std::size_t(i)];
        // Only free ends with a visible label are collected; the others keep FreeEndLength.
        std::vector<int> starts, ends;
        for (int flow : f.inputs)
            if (m_flows[std::size_t(flow)].from < 0 && shownWidth(m_flows[std::size_t(flow)]) > 0)
                starts.push_back(flow);
        for (int flow : f.outputs)
            if (m_flows[std::size_t(flow)].to < 0 && shownWidth(m_flows[std::size_t(flow)]) > 0)
                ends.push_back(flow);
        auto byPort = [&](bool start) {
            return [&, start](int a, int b) {
                const FlowData& fa = m_flows[std::size_t(a)];
                const FlowData& fb = m_flows[std::size_t(b)];
                // Scene y grows downwards, so the larger offset, the lower port, comes first and
                // gets the shortest length.
                return start ? fa.endPortOffset.y() > fb.endPortOffset.y() : fa.startPortOffset.y() > fb.startPortOffset.y();
            };
        };
        std::stable_sort(starts.begin(), starts.end(), byPort(true));
        std::stable_sort(ends.begin(), ends.end(), byPort(false));
        float reach = 0;
        // The rooms add up from the bottom. Labels 35 and 36 wide, lowest first, reach 90 and then
        // 190, each raised to FreeEndLength if that is more.
        for (int flow : starts) {
            reach += room(shownWidth(m_flows[std::size_t(flow)]));
            lengths[std::size_t(flow)] = std::max(FreeEndLength, reach);
        }
        reach = 0;
        for (int flow : ends) {
            lengths[std::size_t(flow)] = std::max(FreeEndLength, reach + room(shownWidth(m_flows[std::size_t(flow)])));
            reach = lengths[std::size_t(flow)];
        }
    }
    return lengths;
}

// Fills m_after and adds the text boxes that move to m_before. When it returns false, m_after is
// empty, whether the layout failed or the work was cancelled. A null pointer means it can't be
// cancelled.
bool ModelArranger::compute(const std::atomic<bool>* cancelled)
{
    m_after = ModelGeometry();
    const std::vector<std::uint64_t> keys = contentKeys();

    // Input order for the layout: by the number of flows from the nearest function fed by
    // nothing inside the scope, so that dot walks the flows from where they enter and a
    // cycle is broken at the flow that returns, then by content key, and functions with equal
    // content by place.
    const std::vector<int> depth = depths();
    std::vector<int> order = m_scope;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const FunctionData& fa = m_functions[std::size_t(a)];
        const FunctionData& fb = m_functions[std::size_t(b)];
        // The index comes last so that functions equal in everything else, place included, still
        // have a definite order.
        return std::make_tuple(depth[std::size_t(a)], keys[std::size_t(a)], fa.box.y(), fa.box.x(), a)
            < std::make_tuple(depth[std::size_t(b)], keys[std::size_t(b)], fb.box.y(), fb.box.x(), b);
    });
    // Inverse of order: the layout's number for each function, -1 for those outside the scope.
    std::vector<int> node(m_functions.size(), -1);
    for (std::size_t n = 0; n < order.size(); ++n)
        node[std::size_t(order[n])] = int(n);

    const std::vector<float> freeLength = freeLengths();
    std::vector<LayeredLayout::Node> nodes(order.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        const FunctionData& f = m_functions[std::size_t(order[n])];
        nodes[n].width = float(f.box.width());
        nodes[n].height = float(f.box.height());
        nodes[n].inputs = int(f.inputs.size());
        nodes[n].outputs = int(f.outputs.size());
    }
    // The constructor entered each attached flow in its function's list, so the search finds it.
    auto portOf = [](const std::vector<int>& flows, std::size_t flow) {
        return int(std::find(flows.begin(), flows.end(), int(flow)) - flows.begin());
    };
    std::vector<LayeredLayout::Edge> edges;
    for (std::size_t k = 0; k < m_flows.size(); ++k) {
        const FlowData& flow = m_flows[k];
        const int from = flow.from >= 0 ? node[std::size_t(flow.from)] : -1;
        const int to = flow.to >= 0 ? node[std::size_t(flow.to)] : -1;
        // A flow with both ends in the scope becomes a link, and one with a free end only reserves
        // room beside its box. A flow leading to a function outside the scope does neither, so it
        // has no influence on the columns.
        if (from >= 0 && to >= 0) {
            edges.push_back({from, to, portOf(m_functions[std::size_t(flow.from)].outputs, k),
                             portOf(m_functions[std::size_t(flow.to)].inputs, k), flow.labelWidth});
        } else if (from >= 0 && flow.to < 0) {
            nodes[std::size_t(from)].rightRoom =
                std::max(nodes[std::size_t(from)].rightRoom, freeLength[k] + LayeredLayout::LabelPad);
        } else if (to >= 0 && flow.from < 0) {
            nodes[std::size_t(to)].leftRoom =
                std::max(nodes[std::size_t(to)].leftRoom, freeLength[k] + LayeredLayout::LabelPad);
        }
    }
    // Links in the order of their ends in the layout's input, never in the model's list order.
    std::sort(edges.begin(), edges.end(), [](const LayeredLayout::Edge& a, const LayeredLayout::Edge& b) {
        return std::tie(a.from, a.fromPort, a.to, a.toPort) < std::tie(b.from, b.fromPort, b.to, b.toPort);
    });

    LayeredLayout::Result layout;
    if (!LayeredLayout::compute(nodes, edges, layout, cancelled))
        return false;

    // Where the block goes: its leftmost reach (a box or a free end beside it) and its top
    // at the workspace's margin, or for a selection where the selection's were.
    double layoutLeft = 1e300;
    // Without functions in the scope this stays at 1e300 and the origin is meaningless, but then
    // no box is left to use it.
    for (std::size_t n = 0; n < order.size(); ++n)
        layoutLeft = std::min(layoutLeft, double(layout.corners[n].getX() - nodes[n].leftRoom));
    QPointF origin(Margin - layoutLeft, Margin);
    if (!m_wholeModel && !order.empty()) {
        double left = 1e300, top = 1e300;
        for (std::size_t n = 0; n < order.size(); ++n) {
            const QRectF& box = m_functions[std::size_t(order[n])].box;
            // The free ends' new room is taken off the old box, so the reach compared here is
            // measured the same way as layoutLeft.
            left = std::min(left, box.left() - nodes[n].leftRoom);
            top = std::min(top, box.top());
        }
        origin = QPointF(snapToGrid(std::max(0.0, left)) - layoutLeft, snapToGrid(std::max(0.0, top)));
        // Down past any other function the block would overlap, as often as needed.
        for (bool moved = true; moved;) {
            // After each shift the check starts again from the first box, because the move may
            // have brought an earlier one onto another function.
            moved = false;
            for (std::size_t n = 0; n < order.size() && !moved; ++n) {
                const QRectF box(origin + toScene(layout.corners[n]), m_functions[std::size_t(order[n])].box.size());
                // Half the row gap on every side, 20 units with a gap of 40.
                const QRectF clear = box.adjusted(-LayeredLayout::RowGap / 2, -LayeredLayout::RowGap / 2,
                                                  LayeredLayout::RowGap / 2, LayeredLayout::RowGap / 2);
                for (const FunctionData& other : m_functions) {
                    if (other.inScope || !clear.intersects(other.box))
                        continue;
                    // Brings the top of the widened box half a gap below the obstacle. With its
                    // bottom at 200 and clear.top() at 150 the shift is 70, so the box itself
                    // starts at 240, a full row gap below. The shift is rounded up to whole grid
                    // steps and is at least one, so every pass makes progress and the loop ends.
                    const double shift = other.box.bottom() + LayeredLayout::RowGap / 2 - clear.top();
                    origin.setY(origin.y()
                                + std::ceil(std::max(shift, double(LayeredLayout::Grid)) / LayeredLayout::Grid)
                                    * LayeredLayout::Grid);
                    moved = true;
                    break;
                }
            }
        }
    }

    // Stays (0, 0) for functions outside the scope.
    std::vector<QPointF> moveBy(m_functions.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::size_t i = std::size_t(order[n]);
        const QPointF corner = origin + toScene(layout.corners[n]);
        m_after.functions.insert(m_functions[i].function, corner);
        moveBy[i] = corner - m_functions[i].box.topLeft();
    }

    for (std::size_t k = 0; k < m_flows.size(); ++k) {
        const FlowData& flow = m_flows[k];
        const bool fromMoves = flow.from >= 0 && m_functions[std::size_t(flow.from)].inScope;
        const bool toMoves = flow.to >= 0 && m_functions[std::size_t(flow.to)].inScope;
        if (flow.from < 0 && toMoves) {
            // The free end is set level with the port, freeLength away from the box, whatever its
            // height was before. It needs the new corner, so the functions must have been entered
            // in m_after first.
            const QPointF port = m_after.functions.value(m_functions[std::size_t(flow.to)].function) + flow.endPortOffset;
            m_after.freeStarts.insert(flow.flow, QPointF(port.x() - freeLength[k], port.y()));
        }
        if (flow.to < 0 && fromMoves) {
            const QPointF port =
                m_after.functions.value(m_functions[std::size_t(flow.from)].function) + flow.startPortOffset;
            m_after.freeEnds.insert(flow.flow, QPointF(port.x() + freeLength[k], port.y()));
        }
        // A placed label keeps its place beside the flow's free end, or else beside its function.
        if (flow.hasPlacedText && (fromMoves || toMoves)) {
            // With a free start, the condition above implies that the end function moves, so
            // freeStarts already holds the new point; the same goes for a free end. If both ends
            // are attached, the label follows the start function when that moves, otherwise the
            // end function.
            QPointF moved;
            if (flow.from < 0)
                moved = flow.textPosition + (m_after.freeStarts.value(flow.flow) - flow.freeStart);
            else if (flow.to < 0)
                moved = flow.textPosition + (m_after.freeEnds.value(flow.flow) - flow.freeEnd);
            else
                moved = flow.textPosition + moveBy[std::size_t(fromMoves ? flow.from : flow.to)];
            // Clamped so that a label never ends up at negative coordinates.
            m_after.textPositions.insert(flow.flow, QPointF(std::max(0.0, moved.x()), std::max(0.0, moved.y())));
        }
    }

    // A text box goes with its nearest function; ties go to the one higher up, then further left.
    for (const TextBoxData& box : m_textBoxes) {
        // The search covers functions outside the scope too, and uses the old boxes: a text box
        // that belongs to a function which stays must stay with it.
        int nearest = -1;
        double best = 0;
        for (std::size_t i = 0; i < m_functions.size(); ++i) {
            const double d = distance(m_functions[i].box, box.position);
            const FunctionData& f = m_functions[i];
            if (nearest < 0 || d < best
                || (d == best
                    && std::make_pair(f.box.y(), f.box.x())
                        < std::make_pair(m_functions[std::size_t(nearest)].box.y(),
                                         m_functions[std::size_t(nearest)].box.x()))) {
                nearest = int(i);
                best = d;
            }
        }
        if (nearest < 0 || !m_functions[std::size_t(nearest)].inScope)
            continue;
        const QPointF moved = box.position + moveBy[std::size_t(nearest)];
        m_after.textBoxes.insert(box.box, QPointF(std::max(0.0, moved.x()), std::max(0.0, moved.y())));
        // Entered on both sides for the same text boxes, so that comparing before and after
        // reflects real moves only.
        m_before.textBoxes.insert(box.box, box.position);
    }

    // The layout checks for cancellation itself; this catches a request made since then and drops
    // the finished result.
    if (cancelled && cancelled->load()) {
        m_after = ModelGeometry();
        return false;
    }
    return true;
}

// Does the whole job in one call, without a way to cancel. True also covers the case where
// everything was already in place; false means the layout failed and the model is untouched.
bool ModelArranger::arrangeNow(FunctionalModel* model, const QList<libQuend::Function*>& scope)
{
    ModelArranger arranger(*model, scope);
    if (!arranger.compute())
        return false;
    // An arrangement that changes nothing is not applied at all.
    if (arranger.after() != arranger.before())
        arranger.after().applyTo(model);
    return true;
}
