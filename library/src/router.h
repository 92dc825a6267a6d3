#pragma once

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace libQuend {

class Flow;
class FunctionalModel;
class SpatialIndex;

/// Computes orthogonal routes between flow ends around the registered function boxes.
/// A route leaves its start rightwards and enters its end rightwards.
///
/// Tile dump format (displayTiles / outputTilesToFile): a header line
/// "tiles <columns> x <rows> of <size> units", then one line per tile row, one character per
/// tile: '#' a tile covered by a function box, '.' a free tile.
class Router
{
public:
    explicit Router(const SpatialIndex& index);

    /// A route from start to end; never empty, first point start, last point end.
    std::vector<Point> route(Point start, Point end);

    /// Writes the tile structure of a workspace of the given size.
    void dumpTiles(std::ostream& out, float width, float height) const;

    std::uint64_t getRouteCount() const { return m_routeCount; }

    /// Distance a route keeps from the boxes it passes.
    static constexpr float Clearance = 10.0f;
    static constexpr float TileSize = 10.0f;

private:
    bool segmentHitsBox(Point a, Point b) const;
    bool pathIsClear(const std::vector<Point>& path) const;

    const SpatialIndex& m_index;
    std::uint64_t m_routeCount = 0;
};

} // namespace libQuend
