/*
 * Scores a set of routes against the ports they must join and the boxes around them. The measure
 * function first takes each route through cleaned, so that bends and segment counts do not depend
 * on how finely a straight line was split. Each remaining segment is tested against the boxes near
 * it, found through BoxBuckets, and the axis-aligned ones are also gathered into a horizontal and
 * a vertical list. Once every route has been read, those lists yield the figures that compare
 * routes with each other: crossings, overlaps and near parallels.
 */
#include "routequality.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace routingbench {

namespace {

// An axis-aligned piece reduced to one dimension, so that the same pair tests serve both
// directions: a horizontal piece has x values in a0 and a1 and its y in at, a vertical piece the
// reverse.
struct Segment
{
    double a0, a1; // along the segment, a0 < a1
    double at;     // the fixed coordinate
    // Index into the routes given to measure; the pair counts use it to skip pieces of the same
    // route.
    int route;
};

std::vector<RoutePoint> cleaned(const std::vector<RoutePoint>& route)
{
    std::vector<RoutePoint> out;
    for (const RoutePoint& p : route) {
        if (!out.empty() && out.back().x == p.x && out.back().y == p.y)
            continue;
        out.push_back(p);
        // A new point can make the one before it redundant: (0,0), (5,0), (9,0) becomes (0,0),
        // (9,0). Direction is not looked at, so a piece that doubles back along its own line is
        // shortened too.
        while (out.size() >= 3) {
            const RoutePoint& a = out[out.size() - 3];
            const RoutePoint& b = out[out.size() - 2];
            const RoutePoint& c = out[out.size() - 1];
            const bool vertical = a.x == b.x && b.x == c.x;
            const bool horizontal = a.y == b.y && b.y == c.y;
            if (!vertical && !horizontal)
                break;
            out.erase(out.end() - 2);
        }
    }
    return out;
}

// Buckets of boxes by a coarse grid so that box hits are not a full product.
class BoxBuckets
{
public:
    // Keeps a reference to the boxes and stores only indices, so the vector must outlive this
    // object and stay unchanged. A box is entered in every cell it touches.
    explicit BoxBuckets(const std::vector<BoxArea>& boxes) : m_boxes(boxes)
    {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            forCells(boxes[i].x, boxes[i].y, boxes[i].x + boxes[i].w, boxes[i].y + boxes[i].h,
                     [&](std::int64_t key) { m_cells[key].push_back(i); });
    }
    template <typename Visit>
    void near(double x0, double y0, double x1, double y1, Visit visit) const
    {
        // A box that spans several cells turns up once for each; without this list it would be
        // visited, and counted as a hit, more than once.
        std::vector<std::size_t> seen;
        forCells(x0, y0, x1, y1, [&](std::int64_t key) {
            auto it = m_cells.find(key);
            if (it == m_cells.end())
                return;
            for (std::size_t i : it->second)
                if (std::find(seen.begin(), seen.end(), i) == seen.end()) {
                    seen.push_back(i);
                    visit(m_boxes[i]);
                }
        });
    }

private:
    template <typename Visit>
    static void forCells(double x0, double y0, double x1, double y1, Visit visit)
    {
        // Rounding down keeps negative coordinates in their own cells: -5 falls in cell -1, where
        // a plain cast would give 0.
        const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / 200.0)); };
        for (std::int64_t cx = cell(std::min(x0, x1)); cx <= cell(std::max(x0, x1)); ++cx)
            for (std::int64_t cy = cell(std::min(y0, y1)); cy <= cell(std::max(y0, y1)); ++cy)
                visit(cx * 1000003 + cy);
    }
    const std::vector<BoxArea>& m_boxes;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

void overlaps(std::vector<Segment>& segments, Quality& q)
{
    // Pieces on the same line become neighbours, ordered by start, which the early break and the
    // length formula below both rely on.
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.at != b.at ? a.at < b.at : a.a0 < b.a0;
    });
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i + 1; j < segments.size() && segments[j].at == segments[i].at; ++j) {
            // Later pieces on this line start no earlier than this one, so none of them can reach
            // piece i either.
            if (segments[j].a0 >= segments[i].a1)
                break;
            if (segments[j].route == segments[i].route)
                continue;
            // The later start is that of j because of the sort: [0, 10] and [4, 15] share 10 - 4 =
            // 6.
            const double len = std::min(segments[i].a1, segments[j].a1) - segments[j].a0;
            if (len > 0) {
                ++q.overlapPairs;
                q.overlapLen += len;
            }
        }
    }
}

// Parallel segments of different routes whose lines are more than 0.001 and at most 1 apart
// and whose extents share more than 1 unit: they print as one smeared line.
void nearParallels(std::vector<Segment>& segments, Quality& q)
{
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.at != b.at ? a.at < b.at : a.a0 < b.a0;
    });
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // There is no break on a0 here, because the candidates lie on several lines and their
        // starts are not ordered across lines.
        for (std::size_t j = i + 1; j < segments.size() && segments[j].at - segments[i].at <= 1.0; ++j) {
            if (segments[j].route == segments[i].route || segments[j].at - segments[i].at <= 0.001)
                continue;
            const double shared = std::min(segments[i].a1, segments[j].a1) - std::max(segments[i].a0, segments[j].a0);
            if (shared > 1.0) {
                ++q.nearParallel;
                q.nearParallelLen += shared;
            }
        }
    }
}

// A horizontal (vertical) segment within 0.5 of a box's top or bottom (left or right) side
// line that shares more than 1 unit of length with that side.
bool onSide(bool isH, double at, double a0, double a1, const BoxArea& box)
{
    const double line0 = isH ? box.y : box.x, line1 = isH ? box.y + box.h : box.x + box.w;
    const double side0 = isH ? box.x : box.y, side1 = isH ? box.x + box.w : box.y + box.h;
    const bool near = std::fabs(at - line0) <= 0.5 || std::fabs(at - line1) <= 0.5;
    return near && std::min(a1, side1) - std::max(a0, side0) > 1.0;
}

} // namespace

// Entry r of ports belongs to route r, so ports needs at least as many entries as routes.
Quality measure(const std::vector<std::vector<RoutePoint>>& routes, const std::vector<Ports>& ports,
                const std::vector<BoxArea>& boxes)
{
    Quality q;
    BoxBuckets buckets(boxes);
    std::vector<Segment> horizontal, vertical;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const std::vector<RoutePoint> route = cleaned(routes[r]);
        if (route.size() >= 3)
            q.bends += static_cast<std::int64_t>(route.size()) - 2;
        const Ports& port = ports[r];
        const double manhattan = std::fabs(port.to.x - port.from.x) + std::fabs(port.to.y - port.from.y);
        q.lowerBound += manhattan;
        const auto far = [](const RoutePoint& a, const RoutePoint& b) { return std::hypot(a.x - b.x, a.y - b.y) > 0.001; };
        // The empty test comes first because front and back need at least one point.
        if (route.empty() || far(route.front(), port.from) || far(route.back(), port.to))
            ++q.endpointMismatch;
        double routeLength = 0;
        bool hit = false;
        for (std::size_t i = 1; i < route.size(); ++i) {
            const RoutePoint a = route[i - 1], b = route[i];
            ++q.segments;
            q.length += std::hypot(b.x - a.x, b.y - a.y);
            routeLength += std::hypot(b.x - a.x, b.y - a.y);
            const bool isH = a.y == b.y, isV = a.x == b.x;
            if (!isH && !isV)
                ++q.nonOrtho;
            const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            // The margin of 1 lets onSide see boxes in the next cell: a vertical line at x = 200.1
            // is within 0.5 of a box ending at 199.7, which lies one cell to the left.
            buckets.near(x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](const BoxArea& box) {
                // The comparisons are strict, so a straight segment that only touches a side, as
                // one leaving a port on the box edge does, is no hit. A slanted segment is judged
                // by its bounding rectangle.
                bool enters;
                if (isH)
                    enters = box.y < a.y && a.y < box.y + box.h && x0 < box.x + box.w && x1 > box.x;
                else if (isV)
                    enters = box.x < a.x && a.x < box.x + box.w && y0 < box.y + box.h && y1 > box.y;
                else
                    enters = x0 < box.x + box.w && x1 > box.x && y0 < box.y + box.h && y1 > box.y;
                if (enters) {
                    ++q.boxHits;
                    hit = true;
                }
                if ((isH || isV) && onSide(isH, isH ? a.y : a.x, isH ? x0 : y0, isH ? x1 : y1, box))
                    ++q.onBoxSide;
            });
            if (isH)
                horizontal.push_back(Segment{x0, x1, a.y, static_cast<int>(r)});
            else if (isV)
                vertical.push_back(Segment{y0, y1, a.x, static_cast<int>(r)});
        }
        if (hit)
            ++q.routesThroughBoxes;
        if (routeLength > manhattan + 100.0)
            ++q.detours;
    }
    // Proper crossings: vertical segments bucketed by x, each horizontal looks at the x range.
    std::vector<Segment> byX = vertical;
    std::sort(byX.begin(), byX.end(), [](const Segment& a, const Segment& b) { return a.at < b.at; });
    for (const Segment& h : horizontal) {
        // Both ends of the x range and of the vertical piece are excluded, so corners and T-joins
        // are not crossings: a horizontal from 0 to 10 ignores a vertical at x = 10.
        auto it = std::upper_bound(byX.begin(), byX.end(), h.a0, [](double v, const Segment& s) { return v < s.at; });
        for (; it != byX.end() && it->at < h.a1; ++it)
            if (it->route != h.route && it->a0 < h.at && h.at < it->a1)
                ++q.crossings;
    }
    overlaps(horizontal, q);
    overlaps(vertical, q);
    nearParallels(horizontal, q);
    nearParallels(vertical, q);
    return q;
}

} // namespace routingbench
