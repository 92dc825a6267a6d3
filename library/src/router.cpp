#include "router.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace libQuend {

namespace {

// How far from a segment the walls of its channel are looked for: the room it may slide in.
constexpr float Reach = 60.0f;
// Least distance kept between a segment and a box side beside it.
constexpr float MinClearance = 2.0f;
// Least length an inner segment keeps while its neighbours slide.
constexpr float MinPiece = 4.0f;
// Greed of the search for a route whose end lies behind its start. Its every way is longer than
// the ends' distance, and most by a few units only, so that a greedy search settles on one
// well short of the shortest; searched nearly exactly, it is shorter and the search no slower,
// as it comes to the end by fewer detours.
constexpr float ComeBackGreed = 1.05f;
// Greed for ends that lie ahead: near ones are searched exactly (their lattice is small and
// fine, and the way over a box against the way under it may differ by a unit); far-apart ones
// on a coarse lattice, where an exact search would look at too many nodes.
constexpr float NearGreed = 1.0f;
constexpr float FarGreed = 1.12f;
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

float pathLength(const std::vector<Point>& path)
{
    float length = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i)
        length += std::fabs(path[i].getX() - path[i - 1].getX()) + std::fabs(path[i].getY() - path[i - 1].getY());
    return length;
}

// What the search weighs: length and bends.
float searchCost(const std::vector<Point>& path)
{
    return pathLength(path) + Router::BendCost * static_cast<float>(path.size());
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

// The straight piece at an end: `full`, less where a box comes near, and only SideStub
// where the end's row runs along a box side from the port on (a port at a box's corner).
// With no room at all the route crosses the box anyway, so it keeps the whole stub.
float stubFor(float room, float beside, float full)
{
    if (room <= 0.0f)
        return full;
    if (beside >= full)
        return full;
    if (beside > 0.0f)
        return beside / 2.0f;
    return std::min(Router::SideStub, room / 2.0f);
}

// Two ends at one point (the ports of touching boxes meet): a small loop across the point,
// so that the flow stays visible and its arrow still points into the target.
std::vector<Point> loopAt(Point p)
{
    const float x = p.getX(), y = p.getY();
    const float reach = Router::StubLength + 1.0f, rise = 2 * Router::StubLength;
    return {p, Point(x + reach, y), Point(x + reach, y - rise), Point(x - reach, y - rise), Point(x - reach, y), p};
}

// Threads a batch may use: those the process may run on (a process pinned to a few cores is
// told of those only), at most MostThreads.
constexpr std::size_t MostThreads = 8;

std::size_t spareThreads()
{
#ifdef __linux__
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&cores));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

Router::Router()
    : m_work(m_grid)
{
}

void Router::setBox(const void* box, const Rect& rect)
{
    clearPrepared();
    m_grid.setBox(box, rect);
}

void Router::removeBox(const void* box)
{
    clearPrepared();
    m_grid.removeBox(box);
}

Router::~Router()
{
    clearPrepared();
}

const std::vector<Point>& Router::route(const void* route, Point start, Point end)
{
    ++m_routeCount;
    bool mine = false;
    if (const Ready* computed = takeReady(route, start, end, mine)) {
        m_takenPath.assign(computed->path, computed->path + computed->pathSize);
        m_takenSegments.assign(computed->segments, computed->segments + computed->segmentCount);
        return m_nudger.set(route, m_takenPath, m_takenSegments);
    }
    std::vector<Point> path;
    std::vector<RouteNudger::Segment> segments;
    computeHere(route, start, end, path, segments);
    // The placed path when nothing changed, else the searched one.
    return m_nudger.set(route, path, segments);
}

void Router::computeHere(const void* route, Point start, Point end, std::vector<Point>& path,
                         std::vector<RouteNudger::Segment>& segments)
{
    computeWith(m_work, start, end, path, segments);
    m_grid.setReads(route, m_work.reader.keys());
}

const Router::Ready* Router::takeReady(const void* route, Point start, Point end, bool& mine)
{
    mine = false;
    const int ready = m_readyIds.find(route);
    if (ready < 0)
        return nullptr;
    Ready& computed = m_ready[static_cast<std::size_t>(ready)];
    if (!(computed.start == start && computed.end == end))
        return nullptr;
    int state = Free;
    // One nobody has begun is the caller's; one a helper is at is waited for.
    if (computed.state.compare_exchange_strong(state, Taken)) {
        mine = true;
        return nullptr;
    }
    while (state == Computing) {
        std::this_thread::yield();
        state = computed.state.load(std::memory_order_acquire);
    }
    if (state != Done)
        return nullptr;
    computed.state.store(Taken, std::memory_order_relaxed);
    m_grid.setReads(route, computed.keys, computed.keyCount);
    return &computed;
}

bool Router::readAgain(const void* route, Point start, Point end)
{
    bool mine = false;
    if (takeReady(route, start, end, mine))
        return true;
    if (!mine)
        return false;
    std::vector<Point> path;
    std::vector<RouteNudger::Segment> segments;
    computeHere(route, start, end, path, segments);
    return true;
}

void Router::computeWith(Work& work, Point start, Point end, std::vector<Point>& path,
                         std::vector<RouteNudger::Segment>& segments)
{
    work.reader.begin();
    work.sliding = false;
    path = compute(work, start, end);
    segments = measure(work, path);
}

// Runs of routes taken in turn keep the helpers equally busy to the end.
constexpr std::size_t AheadRun = 16;

void Router::prepare(const std::vector<Request>& requests)
{
    clearPrepared();
    // The calling thread takes each result in turn and computes what nobody has begun.
    const std::size_t threads = std::min({spareThreads(), requests.size() / (PrepareAtLeast / 2), MostThreads});
    if (requests.size() < PrepareAtLeast || threads < 2)
        return;
    m_ready.reset(new Ready[requests.size()]);
    m_readyCount = requests.size();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        m_ready[i].start = requests[i].start;
        m_ready[i].end = requests[i].end;
        m_readyIds.insert(requests[i].route, static_cast<int>(i));
    }
    m_nextRun.store(0);
    m_stopHelpers.store(false);
    // Tiles the caller empties meanwhile stay until the helpers stop: they may be reading them.
    m_grid.holdEmptyTiles(true);
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            m_helperStores.push_back(std::make_unique<HelperStore>());
            HelperStore& store = *m_helperStores.back();
            m_helpers.emplace_back([this, &store] { computeAhead(store); });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the routes nobody begins are computed when asked for.
    }
}

void Router::computeAhead(HelperStore& store)
{
    std::size_t current = m_readyCount;
    try {
        Work own(m_grid);
        std::vector<Point> path;
        std::vector<RouteNudger::Segment> segments;
        while (!m_stopHelpers.load(std::memory_order_relaxed)) {
            const std::size_t first = m_nextRun.fetch_add(AheadRun);
            if (first >= m_readyCount)
                return;
            for (std::size_t i = first; i < std::min(first + AheadRun, m_readyCount); ++i) {
                Ready& ready = m_ready[i];
                int state = Free;
                if (!ready.state.compare_exchange_strong(state, Computing))
                    continue;
                current = i;
                computeWith(own, ready.start, ready.end, path, segments);
                const std::vector<TileGrid::Key>& keys = own.reader.keys();
                ready.path = store.points.keep(path);
                ready.segments = store.segments.keep(segments);
                ready.keys = store.keys.keep(keys);
                ready.pathSize = static_cast<std::uint32_t>(path.size());
                ready.segmentCount = static_cast<std::uint32_t>(segments.size());
                ready.keyCount = static_cast<std::uint32_t>(keys.size());
                current = m_readyCount;
                ready.state.store(Done, std::memory_order_release);
            }
        }
    } catch (const std::exception&) {
        // Out of memory: the route at hand is computed when asked for, and this helper stops.
        if (current < m_readyCount)
            m_ready[current].state.store(GivenUp, std::memory_order_release);
    }
}

void Router::clearPrepared()
{
    if (!m_ready)
        return;
    m_stopHelpers.store(true);
    for (std::thread& helper : m_helpers)
        helper.join();
    m_helpers.clear();
    m_helperStores.clear();
    m_grid.holdEmptyTiles(false);
    m_ready.reset();
    m_readyCount = 0;
    m_readyIds = OwnerIds();
}

std::shared_ptr<const RouteMemo> Router::memoOf(const void* route) const
{
    RouteMemo memo;
    if (!m_nudger.inputsOf(route, memo.path, memo.segments))
        return nullptr;
    return std::make_shared<const RouteMemo>(std::move(memo));
}

void Router::reinstate(const void* route, const RouteMemo* memo)
{
    if (memo)
        m_nudger.set(route, memo->path, memo->segments);
    else
        m_nudger.remove(route);
}

void Router::forget(const void* route)
{
    m_grid.forgetReads(route);
    m_nudger.remove(route);
}

void Router::sleep(const void* route, const std::vector<Point>& polyline)
{
    m_nudger.remove(route);
    if (m_grid.asleepCount() >= std::max(MaxAsleep, m_grid.mostAwake()))
        m_grid.forgetAsleep();
    m_grid.sleep(route, polyline);
}

void Router::wake(const void* route, const std::vector<Point>& polyline)
{
    if (!m_grid.wake(route, polyline))
        watch(route, polyline);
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
        m_grid.setReads(route, nullptr, 0, true);
        return;
    }
    std::vector<TileGrid::Key> keys;
    keys.reserve(static_cast<std::size_t>(tiles));
    for (int ty = TileGrid::tileOf(area.top()); ty <= TileGrid::tileOf(area.bottom()); ++ty)
        for (int tx = TileGrid::tileOf(area.left()); tx <= TileGrid::tileOf(area.right()); ++tx)
            keys.push_back(TileGrid::keyOf(tx, ty));
    m_grid.setReads(route, keys);
}

void Router::readersOf(const Rect& area, std::vector<const void*>& out)
{
    m_grid.collectReaders(area, out);
}

void Router::dumpTiles(std::ostream& out, float width, float height) const
{
    m_grid.dump(out, width, height);
}

std::vector<Point> Router::compute(Work& work, Point start, Point end)
{
    if (!usable(start) || !usable(end))
        return plainRoute(start, end);
    if (start == end)
        return loopAt(start);
    std::vector<Point> path;
    RouteSearch::Result result = RouteSearch::Result::NoPath;
    // Room on the end's row before a box stands in the way (ahead of the start, behind the
    // end), and before one comes alongside.
    const float startRoom = work.reader.nearestEdge(true, start.getX(), start.getY(), start.getY(), +1, StubLength) - start.getX();
    const float endRoom = end.getX() - work.reader.nearestEdge(true, end.getX(), end.getY(), end.getY(), -1, StubLength);
    const float gap = TileReader::SideGap;
    const float startBeside = work.reader.nearestEdge(true, start.getX(), start.getY() - gap, start.getY() + gap, +1, StubLength) - start.getX();
    const float endBeside = end.getX() - work.reader.nearestEdge(true, end.getX(), end.getY() - gap, end.getY() + gap, -1, StubLength);
    work.startStub = stubFor(startRoom, startBeside, StubLength);
    work.endStub = stubFor(endRoom, endBeside, EndStubLength);
    const bool walledIn = startRoom <= 0.0f || endRoom <= 0.0f;
    if (!walledIn && !work.reader.isInsideBox(start) && !work.reader.isInsideBox(end)) {
        float margin = NearMargin;
        bool found = search(work, start, end, margin, false, path, result);
        if (!found && result == RouteSearch::Result::NoPath) {
            margin = FarMargin;
            found = search(work, start, end, margin, false, path, result);
        }
        if (found) {
            // The greedy search settles early on the way out of its start; where that led it far
            // round, the way that is good near the end may be cheaper. Not on a lattice coarsened
            // for an enormous region, where a second search would read a vast area for little.
            const float manhattan = std::fabs(end.getX() - start.getX()) + std::fabs(end.getY() - start.getY());
            std::vector<Point> backward;
            RouteSearch::Result backwardResult;
            if (pathLength(path) - manhattan > SecondLook && work.searchedPitch <= 2 * Pitch
                && search(work, start, end, margin, false, backward, backwardResult, true)
                && searchCost(backward) < searchCost(path))
                path = std::move(backward);
            work.sliding = true;
            return path;
        }
    }
    // Walled in: cross as little box as the search can manage.
    if (search(work, start, end, NearMargin, true, path, result))
        return path;
    return plainRoute(start, end);
}

bool Router::search(Work& work, Point start, Point end, float margin, bool soft, std::vector<Point>& path,
                    RouteSearch::Result& result, bool backward)
{
    const float x0 = std::min(start.getX(), end.getX()) - margin;
    const float y0 = std::min(start.getY(), end.getY()) - margin;
    const Rect region{x0, y0, std::max(start.getX(), end.getX()) + margin - x0,
                      std::max(start.getY(), end.getY()) + margin - y0};
    RouteSearch::Params params;
    // Far-apart ends get a coarser lattice: the search stays cheap and bounded, and the
    // segments are placed in their channels afterwards anyway.
    const bool wide = region.width + region.height > WideRegion;
    params.pitch = wide ? 2 * Pitch : Pitch;
    params.bendCost = BendCost;
    params.soft = soft;
    params.greed = end.getX() < start.getX() ? ComeBackGreed : (wide ? FarGreed : NearGreed);
    params.startStub = work.startStub;
    params.endStub = work.endStub;
    params.backward = backward;
    while ((static_cast<std::int64_t>(region.width / params.pitch) + 3) * (static_cast<std::int64_t>(region.height / params.pitch) + 3)
           > RouteSearch::MaxNodes)
        params.pitch *= 2.0f;
    work.searchedPitch = params.pitch;
    result = work.search.run(start, end, region, params, work.reader, path);
    return result == RouteSearch::Result::Found;
}

// Measures each inner segment of a searched path for the nudger: the free room beside it,
// and where it may stand so that its pieces keep their lengths and directions. Sliding a
// segment stretches the pieces at its ends, which slide in their own rooms; so the room of a
// segment is looked for over its extent widened by the rooms of its two neighbours, and any
// place the nudger picks inside it keeps the whole path clear of the boxes.
std::vector<RouteNudger::Segment> Router::measure(Work& work, const std::vector<Point>& path)
{
    std::vector<RouteNudger::Segment> all;
    const std::size_t n = path.size();
    // Every segment is handed over; those on the ports' rows (and all of a path that crossed
    // boxes) stay where they are, and the others keep off them.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Point& a = path[i];
        const Point& b = path[i + 1];
        RouteNudger::Segment s;
        s.vertical = a.getX() == b.getX();
        if (!s.vertical && a.getY() != b.getY())
            return {};
        s.at = s.low = s.high = s.vertical ? a.getX() : a.getY();
        // Reaches as far as the segments it keeps off.
        s.channelLow = s.at - RouteNudger::FixedGap;
        s.channelHigh = s.at + RouteNudger::FixedGap;
        s.from = std::min(s.vertical ? a.getY() : a.getX(), s.vertical ? b.getY() : b.getX());
        s.to = std::max(s.vertical ? a.getY() : a.getX(), s.vertical ? b.getY() : b.getX());
        s.fixed = true;
        all.push_back(s);
    }
    if (n < 4 || !work.sliding)
        return all;
    std::vector<RouteNudger::Segment> segments;
    const std::size_t count = n - 3; // inner segments: path[i]..path[i + 1] for i in 1 .. n - 3
    segments.resize(count);
    const auto across = [](bool vertical, const Point& p) { return vertical ? p.getX() : p.getY(); };
    const auto along = [](bool vertical, const Point& p) { return vertical ? p.getY() : p.getX(); };
    for (std::size_t k = 0; k < count; ++k) {
        RouteNudger::Segment& s = segments[k];
        const Point& a = path[k + 1];
        const Point& b = path[k + 2];
        s.vertical = a.getX() == b.getX();
        s.at = across(s.vertical, a);
        s.from = std::min(along(s.vertical, a), along(s.vertical, b));
        s.to = std::max(along(s.vertical, a), along(s.vertical, b));
        s.channelLow = work.reader.nearestEdge(s.vertical, s.at, s.from, s.to, -1, Reach);
        s.channelHigh = work.reader.nearestEdge(s.vertical, s.at, s.from, s.to, +1, Reach);
    }
    const Point start = path.front(), end = path.back();
    const float gap = TileReader::SideGap;
    // The first and last pieces stay on their ports' rows: they may grow only up to a box, looked
    // for as far as the first and last segments may slide.
    const float startReach = std::max(StubLength, segments.front().channelHigh - start.getX());
    const float endReach = std::max(StubLength, end.getX() - segments.back().channelLow);
    const float startRow = work.reader.nearestEdge(true, start.getX(), start.getY() - gap, start.getY() + gap, +1, startReach) - start.getX();
    const float endRow = end.getX() - work.reader.nearestEdge(true, end.getX(), end.getY() - gap, end.getY() + gap, -1, endReach);
    std::vector<float> lows(count), highs(count);
    for (std::size_t k = 0; k < count; ++k) {
        RouteNudger::Segment& s = segments[k];
        const bool v = s.vertical;
        const Point& a = path[k + 1];
        const Point& b = path[k + 2];
        // Where the two end points of this segment may go along it.
        const auto reach = [&](std::size_t neighbour, bool exists, float fixed, float& lo, float& hi) {
            if (exists) {
                lo = segments[neighbour].channelLow;
                hi = segments[neighbour].channelHigh;
            } else {
                lo = hi = fixed;
            }
        };
        float aLow, aHigh, bLow, bHigh;
        reach(k - 1, k > 0, along(v, a), aLow, aHigh);
        reach(k + 1, k + 1 < count, along(v, b), bLow, bHigh);
        const float from = std::min(std::min(aLow, bLow), s.from), to = std::max(std::max(aHigh, bHigh), s.to);
        if (from < s.from || to > s.to) {
            s.channelLow = std::max(s.channelLow, work.reader.nearestEdge(v, s.at, from, to, -1, Reach));
            s.channelHigh = std::min(s.channelHigh, work.reader.nearestEdge(v, s.at, from, to, +1, Reach));
        }
        float low = s.channelLow + MinClearance, high = s.channelHigh - MinClearance;
        // The pieces before and after keep their direction and at least MinPiece.
        const float prevAcross = across(v, path[k]);
        const float nextAcross = across(v, path[k + 3]);
        const float inDir = signOf(s.at - prevAcross);
        const float outDir = signOf(nextAcross - s.at);
        const auto keepPiece = [&](float other, float dir, bool otherSlides, float piece) {
            const float limit = otherSlides ? (other + s.at) / 2.0f + dir * MinPiece / 2.0f : other + dir * piece;
            if (dir > 0)
                low = std::max(low, std::min(s.at, limit));
            else if (dir < 0)
                high = std::min(high, std::max(s.at, limit));
        };
        keepPiece(prevAcross, inDir, k >= 2, k == 0 ? work.startStub : MinPiece);
        keepPiece(nextAcross, -outDir, k + 2 < count, k + 1 == count ? work.endStub : MinPiece);
        if (k == 0 && startRow < startReach)
            high = std::min(high, start.getX() + std::max(work.startStub, startRow - MinClearance));
        if (k + 1 == count && endRow < endReach)
            low = std::max(low, end.getX() - std::max(work.endStub, endRow - MinClearance));
        if (low > high)
            low = high = s.at;
        s.low = low;
        s.high = high;
        // Order in the channel: a segment that turns back stands on the side it turns to,
        // the shorter nearer that side; one that passes through is ordered by where it lies,
        // so that routes turning the same way at both ends do not cross.
        const float span = s.to - s.from;
        if (inDir == outDir || inDir == 0.0f || outDir == 0.0f) {
            const float travel = signOf(along(v, b) - along(v, a));
            s.rank = 1;
            s.key = (s.from + s.to) / 2.0f * (-inDir * travel);
        } else if (inDir > 0) {
            s.rank = 0;
            s.key = span;
        } else {
            s.rank = 2;
            s.key = -span;
        }
    }
    std::copy(segments.begin(), segments.end(), all.begin() + 1);
    return all;
}

} // namespace libQuend
