#include "routernudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace libQuend {

namespace {

constexpr float CellSize = 40.0f;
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

bool sizeable(const RouteNudger::Segment& s)
{
    return std::isfinite(s.at) && std::isfinite(s.from) && std::isfinite(s.to) && std::fabs(s.at) < 1.0e7f
           && std::fabs(s.from) < 1.0e7f && std::fabs(s.to) < 1.0e7f && cellOf(s.to) - cellOf(s.from) < MaxCells
           && s.channelHigh - s.channelLow < MaxCells * CellSize;
}

} // namespace

template <typename Visit>
void RouteNudger::forCells(const Segment& s, float widen, Visit visit) const
{
    const std::uint64_t orientation = s.vertical ? 1u : 0u;
    for (std::int64_t a = cellOf(s.at - widen); a <= cellOf(s.at + widen); ++a)
        for (std::int64_t b = cellOf(s.from); b <= cellOf(s.to); ++b)
            visit((orientation << 63) | ((static_cast<std::uint64_t>(a) & 0x7FFFFFFFull) << 32)
                  | (static_cast<std::uint64_t>(b) & 0xFFFFFFFFull));
}

void RouteNudger::insert(int id)
{
    forCells(m_segs[static_cast<std::size_t>(id)].s, 0.0f, [&](CellKey key) { m_cells[key].push_back(id); });
}

void RouteNudger::erase(int id)
{
    Seg& seg = m_segs[static_cast<std::size_t>(id)];
    forCells(seg.s, 0.0f, [&](CellKey key) {
        auto it = m_cells.find(key);
        if (it == m_cells.end())
            return;
        auto& ids = it->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty())
            m_cells.erase(it);
    });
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
    if (segments.size() + 3 != route.raw.size() || !std::all_of(segments.begin(), segments.end(), sizeable))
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
        seg.placed = std::numeric_limits<float>::quiet_NaN();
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

bool RouteNudger::linked(const Seg& a, const Seg& b)
{
    return a.s.vertical == b.s.vertical && overlap(a.s, b.s) > 0.0f && b.s.at >= a.s.channelLow
           && b.s.at <= a.s.channelHigh && a.s.at >= b.s.channelLow && a.s.at <= b.s.channelHigh;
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

void RouteNudger::place(std::vector<int>& group)
{
    std::sort(group.begin(), group.end(), [this](int a, int b) { return before(a, b); });
    const std::size_t n = group.size();
    std::vector<int> track(n, 0);
    int tracks = 0;
    float low = -std::numeric_limits<float>::infinity(), high = std::numeric_limits<float>::infinity();
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const Segment& s = m_segs[static_cast<std::size_t>(group[j])].s;
        low = std::max(low, s.channelLow);
        high = std::min(high, s.channelHigh);
        sum += s.at;
        if (j > 0 && sameShape(group[j - 1], group[j])) {
            track[j] = track[j - 1];
            continue;
        }
        int t = 0;
        for (std::size_t i = 0; i < j; ++i)
            if (overlap(m_segs[static_cast<std::size_t>(group[i])].s, s) > 0.0f)
                t = std::max(t, track[i] + 1);
        track[j] = t;
        tracks = std::max(tracks, t + 1);
    }
    const float width = high - low;
    float first = 0.0f, step = 0.0f;
    bool spread = width > 0.0f;
    if (spread && width <= WideChannel) {
        step = width / static_cast<float>(tracks + 1);
        first = low + step;
    } else if (spread) {
        step = std::min(PackedSpacing, width / static_cast<float>(tracks + 1));
        const float half = step * static_cast<float>(tracks - 1) / 2.0f;
        const float lowest = low + Clearance + half, highest = high - Clearance - half;
        const float centre = lowest <= highest ? std::clamp(static_cast<float>(sum / static_cast<double>(n)), lowest, highest)
                                               : (low + high) / 2.0f;
        first = centre - half;
    }
    for (std::size_t j = 0; j < n; ++j) {
        Seg& seg = m_segs[static_cast<std::size_t>(group[j])];
        const float want = spread ? first + step * static_cast<float>(track[j]) : seg.s.at;
        const float placed = std::clamp(want, seg.s.low, seg.s.high);
        if (!(placed == seg.placed)) {
            seg.placed = placed;
            Route& route = m_routes[static_cast<std::size_t>(seg.route)];
            if (route.mark != m_mark) {
                route.mark = m_mark;
                m_changedRoutes.push_back(seg.route);
            }
        }
    }
}

void RouteNudger::rebuild(Route& route)
{
    route.path = route.raw;
    for (int id : route.segs) {
        const Seg& seg = m_segs[static_cast<std::size_t>(id)];
        const std::size_t i = static_cast<std::size_t>(seg.index) + 1;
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
        if (first.route < 0 || first.mark == mark)
            continue;
        group.clear();
        first.mark = mark;
        group.push_back(seed);
        for (std::size_t q = 0; q < group.size(); ++q) {
            const Seg a = m_segs[static_cast<std::size_t>(group[q])];
            const float widen = std::max(a.s.at - a.s.channelLow, a.s.channelHigh - a.s.at);
            forCells(a.s, widen, [&](CellKey key) {
                auto it = m_cells.find(key);
                if (it == m_cells.end())
                    return;
                for (int id : it->second) {
                    Seg& b = m_segs[static_cast<std::size_t>(id)];
                    if (b.mark == mark || !linked(a, b))
                        continue;
                    b.mark = mark;
                    group.push_back(id);
                    // Joining a group that was whole before: it is formed again here.
                    if (b.group >= 0)
                        freeGroup(b.group);
                }
            });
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
