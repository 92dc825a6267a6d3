#include "tilereader.h"

#include <algorithm>
#include <cmath>

namespace libQuend {

namespace {

// Tile index of the last tile an open interval ending at v reaches.
int lastTileBefore(float v, int first)
{
    const int t = TileGrid::tileOf(v);
    const bool onBoundary = static_cast<float>(t) * TileGrid::TileSize == v;
    return std::max(first, onBoundary ? t - 1 : t);
}

// Length of an axis-parallel segment that lies inside a box or runs along its outline (or
// within SideGap of a side): a route drawn along a box's border reads as part of the box, and
// the zero-width seam between two touching boxes is no way through. The segment is the line
// `at` across, from `from` to `to` along; the search asks this for every step it looks at, so
// the orientation is chosen once per segment, not per box.
template <bool Horizontal>
inline float overlapInside(const Rect& r, float at, float from, float to)
{
    const float gap = TileReader::SideGap;
    const float acrossLow = Horizontal ? r.top() : r.left(), acrossHigh = Horizontal ? r.bottom() : r.right();
    const float alongLow = Horizontal ? r.left() : r.top(), alongHigh = Horizontal ? r.right() : r.bottom();
    if (acrossLow - gap <= at && at <= acrossHigh + gap && from < alongHigh && to > alongLow)
        return std::min(to, alongHigh) - std::max(from, alongLow);
    return 0.0f;
}

} // namespace

void TileReader::begin()
{
    m_keys.clear();
    m_ww = m_wh = 0;
}

void TileReader::setWindow(const Rect& area)
{
    m_wx0 = TileGrid::tileOf(area.left());
    m_wy0 = TileGrid::tileOf(area.top());
    m_ww = std::max(TileGrid::tileOf(area.right()) - m_wx0 + 1, 0);
    m_wh = std::max(TileGrid::tileOf(area.bottom()) - m_wy0 + 1, 0);
    const std::size_t size = static_cast<std::size_t>(m_ww) * static_cast<std::size_t>(m_wh);
    if (size > MaximumWindowTiles) {
        // Gigabytes of cache for one route: every look-up goes to the grid instead.
        m_ww = m_wh = 0;
        return;
    }
    if (m_stamp.size() < size) {
        m_stamp.assign(size, 0);
        m_cache.resize(size);
    }
    if (++m_generation == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_generation = 1;
    }
}

float TileReader::insideLength(float x0, float y0, float x1, float y1, bool firstOnly)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    float inside = 0.0f;
    // Across the segment, boxes within SideGap count: their tiles may be the neighbours'.
    const bool horizontal = y0 == y1;
    const int tx0 = TileGrid::tileOf(horizontal ? x0 : x0 - SideGap);
    const int ty0 = TileGrid::tileOf(horizontal ? y0 - SideGap : y0);
    const int tx1 = horizontal ? lastTileBefore(x1, tx0) : TileGrid::tileOf(x0 + SideGap);
    const int ty1 = horizontal ? TileGrid::tileOf(y0 + SideGap) : lastTileBefore(y1, ty0);
    const float across = horizontal ? y0 : x0, from = horizontal ? x0 : y0, to = horizontal ? x1 : y1;
    const auto overlap = [&](int id) {
        const Rect& r = m_grid.boxRect(id);
        return horizontal ? overlapInside<true>(r, across, from, to) : overlapInside<false>(r, across, from, to);
    };
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            const TileGrid::Tile* tile = at(tx, ty);
            if (!tile)
                continue;
            for (int id : tile->boxes) {
                inside = std::max(inside, overlap(id));
                if (firstOnly && inside > 0.0f)
                    return inside;
            }
        }
    }
    for (int id : m_grid.hugeBoxes())
        inside = std::max(inside, overlap(id));
    return inside;
}

bool TileReader::isInsideBox(Point p)
{
    const auto inside = [&](const Rect& r) {
        return r.left() < p.getX() && p.getX() < r.right() && r.top() < p.getY() && p.getY() < r.bottom();
    };
    if (const TileGrid::Tile* tile = at(TileGrid::tileOf(p.getX()), TileGrid::tileOf(p.getY())))
        for (int id : tile->boxes)
            if (inside(m_grid.boxRect(id)))
                return true;
    for (int id : m_grid.hugeBoxes())
        if (inside(m_grid.boxRect(id)))
            return true;
    return false;
}

float TileReader::nearestEdge(bool vertical, float pos, float from, float to, int dir, float reach)
{
    if (from > to)
        std::swap(from, to);
    // For a vertical segment the scan runs across tile columns and the band is in y.
    const auto facing = [&](const Rect& r, float& edge) {
        const float bandLow = vertical ? r.top() : r.left();
        const float bandHigh = vertical ? r.bottom() : r.right();
        if (!(bandLow < to && bandHigh > from))
            return false;
        const float low = vertical ? r.left() : r.top();
        const float high = vertical ? r.right() : r.bottom();
        if (dir < 0 && high <= pos) {
            edge = high;
            return true;
        }
        if (dir > 0 && low >= pos) {
            edge = low;
            return true;
        }
        return false;
    };
    const float limit = pos + static_cast<float>(dir) * reach;
    float best = limit;
    bool found = false;
    const auto consider = [&](const Rect& r) {
        float edge;
        if (!facing(r, edge))
            return;
        if ((dir < 0 && edge > best) || (dir > 0 && edge < best)) {
            best = edge;
            found = true;
        }
    };
    const int band0 = TileGrid::tileOf(from), band1 = TileGrid::tileOf(to);
    const int first = TileGrid::tileOf(pos), last = TileGrid::tileOf(limit);
    for (int k = first;; k += dir) {
        for (int b = band0; b <= band1; ++b) {
            const TileGrid::Tile* tile = vertical ? at(k, b) : at(b, k);
            if (!tile)
                continue;
            for (int id : tile->boxes)
                consider(m_grid.boxRect(id));
        }
        // Boxes of farther tiles cannot come nearer than one already found.
        if (found || k == last)
            break;
    }
    for (int id : m_grid.hugeBoxes())
        consider(m_grid.boxRect(id));
    return best;
}

} // namespace libQuend
