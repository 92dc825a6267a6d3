#pragma once

#include "routesearch.h"
#include "tilegrid.h"
#include "tilereader.h"

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace libQuend {

/// Orthogonal routes between flow ends around the function boxes.
///
/// A route leaves its start heading right and enters its end heading right (a source box's
/// port is on its right edge, a target's on its left edge; free ends follow the same rule),
/// with a straight piece of StubLength at both ends (less where a box stands closer). No segment passes through the
/// open interior of a box, its own boxes included. The path is the cheapest on a lattice of
/// lines every Pitch units (twice that for far-apart ends; plus the ends' rows and columns,
/// found by a slightly greedy search), where a bend costs BendCost
/// units of length; each inner segment is then slid within the free channel around it, away
/// from the boxes by up to Clearance.
///
/// History-free: a route is a function of its two end points and the set of boxes only,
/// never of other routes, of the order flows or boxes were added, or of earlier routes.
/// Parallel routes are kept apart without looking at each other: the place of a segment
/// inside its channel comes from the segment's own coordinates (and so from the flow's ends)
/// through one fixed order, chosen so that routes turning the same way seldom cross. Reading
/// a saved model back therefore gives every flow the same polyline again.
///
/// Where the hard search finds nothing (a port walled in by a box, an end inside a box) the
/// route may cross boxes at a high cost per unit; where even that is out of reach (absurd
/// coordinates) it is a plain three-segment shape. Every search is bounded.
///
/// Incremental use: the router keeps the boxes in a TileGrid and registers each route as a
/// reader of the tiles its computation looked at; readersOf tells which routes a box change
/// can alter. Tile dump (dumpTiles): see TileGrid::dump — a header line with the tile range
/// and counts, a legend line, then one line per tile row: '#' a tile touched by a box, '.' a
/// free tile no route read, '1'-'9' / '*' a free tile read by that many routes.
class Router
{
public:
    static constexpr float Pitch = 10.0f;
    static constexpr float BendCost = 40.0f;
    static constexpr float StubLength = 5.0f;
    /// Preferred distance between a segment and the boxes beside it.
    static constexpr float Clearance = 10.0f;
    /// Room around the ends' bounding box searched first, then on failure the wider one.
    static constexpr float NearMargin = 160.0f;
    static constexpr float FarMargin = 800.0f;
    /// A search region whose width plus height exceeds this uses a lattice of twice Pitch.
    static constexpr float WideRegion = 1200.0f;

    Router();

    void setBox(const void* box, const Rect& rect);
    void removeBox(const void* box);

    /// Routes from start to end and remembers what the computation read, under `route`.
    /// Never empty: first point start, last point end.
    std::vector<Point> route(const void* route, Point start, Point end);
    /// Drops what a route read (its flow is gone or no longer routed).
    void forget(const void* route);
    bool isReader(const void* route) const;
    /// For a route kept from elsewhere (a stored polyline): records it as having read the
    /// area its own search would cover around the polyline.
    void watch(const void* route, const std::vector<Point>& polyline);
    /// Appends every route that read a tile under the area; each once.
    void readersOf(const Rect& area, std::vector<const void*>& out);

    void dumpTiles(std::ostream& out, float width, float height) const;
    std::uint64_t getRouteCount() const { return m_routeCount; }

private:
    std::vector<Point> compute(Point start, Point end);
    bool search(Point start, Point end, float margin, bool soft, std::vector<Point>& path, RouteSearch::Result& result);
    void spread(std::vector<Point>& path);

    // Straight piece kept at each end: StubLength, or less where a box stands closer.
    float m_startStub = StubLength;
    float m_endStub = StubLength;

    TileGrid m_grid;
    TileReader m_reader;
    RouteSearch m_search;
    std::uint64_t m_routeCount = 0;
};

} // namespace libQuend
