#pragma once

namespace libQuend {

/// A 2-D point in scene units (x to the right, y downwards), held as two floats.
class Point
{
public:
    Point() = default;
    Point(float x, float y) : m_x(x), m_y(y) {}

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }

    /// Exact comparison of both coordinates.
    bool operator==(const Point& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
    Point operator+(const Point& other) const { return Point(m_x + other.m_x, m_y + other.m_y); }
    Point operator-(const Point& other) const { return Point(m_x - other.m_x, m_y - other.m_y); }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};

} // namespace libQuend
