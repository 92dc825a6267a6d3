#pragma once

#include "scene/modeloverview.h"

#include <QGraphicsView>
#include <QPointer>

#include <memory>

class FunctionalModel;

class QGraphicsScene;
class QNativeGestureEvent;

/// The view of a main window: shows its model scene, zooms by keys, Control with the wheel
/// (around the pointer), pinching and Control with a middle click, and takes the palette's
/// drops ("FUNCTION", "FLOW", "FLOW-ENERGY", "FLOW-MATERIAL", "FLOW-SIGNAL", "TEXTBOX" as
/// plain text).
///
/// The zoom is one uniform scale, always within [MinimumZoom, MaximumZoom].
class Canvas : public QGraphicsView
{
    Q_OBJECT

public:
    /// Factor of one zoom-in or zoom-out command (keys, menu, tool bar).
    static constexpr qreal ZoomStep = 1.2;
    /// Factor of one wheel notch (120 eighths of a degree).
    static constexpr qreal WheelNotchFactor = 1.15;
    static constexpr qreal MinimumZoom = 0.05;
    static constexpr qreal MaximumZoom = 32.0;
    /// Empty view pixels kept around the elements by fitModel.
    static constexpr int FitMargin = 20;
    /// Distance of a dropped flow's end from its start, along x.
    static constexpr qreal DroppedFlowLength = 30;

    explicit Canvas(QWidget* parent = nullptr);

    void setUp(QGraphicsScene* scene);
    /// The current scale: 1 is actual size.
    qreal zoom() const;
    /// Sets the scale, clamped to the bounds, keeping the scene point under the viewport
    /// point \a anchor where it is (as far as scrolling allows).
    void setZoom(qreal zoom, const QPointF& anchor);
    /// As above, around the middle of the viewport.
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    /// Scales and scrolls so that every drawn element is in view (actual size for an empty model).
    void fitModel();
    /// The scale one wheel event with this vertical delta applies (eighths of a degree).
    static qreal wheelFactor(int delta);
    bool isCtrlHeld() const { return m_ctrlHeld; }

signals:
    /// The scale changed; 1 is actual size.
    void zoomChanged(qreal zoom);
    /// A context menu was asked for at a viewport point (Shift with the right button, or the
    /// Menu key at the pointer or the middle of the view).
    void contextMenuRequested(const QPoint& viewportPos);

protected:
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Creates the element a payload word names; false when the word is none of them.
    bool createFromPayload(const QString& word, const QPointF& scenePos);
    bool pinch(QNativeGestureEvent* event);
    // Invalidates the overview whenever the model shown changes, until the next paint close up.
    void followForOverview(FunctionalModel* model);
    void stopFollowingForOverview();

    bool m_ctrlHeld = false;
    // What a paint too far out for text draws, kept until the scene it was gathered from changes.
    ModelOverview m_overview;
    QPointer<QGraphicsScene> m_overviewScene;
    // Holds the connections to that scene; replaced with the scene.
    std::unique_ptr<QObject> m_overviewWatch;
};
