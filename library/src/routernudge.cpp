#include "routernudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    forCells(s, [&](CellKey key) {
        auto it = m_cells.find(key);
        if (it == m_cells.end())
            return;
        for (int other : it->second) {
            if (m_seen[static_cast<std::size_t>(other)] == m_seenMark)
                continue;
            m_seen[static_cast<std::size_t>(other)] = m_seenMark;
            Seg& b = m_segs[static_cast<std::size_t>(other)];
            Seg& a = m_segs[static_cast<std::size_t>(id)];
            if (linked(a, b)) {
                a.links.push_back(other);
                b.links.push_back(id);
                // A fixed segment changes where its neighbours may stand.
                if (a.s.fixed && !b.s.fixed && b.group >= 0)
                    m_touchedGroups.push_back(b.group);
            }
        }
    });
    forCells(s, [&](CellKey key) { m_cells[key].push_back(id); });
}

void RouteNudger::erase(int id)
{
    Seg& seg = m_segs[static_cast<std::size_t>(id)];
    forCells(seg.s, [&](CellKey key) {
        auto it = m_cells.find(key);
        if (it == m_cells.end())
            return;
        auto& ids = it->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            m_cells.erase(it);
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

void RouteNudger::set(const void* owner, std::vector<Point> raw, std::vector<Segment> segments)
{
    int id;
    auto found = m_routeIds.find(owner);
    if (found != m_routeIds.end()) {
        id = found->second;
        // Routed again to the same path with the same rooms (a box moved near it, not into
        // its way): nothing to do.
        const Route& known = m_routes[static_cast<std::size_t>(id)];
        if (known.raw == raw && known.segs.size() == segments.size()
            && std::equal(segments.begin(), segments.end(), known.segs.begin(), [this](const Segment& a, int b) {
                   const Segment& k = m_segs[static_cast<std::size_t>(b)].s;
                   return a.vertical == k.vertical && a.at == k.at && a.from == k.from && a.to == k.to
                          && a.channelLow == k.channelLow && a.channelHigh == k.channelHigh && a.low == k.low
                          && a.high == k.high && a.rank == k.rank && a.key == k.key && a.fixed == k.fixed;
               }))
            return;
        dropRoute(id);
    } else {
        if (!m_freeRoutes.empty()) {
            id = m_freeRoutes.back();
            m_freeRoutes.pop_back();
        } else {
            id = static_cast<int>(m_routes.size());
            m_routes.emplace_back();
        }
        m_routeIds.emplace(owner, id);
    }
    Route& route = m_routes[static_cast<std::size_t>(id)];
    route.owner = owner;
    route.live = true;
    route.raw = std::move(raw);
    route.path = route.raw;
    if (segments.size() + 1 != route.raw.size() || !std::all_of(segments.begin(), segments.end(), sizeable))
        segments.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        int s;
        if (!m_freeSegs.empty()) {
            s = m_freeSegs.back();
            m_freeSegs.pop_back();
        } else {
            s = static_cast<int>(m_segs.size());
            m_segs.emplace_back();
        }
        Seg& seg = m_segs[static_cast<std::size_t>(s)];
        seg = Seg{};
        seg.s = segments[i];
        seg.route = id;
        seg.index = static_cast<int>(i);
        seg.placed = seg.s.fixed ? seg.s.at : std::numeric_limits<float>::quiet_NaN();
        route.segs.push_back(s);
        insert(s);
        m_newSegs.push_back(s);
    }
    m_changedRoutes.push_back(id);
}

void RouteNudger::remove(const void* owner)
{
    auto found = m_routeIds.find(owner);
    if (found == m_routeIds.end())
        return;
    const int id = found->second;
    dropRoute(id);
    Route& route = m_routes[static_cast<std::size_t>(id)];
    route = Route{};
    m_routeIds.erase(found);
    m_freeRoutes.push_back(id);
}

const std::vector<Point>& RouteNudger::path(const void* owner) const
{
    auto found = m_routeIds.find(owner);
    return found == m_routeIds.end() ? m_none : m_routes[static_cast<std::size_t>(found->second)].path;
}

// Same orientation, competing extents and channels that share room.
bool RouteNudger::linked(const Seg& a, const Seg& b)
{
    return a.s.vertical == b.s.vertical && compete(a.s, b.s)
           && std::min(a.s.channelHigh, b.s.channelHigh) > std::max(a.s.channelLow, b.s.channelLow);
}

// A fixed order over segments that depends on nothing but their own data.
bool RouteNudger::before(int a, int b) const
{
    const Seg& x = m_segs[static_cast<std::size_t>(a)];
    const Seg& y = m_segs[static_cast<std::size_t>(b)];
    const auto& rx = m_routes[static_cast<std::size_t>(x.route)].raw;
    const auto& ry = m_routes[static_cast<std::size_t>(y.route)].raw;
    return std::make_tuple(x.s.rank, x.s.key, x.s.at, x.s.from, x.s.to, rx.front().getX(), rx.front().getY(),
                           rx.back().getX(), rx.back().getY(), x.index)
           < std::make_tuple(y.s.rank, y.s.key, y.s.at, y.s.from, y.s.to, ry.front().getX(), ry.front().getY(),
                             ry.back().getX(), ry.back().getY(), y.index);
}

bool RouteNudger::sameShape(int a, int b) const
{
    return !before(a, b) && !before(b, a);
}

// Sorts the group; a segment stands above every earlier segment it competes with. Each
// segment's place in its channel is its depth in that order among the segments it competes
// with, directly or through a chain: a segment with u chained below and d above it stands
// at (u + 1) / (u + d + 2) of the channel, so each crowd is spread evenly over the whole
// channel and the order is kept. In a wide channel the tracks are packed PackedSpacing apart
// round the segments' searched places instead, which are the shortest. A segment that turns
// back is shorter the nearer it stands to the side it turns to, every unit counting twice:
// those are packed against that side (at most PackedSpacing apart), in the same order. Last,
// a segment steps off a fixed one it would lie on or beside.
void RouteNudger::place(std::vector<int>& group)
{
    std::sort(group.begin(), group.end(), [this](int a, int b) { return before(a, b); });
    const std::size_t n = group.size();
    const auto seg = [&](std::size_t j) -> const Segment& { return m_segs[static_cast<std::size_t>(group[j])].s; };
    std::vector<int> below(n, 0), above(n, 0);
    std::vector<bool> twin(n, false); // the same shape as the one before: shares its place
    for (std::size_t j = 0; j < n; ++j)
        m_segs[static_cast<std::size_t>(group[j])].slot = static_cast<int>(j);
    for (std::size_t j = 1; j < n; ++j)
        twin[j] = sameShape(group[j - 1], group[j]);
    // Competitors are the linked segments (the fixed ones are not in the group).
    const auto competitors = [&](std::size_t j, auto visit) {
        for (int id : m_segs[static_cast<std::size_t>(group[j])].links) {
            const Seg& other = m_segs[static_cast<std::size_t>(id)];
            if (!other.s.fixed)
                visit(static_cast<std::size_t>(other.slot));
        }
    };
    for (std::size_t j = 0; j < n; ++j) {
        if (twin[j]) {
            below[j] = below[j - 1];
            continue;
        }
        competitors(j, [&](std::size_t i) {
            if (i < j)
                below[j] = std::max(below[j], below[i] + 1);
        });
    }
    for (std::size_t j = n; j-- > 0;) {
        if (j + 1 < n && twin[j + 1]) {
            above[j] = above[j + 1];
            continue;
        }
        competitors(j, [&](std::size_t i) {
            if (i > j)
                above[j] = std::max(above[j], above[i] + 1);
        });
    }
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        sum += seg(j).at;
    const float mean = static_cast<float>(sum / static_cast<double>(n));
    std::vector<float> pos(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Segment& s = seg(j);
        const float low = s.channelLow, high = s.channelHigh, width = high - low;
        const int crowd = below[j] + above[j] + 1;
        float want;
        if (width <= 0.0f) {
            want = s.at;
        } else if (s.rank != 1) {
            // Never nearer the side than its place in an even spread, so the order holds.
            const float step = std::min(PackedSpacing, width / static_cast<float>(crowd + 1));
            want = s.rank == 0 ? low + step * static_cast<float>(below[j] + 1) : high - step * static_cast<float>(above[j] + 1);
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
        const Seg& target = m_segs[static_cast<std::size_t>(group[j])];
        // Keep off the fixed segments beside it: step to the nearer side.
        for (int pass = 0; pass < 2; ++pass)
            for (int id : target.links) {
                const Segment& f = m_segs[static_cast<std::size_t>(id)].s;
                if (!f.fixed || std::fabs(placed - f.at) >= FixedGap)
                    continue;
                const float up = f.at + FixedGap, down = f.at - FixedGap;
                const bool goUp = placed > f.at || (placed == f.at && want >= f.at);
                const float moved = goUp ? (up <= s.high ? up : down) : (down >= s.low ? down : up);
                if (moved >= s.low && moved <= s.high)
                    placed = moved;
            }
        pos[j] = placed;
    }
    // Limits can bunch competitors on one line (two segments held at the same wall): in the
    // group's order, a segment on or beside another steps just clear of it, to the free place
    // nearest to it, where there is one.
    const auto where = [&](int id) {
        const Seg& other = m_segs[static_cast<std::size_t>(id)];
        return other.s.fixed ? other.s.at : pos[static_cast<std::size_t>(other.slot)];
    };
    for (std::size_t j = 0; j < n; ++j) {
        const Seg& target = m_segs[static_cast<std::size_t>(group[j])];
        const auto clear = [&](float v) {
            if (v < target.s.low || v > target.s.high)
                return false;
            for (int id : target.links)
                if (std::fabs(v - where(id)) <= BunchedGap)
                    return false;
            return true;
        };
        if (clear(pos[j]))
            continue;
        float best = pos[j];
        float bestMove = std::numeric_limits<float>::infinity();
        for (int id : target.links) {
            for (float v : {where(id) + ClearGap, where(id) - ClearGap}) {
                const float move = std::fabs(v - pos[j]);
                if (move < bestMove && clear(v)) {
                    best = v;
                    bestMove = move;
                }
            }
        }
        pos[j] = best;
    }
    for (std::size_t j = 0; j < n; ++j) {
        Seg& target = m_segs[static_cast<std::size_t>(group[j])];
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
        int g;
        if (!m_freeGroups.empty()) {
            g = m_freeGroups.back();
            m_freeGroups.pop_back();
        } else {
            g = static_cast<int>(m_groups.size());
            m_groups.emplace_back();
        }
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
