/*
 * Turns a press on a polyline into a decision about its points. A press with Control held is
 * judged statelessly from the points and the two end flags, while a plain press records a drag
 * index that stays meaningful only while the drag flag is set. The points come in as const
 * references, so the caller applies the result.
 */
#include "scene/flowpointeditor.h"

#include <cmath>

QRectF FlowPointEditor::handleSquare(const libQuend::Point& point)
{
    return QRectF(point.getX() - HandleHalfSize, point.getY() - HandleHalfSize, 2 * HandleHalfSize,
                  2 * HandleHalfSize);
}

bool FlowPointEditor::inSegmentBox(const libQuend::Point& a, const libQuend::Point& b, const QPointF& p)
{
    // The ends may come in either order, hence two tests per axis. A slanted segment is hit
    // anywhere in its box, not just near the line.
    const qreal t = SegmentTolerance;
    const bool inX = (a.getX() - t <= p.x() && p.x() <= b.getX() + t) || (b.getX() - t <= p.x() && p.x() <= a.getX() + t);
    const bool inY = (a.getY() - t <= p.y() && p.y() <= b.getY() + t) || (b.getY() - t <= p.y() && p.y() <= a.getY() + t);
    return inX && inY;
}

FlowPointEditor::PointEdit FlowPointEditor::editAt(const std::vector<libQuend::Point>& points, const QPointF& p,
                                                   bool freeStart, bool freeEnd)
{
    const std::size_t n = points.size();
    const auto erasable = [n, freeStart, freeEnd](std::size_t index) {
        if (n <= 2)
            return false;
        if (index == 0)
            return freeStart;
        if (index == n - 1)
            return freeEnd;
        return true;
    };
    // Along the polyline, a point's handle wins over the segment leading to it.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // A handle that may not be erased falls through to the segment test, so pressing the
        // second of two points yields Insert at 1.
        if (handleSquare(points[i + 1]).contains(p) && erasable(i + 1))
            return PointEdit{PointEdit::Erase, i + 1};
        if (i == 0 && handleSquare(points[0]).contains(p) && erasable(0))
            return PointEdit{PointEdit::Erase, 0};
        if (inSegmentBox(points[i], points[i + 1], p))
            return PointEdit{PointEdit::Insert, i + 1};
    }
    return PointEdit{};
}

libQuend::Point FlowPointEditor::snappedToGrid(const libQuend::Point& point)
{
    // 27.6 gives -7 and lands on 20.6; -27.6 gives +7 and lands on -20.6.
    const int dx = -(int(std::trunc(point.getX())) % SnapGrid);
    const int dy = -(int(std::trunc(point.getY())) % SnapGrid);
    return point + libQuend::Point(float(dx), float(dy));
}

void FlowPointEditor::press(const std::vector<libQuend::Point>& points, const QPointF& p)
{
    m_dragging = false;
    // Routing places the two ends: only inner points are dragged.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        if (handleSquare(points[i]).contains(p)) {
            m_dragging = true;
            m_dragIndex = i;
        }
    }
}
