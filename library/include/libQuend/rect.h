#pragma once

#include "point.h"

namespace libQuend {

/// An axis-aligned rectangle: top-left corner and size in scene units.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }

    /// Edges count as inside.
    bool contains(const Point& p) const
    {
        return p.getX() >= x && p.getX() <= right() && p.getY() >= y && p.getY() <= bottom();
    }
    /// True when the open interiors share area.
    bool overlaps(const Rect& o) const
    {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

} // namespace libQuend
