#pragma once

#include <QGraphicsView>

class QGraphicsScene;

/// The view of a main window: shows its model scene, zooms by keys, Control with the wheel
/// and Control with a middle click, and takes the
/// palette's drops ("FUNCTION", "FLOW", "FLOW-ENERGY", "FLOW-MATERIAL", "FLOW-SIGNAL",
/// "TEXTBOX" as plain text).
class Canvas : public QGraphicsView
{
    Q_OBJECT

public:
    static constexpr qreal ZoomStep = 1.2;
    /// Smallest factor one wheel event may scale by; a huge turn never flips or collapses the view.
    static constexpr qreal MinimumWheelFactor = 0.1;
    /// Distance of a dropped flow's end from its start, along x.
    static constexpr qreal DroppedFlowLength = 30;

    explicit Canvas(QWidget* parent = nullptr);

    void setUp(QGraphicsScene* scene);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    /// The scale one wheel event with this vertical delta gives (eighths of a degree).
    static qreal wheelFactor(int delta);
    bool isCtrlHeld() const { return m_ctrlHeld; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Creates the element a payload word names; false when the word is none of them.
    bool createFromPayload(const QString& word, const QPointF& scenePos);

    bool m_ctrlHeld = false;
};
