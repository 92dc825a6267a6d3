#include "spatialindex.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace libQuend {

namespace {

// The column fills the high 32 bits and the row the low 32. The mask stops a negative row's sign
// bits from reaching the column: (1, -1) gives 0x1FFFFFFFF.
std::int64_t cellKey(std::int64_t cx, std::int64_t cy)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xFFFFFFFFu));
}

// Keeps absurd coordinates (huge, NaN) from producing billions of cells.
std::int64_t cellOf(float v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp also keeps real cells apart from the overflow key, whose INT32_MAX indices are far
    // beyond one million.
    const double c = std::floor(static_cast<double>(v) / SpatialIndex::CellSize);
    return static_cast<std::int64_t>(std::clamp(c, -1.0e6, 1.0e6));
}

} // namespace

template <typename Visit>
void SpatialIndex::forEachCell(const Rect& rect, Visit visit)
{
    const std::int64_t x0 = cellOf(rect.left()), x1 = cellOf(rect.right());
    const std::int64_t y0 = cellOf(rect.top()), y1 = cellOf(rect.bottom());
    // A box spanning an absurd number of cells goes into one overflow cell scanned always.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
        visit(cellKey(INT32_MAX, INT32_MAX));
        return;
    }
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            visit(cellKey(cx, cy));
}

void SpatialIndex::insert(Function* function, const Rect& rect)
{
    // emplace leaves an existing entry alone, so without this removal the old rectangle would stay
    // while the new cells were filled.
    if (m_rects.count(function))
        remove(function);
    m_rects.emplace(function, rect);
    forEachCell(rect, [&](std::int64_t key) { m_cells[key].push_back(function); });
}

void SpatialIndex::remove(Function* function)
{
    auto it = m_rects.find(function);
    if (it == m_rects.end())
        return;
    forEachCell(it->second, [&](std::int64_t key) {
        auto cell = m_cells.find(key);
        if (cell == m_cells.end())
            return;
        auto& list = cell->second;
        list.erase(std::remove(list.begin(), list.end(), function), list.end());
        if (list.empty())
            m_cells.erase(cell);
    });
    m_rects.erase(it);
}

void SpatialIndex::update(Function* function, const Rect& rect)
{
    // A box moved within the cells it covers (most moves of a few units) only changes its rect.
    const auto it = m_rects.find(function);
    if (it != m_rects.end()) {
        const Rect& was = it->second;
        if (cellOf(was.left()) == cellOf(rect.left()) && cellOf(was.right()) == cellOf(rect.right())
            && cellOf(was.top()) == cellOf(rect.top()) && cellOf(was.bottom()) == cellOf(rect.bottom())) {
            it->second = rect;
            return;
        }
    }
    remove(function);
    insert(function, rect);
}

std::vector<Function*> SpatialIndex::query(const Rect& area) const
{
    std::vector<Function*> result;
    const std::int64_t columns = cellOf(area.right()) - cellOf(area.left()) + 1;
    const std::int64_t rows = cellOf(area.bottom()) - cellOf(area.top()) + 1;
    if (columns * rows > 4096) {
        for (const auto& entry : m_rects)
            result.push_back(entry.first);
        return result;
    }
    // A function is in each of its cells once, and either in cells of its own or in the
    // overflow cell: one cell and the overflow cell never name one twice. Most queries (a
    // point, a box) meet one cell, and are spared the set.
    const bool oneCell = columns * rows == 1;
    std::unordered_set<Function*> seen;
    const auto collect = [&](std::int64_t key) {
        auto cell = m_cells.find(key);
        if (cell == m_cells.end())
            return;
        if (oneCell) {
            result.insert(result.end(), cell->second.begin(), cell->second.end());
            return;
        }
        for (Function* f : cell->second)
            if (seen.insert(f).second)
                result.push_back(f);
    };
    forEachCell(area, collect);
    collect(cellKey(INT32_MAX, INT32_MAX));
    return result;
}

} // namespace libQuend
