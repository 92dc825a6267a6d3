#include "routesearch.h"

#include "tilereader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace libQuend {

namespace {

// The order is a quarter turn per value with y growing downwards, so (d + 1) & 3 and (d + 3) & 3
// are the two turns and d + 2 is the way back. The value also fills the low two bits of a state.
enum Direction { Right = 0, Down = 1, Left = 2, Up = 3 };
constexpr int StepX[4] = {1, 0, -1, 0};
constexpr int StepY[4] = {0, 1, 0, -1};

// Lattice values k * pitch inside [low, high], with the given extra values merged in.
std::vector<float> lines(float low, float high, float pitch, std::initializer_list<float> extras, std::vector<float>&& out)
{
    out.clear();
    // Each line is computed as k * pitch rather than by repeated adding, so the same k gives the
    // same coordinate in every region. With low 25, high 100 and pitch 20, k runs from 2 to 5 and
    // gives 40, 60, 80, 100.
    const double first = std::ceil(static_cast<double>(low) / pitch);
    const double last = std::floor(static_cast<double>(high) / pitch);
    for (double k = first; k <= last; k += 1.0)
        out.push_back(static_cast<float>(k * pitch));
    // Extras go in at their exact value, even outside [low, high], so that a later binary search
    // finds them; the list stays sorted and free of duplicates.
    for (float extra : extras) {
        auto at = std::lower_bound(out.begin(), out.end(), extra);
        if (at == out.end() || *at != extra)
            out.insert(at, extra);
    }
    return std::move(out);
}

// Worse-first ordering: higher f later, then shallower (smaller g), then higher state index,
// so that the search order is fixed by the lattice alone.
struct Worse
{
    template <typename Item>
    bool operator()(const Item& a, const Item& b) const
    {
        return a.order != b.order ? a.order > b.order : a.state > b.state;
    }
};

std::uint32_t bitsOf(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

RouteSearch::Item RouteSearch::makeItem(float f, float g, std::int32_t state)
{
    // Adding 0 turns a -0 into +0, whose bits sort first.
    const std::uint64_t order = (std::uint64_t(bitsOf(f + 0.0f)) << 32) | (0xFFFFFFFFu - bitsOf(g + 0.0f));
    return Item{order, g, state};
}

// The open list is a four-way heap: half as deep as a binary one, so a push, the commonest
// step, moves an item half as often. Worse is a strict order over the items in the list (one
// state is never in it twice with the same g), so items leave in the same order as from any
// other heap.
void RouteSearch::pushItem(const Item& item)
{
    std::size_t i = m_heap.size();
    m_heap.push_back(item);
    while (i > 0) {
        const std::size_t parent = (i - 1) / 4;
        if (!Worse{}(m_heap[parent], item))
            break;
        m_heap[i] = m_heap[parent];
        i = parent;
    }
    m_heap[i] = item;
}

RouteSearch::Item RouteSearch::popItem()
{
    const Item top = m_heap.front();
    const Item last = m_heap.back();
    m_heap.pop_back();
    const std::size_t n = m_heap.size();
    if (n == 0)
        return top;
    std::size_t i = 0;
    for (;;) {
        const std::size_t first = 4 * i + 1;
        if (first >= n)
            break;
        std::size_t best = first;
        const std::size_t end = std::min(first + 4, n);
        for (std::size_t c = first + 1; c < end; ++c) {
            if (Worse{}(m_heap[best], m_heap[c]))
                best = c;
        }
        if (!Worse{}(last, m_heap[best]))
            break;
        m_heap[i] = m_heap[best];
        i = best;
    }
    m_heap[i] = last;
    return top;
}

void RouteSearch::prepare(std::size_t states)
{
    if (m_stamp.size() < states) {
        m_stamp.assign(states, 0);
        m_edgeSeen.assign(states / 2, 0);
        m_g.resize(states);
        m_edge.resize(states / 2);
        m_parent.resize(states);
        m_generation = 0;
    }
    if (++m_generation > MaxGeneration) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        std::fill(m_edgeSeen.begin(), m_edgeSeen.end(), 0);
        m_generation = 1;
    }
    m_heap.clear();
}

// Fewest bends still needed to arrive at the end heading right, from a node heading dir, at
// their cost, plus the distance. Greed weighs the distance only where the route must come back
// (its end behind its start): weighing the bends as well makes every turn taken early look
// cheaper, so such a route would come back at the first chance, however far round the far end
// that takes it. Elsewhere every way that heads on is as long, and turning early keeps the
// routes of one box together.
float RouteSearch::heuristic(int xi, int yi, int dir) const
{
    const float dx = m_endX - m_x[static_cast<std::size_t>(xi)];
    const float dy = m_endY - m_y[static_cast<std::size_t>(yi)];
    int bends;
    switch (dir) {
    case Right:
        bends = dy == 0.0f ? (dx >= 0.0f ? 0 : 4) : (dx > 0.0f ? 2 : 4);
        break;
    case Left:
        bends = dy == 0.0f ? 4 : 2;
        break;
    case Down:
        bends = dy >= 0.0f && dx > 0.0f ? 1 : 3;
        break;
    default:
        bends = dy <= 0.0f && dx > 0.0f ? 1 : 3;
        break;
    }
    const float turns = m_params.bendCost * static_cast<float>(bends);
    return m_params.greed * (std::fabs(dx) + std::fabs(dy)) + (m_comesBack ? turns : m_params.greed * turns);
}

// Cost of the step from a node in a direction beyond its length: -1 when impossible. A step
// costs the same both ways, so it is kept once, under the step right or down that covers it.
float RouteSearch::edge(int xi, int yi, int dir, TileReader& reader)
{
    const int node = dir == Left ? yi * m_nx + xi - 1 : (dir == Up ? (yi - 1) * m_nx + xi : yi * m_nx + xi);
    const std::size_t s = static_cast<std::size_t>(node) * 2 + (dir == Left || dir == Right ? 0 : 1);
    if (m_edgeSeen[s] == m_generation)
        return m_edge[s];
    const float x0 = m_x[static_cast<std::size_t>(xi)], y0 = m_y[static_cast<std::size_t>(yi)];
    const float x1 = m_x[static_cast<std::size_t>(xi + StepX[dir])], y1 = m_y[static_cast<std::size_t>(yi + StepY[dir])];
    const float inside = m_mirrored ? reader.insideLength(-x0, y0, -x1, y1, !m_params.soft)
                                    : reader.insideLength(x0, y0, x1, y1, !m_params.soft);
    float cost = 0.0f;
    if (inside > 0.0f)
        cost = m_params.soft ? inside * m_params.insidePenalty : -1.0f;
    m_edgeSeen[s] = m_generation;
    m_edge[s] = cost;
    return cost;
}

RouteSearch::Result RouteSearch::run(Point start, Point end, const Rect& region, const Params& params,
                                     TileReader& reader, std::vector<Point>& corners)
{
    if (params.backward) {
        // Mirrored, the end leaves heading right and the start is entered heading right.
        Params mirrored = params;
        mirrored.backward = false;
        std::swap(mirrored.startStub, mirrored.endStub);
        m_mirrored = true;
        const Result result = run(Point(-end.getX(), end.getY()), Point(-start.getX(), start.getY()),
                                  Rect{-region.right(), region.top(), region.width, region.height}, mirrored, reader, corners);
        m_mirrored = false;
        std::reverse(corners.begin(), corners.end());
        for (Point& corner : corners)
            corner.setX(-corner.getX());
        return result;
    }
    m_params = params;
    m_endX = end.getX();
    m_endY = end.getY();
    m_comesBack = end.getX() < start.getX();
    // The first and last columns where the ends may turn let a route through a gap that
    // holds no lattice column beyond the stub.
    m_x = lines(region.left(), region.right(), params.pitch,
                {start.getX(), end.getX(), start.getX() + params.startStub, end.getX() - params.endStub}, std::move(m_x));
    m_y = lines(region.top(), region.bottom(), params.pitch, {start.getY(), end.getY()}, std::move(m_y));
    m_nx = static_cast<int>(m_x.size());
    m_ny = static_cast<int>(m_y.size());
    const auto indexOf = [](const std::vector<float>& v, float value) {
        return static_cast<int>(std::lower_bound(v.begin(), v.end(), value) - v.begin());
    };
    m_startXi = indexOf(m_x, start.getX());
    m_startYi = indexOf(m_y, start.getY());
    m_endXi = indexOf(m_x, end.getX());
    m_endYi = indexOf(m_y, end.getY());
    m_startStubEnd = indexOf(m_x, start.getX() + params.startStub);
    m_endStubBegin = static_cast<int>(std::upper_bound(m_x.begin(), m_x.end(), end.getX() - params.endStub) - m_x.begin());
    const float windowLeft = m_mirrored ? -region.right() : region.left();
    reader.setWindow(Rect{windowLeft - params.pitch, region.top() - params.pitch, region.width + 2 * params.pitch,
                          region.height + 2 * params.pitch});

    const std::size_t nodes = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny);
    prepare(nodes * 4);
    const auto stateOf = [&](int xi, int yi, int dir) {
        return static_cast<std::int32_t>((static_cast<std::size_t>(yi) * static_cast<std::size_t>(m_nx) + static_cast<std::size_t>(xi)) * 4 + static_cast<std::size_t>(dir));
    };
    const std::int32_t startState = stateOf(m_startXi, m_startYi, Right);
    const std::int32_t goalState = stateOf(m_endXi, m_endYi, Right);
    const std::uint32_t open = 2 * m_generation, closed = open + 1;
    m_stamp[static_cast<std::size_t>(startState)] = open;
    m_g[static_cast<std::size_t>(startState)] = 0.0f;
    m_parent[static_cast<std::size_t>(startState)] = -1;
    pushItem(makeItem(heuristic(m_startXi, m_startYi, Right), 0.0f, startState));

    std::uint32_t expansions = 0;
    while (!m_heap.empty()) {
        const Item item = popItem();
        const std::size_t s = static_cast<std::size_t>(item.state);
        if (m_stamp[s] == closed || item.g != m_g[s])
            continue;
        if (item.state == goalState)
            break;
        m_stamp[s] = closed;
        if (++expansions > params.maxExpansions)
            return Result::GaveUp;
        const int dir = item.state & 3;
        const int node = item.state >> 2;
        const int xi = node % m_nx, yi = node / m_nx;
        const bool mayTurn = !((yi == m_startYi && xi >= m_startXi && xi < m_startStubEnd)
                               || (yi == m_endYi && xi >= m_endStubBegin && xi < m_endXi));
        for (int turn = 0; turn < 3; ++turn) {
            const int next = turn == 0 ? dir : (turn == 1 ? (dir + 1) & 3 : (dir + 3) & 3);
            if (turn != 0 && !mayTurn)
                continue;
            const int nxi = xi + StepX[next], nyi = yi + StepY[next];
            if (nxi < 0 || nyi < 0 || nxi >= m_nx || nyi >= m_ny)
                continue;
            // The straight pieces at the ends were measured by the caller; they may run along
            // a box side for the short length they have.
            const bool stubStep = next == Right
                                  && ((yi == m_startYi && xi >= m_startXi && nxi <= m_startStubEnd)
                                      || (yi == m_endYi && xi + 1 >= m_endStubBegin && nxi <= m_endXi));
            const float length = next == Right || next == Left
                                     ? std::fabs(m_x[static_cast<std::size_t>(nxi)] - m_x[static_cast<std::size_t>(xi)])
                                     : std::fabs(m_y[static_cast<std::size_t>(nyi)] - m_y[static_cast<std::size_t>(yi)]);
            const float plain = item.g + length + (turn != 0 ? params.bendCost : 0.0f);
            const std::int32_t t = stateOf(nxi, nyi, next);
            const std::size_t ts = static_cast<std::size_t>(t);
            // A step the boxes could not make worth taking is not looked at (nor its tiles read).
            if (m_stamp[ts] == closed || (m_stamp[ts] == open && m_g[ts] <= plain))
                continue;
            const float extra = stubStep ? 0.0f : edge(xi, yi, next, reader);
            if (extra < 0.0f)
                continue;
            const float g = plain + extra;
            if (m_stamp[ts] == open && m_g[ts] <= g)
                continue;
            m_stamp[ts] = open;
            m_g[ts] = g;
            m_parent[ts] = item.state;
            pushItem(makeItem(g + heuristic(nxi, nyi, next), g, t));
        }
    }
    if (m_stamp[static_cast<std::size_t>(goalState)] < open)
        return Result::NoPath;

    // Walked back from the end: a bend lies where a state's direction differs from its parent's.
    corners.clear();
    corners.push_back(end);
    for (std::int32_t s = goalState, parent; (parent = m_parent[static_cast<std::size_t>(s)]) >= 0; s = parent) {
        if ((s & 3) == (parent & 3))
            continue;
        const int node = parent >> 2;
        corners.emplace_back(m_x[static_cast<std::size_t>(node % m_nx)], m_y[static_cast<std::size_t>(node / m_nx)]);
    }
    corners.push_back(start);
    std::reverse(corners.begin(), corners.end());
    return Result::Found;
}

} // namespace libQuend
