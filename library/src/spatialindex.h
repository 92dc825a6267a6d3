#pragma once

#include "libQuend/rect.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace libQuend {

class Function;

/// Uniform grid over the registered function boxes, so that point and area look-ups cost
/// the boxes near them rather than all boxes.
class SpatialIndex
{
public:
    void insert(Function* function, const Rect& rect);
    void remove(Function* function);
    void update(Function* function, const Rect& rect);

    /// Every indexed function whose cells meet the area (a superset of those that overlap it;
    /// each reported once, in no particular order).
    std::vector<Function*> query(const Rect& area) const;
    std::size_t size() const { return m_rects.size(); }

    static constexpr float CellSize = 128.0f;

private:
    template <typename Visit>
    static void forEachCell(const Rect& rect, Visit visit);

    std::unordered_map<std::int64_t, std::vector<Function*>> m_cells;
    std::unordered_map<Function*, Rect> m_rects;
};

} // namespace libQuend
