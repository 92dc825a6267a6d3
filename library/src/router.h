#pragma once

#include "ownerids.h"
#include "routernudge.h"
#include "routesearch.h"
#include "tilegrid.h"
#include "tilereader.h"

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace libQuend {

/// What the channel placement of one route starts from: its searched path and the measured
/// segments. An edit's record keeps it for each flow it touched, before and after, so that
/// taking the edit back (or doing it again) gives the placement the route it had then.
struct RouteMemo
{
    std::vector<Point> path;
    std::vector<RouteNudger::Segment> segments;
};

/// Orthogonal routes between flow ends around the function boxes.
///
/// A route leaves its start heading right and enters its end heading right (a source box's
/// port is on its right edge, a target's on its left edge; free ends follow the same rule),
/// with a straight piece of StubLength at the start and EndStubLength at the end (less where
/// a box stands closer). No
/// segment passes through a box or runs along its outline (or the seam where two boxes
/// touch), its own boxes included. The path is the cheapest on a lattice of lines every
/// Pitch units (twice that for far-apart ends; plus the ends' rows and columns, found by a
/// search that is exact for near ends and slightly greedy for far-apart ones, run again from
/// the end where its path comes out far round), where a bend costs BendCost units of length.
///
/// Two stages. The searched path of a route is a function of its two end points and the
/// boxes only, never of other routes or of the order anything was added. Its inner
/// segments are then slid across their channels together with the segments of other routes
/// that share the channel (RouteNudger): spread evenly, ordered so that routes turning the
/// same way do not cross. The groups sharing a channel are found from the set of searched
/// paths alone, so the final polylines too are a function of the scene, whatever its
/// history; reading a saved model back gives every flow the same polyline again.
///
/// Where the hard search finds nothing (a port walled in by a box, an end inside a box) the
/// route may cross boxes at a high cost per unit; where even that is out of reach (absurd
/// coordinates) it is a plain three-segment shape. Every search is bounded.
///
/// Incremental use: the router keeps the boxes in a TileGrid and registers each route as a
/// reader of the tiles its computation looked at (the search and the rooms of its segments);
/// readersOf tells which routes a box change can alter. After routing, settle places the
/// touched channels and tells which routes' polylines moved. Tile dump (dumpTiles): see
/// TileGrid::dump — a header line with the tile range and counts, a legend line, then one
/// line per tile row: '#' a tile touched by a box, '.' a free tile no route read, '1'-'9' /
/// '*' a free tile read by that many routes.
class Router
{
public:
    static constexpr float Pitch = 10.0f;
    static constexpr float BendCost = 40.0f;
    static constexpr float StubLength = 5.0f;
    /// The piece into the target: a route that turns round to enter it stands as far off the
    /// box as any segment turning round a box (RouteNudger::TurnClearance); the arrow head
    /// still fits in it.
    static constexpr float EndStubLength = 4.0f;
    /// Straight piece at an end whose row runs along a box side from the port on: short
    /// enough not to read as part of that side.
    static constexpr float SideStub = 1.0f;
    /// Preferred distance between a segment and the boxes beside it.
    static constexpr float Clearance = 10.0f;
    /// Room around the ends' bounding box searched first, then on failure the wider one.
    static constexpr float NearMargin = 160.0f;
    static constexpr float FarMargin = 800.0f;
    /// A search region whose width plus height exceeds this uses a lattice of twice Pitch.
    static constexpr float WideRegion = 1200.0f;
    /// A searched path longer than its ends' Manhattan distance by more than this is searched
    /// again from its end back to its start, and the cheaper of the two kept (where its lattice
    /// is no coarser than twice Pitch).
    static constexpr float SecondLook = 45.0f;

    Router();
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    void setBox(const void* box, const Rect& rect);
    void removeBox(const void* box);

    /// Routes from start to end and remembers what the computation read, under `route`.
    /// Returns the searched path (never empty: first point start, last point end), valid until
    /// the router next changes; its final shape comes from settle.
    const std::vector<Point>& route(const void* route, Point start, Point end);
    /// A route about to be asked for.
    struct Request
    {
        const void* route;
        Point start;
        Point end;
    };
    /// Starts computing a batch of routes, when there are enough of them (PrepareAtLeast), on
    /// the threads the machine has to spare, while the caller goes on: route() then takes each
    /// one's result, the one it would have computed itself, instead of searching (waiting for
    /// it when a thread is at it). The threads stop and the results go with clearPrepared, and
    /// when a box changes; the caller must not change the grid's boxes from another thread.
    void prepare(const std::vector<Request>& requests);
    void clearPrepared();
    /// For a route given back as it was (undo): registers what its computation between these
    /// ends reads, from the batch computed ahead; false when the batch has no such route (the
    /// caller watches it instead).
    bool readAgain(const void* route, Point start, Point end);
    static constexpr std::size_t PrepareAtLeast = 256;
    /// What the channel placement holds of the route now; none when it takes no part in it.
    std::shared_ptr<const RouteMemo> memoOf(const void* route) const;
    /// The route's searched path is again the one in the memo (its scene is back as it was
    /// then); with none, the route takes no part in the placement (its polyline came from
    /// elsewhere).
    void reinstate(const void* route, const RouteMemo* memo);
    /// Drops what a route read (its flow is gone or no longer routed).
    void forget(const void* route);
    /// Places the segments of the channels that changed since the last call and appends
    /// each route whose polyline may have moved, with path() giving the new one.
    void settle(std::vector<const void*>& changed) { m_nudger.settle(changed); }
    const std::vector<Point>& path(const void* route) const { return m_nudger.path(route); }
    bool isReader(const void* route) const;
    /// For a route kept from elsewhere (a stored polyline): records it as having read the
    /// area its own search would cover around the polyline.
    void watch(const void* route, const std::vector<Point>& polyline);
    /// A route whose flow leaves the model but may come back (undo): what it read stays, hidden
    /// from readersOf, together with the polyline it read for. When too many routes sleep
    /// already (see MaxAsleep), they are all dropped like forget.
    void sleep(const void* route, const std::vector<Point>& polyline);
    /// The flow is back with this polyline: the route is awake again at no cost when it sleeps
    /// with the same polyline, else watched anew.
    void wake(const void* route, const std::vector<Point>& polyline);
    /// Whether the route sleeps with this polyline (wake would cost nothing).
    bool sleepsWith(const void* route, const Point* polyline, std::size_t count) const
    {
        return m_grid.sleepsWith(route, polyline, count);
    }
    /// Marks the present; readSinceMark tells whether a route read anew after it (an edit
    /// marks its start, so a route that did not still reads for its polyline of then).
    void markReads() { m_readMark = m_grid.readSerial(); }
    bool readSinceMark(const void* route) const { return m_grid.readSerialOf(route) > m_readMark; }
    /// A box left this area while routing waits (a batch): its readers are found when the wait
    /// ends, by then without the routes removed in the meantime.
    void deferReaders(const Rect& area) { m_deferredAreas.push_back(area); }
    /// Every box moves while routing waits: every route is found when the wait ends, with no
    /// area looked up box by box.
    void deferAllReaders()
    {
        constexpr float far = std::numeric_limits<float>::infinity();
        m_deferredAreas.push_back(Rect{-far, -far, far, far});
        m_allDeferred = true;
    }
    bool allReadersDeferred() const { return m_allDeferred; }
    std::vector<Rect> takeDeferredAreas()
    {
        m_allDeferred = false;
        return std::exchange(m_deferredAreas, {});
    }
    /// Routes kept asleep, each holding its tiles: this many at least, else as many as were
    /// ever awake at once, so that what they hold stays within what the routes once took and
    /// a whole large model deleted still comes back by undo at no cost.
    static constexpr std::size_t MaxAsleep = 20000;
    /// Appends every route that read a tile under the area; each once.
    void readersOf(const Rect& area, std::vector<const void*>& out);
    /// The same over several areas, each route once over all of them.
    void readersOf(const std::vector<Rect>& areas, std::vector<const void*>& out) { m_grid.collectReaders(areas, out); }

    void dumpTiles(std::ostream& out, float width, float height) const;
    std::uint64_t getRouteCount() const { return m_routeCount; }

private:
    // What computing one route works with; each thread computing a batch has its own, and all
    // only read the grid.
    struct Work
    {
        explicit Work(const TileGrid& grid) : reader(grid) {}
        TileReader reader;
        RouteSearch search;
        // Straight piece kept at each end: StubLength (EndStubLength), or less where a box stands closer.
        float startStub = StubLength;
        float endStub = EndStubLength;
        // The path came from the hard search: its inner segments may slide.
        bool sliding = false;
        // Lattice pitch of the last search.
        float searchedPitch = Pitch;
    };
    // A route computed ahead, with the tiles its computation read. Its state tells who has it:
    // free, a helper thread computing it, done, given up (no memory), or taken by route().
    enum ReadyState : int { Free, Computing, Done, GivenUp, Taken };
    struct Ready
    {
        std::atomic<int> state{Free};
        Point start;
        Point end;
        // In the store of the helper that computed it.
        const Point* path = nullptr;
        const RouteNudger::Segment* segments = nullptr;
        const TileGrid::Key* keys = nullptr;
        std::uint32_t pathSize = 0;
        std::uint32_t segmentCount = 0;
        std::uint32_t keyCount = 0;
    };
    // Where a helper keeps what it computed: blocks that never move, so that the interface
    // thread may read them while the helper goes on, all given back when the batch ends.
    // (Memory a helper takes and the interface thread gives back piece by piece costs both
    // threads a lock each time.)
    template <typename T>
    class Store
    {
    public:
        const T* keep(const std::vector<T>& items)
        {
            if (items.size() > BlockSize - m_used) {
                m_blocks.emplace_back(new T[std::max(items.size(), BlockSize)]);
                m_used = 0;
            }
            T* kept = m_blocks.back().get() + m_used;
            std::copy(items.begin(), items.end(), kept);
            m_used += items.size();
            return kept;
        }

    private:
        static constexpr std::size_t BlockSize = 4096;
        std::vector<std::unique_ptr<T[]>> m_blocks;
        std::size_t m_used = BlockSize;
    };
    struct HelperStore
    {
        Store<Point> points;
        Store<RouteNudger::Segment> segments;
        Store<TileGrid::Key> keys;
    };

    // The route's result computed ahead, taken, with what it read registered; null when there
    // is none, or when nobody had begun it (`mine`: the caller computes it then), or it could not
    // be computed.
    const Ready* takeReady(const void* route, Point start, Point end, bool& mine);
    // Computes the route on this thread and registers what it read.
    void computeHere(const void* route, Point start, Point end, std::vector<Point>& path,
                     std::vector<RouteNudger::Segment>& segments);
    // What a helper thread runs: takes runs of the batch in turn until it is done or stopped.
    void computeAhead(HelperStore& store);
    // The searched path and its measured segments; work.reader holds the tiles read.
    static void computeWith(Work& work, Point start, Point end, std::vector<Point>& path,
                            std::vector<RouteNudger::Segment>& segments);
    static std::vector<Point> compute(Work& work, Point start, Point end);
    static bool search(Work& work, Point start, Point end, float margin, bool soft, std::vector<Point>& path,
                       RouteSearch::Result& result, bool backward = false);
    static std::vector<RouteNudger::Segment> measure(Work& work, const std::vector<Point>& path);

    TileGrid m_grid;
    Work m_work;
    std::unique_ptr<Ready[]> m_ready;
    std::size_t m_readyCount = 0;
    OwnerIds m_readyIds;
    std::atomic<std::size_t> m_nextRun{0};
    std::atomic<bool> m_stopHelpers{false};
    std::vector<std::thread> m_helpers;
    std::vector<std::unique_ptr<HelperStore>> m_helperStores;
    RouteNudger m_nudger;
    // A result taken from the batch, handed to the nudger (kept: their room serves every route).
    std::vector<Point> m_takenPath;
    std::vector<RouteNudger::Segment> m_takenSegments;
    std::uint64_t m_readMark = 0;
    std::vector<Rect> m_deferredAreas;
    bool m_allDeferred = false;
    std::uint64_t m_routeCount = 0;
};

} // namespace libQuend
