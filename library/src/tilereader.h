#pragma once

#include "tilegrid.h"

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <cstdint>
#include <vector>

namespace libQuend {

/// Looks at the boxes of a TileGrid on behalf of one route computation and remembers every
/// tile it looked at, so that the route can be registered as a reader of exactly those tiles.
/// Within a window set by setWindow, tile look-ups are cached in flat arrays.
class TileReader
{
public:
    explicit TileReader(const TileGrid& grid) : m_grid(grid) {}

    /// Starts a new route: forgets the tiles read so far.
    void begin();
    /// Tiles read since begin(), in the order read, repeats possible.
    const std::vector<TileGrid::Key>& keys() const { return m_keys; }

    /// Caches the tiles over the area for fast look-ups. An area of more than MaximumWindowTiles
    /// tiles (a route across a hostile, enormous box) is read tile by tile instead.
    void setWindow(const Rect& area);

    static constexpr std::size_t MaximumWindowTiles = std::size_t(1) << 20;

    const TileGrid::Tile* at(int tx, int ty)
    {
        const int cx = tx - m_wx0, cy = ty - m_wy0;
        if (cx >= 0 && cy >= 0 && cx < m_ww && cy < m_wh) {
            const std::size_t i = static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_ww) + static_cast<std::size_t>(cx);
            if (m_stamp[i] != m_generation) {
                m_stamp[i] = m_generation;
                m_cache[i] = m_grid.tile(tx, ty);
                m_keys.push_back(TileGrid::keyOf(tx, ty));
            }
            return m_cache[i];
        }
        m_keys.push_back(TileGrid::keyOf(tx, ty));
        return m_grid.tile(tx, ty);
    }

    /// Closest a segment may run alongside a box side (and the seam between touching boxes).
    static constexpr float SideGap = 0.75f;

    /// Length of an axis-parallel segment that runs inside a box, along its outline or within
    /// SideGap of a side (the largest such piece over the boxes); 0 when the segment is clear.
    /// Touching a box at an end point only, or crossing no box, is clear.
    /// With firstOnly, stops at the first box met (enough to tell blocked from clear).
    float insideLength(float x0, float y0, float x1, float y1, bool firstOnly = false);
    /// True when the point lies in the open interior of a box.
    bool isInsideBox(Point p);
    /// The nearest box edge facing a segment from one side, within reach. For a vertical
    /// segment at x = pos spanning [from, to] in y, dir < 0 gives the largest right edge at or
    /// left of pos among boxes level with the segment, dir > 0 the smallest left edge at or
    /// right of it; likewise transposed for a horizontal segment. pos -/+ reach when none.
    float nearestEdge(bool vertical, float pos, float from, float to, int dir, float reach);

private:
    const TileGrid& m_grid;
    std::vector<TileGrid::Key> m_keys;
    std::vector<std::uint32_t> m_stamp;
    std::vector<const TileGrid::Tile*> m_cache;
    std::uint32_t m_generation = 0;
    int m_wx0 = 0, m_wy0 = 0, m_ww = 0, m_wh = 0;
};

} // namespace libQuend
