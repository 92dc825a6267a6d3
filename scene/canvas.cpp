#include "scene/canvas.h"

#include "scene/functionalmodel.h"
#include "scene/levelofdetail.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyleOptionRubberBand>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString PlainText = QStringLiteral("text/plain");

} // namespace

Canvas::Canvas(QWidget* parent)
    : QGraphicsView(parent)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    // An edit of thousands of items marks thousands of rects: past a few dozen, one rect around
    // them all is repainted instead of a region built up from each of them.
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
}

void Canvas::setUp(QGraphicsScene* scene)
{
    setScene(scene);
    show();
}

qreal Canvas::zoom() const
{
    return transform().m11();
}

void Canvas::setZoom(qreal zoom, const QPointF& anchor)
{
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinimumZoom, MaximumZoom);
    const qreal before = this->zoom();
    if (zoom == before)
        return;
    const QPointF anchored = mapToScene(anchor.toPoint());
    setTransform(QTransform::fromScale(zoom, zoom));
    // Scrolls by what the anchored point drifted, so it stays under the pointer.
    const QPointF drift = mapFromScene(anchored) - anchor;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(drift.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(drift.y())));
    emit zoomChanged(zoom);
}

void Canvas::setZoom(qreal zoom)
{
    setZoom(zoom, QRectF(viewport()->rect()).center());
}

void Canvas::zoomIn()
{
    setZoom(zoom() * ZoomStep);
}

void Canvas::zoomOut()
{
    setZoom(zoom() / ZoomStep);
}

void Canvas::resetZoom()
{
    setZoom(1.0);
}

void Canvas::fitModel()
{
    QGraphicsScene* shown = scene();
    const QRectF elements = shown ? shown->itemsBoundingRect() : QRectF();
    if (elements.isEmpty()) {
        resetZoom();
        return;
    }
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * FitMargin, 2 * FitMargin);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    setZoom(std::min(room.width() / elements.width(), room.height() / elements.height()));
    centerOn(elements.center());
}

qreal Canvas::wheelFactor(int delta)
{
    return std::pow(WheelNotchFactor, delta / 120.0);
}

bool Canvas::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && pinch(static_cast<QNativeGestureEvent*>(event)))
        return true;
    return QGraphicsView::viewportEvent(event);
}

void Canvas::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key; the pointer's menu comes with Shift and the right button, on the press.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        emit contextMenuRequested(viewport()->rect().contains(pointer) ? pointer : viewport()->rect().center());
        event->accept();
        return;
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        event->accept();
        return;
    }
    QGraphicsView::contextMenuEvent(event);
}

bool Canvas::pinch(QNativeGestureEvent* event)
{
    if (event->gestureType() != Qt::ZoomNativeGesture)
        return false;
    setZoom(zoom() * (1.0 + event->value()), event->position());
    event->accept();
    return true;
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
    // A plain right click opens an editor in the scene; with Shift it asks for the menu instead.
    if (event->button() == Qt::RightButton && event->modifiers().testFlag(Qt::ShiftModifier)) {
        event->accept();
        emit contextMenuRequested(event->position().toPoint());
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    m_ctrlHeld = event->modifiers().testFlag(Qt::ControlModifier);
    const QPoint delta = event->angleDelta();
    if (m_ctrlHeld && delta.y() != 0 && std::abs(delta.y()) >= std::abs(delta.x())) {
        setZoom(zoom() * wheelFactor(delta.y()), event->position());
        // Zooming only: the standard handling would scroll the view as well.
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void Canvas::paintEvent(QPaintEvent* event)
{
    auto* model = qobject_cast<FunctionalModel*>(scene());
    if (!model || LevelOfDetail::showsText(zoom(), viewport()->font())) {
        if (m_overviewWatch)
            stopFollowingForOverview();
        QGraphicsView::paintEvent(event);
        return;
    }
    // Too far out for any text: the model is drawn in one pass of its own instead of item by
    // item. The scene still tells its views what changed (the overview listens to it), so
    // repaints come as before.
    if (m_overviewScene != model)
        followForOverview(model);

    QPainter painter(viewport());
    painter.fillRect(event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    painter.setTransform(viewportTransform());
    const QRectF exposed = mapToScene(event->rect().adjusted(-1, -1, 1, 1)).boundingRect();
    drawBackground(&painter, exposed);
    m_overview.draw(&painter, *model, exposed, viewport());
    drawForeground(&painter, exposed);
    if (!rubberBandRect().isEmpty()) {
        painter.resetTransform();
        QStyleOptionRubberBand option;
        option.initFrom(viewport());
        option.rect = rubberBandRect();
        option.shape = QRubberBand::Rectangle;
        viewport()->style()->drawControl(QStyle::CE_RubberBand, &option, &painter, viewport());
    }
}

void Canvas::followForOverview(FunctionalModel* model)
{
    // Whatever changes what the overview shows: the items (changed comes after the event loop
    // turns), the selection, and the library's elements (told before each change, at once).
    m_overviewWatch = std::make_unique<QObject>();
    QObject* watch = m_overviewWatch.get();
    const auto invalidate = [this] { m_overview.invalidate(); };
    connect(model, &QGraphicsScene::changed, watch, invalidate);
    connect(model, &QGraphicsScene::selectionChanged, watch, invalidate);
    connect(model, &FunctionalModel::contentChanged, watch, invalidate);
    // The items are not drawn one by one here, so the view cannot tell where each was painted:
    // it repaints the areas the scene reports changed (Qt connects the two too; this holds once
    // stopFollowingForOverview has taken that away).
    connect(model, SIGNAL(changed(QList<QRectF>)), this, SLOT(updateScene(QList<QRectF>)), Qt::UniqueConnection);
    m_overviewScene = model;
    m_overview.invalidate();
}

void Canvas::stopFollowingForOverview()
{
    // While anything listens to the scene's changed signal, Qt collects the area of every changed
    // item for it and repaints through it: close up, the view repaints each item where it drew
    // it, which costs a move of thousands of items far less. Far out again, the overview follows
    // the scene anew and gathers it again.
    if (m_overviewScene)
        disconnect(m_overviewScene, SIGNAL(changed(QList<QRectF>)), this, SLOT(updateScene(QList<QRectF>)));
    m_overviewWatch.reset();
    m_overviewScene = nullptr;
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
