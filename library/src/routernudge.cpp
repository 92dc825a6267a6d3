#include "routernudge.h"

#include "compactappend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <tuple>

namespace libQuend {

namespace {

constexpr float CellSize = 80.0f;
// A segment longer than this many cells is not slid (absurd coordinates).
constexpr std::int64_t MaxCells = 1024;

std::int64_t cellOf(float v)
{
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / CellSize));
}

float overlap(const RouteNudger::Segment& a, const RouteNudger::Segment& b)
{
    return std::min(a.to, b.to) - std::max(a.from, b.from);
}

// Two segments compete for room when their extents (padded) overlap.
bool compete(const RouteNudger::Segment& a, const RouteNudger::Segment& b)
{
    return overlap(a, b) > -RouteNudger::ExtentPad;
}

// A free slot of the pool, or a new one at its end.
template <typename T>
int takeSlot(std::vector<T>& pool, std::vector<int>& free)
{
    if (free.empty()) {
        pool.emplace_back();
        return static_cast<int>(pool.size()) - 1;
    }
    const int slot = free.back();
    free.pop_back();
    return slot;
}

bool sizeable(const RouteNudger::Segment& s)
{
    return std::isfinite(s.at) && std::isfinite(s.from) && std::isfinite(s.to) && std::fabs(s.at) < 1.0e7f
           && std::fabs(s.from) < 1.0e7f && std::fabs(s.to) < 1.0e7f && cellOf(s.to) - cellOf(s.from) < MaxCells
           && std::isfinite(s.channelLow) && std::isfinite(s.channelHigh) && s.channelHigh - s.channelLow < 4 * CellSize;
}

} // namespace

// The cells under a segment's channel (across) and extent (along, padded): two segments
// whose channels share room and whose extents compete share a cell.
template <typename Visit>
void RouteNudger::forCells(const Segment& s, Visit visit) const
{
    const std::uint64_t orientation = s.vertical ? 1u : 0u;
    const float half = ExtentPad / 2.0f;
    for (std::int64_t a = cellOf(s.channelLow); a <= cellOf(s.channelHigh); ++a)
        for (std::int64_t b = cellOf(s.from - half); b <= cellOf(s.to + half); ++b)
            visit((orientation << 63) | ((static_cast<std::uint64_t>(a) & 0x7FFFFFFFull) << 32)
                  | (static_cast<std::uint64_t>(b) & 0xFFFFFFFFull));
}

// Files the segment in its cells and links it with the segments it shares a channel with:
// links change only when a segment comes or goes, so settling walks them instead of looking.
void RouteNudger::insert(int id)
{
    if (m_seen.size() < m_segs.size())
        m_seen.resize(m_segs.size(), 0);
    if (++m_seenMark == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_seenMark = 1;
    }
    m_seen[static_cast<std::size_t>(id)] = m_seenMark;
    const Segment s = m_segs[static_cast<std::size_t>(id)].s;
    // Each cell is looked up once: its segments are met, then this one joins them.
    forCells(s, [&](CellKey key) {
        int cell = m_cellIds.find(key);
        if (cell < 0) {
            cell = takeSlot(m_cellLists, m_freeCells);
            m_cellIds.insert(key, cell);
        }
        std::vector<int>& ids = m_cellLists[static_cast<std::size_t>(cell)];
        for (int other : ids) {
            if (m_seen[static_cast<std::size_t>(other)] == m_seenMark)
                continue;
            m_seen[static_cast<std::size_t>(other)] = m_seenMark;
            Seg& b = m_segs[static_cast<std::size_t>(other)];
            Seg& a = m_segs[static_cast<std::size_t>(id)];
            if (linked(a, b)) {
                appendCompact(a.links, other);
                appendCompact(b.links, id);
                // A fixed segment changes where its neighbours may stand.
                if (a.s.fixed && !b.s.fixed && b.group >= 0)
                    m_touchedGroups.push_back(b.group);
            }
        }
        appendCompact(ids, id);
    });
}

void RouteNudger::erase(int id)
{
    Seg& seg = m_segs[static_cast<std::size_t>(id)];
    forCells(seg.s, [&](CellKey key) {
        const int cell = m_cellIds.find(key);
        if (cell < 0)
            return;
        std::vector<int>& ids = m_cellLists[static_cast<std::size_t>(cell)];
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty()) {
            m_cellIds.erase(key);
            m_freeCells.push_back(cell);
        }
    });
    for (int other : seg.links) {
        Seg& b = m_segs[static_cast<std::size_t>(other)];
        b.links.erase(std::find(b.links.begin(), b.links.end(), id));
        if (seg.s.fixed && b.group >= 0)
            m_touchedGroups.push_back(b.group);
    }
    seg.links.clear();
    if (seg.group >= 0)
        m_touchedGroups.push_back(seg.group);
    seg.route = -1;
    seg.group = -1;
    m_freeSegs.push_back(id);
}

void RouteNudger::dropRoute(int id)
{
    Route& route = m_routes[static_cast<std::size_t>(id)];
    for (int s : route.segs)
        erase(s);
    route.segs.clear();
}

// True when another segment of its group ties with this one on everything the group's order
// reads before the routes' ends.
bool RouteNudger::tied(int id) const
{
    const Seg& seg = m_segs[static_cast<std::size_t>(id)];
    if (seg.group < 0)
        return false;
    for (int other : m_groups[static_cast<std::size_t>(seg.group)]) {
        const Segment& o = m_segs[static_cast<std::size_t>(other)].s;
        if (other != id && o.rank == seg.s.rank && o.key == seg.s.key && o.at == seg.s.at && o.from == seg.s.from
            && o.to == seg.s.to)
            return true;
    }
    return false;
}

// A route routed again mostly keeps some of its segments (the far end of a route whose port
// moved): those stay, with their groups untouched, when nothing placing reads of them has
// changed. False when none can stay; the caller replaces the whole route then.
bool RouteNudger::update(int id, const std::vector<Point>& raw, const std::vector<Segment>& segments)
{
    Route& route = m_routes[static_cast<std::size_t>(id)];
    const std::size_t n = segments.size();
    if (n != route.segs.size() || n + 1 != raw.size() || route.raw.size() != raw.size()
        || !std::all_of(segments.begin(), segments.end(), sizeable))
        return false;
    const bool sameEnds = route.raw.front() == raw.front() && route.raw.back() == raw.back();
    std::vector<bool>& keep = m_scratch.twin;
    keep.assign(n, false);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const int old = route.segs[i];
        const Segment& s = m_segs[static_cast<std::size_t>(old)].s;
        if (!(segments[i] == s))
            continue;
        const Ends was = endsIn(route.raw, i, s.vertical), now = endsIn(raw, i, s.vertical);
        if (was.minus != now.minus || was.plus != now.plus || was.minusFixed != now.minusFixed
            || was.plusFixed != now.plusFixed)
            continue;
        if (!s.fixed && !sameEnds && tied(old))
            continue;
        keep[i] = true;
        any = true;
    }
    if (!any)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!keep[i])
            erase(route.segs[i]);
    route.raw = raw;
    route.path = route.raw;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i])
            continue;
        const int s = newSeg(id, static_cast<int>(i), segments[i]);
        route.segs[i] = s;
        insert(s);
        m_newSegs.push_back(s);
    }
    m_changedRoutes.push_back(id);
    return true;
}

int RouteNudger::newSeg(int route, int index, const Segment& segment)
{
    const int s = takeSlot(m_segs, m_freeSegs);
    Seg& seg = m_segs[static_cast<std::size_t>(s)];
    // Field by field: a slot freed before keeps the room of its (emptied) links.
    seg.s = segment;
    seg.route = route;
    seg.index = index;
    seg.group = -1;
    seg.placed = seg.s.fixed ? seg.s.at : std::numeric_limits<float>::quiet_NaN();
    seg.mark = 0;
    seg.slot = 0;
    seg.links.clear();
    return s;
}

const std::vector<Point>& RouteNudger::set(const void* owner, const std::vector<Point>& raw,
                                           const std::vector<Segment>& segments)
{
    int id = m_routeIds.find(owner);
    if (id >= 0) {
        // Routed again to the same path with the same rooms (a box moved near it, not into
        // its way): nothing to do.
        const Route& known = m_routes[static_cast<std::size_t>(id)];
        if (known.raw == raw && known.segs.size() == segments.size()
            && std::equal(segments.begin(), segments.end(), known.segs.begin(),
                          [this](const Segment& a, int b) { return a == m_segs[static_cast<std::size_t>(b)].s; }))
            return known.path;
        if (update(id, raw, segments))
            return m_routes[static_cast<std::size_t>(id)].path;
        dropRoute(id);
    } else {
        id = takeSlot(m_routes, m_freeRoutes);
        m_routeIds.insert(owner, id);
    }
    Route& route = m_routes[static_cast<std::size_t>(id)];
    route.owner = owner;
    route.live = true;
    // Copied into the lists the slot holds already: a route routed again reuses their room.
    route.raw = raw;
    route.path = route.raw;
    const std::size_t count =
        segments.size() + 1 == route.raw.size() && std::all_of(segments.begin(), segments.end(), sizeable)
        ? segments.size()
        : 0;
    route.segs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int s = newSeg(id, static_cast<int>(i), segments[i]);
        route.segs.push_back(s);
        insert(s);
        m_newSegs.push_back(s);
    }
    m_changedRoutes.push_back(id);
    return route.path;
}

void RouteNudger::remove(const void* owner)
{
    const int id = m_routeIds.find(owner);
    if (id < 0)
        return;
    dropRoute(id);
    // Emptied, not replaced: the slot's next route reuses the room of its lists.
    Route& route = m_routes[static_cast<std::size_t>(id)];
    route.owner = nullptr;
    route.raw.clear();
    route.segs.clear();
    route.path.clear();
    route.mark = 0;
    route.live = false;
    m_routeIds.erase(owner);
    m_freeRoutes.push_back(id);
}

const std::vector<Point>& RouteNudger::path(const void* owner) const
{
    const int id = m_routeIds.find(owner);
    return id < 0 ? m_none : m_routes[static_cast<std::size_t>(id)].path;
}

bool RouteNudger::inputsOf(const void* owner, std::vector<Point>& raw, std::vector<Segment>& segments) const
{
    const int id = m_routeIds.find(owner);
    if (id < 0)
        return false;
    const Route& route = m_routes[static_cast<std::size_t>(id)];
    raw = route.raw;
    segments.clear();
    segments.reserve(route.segs.size());
    for (int s : route.segs)
        segments.push_back(m_segs[static_cast<std::size_t>(s)].s);
    return true;
}

// Same orientation, competing extents and channels that share room.
bool RouteNudger::linked(const Seg& a, const Seg& b)
{
    return a.s.vertical == b.s.vertical && compete(a.s, b.s)
           && std::min(a.s.channelHigh, b.s.channelHigh) > std::max(a.s.channelLow, b.s.channelLow);
}

// Where the two ends of an inner segment lead: the along-coordinate of the end whose piece
// goes towards lower coordinates across (minus) and of the one whose piece goes higher (plus),
// and whether each of those pieces is fixed (on a port's row).
RouteNudger::Ends RouteNudger::endsOf(int id) const
{
    const Seg& seg = m_segs[static_cast<std::size_t>(id)];
    return endsIn(m_routes[static_cast<std::size_t>(seg.route)].raw, static_cast<std::size_t>(seg.index), seg.s.vertical);
}

RouteNudger::Ends RouteNudger::endsIn(const std::vector<Point>& raw, std::size_t i, bool vertical)
{
    const std::size_t last = raw.size() - 1;
    const auto across = [vertical](const Point& p) { return vertical ? p.getX() : p.getY(); };
    const auto along = [vertical](const Point& p) { return vertical ? p.getY() : p.getX(); };
    Ends ends;
    ends.minus = ends.plus = along(raw[i]);
    const auto note = [&](std::size_t end, std::size_t far, bool fixed) {
        if (across(raw[far]) < across(raw[end])) {
            ends.minus = along(raw[end]);
            ends.minusFixed = fixed;
        } else {
            ends.plus = along(raw[end]);
            ends.plusFixed = fixed;
        }
    };
    if (i >= 1)
        note(i, i - 1, i == 1);
    if (i + 2 <= last)
        note(i + 1, i + 2, i + 2 == last);
    return ends;
}

// How y must stand beside x, which comes first in the group's order. Two segments that pass
// through the same way cross needlessly only when neither's extent holds the other's; two
// that pass through opposite ways cross once whichever stands above, so y goes below x when
// that keeps x's port row from running beside y's over the gap between them. Segments that
// turn back keep the sorted order.
inline RouteNudger::Standing RouteNudger::standing(const Segment& x, const Ends& xe, const Segment& y, const Ends& ye)
{
    if (x.rank != 1 || y.rank != 1)
        return Standing::Above;
    if ((xe.plus > xe.minus) == (ye.plus > ye.minus)) {
        const bool nested = overlap(x, y) > 0.0f && ((x.from <= y.from && y.to <= x.to) || (y.from <= x.from && x.to <= y.to));
        return nested ? Standing::Either : Standing::Above;
    }
    // y above x: x's plus piece runs beside y's minus piece over the gap between them.
    const auto beside = [](float p, bool pFixed, float q, bool qFixed) {
        return pFixed && qFixed && std::fabs(p - q) <= BunchedGap;
    };
    if (beside(xe.plus, xe.plusFixed, ye.minus, ye.minusFixed) && !beside(ye.plus, ye.plusFixed, xe.minus, xe.minusFixed))
        return Standing::RatherBelow;
    return Standing::Either;
}

// Sorts the group and gives each segment a track: above every competitor it must stand
// above, and apart from all. A segment on track u with a chain of d competitors above it in
// track order stands at (u + 1) / (u + d + 2) of the channel, so each crowd is spread evenly
// over the whole channel and the order is kept. In a wide channel the tracks are packed
// PackedSpacing apart round the segments' searched places instead, which are the shortest. A segment that turns
// back is shorter the nearer it stands to the side it turns to, every unit counting twice:
// those are packed against that side (at most TurnSpacing apart), in the same order. Last,
// a segment steps off a fixed one it would lie on or beside.
void RouteNudger::place(std::vector<int>& group)
{
    const std::size_t n = group.size();
    // The group's data copied once: the passes below read these, not the scattered records.
    Scratch& w = m_scratch;
    std::vector<Item>& unsorted = w.sorted;
    unsorted.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Seg& seg = m_segs[static_cast<std::size_t>(group[j])];
        const Route& route = m_routes[static_cast<std::size_t>(seg.route)];
        Item& item = unsorted[j];
        item.s = seg.s;
        item.ends = endsOf(group[j]);
        item.first = route.raw.front();
        item.last = route.raw.back();
        item.index = seg.index;
        item.id = group[j];
    }
    // A fixed order that depends on nothing but the segments' own data.
    const auto order = [](const Item& x, const Item& y) {
        return std::make_tuple(x.s.rank, x.s.key, x.s.at, x.s.from, x.s.to, x.first.getX(), x.first.getY(), x.last.getX(),
                               x.last.getY(), x.index)
               < std::make_tuple(y.s.rank, y.s.key, y.s.at, y.s.from, y.s.to, y.first.getX(), y.first.getY(), y.last.getX(),
                                 y.last.getY(), y.index);
    };
    // Sorted first by rank and key packed into one number, then runs that tie on both by the
    // whole order.
    std::vector<std::pair<std::uint64_t, std::size_t>>& byKey = w.byKey;
    byKey.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Segment& s = unsorted[j].s;
        std::uint32_t bits;
        const float key = s.key + 0.0f; // no negative zero
        std::memcpy(&bits, &key, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
        byKey[j] = {(static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.rank)) << 32) | bits, j};
    }
    std::sort(byKey.begin(), byKey.end());
    for (std::size_t j = 0; j < n;) {
        std::size_t end = j + 1;
        while (end < n && byKey[end].first == byKey[j].first)
            ++end;
        if (end - j > 1)
            std::sort(byKey.begin() + static_cast<std::ptrdiff_t>(j), byKey.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const auto& x, const auto& y) { return order(unsorted[x.second], unsorted[y.second]); });
        j = end;
    }
    std::vector<Item>& items = w.items;
    items.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        items[j] = unsorted[byKey[j].second];
    std::vector<bool>& twin = w.twin; // the same shape as the one before: shares its place
    twin.assign(n, false);
    for (std::size_t j = 1; j < n; ++j)
        twin[j] = !order(items[j - 1], items[j]);
    for (std::size_t j = 0; j < n; ++j)
        m_segs[static_cast<std::size_t>(items[j].id)].slot = static_cast<int>(j);
    // Competitors by slot (the linked segments that slide: all in the group) and the fixed
    // segments beside each.
    std::vector<std::size_t>& start = w.start;
    std::vector<std::size_t>& fixedStart = w.fixedStart;
    std::vector<std::uint32_t>& near = w.near;
    std::vector<float>& fixedAt = w.fixedAt;
    start.assign(n + 1, 0);
    fixedStart.assign(n + 1, 0);
    near.clear();
    fixedAt.clear();
    for (std::size_t j = 0; j < n; ++j) {
        start[j] = near.size();
        fixedStart[j] = fixedAt.size();
        for (int id : m_segs[static_cast<std::size_t>(items[j].id)].links) {
            const Seg& other = m_segs[static_cast<std::size_t>(id)];
            if (other.s.fixed)
                fixedAt.push_back(other.s.at);
            else
                near.push_back(static_cast<std::uint32_t>(other.slot));
        }
    }
    start[n] = near.size();
    fixedStart[n] = fixedAt.size();
    // Stepping off the fixed ones goes through them in order of place, not of history.
    for (std::size_t j = 0; j < n; ++j)
        std::sort(fixedAt.begin() + static_cast<std::ptrdiff_t>(fixedStart[j]),
                  fixedAt.begin() + static_cast<std::ptrdiff_t>(fixedStart[j + 1]));

    // Only some pairs need the sorted order (the others cross as often either way), but a
    // chain through the sorted order stacks every segment of a long channel on the last. So
    // each segment takes the lowest track free of its competitors placed before it and above
    // those it must stand above; the group is then ordered by track, and its chains are no
    // longer than the tracks a crowd needs. Segments are taken in the sorted order, except
    // that one goes before a competitor it would rather stand below (a port row kept clear).
    std::vector<int>& track = w.track;
    track.assign(n, -1);
    std::vector<std::size_t>& takenBy = w.takenBy; // tracks taken, marked with the slot being placed
    takenBy.assign(n + 1, n);
    const auto standingOf = [&](std::size_t a, std::size_t b) { // a < b
        return twin[b] && a + 1 == b ? Standing::Above : standing(items[a].s, items[a].ends, items[b].s, items[b].ends);
    };
    const auto lowestFree = [&](std::size_t j, int floor) {
        while (takenBy[static_cast<std::size_t>(floor)] == j)
            ++floor;
        return floor;
    };
    // Per competitor: 1 it goes first, 2 this one does, 0 either; filled for the earlier
    // competitors first, and for the later ones only where the sorted order is not kept.
    std::vector<std::uint8_t>& precedence = w.precedence;
    precedence.assign(near.size(), 0);
    // Slots before the first one that must wait for a later competitor are placed as in the
    // sorted order; from there on the preferences decide.
    std::size_t kept = n;
    for (std::size_t j = 0; j < n; ++j) {
        int floor = 0;
        for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
            const std::size_t i = near[k];
            if (i >= j)
                continue;
            const Standing st = standingOf(i, j);
            precedence[k] = st == Standing::Above ? 1 : (st == Standing::RatherBelow ? 2 : 0);
            if (st == Standing::RatherBelow)
                kept = std::min(kept, i);
            takenBy[static_cast<std::size_t>(track[i])] = j;
            if (st == Standing::Above)
                floor = std::max(floor, track[i] + 1);
        }
        track[j] = twin[j] ? track[j - 1] : lowestFree(j, floor);
    }
    if (kept < n) {
        // Taken in the sorted order as far as the preferences allow.
        std::vector<int>& waiting = w.waiting;
        waiting.assign(n, 0);
        for (std::size_t j = kept; j < n; ++j) {
            for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
                const std::size_t i = near[k];
                if (i < kept)
                    continue;
                if (i > j) {
                    // The pair as the later one saw it, mirrored.
                    for (std::size_t m = start[i]; m < start[i + 1]; ++m)
                        if (near[m] == j) {
                            precedence[k] = precedence[m] == 1 ? 2 : (precedence[m] == 2 ? 1 : 0);
                            break;
                        }
                }
                waiting[j] += precedence[k] == 1 ? 1 : 0;
            }
        }
        std::fill(track.begin() + static_cast<std::ptrdiff_t>(kept), track.end(), -1);
        takenBy.assign(n + 1, n);
        // The next slot is the lowest whose predecessors are all placed: the lowest ready one
        // not yet scanned, or one released after the scan passed it (a min-heap, seldom used).
        std::vector<std::size_t>& released = w.ready;
        released.clear();
        std::size_t placedCount = kept, scan = kept, earliest = kept;
        while (placedCount < n) {
            while (scan < n && (track[scan] >= 0 || waiting[scan] > 0))
                ++scan;
            std::size_t j;
            if (!released.empty() && (scan >= n || released.front() < scan)) {
                std::pop_heap(released.begin(), released.end(), std::greater<>());
                j = released.back();
                released.pop_back();
            } else if (scan < n) {
                j = scan;
            } else {
                // Preferences that go round in a circle: the earliest left goes next.
                while (track[earliest] >= 0)
                    ++earliest;
                j = earliest;
            }
            int floor = 0;
            for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
                const int t = track[near[k]];
                if (t < 0)
                    continue;
                takenBy[static_cast<std::size_t>(t)] = j;
                if (precedence[k] == 1)
                    floor = std::max(floor, t + 1);
            }
            track[j] = twin[j] && track[j - 1] >= 0 ? track[j - 1] : lowestFree(j, floor);
            ++placedCount;
            for (std::size_t k = start[j]; k < start[j + 1]; ++k) {
                const std::size_t i = near[k];
                if (track[i] < 0 && precedence[k] == 2 && --waiting[i] == 0 && i < scan) {
                    released.push_back(i);
                    std::push_heap(released.begin(), released.end(), std::greater<>());
                }
            }
        }
    }
    // The order by track: rank r holds slot ord[r]; rankOf is its inverse.
    std::vector<std::size_t>& ord = w.byTrack;
    std::vector<std::size_t>& rankOf = w.slotOf;
    ord.resize(n);
    rankOf.resize(n);
    {
        // Counted out by track, slots in order within a track.
        std::vector<std::size_t>& count = w.takenBy;
        count.assign(n + 1, 0);
        for (std::size_t j = 0; j < n; ++j)
            ++count[static_cast<std::size_t>(track[j]) + 1];
        for (std::size_t t = 1; t <= n; ++t)
            count[t] += count[t - 1];
        for (std::size_t j = 0; j < n; ++j)
            ord[count[static_cast<std::size_t>(track[j])]++] = j;
    }
    for (std::size_t r = 0; r < n; ++r)
        rankOf[ord[r]] = r;
    // A twin shares the place of the one before it, which stays right before it.
    const auto twinAt = [&](std::size_t r) { return r > 0 && twin[ord[r]] && ord[r - 1] + 1 == ord[r]; };

    const std::vector<int>& below = track;
    std::vector<int>& above = w.above;
    above.assign(n, 0);
    for (std::size_t r = n; r-- > 0;) {
        const std::size_t j = ord[r];
        if (r + 1 < n && twinAt(r + 1)) {
            above[j] = above[ord[r + 1]];
            continue;
        }
        for (std::size_t k = start[j]; k < start[j + 1]; ++k)
            if (rankOf[near[k]] > r)
                above[j] = std::max(above[j], above[near[k]] + 1);
    }
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        sum += items[j].s.at;
    const float mean = static_cast<float>(sum / static_cast<double>(n));
    std::vector<float>& pos = w.pos;
    pos.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Segment& s = items[j].s;
        const float low = s.channelLow, high = s.channelHigh, width = high - low;
        const int crowd = below[j] + above[j] + 1;
        float want;
        if (width <= 0.0f) {
            want = s.at;
        } else if (s.rank != 1) {
            // Never nearer the side than its place in an even spread, so the order holds.
            const float step = std::min(TurnSpacing, width / static_cast<float>(crowd + 1));
            const float first = std::min(TurnClearance, step);
            want = s.rank == 0 ? low + first + step * static_cast<float>(below[j])
                               : high - first - step * static_cast<float>(above[j]);
        } else if (width <= WideChannel) {
            want = low + width * static_cast<float>(below[j] + 1) / static_cast<float>(crowd + 1);
        } else {
            const float step = std::min(PackedSpacing, width / static_cast<float>(crowd + 1));
            const float half = step * static_cast<float>(crowd - 1) / 2.0f;
            const float lowest = low + Clearance + half, highest = high - Clearance - half;
            const float centre = lowest <= highest ? std::clamp(mean, lowest, highest) : (low + high) / 2.0f;
            want = centre - half + step * static_cast<float>(below[j]);
        }
        float placed = std::clamp(want, s.low, s.high);
        // Keep off the fixed segments beside it: step to the nearer side.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t k = fixedStart[j]; k < fixedStart[j + 1]; ++k) {
                const float f = fixedAt[k];
                if (std::fabs(placed - f) >= FixedGap)
                    continue;
                const float up = f + FixedGap, down = f - FixedGap;
                const bool goUp = placed > f || (placed == f && want >= f);
                const float moved = goUp ? (up <= s.high ? up : down) : (down >= s.low ? down : up);
                if (moved >= s.low && moved <= s.high)
                    placed = moved;
            }
        pos[j] = placed;
    }
    // Limits can bunch competitors on one line (two segments held at the same wall): in the
    // group's order, a segment on or beside another steps just clear of it, to the free place
    // nearest to it, where there is one. Those that pass through step first: moving one costs
    // its route nothing, while a turn moved off its side lengthens its route by twice the
    // move, and in a crowded gap the nearest free place may lie far off.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t r = 0; r < n; ++r) {
            const std::size_t j = ord[r];
            const Segment& s = items[j].s;
            if ((s.rank == 1) != (pass == 0))
                continue;
            const auto clear = [&](float v) {
                if (v < s.low || v > s.high)
                    return false;
                for (std::size_t k = start[j]; k < start[j + 1]; ++k)
                    if (std::fabs(v - pos[near[k]]) <= BunchedGap)
                        return false;
                for (std::size_t k = fixedStart[j]; k < fixedStart[j + 1]; ++k)
                    if (std::fabs(v - fixedAt[k]) <= BunchedGap)
                        return false;
                return true;
            };
            if (clear(pos[j]))
                continue;
            float best = pos[j];
            float bestMove = std::numeric_limits<float>::infinity();
            // The nearest free place, the lower of two as near: the links' order (their history)
            // must not decide.
            const auto consider = [&](float at) {
                for (float v : {at + ClearGap, at - ClearGap}) {
                    const float move = std::fabs(v - pos[j]);
                    if ((move < bestMove || (move == bestMove && v < best)) && clear(v)) {
                        best = v;
                        bestMove = move;
                    }
                }
            };
            for (std::size_t k = start[j]; k < start[j + 1]; ++k)
                consider(pos[near[k]]);
            for (std::size_t k = fixedStart[j]; k < fixedStart[j + 1]; ++k)
                consider(fixedAt[k]);
            pos[j] = best;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        group[j] = items[ord[j]].id;
        Seg& target = m_segs[static_cast<std::size_t>(items[j].id)];
        if (!(pos[j] == target.placed)) {
            target.placed = pos[j];
            Route& route = m_routes[static_cast<std::size_t>(target.route)];
            if (route.mark != m_mark) {
                route.mark = m_mark;
                m_changedRoutes.push_back(target.route);
            }
        }
    }
}

void RouteNudger::rebuild(Route& route)
{
    route.path = route.raw;
    for (int id : route.segs) {
        const Seg& seg = m_segs[static_cast<std::size_t>(id)];
        const std::size_t i = static_cast<std::size_t>(seg.index);
        if (seg.s.fixed)
            continue;
        if (seg.s.vertical) {
            route.path[i].setX(seg.placed);
            route.path[i + 1].setX(seg.placed);
        } else {
            route.path[i].setY(seg.placed);
            route.path[i + 1].setY(seg.placed);
        }
    }
}

void RouteNudger::settle(std::vector<const void*>& changed)
{
    if (m_newSegs.empty() && m_touchedGroups.empty() && m_changedRoutes.empty())
        return;
    if (++m_mark == 0) {
        for (Seg& seg : m_segs)
            seg.mark = 0;
        for (Route& route : m_routes)
            route.mark = 0;
        m_mark = 1;
    }
    const std::uint32_t mark = m_mark;
    // Seeds: the new segments and every member of a group that lost or gained one.
    std::vector<int> seeds;
    seeds.swap(m_newSegs);
    std::vector<int> freed;
    const auto freeGroup = [&](int g) {
        if (g < 0 || m_groups[static_cast<std::size_t>(g)].empty())
            return;
        for (int id : m_groups[static_cast<std::size_t>(g)]) {
            Seg& seg = m_segs[static_cast<std::size_t>(id)];
            if (seg.route >= 0 && seg.group == g) {
                seeds.push_back(id);
                seg.group = -1;
            }
        }
        m_groups[static_cast<std::size_t>(g)].clear();
        m_freeGroups.push_back(g);
    };
    for (int g : m_touchedGroups)
        freeGroup(g);
    m_touchedGroups.clear();

    std::vector<int> changedRoutes;
    changedRoutes.swap(m_changedRoutes);
    for (int r : changedRoutes)
        m_routes[static_cast<std::size_t>(r)].mark = mark;

    std::vector<int> group;
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const int seed = seeds[k];
        Seg& first = m_segs[static_cast<std::size_t>(seed)];
        if (first.route < 0 || first.mark == mark || first.s.fixed)
            continue;
        group.clear();
        first.mark = mark;
        group.push_back(seed);
        for (std::size_t q = 0; q < group.size(); ++q) {
            for (int id : m_segs[static_cast<std::size_t>(group[q])].links) {
                Seg& b = m_segs[static_cast<std::size_t>(id)];
                if (b.mark == mark || b.s.fixed)
                    continue;
                b.mark = mark;
                group.push_back(id);
                // Joining a group that was whole before: it is formed again here.
                if (b.group >= 0)
                    freeGroup(b.group);
            }
        }
        place(group);
        const int g = takeSlot(m_groups, m_freeGroups);
        for (int id : group)
            m_segs[static_cast<std::size_t>(id)].group = g;
        m_groups[static_cast<std::size_t>(g)] = group;
    }
    for (int r : m_changedRoutes)
        changedRoutes.push_back(r);
    m_changedRoutes.clear();
    for (int r : changedRoutes) {
        Route& route = m_routes[static_cast<std::size_t>(r)];
        if (!route.live || route.mark == mark + 1)
            continue;
        route.mark = mark + 1;
        rebuild(route);
        changed.push_back(route.owner);
    }
    ++m_mark;
}

} // namespace libQuend
