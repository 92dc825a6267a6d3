#pragma once

#include "ownerids.h"

#include "libQuend/point.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace libQuend {

/// Spreads the inner segments of routes that share a channel across it.
///
/// Each route comes as its searched path (`raw`) and, for each inner segment, the room it may
/// slide in, found by the router from the boxes alone. Segments of one orientation whose
/// extents (nearly) overlap and whose channels share room form a group; a group is a
/// connected component of that relation, so it depends only on the set of routes, never on
/// the order they came in. A group's segments are sorted so that routes turning the same way
/// do not cross, given tracks in that order where the order matters (elsewhere the lowest
/// free one, so that a long channel does not stack every segment on the last), and each crowd
/// of competing segments is spread evenly across its channel;
/// in a wide channel they are packed a few units apart round the segments' searched places,
/// which are the shortest. Segments that turn back are packed against the side they turn to,
/// where they are shortest. Segments that may not slide (on a port's row, or of a route that
/// had to cross boxes) are fixed, and the others keep off them.
///
/// Incremental: set/remove note what changed; settle re-forms only the groups that held or
/// now hold a changed segment, so the result equals settling everything from nothing.
class RouteNudger
{
public:
    /// One inner segment of a route, as the router measured it.
    struct Segment
    {
        bool vertical = false;
        float at = 0.0f;       // searched position across the segment
        float from = 0.0f;     // extent along it, from < to
        float to = 0.0f;
        float channelLow = 0.0f; // free room across, bounded by boxes (or by a reach)
        float channelHigh = 0.0f;
        float low = 0.0f;      // where it may stand: the channel less what its pieces need
        float high = 0.0f;
        int rank = 1;          // 0 turns back towards low, 1 passes through, 2 turns back towards high
        float key = 0.0f;      // order inside the rank, low first
        bool fixed = false;    // stays where it is (a piece on a port's row); others keep off it
        bool operator==(const Segment& k) const
        {
            return vertical == k.vertical && at == k.at && from == k.from && to == k.to && channelLow == k.channelLow
                   && channelHigh == k.channelHigh && low == k.low && high == k.high && rank == k.rank && key == k.key
                   && fixed == k.fixed;
        }
    };

    /// Spacing of tracks packed in a wide channel, and the widest channel spread evenly.
    static constexpr float PackedSpacing = 8.0f;
    static constexpr float WideChannel = 64.0f;
    static constexpr float Clearance = 10.0f;
    /// Distance from the side it turns to of the segment that turns back nearest to it.
    static constexpr float TurnClearance = 4.0f;
    /// Spacing of the segments packed against the side they turn to.
    static constexpr float TurnSpacing = 4.0f;
    /// Segments whose extents come this close share tracks no more: sliding the pieces at
    /// their ends can make them meet.
    static constexpr float ExtentPad = 10.0f;
    /// Competitors this close print as one line; a bunched segment steps ClearGap off.
    static constexpr float BunchedGap = 1.0f;
    static constexpr float ClearGap = 1.25f;
    /// Least distance a sliding segment keeps from a fixed one beside it, room allowing.
    static constexpr float FixedGap = 2.0f;

    /// Replaces a route. segments[i] is the segment from raw[i] to raw[i + 1]. Returns its
    /// path (see path()).
    const std::vector<Point>& set(const void* route, const std::vector<Point>& raw, const std::vector<Segment>& segments);
    void remove(const void* route);
    bool has(const void* route) const { return m_routeIds.contains(route); }

    /// Places the groups touched since the last call; appends each route whose path may
    /// have changed (each once).
    void settle(std::vector<const void*>& changed);
    /// The route's path after placing; empty for an unknown route.
    const std::vector<Point>& path(const void* route) const;
    /// What the route was last set with (the searched path and its segments, as they are
    /// placed from); false for an unknown route.
    bool inputsOf(const void* route, std::vector<Point>& raw, std::vector<Segment>& segments) const;

private:
    struct Seg
    {
        Segment s;
        int route = -1; // -1: free slot
        int index = 0;  // position in the route
        int group = -1;
        float placed = 0.0f;
        std::uint32_t mark = 0;
        int slot = 0; // place in its group's order while the group is placed
        std::vector<int> links; // linked segments of other routes and of its own
    };
    struct Route
    {
        const void* owner = nullptr;
        std::vector<Point> raw;
        std::vector<int> segs;
        std::vector<Point> path;
        std::uint32_t mark = 0;
        bool live = false;
    };
    using CellKey = std::uint64_t;
    enum class Standing { Above, Either, RatherBelow };
    struct Ends
    {
        float minus = 0.0f, plus = 0.0f;
        bool minusFixed = false, plusFixed = false;
    };
    // A group's segment as placing reads it.
    struct Item
    {
        Segment s;
        Ends ends;
        Point first, last; // the route's ends
        int index = 0;
        int id = 0;
    };
    // Working arrays of place, kept between calls so that placing allocates nothing.
    struct Scratch
    {
        std::vector<Item> items, sorted;
        std::vector<bool> twin;
        std::vector<std::size_t> start, fixedStart, ready, takenBy, byTrack, slotOf;
        std::vector<std::uint32_t> near;
        std::vector<float> fixedAt, pos;
        std::vector<std::uint8_t> precedence;
        std::vector<std::pair<std::uint64_t, std::size_t>> byKey;
        std::vector<int> waiting, track, above;
    };

    static bool linked(const Seg& a, const Seg& b);
    Ends endsOf(int id) const;
    static Ends endsIn(const std::vector<Point>& raw, std::size_t i, bool vertical);
    bool tied(int id) const;
    bool update(int id, const std::vector<Point>& raw, const std::vector<Segment>& segments);
    int newSeg(int route, int index, const Segment& segment);
    static Standing standing(const Segment& x, const Ends& xe, const Segment& y, const Ends& ye);
    template <typename Visit>
    void forCells(const Segment& s, Visit visit) const;
    void insert(int id);
    void erase(int id);
    void place(std::vector<int>& group);
    void rebuild(Route& route);
    void dropRoute(int id);

    std::vector<Seg> m_segs;
    std::vector<int> m_freeSegs;
    std::vector<Route> m_routes;
    std::vector<int> m_freeRoutes;
    OwnerIds m_routeIds;
    // The segments filed in each cell: a cell's list keeps its room when the cell empties, for
    // the next cell to take (a move of everything empties and fills most cells again).
    SlotIds<CellKey> m_cellIds;
    std::vector<std::vector<int>> m_cellLists;
    std::vector<int> m_freeCells;
    std::vector<std::vector<int>> m_groups;
    std::vector<int> m_freeGroups;
    // Noted since the last settle: segments added, groups that lost or gained members, routes.
    std::vector<int> m_newSegs;
    std::vector<int> m_touchedGroups;
    std::vector<int> m_changedRoutes;
    std::uint32_t m_mark = 0;
    std::vector<std::uint32_t> m_seen; // per segment, for de-duplicating look-ups in insert
    std::uint32_t m_seenMark = 0;
    std::vector<Point> m_none;
    Scratch m_scratch;
};

} // namespace libQuend
