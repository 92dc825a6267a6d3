#include "router.h"

#include "libQuend/function.h"
#include "spatialindex.h"

#include <algorithm>
#include <cmath>

namespace libQuend {

namespace {

void appendPoint(std::vector<Point>& path, Point p)
{
    if (path.empty() || path.back() != p)
        path.push_back(p);
}

std::vector<Point> simplified(const std::vector<Point>& path)
{
    std::vector<Point> out;
    for (const Point& p : path) {
        appendPoint(out, p);
        // Drop a middle point that lies on a straight line with its neighbours.
        while (out.size() >= 3) {
            const Point& a = out[out.size() - 3];
            const Point& b = out[out.size() - 2];
            const Point& c = out[out.size() - 1];
            const bool vertical = a.getX() == b.getX() && b.getX() == c.getX();
            const bool horizontal = a.getY() == b.getY() && b.getY() == c.getY();
            if (!vertical && !horizontal)
                break;
            out.erase(out.end() - 2);
        }
    }
    return out;
}

} // namespace

Router::Router(const SpatialIndex& index)
    : m_index(index)
{
}

bool Router::segmentHitsBox(Point a, Point b) const
{
    const Rect area{std::min(a.getX(), b.getX()), std::min(a.getY(), b.getY()),
                    std::fabs(a.getX() - b.getX()), std::fabs(a.getY() - b.getY())};
    for (const Function* f : m_index.query(area)) {
        const Rect r = f->getRect();
        if (area.x < r.right() && r.x < area.right() && area.y < r.bottom() && r.y < area.bottom())
            return true;
        // A zero-width segment inside the box's open interior.
        if ((area.width == 0 || area.height == 0) && area.x > r.x && area.right() < r.right()
            && area.y > r.y && area.bottom() < r.bottom())
            return true;
    }
    return false;
}

bool Router::pathIsClear(const std::vector<Point>& path) const
{
    for (std::size_t i = 1; i < path.size(); ++i)
        if (segmentHitsBox(path[i - 1], path[i]))
            return false;
    return true;
}

std::vector<Point> Router::route(Point start, Point end)
{
    ++m_routeCount;
    const float sx = start.getX(), sy = start.getY();
    const float ex = end.getX(), ey = end.getY();

    std::vector<std::vector<Point>> candidates;
    if (ex - sx >= 2 * Clearance) {
        const float mx = std::round((sx + ex) / 2.0f);
        candidates.push_back({start, Point(mx, sy), Point(mx, ey), end});
    }
    // Round the far side: out to the right, across above or below, back in from the left.
    const float outX = sx + Clearance;
    const float inX = ex - Clearance;
    const float midY = std::round((sy + ey) / 2.0f);
    candidates.push_back({start, Point(outX, sy), Point(outX, midY), Point(inX, midY), Point(inX, ey), end});
    const float top = std::min(sy, ey) - 3 * Clearance;
    const float bottom = std::max(sy, ey) + 3 * Clearance;
    for (float y : {top, bottom})
        candidates.push_back({start, Point(outX, sy), Point(outX, y), Point(inX, y), Point(inX, ey), end});

    for (const auto& candidate : candidates) {
        std::vector<Point> path = simplified(candidate);
        if (pathIsClear(path))
            return path;
    }
    return simplified(candidates.front());
}

void Router::dumpTiles(std::ostream& out, float width, float height) const
{
    const int columns = std::max(1, static_cast<int>(std::ceil(std::max(width, 0.0f) / TileSize)));
    const int rows = std::max(1, static_cast<int>(std::ceil(std::max(height, 0.0f) / TileSize)));
    out << "tiles " << columns << " x " << rows << " of " << TileSize << " units\n";
    for (int r = 0; r < rows; ++r) {
        std::string line(static_cast<std::size_t>(columns), '.');
        const Rect band{0.0f, r * TileSize, columns * TileSize, TileSize};
        for (const Function* f : m_index.query(band)) {
            const Rect box = f->getRect();
            if (box.bottom() <= band.top() || box.top() >= band.bottom())
                continue;
            const int c0 = std::max(0, static_cast<int>(std::floor(box.left() / TileSize)));
            const int c1 = std::min(columns - 1, static_cast<int>(std::ceil(box.right() / TileSize)) - 1);
            for (int c = c0; c <= c1; ++c)
                line[static_cast<std::size_t>(c)] = '#';
        }
        out << line << '\n';
    }
}

} // namespace libQuend
