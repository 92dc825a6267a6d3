#include "router.h"

#include <algorithm>
#include <cmath>

namespace libQuend {

namespace {

// How far from a segment the walls of its channel are looked for.
constexpr float Reach = 120.0f;
// A channel wider than this is narrowed around its middle before a segment is placed in it.
constexpr float WidestChannel = 80.0f;
// Least length an inner segment keeps while its neighbours slide.
constexpr float MinPiece = 4.0f;
// Period of the order that places segments in their channels (scene units of the key).
constexpr double OrderPeriod = 480.0;
// Coordinates beyond this are not searched.
constexpr float FarthestCoordinate = 1.0e7f;

bool usable(Point p)
{
    return std::isfinite(p.getX()) && std::isfinite(p.getY()) && std::fabs(p.getX()) < FarthestCoordinate
        && std::fabs(p.getY()) < FarthestCoordinate;
}

float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// A fixed, locally increasing map of a key onto [0, 1).
float cyclic(float key)
{
    const double v = static_cast<double>(key) / OrderPeriod;
    return static_cast<float>(v - std::floor(v));
}

// Three segments when the end lies ahead, five when the route has to come back round.
std::vector<Point> plainRoute(Point start, Point end)
{
    const float sx = start.getX(), sy = start.getY(), ex = end.getX(), ey = end.getY();
    if (sy == ey && ex > sx)
        return {start, end};
    if (ex - sx >= 2 * Router::StubLength) {
        const float mx = (sx + ex) / 2.0f;
        return {start, Point(mx, sy), Point(mx, ey), end};
    }
    const float outX = sx + 2 * Router::StubLength;
    const float inX = ex - 2 * Router::StubLength;
    const float midY = sy == ey ? sy + 4 * Router::Clearance : (sy + ey) / 2.0f;
    return {start, Point(outX, sy), Point(outX, midY), Point(inX, midY), Point(inX, ey), end};
}

} // namespace

Router::Router()
    : m_reader(m_grid)
{
}

void Router::setBox(const void* box, const Rect& rect)
{
    m_grid.setBox(box, rect);
}

void Router::removeBox(const void* box)
{
    m_grid.removeBox(box);
}

std::vector<Point> Router::route(const void* route, Point start, Point end)
{
    ++m_routeCount;
    m_reader.begin();
    std::vector<Point> path = compute(start, end);
    m_grid.setReads(route, m_reader.takeKeys());
    return path;
}

void Router::forget(const void* route)
{
    m_grid.forgetReads(route);
}

bool Router::isReader(const void* route) const
{
    return m_grid.isReader(route);
}

void Router::watch(const void* route, const std::vector<Point>& polyline)
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool any = false;
    for (const Point& p : polyline) {
        if (!usable(p))
            continue;
        x0 = any ? std::min(x0, p.getX()) : p.getX();
        y0 = any ? std::min(y0, p.getY()) : p.getY();
        x1 = any ? std::max(x1, p.getX()) : p.getX();
        y1 = any ? std::max(y1, p.getY()) : p.getY();
        any = true;
    }
    const Rect area{x0 - NearMargin, y0 - NearMargin, x1 - x0 + 2 * NearMargin, y1 - y0 + 2 * NearMargin};
    const std::int64_t tiles = (std::int64_t(TileGrid::tileOf(area.right())) - TileGrid::tileOf(area.left()) + 1)
                               * (std::int64_t(TileGrid::tileOf(area.bottom())) - TileGrid::tileOf(area.top()) + 1);
    if (!any || tiles > TileGrid::MaxTilesPerBox) {
        m_grid.setReads(route, {}, true);
        return;
    }
    std::vector<TileGrid::Key> keys;
    for (int ty = TileGrid::tileOf(area.top()); ty <= TileGrid::tileOf(area.bottom()); ++ty)
        for (int tx = TileGrid::tileOf(area.left()); tx <= TileGrid::tileOf(area.right()); ++tx)
            keys.push_back(TileGrid::keyOf(tx, ty));
    m_grid.setReads(route, std::move(keys));
}

void Router::readersOf(const Rect& area, std::vector<const void*>& out)
{
    m_grid.collectReaders(area, out);
}

void Router::dumpTiles(std::ostream& out, float width, float height) const
{
    m_grid.dump(out, width, height);
}

std::vector<Point> Router::compute(Point start, Point end)
{
    if (!usable(start) || !usable(end))
        return plainRoute(start, end);
    if (start == end)
        return {start, end};
    std::vector<Point> path;
    RouteSearch::Result result = RouteSearch::Result::NoPath;
    // Room on the end's row before a box: ahead of the start, behind the end.
    const float startRoom = m_reader.nearestEdge(true, start.getX(), start.getY(), start.getY(), +1, StubLength) - start.getX();
    const float endRoom = end.getX() - m_reader.nearestEdge(true, end.getX(), end.getY(), end.getY(), -1, StubLength);
    // With no room at all the route crosses the box anyway, so it keeps the whole stub.
    m_startStub = startRoom > 0.0f && startRoom < StubLength ? startRoom / 2.0f : StubLength;
    m_endStub = endRoom > 0.0f && endRoom < StubLength ? endRoom / 2.0f : StubLength;
    const bool walledIn = startRoom <= 0.0f || endRoom <= 0.0f;
    if (!walledIn && !m_reader.isInsideBox(start) && !m_reader.isInsideBox(end)) {
        if (search(start, end, NearMargin, false, path, result)
            || (result == RouteSearch::Result::NoPath && search(start, end, FarMargin, false, path, result))) {
            spread(path);
            return path;
        }
    }
    // Walled in: cross as little box as the search can manage.
    if (search(start, end, NearMargin, true, path, result))
        return path;
    return plainRoute(start, end);
}

bool Router::search(Point start, Point end, float margin, bool soft, std::vector<Point>& path,
                    RouteSearch::Result& result)
{
    const float x0 = std::min(start.getX(), end.getX()) - margin;
    const float y0 = std::min(start.getY(), end.getY()) - margin;
    const Rect region{x0, y0, std::max(start.getX(), end.getX()) + margin - x0,
                      std::max(start.getY(), end.getY()) + margin - y0};
    RouteSearch::Params params;
    // Far-apart ends get a coarser lattice: the search stays cheap and bounded, and the
    // segments are placed in their channels afterwards anyway.
    params.pitch = region.width + region.height > WideRegion ? 2 * Pitch : Pitch;
    params.bendCost = BendCost;
    params.soft = soft;
    params.startStub = m_startStub;
    params.endStub = m_endStub;
    while ((static_cast<std::int64_t>(region.width / params.pitch) + 3) * (static_cast<std::int64_t>(region.height / params.pitch) + 3)
           > RouteSearch::MaxNodes)
        params.pitch *= 2.0f;
    result = m_search.run(start, end, region, params, m_reader, path);
    return result == RouteSearch::Result::Found;
}

// Slides each inner segment across its channel: away from the walls by up to Clearance and,
// inside what is left, to a place fixed by the segment's own coordinates. Segments that
// turn the same way at both ends are ordered so that such pairs do not cross: for a
// vertical segment coming from the left and going on to the right, the lower the segment
// lies, the further left it stands (mirrored for the other turn directions and transposed
// for horizontal segments). A segment that turns back (a U) stands further out the longer
// it is.
void Router::spread(std::vector<Point>& path)
{
    const std::size_t n = path.size();
    for (std::size_t i = 1; i + 2 < n; ++i) {
        Point& a = path[i];
        Point& b = path[i + 1];
        const Point& prev = path[i - 1];
        const Point& next = path[i + 2];
        const bool vertical = a.getX() == b.getX();
        const auto across = [vertical](const Point& p) { return vertical ? p.getX() : p.getY(); };
        const auto along = [vertical](const Point& p) { return vertical ? p.getY() : p.getX(); };
        const float pos = across(a);
        const float from = along(a), to = along(b);
        const float lowWall = m_reader.nearestEdge(vertical, pos, from, to, -1, Reach);
        const float highWall = m_reader.nearestEdge(vertical, pos, from, to, +1, Reach);

        float low = lowWall, high = highWall;
        const float prevPiece = i == 1 ? m_startStub : MinPiece;
        const float nextPiece = i + 2 == n - 1 ? m_endStub : MinPiece;
        const float inDir = signOf(pos - across(prev));
        const float outDir = signOf(across(next) - pos);
        if (inDir > 0)
            low = std::max(low, across(prev) + prevPiece);
        else
            high = std::min(high, across(prev) - prevPiece);
        if (outDir > 0)
            high = std::min(high, across(next) - nextPiece);
        else
            low = std::max(low, across(next) + nextPiece);
        if (low > high)
            continue;
        const float margin = std::min(Clearance, (highWall - lowWall) / 4.0f);
        float placeLow = std::max(low, lowWall + margin);
        float placeHigh = std::min(high, highWall - margin);
        if (placeLow > placeHigh)
            placeLow = placeHigh = (low + high) / 2.0f;
        if (placeHigh - placeLow > WidestChannel) {
            const float mid = (placeLow + placeHigh) / 2.0f;
            placeLow = mid - WidestChannel / 2.0f;
            placeHigh = mid + WidestChannel / 2.0f;
        }

        float share;
        if (inDir == outDir) {
            share = cyclic(from + to);
            if (signOf(to - from) * inDir > 0)
                share = 1.0f - share;
        } else {
            const float span = std::fabs(to - from);
            share = span / (span + 200.0f);
            if (inDir < 0)
                share = 1.0f - share;
        }
        const float place = placeLow + share * (placeHigh - placeLow);
        if (vertical) {
            a.setX(place);
            b.setX(place);
        } else {
            a.setY(place);
            b.setY(place);
        }
    }
}

} // namespace libQuend
