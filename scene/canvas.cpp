#include "scene/canvas.h"

#include "scene/functionalmodel.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString PlainText = QStringLiteral("text/plain");

} // namespace

Canvas::Canvas(QWidget* parent)
    : QGraphicsView(parent)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
}

void Canvas::setUp(QGraphicsScene* scene)
{
    setScene(scene);
    show();
}

void Canvas::zoomIn()
{
    scale(ZoomStep, ZoomStep);
}

void Canvas::zoomOut()
{
    scale(1 / ZoomStep, 1 / ZoomStep);
}

void Canvas::resetZoom()
{
    resetTransform();
}

qreal Canvas::wheelFactor(int delta)
{
    const int degrees = delta / 8;
    return std::max(1.0 + degrees / 360.0, MinimumWheelFactor);
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        event->accept();
        zoomIn();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        event->accept();
        zoomOut();
        break;
    default:
        break;
    }
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = true;
    QGraphicsView::keyPressEvent(event);
}

void Canvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = false;
    QGraphicsView::keyReleaseEvent(event);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Pointer events carry the true key state, also after Control went up elsewhere.
    m_ctrlHeld = event->modifiers().testFlag(Qt::ControlModifier);
    if (m_ctrlHeld && event->button() == Qt::MiddleButton) {
        resetZoom();
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    m_ctrlHeld = event->modifiers().testFlag(Qt::ControlModifier);
    const QPoint delta = event->angleDelta();
    if (m_ctrlHeld && delta.y() != 0 && std::abs(delta.y()) >= std::abs(delta.x())) {
        const qreal factor = wheelFactor(delta.y());
        scale(factor, factor);
        centerOn(mapToScene(event->position().toPoint()));
        // Zooming only: the standard handling would scroll the view as well.
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    // The workspace is the model's own size: the window's size never changes it.
    QGraphicsView::resizeEvent(event);
}

void Canvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(PlainText)) {
        event->acceptProposedAction();
        return;
    }
    QGraphicsView::dragEnterEvent(event);
}

void Canvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(PlainText)) {
        event->acceptProposedAction();
        return;
    }
    QGraphicsView::dragMoveEvent(event);
}

void Canvas::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasFormat(PlainText)) {
        const QPointF p = mapToScene(event->position().toPoint());
        if (createFromPayload(event->mimeData()->text(), p)) {
            // Accepted even when the scene refused the element (a function on a function).
            event->acceptProposedAction();
            return;
        }
    }
    QGraphicsView::dropEvent(event);
}

bool Canvas::createFromPayload(const QString& word, const QPointF& p)
{
    auto* model = qobject_cast<FunctionalModel*>(scene());
    const QPointF end = p + QPointF(DroppedFlowLength, 0);
    if (word == QLatin1String("FUNCTION")) {
        if (model)
            model->addFunction(libQuend::Point(float(p.x()), float(p.y())));
    } else if (word == QLatin1String("FLOW")) {
        if (model)
            model->addFlow(libQuend::Untyped, p, end);
    } else if (word == QLatin1String("FLOW-ENERGY")) {
        if (model)
            model->addFlow(libQuend::Energy, p, end);
    } else if (word == QLatin1String("FLOW-MATERIAL")) {
        if (model)
            model->addFlow(libQuend::Material, p, end);
    } else if (word == QLatin1String("FLOW-SIGNAL")) {
        if (model)
            model->addFlow(libQuend::Signal, p, end);
    } else if (word == QLatin1String("TEXTBOX")) {
        if (model)
            model->addTextBox(p);
    } else {
        return false;
    }
    return true;
}
