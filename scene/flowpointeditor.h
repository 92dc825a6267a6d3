#pragma once

#include <libQuend/point.h>

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <vector>

/// The hand editing of a manual flow's polyline points: which point handle or segment a press
/// hits, what a press with Control held does, the point being dragged and where a dropped
/// point snaps to. It only decides; the flow changes its polyline, so that its geometry and
/// the undo history hear of every change.
class FlowPointEditor
{
public:
    static constexpr qreal HandleHalfSize = 7;
    static constexpr qreal SegmentTolerance = 3;
    static constexpr int SnapGrid = 10;

    /// What a press with Control held does: erase the point at index, or insert the pressed
    /// point at index.
    struct PointEdit
    {
        enum Kind { None, Erase, Insert };
        Kind kind = None;
        std::size_t index = 0;
    };

    /// The square a point's handle takes, centred on the point.
    static QRectF handleSquare(const libQuend::Point& point);
    /// True within the segment's box widened by the tolerance on every side.
    static bool inSegmentBox(const libQuend::Point& a, const libQuend::Point& b, const QPointF& p);
    /// The edit of a Control press at p (scene coordinates). An end attached to a function
    /// stays on it, so an end point is erased only when its end is free; a polyline of two
    /// points loses none.
    static PointEdit editAt(const std::vector<libQuend::Point>& points, const QPointF& p, bool freeStart,
                            bool freeEnd);
    /// Where a dropped point goes with the grid on: its whole part moves toward zero onto the
    /// grid, the fraction stays.
    static libQuend::Point snappedToGrid(const libQuend::Point& point);

    /// A plain press at p: drags the last inner point whose handle it hits, if any.
    void press(const std::vector<libQuend::Point>& points, const QPointF& p);
    void endDrag() { m_dragging = false; }
    bool isDragging() const { return m_dragging; }
    std::size_t dragIndex() const { return m_dragIndex; }

    // The flow hears of Control going down only while it has the focus.
    void setControlHeld(bool held) { m_controlHeld = held; }
    bool isControlHeld() const { return m_controlHeld; }

private:
    bool m_dragging = false;
    std::size_t m_dragIndex = 0;
    bool m_controlHeld = false;
};
