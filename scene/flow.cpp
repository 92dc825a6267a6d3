/*
 * Draws a flow as a polyline with an arrow head and turns mouse and key input on it into changes
 * of its points. The points stay in m_points in scene coordinates; bounds, shape and painting map
 * them into the item's own frame. The constructors meet in finishConstruction, which sets defaults
 * and position before the flow may join the scene. Label setters store the value in the library
 * part, then bring m_description up to date and tell the model. Inserting, erasing and dragging a
 * point keep one order: note the old points for undo, announce the geometry change, edit, repaint.
 */
#include "scene/flow.h"

#include "scene/flowstyle.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/highlightcolour.h"
#include "scene/newflowsettings.h"
#include "scene/problemmarks.h"
#include "scene/scenepoint.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The arrow head's angles use this value of pi.
constexpr double Pi = 3.1415926;
// Distance in scene units from the tip to each back corner of the head. The corners lie 60 degrees
// apart as seen from the tip, so the head is an equilateral triangle with sides of 5.
constexpr double ArrowSize = 5;

// Converts to the library's base class here, where the full Function type is included; a null
// pointer stays null.
libQuend::Function* toLibrary(Function* function)
{
    return function;
}

} // namespace

Flow::Flow(FunctionalModel* model)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model)
{
    finishConstruction(SceneJoin::Now);
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to)
    : Flow(model, type, from, to, SceneJoin::Now)
{
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, QPointF end)
    : Flow(model, type, start, end, SceneJoin::Now)
{
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, QPointF end)
    : Flow(model, type, from, end, SceneJoin::Now)
{
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, Function* to)
    : Flow(model, type, start, to, SceneJoin::Now)
{
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to,
           std::vector<libQuend::Point> points)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model, type, toLibrary(from), toLibrary(to), std::move(points))
{
    finishConstruction(SceneJoin::Now);
}

// The overloads with a SceneJoin do the real work; the public ones pass SceneJoin::Now. With
// another value the flow is fully set up but joinScene is left to the caller.
Flow::Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to, SceneJoin join)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model, type, toLibrary(from), toLibrary(to))
{
    finishConstruction(join);
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, QPointF end, SceneJoin join)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model, type, ::toLibrary(start), ::toLibrary(end))
{
    finishConstruction(join);
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, QPointF end, SceneJoin join)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model, type, toLibrary(from), ::toLibrary(end))
{
    finishConstruction(join);
}

Flow::Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, Function* to, SceneJoin join)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::Flow(model, type, ::toLibrary(start), toLibrary(to))
{
    finishConstruction(join);
}

// Runs while the object is still a Flow, so the model can drop its references before the base
// parts go. A flow without a model has nothing to be dropped from.
Flow::~Flow()
{
    if (FunctionalModel* model = getFunctionalModel())
        model->forgetItem(this);
}

void Flow::finishConstruction(SceneJoin join)
{
    // Flags, settings and position come before joinScene, so the scene meets a flow that is
    // already set up. A position that is not finite is left out and the item keeps its default
    // place at the origin.
    initVars();
    const QPointF position = toScene(getPosition());
    if (std::isfinite(position.x()) && std::isfinite(position.y()))
        setPos(position);
    if (join == SceneJoin::Now)
        joinScene();
}

void Flow::initVars()
{
    // Numbers the flows in the order they were made, starting at 1. The counter is atomic, so two
    // flows never share a number even if built on different threads.
    static std::atomic<std::uint64_t> madeSoFar{0};
    m_labelOrder = ++madeSoFar;
    // The library setters are named explicitly: they store plain starting values without the
    // geometry, label and repaint work of this class's own versions.
    libQuend::Flow::setTextMovable(false);
    libQuend::Flow::setDisplayText(false);
    m_hovered = false;

    setFlags(flags() | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);

    FunctionalModel* model = getFunctionalModel();
    // A model supplies its settings for new flows; without one they are read afresh for this flow.
    const NewFlowSettings settings = model ? model->newFlowSettings() : readNewFlowSettings();
    libQuend::Flow::setDisplayText(settings.displayText);
    setTextMovable(settings.movableText);
    // Only a change is passed on: a polyline given to the constructor stays as it is until
    // whoever built the flow sets its own manual flag.
    if (settings.manual != getManualAdjust())
        setManualAdjust(settings.manual);
}

void Flow::sync()
{
    followLibraryPosition();
}

// Recomputes the line through the scene's model, which then settles its flows, or through the
// plain library model when there is no scene model. Callers that work out their own dirty area
// pass false for repaint, as mouseMoveEvent does.
void Flow::updateLines(bool repaint)
{
    if (FunctionalModel* model = getFunctionalModel()) {
        model->updateLines(this);
        model->settleFlows();
    } else if (libQuend::FunctionalModel* library = getModel()) {
        library->updateLines(this);
    }
    if (repaint)
        update();
}

QPointF Flow::getEditWidgetOrigin() const
{
    // Picks the point at index n / 2: with three points the middle one (index 1), with four the
    // third, with two the end point. With no points the library position stands in. The problem
    // marks are painted here too.
    const std::size_t n = m_points.size();
    if (n >= 2)
        return toScene(m_points[n / 2]);
    if (n == 1)
        return toScene(m_points[0]);
    return toScene(getPosition());
}

void Flow::setDisplayText(bool display)
{
    // The bounds include the shown text, so Qt has to hear of the change before the flag or the
    // item's visibility alters them.
    prepareGeometryChange();
    libQuend::Flow::setDisplayText(display);
    if (QGraphicsTextItem* text = getTextItem())
        text->setVisible(display);
    refreshDescription();
    noteLabelChange();
    update();
}

void Flow::setName(const std::string& name)
{
    libQuend::Flow::setName(name);
    refreshDescription();
    noteLabelChange();
}

void Flow::setDescription(const std::string& description)
{
    libQuend::Flow::setDescription(description);
    refreshDescription();
    noteLabelChange();
}

void Flow::setTextMovable(bool movable)
{
    // A description set free starts where it is shown (where its item stands, built or not).
    if (movable && !getTextMovable())
        keepTextWhereShown();
    // Compared before the library flag is overwritten. Setting the same value again still applies
    // the flags to the description but neither places the text anew nor reports a label change.
    const bool changed = movable != getTextMovable();
    libQuend::Flow::setTextMovable(movable);
    // A description never shown has no item yet; it gets these flags when it is built.
    m_description.applyMovable();
    if (changed) {
        placeText();
        noteLabelChange();
    }
}

// Takes a scene position; the library's record and the text item are both moved, so that they
// agree.
void Flow::setTextPosition(QPointF scenePos)
{
    libQuend::Flow::setTextPosition(toLibrary(scenePos));
    m_description.moveTo(scenePos);
    noteLabelChange();
}

// Reports only while the flow is in its model's scene. During construction, before joinScene, the
// setters can therefore run without the model being told of a half-built flow.
void Flow::noteLabelChange()
{
    FunctionalModel* model = getFunctionalModel();
    if (model && scene() == model)
        model->noteFlowLabel(this);
}

void Flow::createText()
{
    m_description.create();
}

QString Flow::getDescriptionHtml() const
{
    return FlowDescription::html(getName(), getDescription());
}

// Built anew on each hover, so it shows the current names. A flow "heat" with description "hot",
// between "Burn" and "Cool", gives three lines: "Prev : Burn", "Flow : heat ( hot )", "Next :
// Cool". A missing function or an empty description leaves its part out.
void Flow::recreateToolTip()
{
    QString tip;
    if (const libQuend::Function* previous = getPreviousFunction())
        tip += QStringLiteral("Prev : ") + QString::fromStdString(previous->getFunctionality()) + QLatin1Char('\n');
    tip += QStringLiteral("Flow : ") + QString::fromStdString(getName());
    const std::string description = getDescription();
    if (!description.empty())
        tip += QStringLiteral(" ( ") + QString::fromStdString(description) + QStringLiteral(" )");
    if (const libQuend::Function* next = getNextFunction())
        tip += QStringLiteral("\nNext : ") + QString::fromStdString(next->getFunctionality());
    setToolTip(tip);
}

QPen Flow::getFlowPen() const
{
    return FlowStyle::pen(getType(), m_hovered);
}

QBrush Flow::getFlowBrush() const
{
    return FlowStyle::headBrush();
}

// Stores the place where the text stands now as its library position, so that switching to movable
// does not make it jump.
void Flow::keepTextWhereShown()
{
    libQuend::Flow::setTextPosition(toLibrary(m_description.scenePos()));
}

// Moves the item's origin to the library position and tells whether it moved. The drawn line does
// not shift with it, because its points are mapped from scene coordinates. The text is placed even
// when the origin stayed, but a position that is not finite leaves everything as it was.
bool Flow::followLibraryPosition()
{
    const QPointF target = toScene(getPosition());
    if (!std::isfinite(target.x()) || !std::isfinite(target.y()))
        return false;
    // setPos announces the change of bounds that moving the item brings.
    const bool moved = target != pos();
    if (moved)
        setPos(target);
    placeText();
    return moved;
}

void Flow::placeText()
{
    m_description.place();
}

bool Flow::hasStoredTextPosition() const
{
    return hasPlacedText();
}

void Flow::showTextAt(const QPointF& scenePos)
{
    m_description.showAt(scenePos);
}

void Flow::refreshDescription()
{
    m_description.refresh();
}

QPolygonF Flow::sceneLine() const
{
    // With fewer than two points the library's start and end points stand in, so callers get a
    // line of two points in either case.
    QPolygonF line;
    if (m_points.size() < 2)
        return QPolygonF({toScene(getStartPoint()), toScene(getEndPoint())});
    line.reserve(int(m_points.size()));
    for (const libQuend::Point& point : m_points)
        line << toScene(point);
    return line;
}

// Gives the bounds of sceneLine without building a polygon. A level line from (0, 10) to (30, 10)
// gives a rect 30 wide and 0 high, which QRectF counts as empty, so don't use isEmpty to ask
// whether there is a line.
QRectF Flow::sceneLineBounds() const
{
    if (m_points.size() < 2)
        return sceneLine().boundingRect();
    qreal left = m_points.front().getX(), right = left;
    qreal top = m_points.front().getY(), bottom = top;
    for (const libQuend::Point& point : m_points) {
        const qreal x = point.getX(), y = point.getY();
        if (x < left)
            left = x;
        else if (x > right)
            right = x;
        if (y < top)
            top = y;
        else if (y > bottom)
            bottom = y;
    }
    return QRectF(left, top, right - left, bottom - top);
}

QPainterPath Flow::shape() const
{
    // Text that no view draws is not part of what can be hit.
    const auto* model = qobject_cast<const FunctionalModel*>(scene());
    const QRectF text = !model || model->isTextShownInViews() ? shownTextRect() : QRectF();
    // The cache is checked against everything the outline depends on, so code that edits m_points
    // need not invalidate it. The position belongs to the key because the outline is in item
    // coordinates: moving the origin changes it even when the points stay.
    ShapeCache& cache = m_shapeCache;
    if (cache.valid && cache.position == pos() && cache.text == text && cache.points == m_points)
        return cache.shape;

    // Without points the outline stays empty and the text is not added either, which matches the
    // empty boundingRect.
    QPainterPath outline;
    if (!m_points.empty()) {
        QPainterPath path;
        path.moveTo(mapFromScene(toScene(m_points.front())));
        for (std::size_t i = 1; i < m_points.size(); ++i)
            path.lineTo(mapFromScene(toScene(m_points[i])));
        QPainterPathStroker stroker;
        stroker.setWidth(HitStrokeWidth);
        outline = stroker.createStroke(path);
        if (!text.isNull())
            outline.addRect(text);
    }
    cache = ShapeCache{m_points, pos(), text, outline, true};
    return outline;
}

// The early answer ignores the mode: a path that holds the whole bounding rect also contains and
// intersects the shape, so it holds for all of Qt's selection modes.
bool Flow::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    // An area that holds the whole line holds its outline: no need to intersect two paths,
    // which is most of the time of a rubber band over many flows.
    if (m_points.size() >= 2 && path.contains(boundingRect()))
        return true;
    return QGraphicsItem::collidesWithPath(path, mode);
}

QRectF Flow::boundingRect() const
{
    // The outline lies within half its width of the line (a square cap at a slanted end
    // reaches that times the square root of two): its bounds need no stroke, which Qt asks
    // for far more often than the outline.
    if (m_points.empty())
        return QRectF();
    qreal left = m_points.front().getX(), right = left, top = m_points.front().getY(), bottom = top;
    for (const libQuend::Point& p : m_points) {
        left = std::min(left, qreal(p.getX()));
        right = std::max(right, qreal(p.getX()));
        top = std::min(top, qreal(p.getY()));
        bottom = std::max(bottom, qreal(p.getY()));
    }
    // 0.71 is just above half the square root of two, so the rounding makes the bounds slightly
    // larger, never too small. A stroke 10 wide would reach 7.1.
    const qreal reach = HitStrokeWidth * 0.71;
    QRectF bounds = mapRectFromScene(QRectF(QPointF(left, top), QPointF(right, bottom)))
                        .adjusted(-reach, -reach, reach, reach);
    // Unlike shape, this counts the text even when the views are too far out to draw it. The
    // bounds thus don't change with the zoom, which would need a prepareGeometryChange.
    return bounds | shownTextRect();
}

QRectF Flow::shownTextRect() const
{
    const QGraphicsTextItem* item = getTextItem();
    if (!item || !getDisplayText() || !item->isVisible())
        return QRectF();
    // The text item is a child of the flow, so its parent coordinates are the flow's own.
    return item->mapRectToParent(item->boundingRect());
}

void Flow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_pointEditor.setControlHeld(true);
    FunctionalModelItem::keyPressEvent(event);
}

void Flow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_pointEditor.setControlHeld(false);
    FunctionalModelItem::keyReleaseEvent(event);
}

// Only a manually adjusted flow reacts here: with Control the press inserts or erases a point,
// without it the press may begin a drag. The base class gets the event in either case, after the
// edit.
void Flow::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Drops a drag whose release never arrived, so its index cannot be applied to points that have
    // changed since.
    m_pointEditor.endDrag();
    if (getManualAdjust()) {
        const QPointF p = event->scenePos();
        // The key state of the event counts too: the flow may not have had the focus when
        // Control went down.
        if (m_pointEditor.isControlHeld() || (event->modifiers() & Qt::ControlModifier)) {
            // An end is free when no function is attached to it; the editor is told so for each
            // end.
            const bool freeStart = getPreviousFunction() == nullptr;
            const bool freeEnd = getNextFunction() == nullptr;
            applyPointEdit(FlowPointEditor::editAt(m_points, p, freeStart, freeEnd), p);
        } else {
            m_pointEditor.press(m_points, p);
        }
    }
    QGraphicsObject::mousePressEvent(event);
}

void Flow::applyPointEdit(const FlowPointEditor::PointEdit& edit, const QPointF& scenePos)
{
    switch (edit.kind) {
    case FlowPointEditor::PointEdit::None:
        return;
    case FlowPointEditor::PointEdit::Erase:
        erasePoint(edit.index);
        return;
    case FlowPointEditor::PointEdit::Insert:
        notePointsAboutToChange();
        prepareGeometryChange();
        // The new point goes before the one at the index: index 1 in A, B gives A, P, B, and an
        // index equal to the size appends.
        m_points.insert(m_points.begin() + std::ptrdiff_t(edit.index), ::toLibrary(scenePos));
        update();
        return;
    }
}

// Call this before touching m_points; afterwards the old line is already gone.
void Flow::notePointsAboutToChange()
{
    // The polyline is edited in place here: the undo history needs it as it was first.
    if (libQuend::FunctionalModel* model = getModel())
        model->noteGeometry(static_cast<libQuend::Flow*>(this));
}

// Needs a valid index and at least one point left over, since the remaining front or back is read
// when an end is erased.
void Flow::erasePoint(std::size_t index)
{
    notePointsAboutToChange();
    prepareGeometryChange();
    // Worked out before the erase, while the size still counts the point. In A, B, C index 2 is
    // the last; once it is gone, B is passed to connectTo as the new end.
    const bool first = index == 0;
    const bool last = index == m_points.size() - 1;
    m_points.erase(m_points.begin() + std::ptrdiff_t(index));
    // The neighbour becomes the free end; the library keeps its own record of free ends.
    if (first)
        libQuend::Flow::connectFrom(m_points.front());
    else if (last)
        libQuend::Flow::connectTo(m_points.back());
    if (FunctionalModel* model = getFunctionalModel())
        model->settleFlows();
    update();
}

void Flow::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    bool moved = false;
    QPointF old;
    const std::size_t index = m_pointEditor.dragIndex();
    // The index is checked on every move because the line may have been recomputed since the press
    // and have fewer points.
    if (getManualAdjust() && m_pointEditor.isDragging() && index < m_points.size()) {
        old = toScene(m_points[index]);
        notePointsAboutToChange();
        prepareGeometryChange();
        m_points[index] = ::toLibrary(event->scenePos());
        moved = true;
    }
    updateLines(false);
    // Taken after updateLines, which may have changed the line.
    QRectF dirty = boundingRect();
    // Also repaints where the dragged point was: 10 by 10 units around it cover the handle of 7
    // that paint draws there.
    if (moved)
        dirty |= mapRectFromScene(QRectF(old.x() - 5, old.y() - 5, 10, 10));
    update(dirty);
    QGraphicsObject::mouseMoveEvent(event);
}

void Flow::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_pointEditor.isDragging()) {
        libQuend::FunctionalModel* model = getModel();
        const std::size_t index = m_pointEditor.dragIndex();
        // Snapping waits for the release, so the point follows the pointer freely during the drag.
        if (model && model->gridSnapped() && index < m_points.size()) {
            prepareGeometryChange();
            m_points[index] = FlowPointEditor::snappedToGrid(m_points[index]);
            update();
        }
        m_pointEditor.endDrag();
    }
    QGraphicsObject::mouseReleaseEvent(event);
}

void Flow::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    recreateToolTip();
    update();
    QGraphicsObject::hoverEnterEvent(event);
}

void Flow::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    update();
    QGraphicsObject::hoverLeaveEvent(event);
}

void Flow::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);

    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPen keptPen = painter->pen();
    const QBrush keptBrush = painter->brush();

    // The highlight is a wider line drawn first, so the flow's own line lies on top and leaves a
    // coloured rim. Its width comes from the painter's incoming pen plus 5: a pen 1 wide gives 6.
    if (isSelected()) {
        painter->setPen(QPen(QBrush(highlightOf(*this)), keptPen.widthF() + 5, Qt::SolidLine, Qt::RoundCap,
                             Qt::BevelJoin));
        paintLines(painter);
        painter->setPen(keptPen);
    }

    painter->setPen(getFlowPen());
    painter->setBrush(getFlowBrush());
    paintLines(painter);

    // Handles appear only on a hovered flow that can be edited by hand. Starting 3 to the left and
    // above, a circle 7 across is centred on its point.
    if (m_hovered && getManualAdjust()) {
        for (const libQuend::Point& point : m_points) {
            const QPointF p = mapFromScene(toScene(point));
            painter->drawEllipse(int(p.x() - 3), int(p.y() - 3), 7, 7);
        }
    }

    paintArrowHead(painter);

    // The description is a child item: it paints itself where the scene put it.
    ProblemMarks::paint(painter, this, this, mapFromScene(getEditWidgetOrigin()), widget);

    painter->setPen(keptPen);
    painter->setBrush(keptBrush);
}

void Flow::paintLines(QPainter* painter) const
{
    if (m_points.size() < 2)
        return;
    QPolygonF line;
    line.reserve(int(m_points.size()));
    for (const libQuend::Point& point : m_points)
        line << mapFromScene(toScene(point));
    painter->drawPolyline(line);
}

void Flow::paintArrowHead(QPainter* painter) const
{
    // A flow without a last segment has no direction to point in.
    if (m_points.size() < 2)
        return;

    const QPointF end = toScene(m_points[m_points.size() - 1]);
    const QPointF before = toScene(m_points[m_points.size() - 2]);
    const QLineF line(before, end);
    // acos covers only half a turn, so a line that runs level or down (y grows downwards) is
    // mirrored to 2 * Pi - a. For a flow pointing right a is 2 * Pi, which puts the corners at
    // about (-4.33, 2.5) and (-4.33, -2.5) from the tip, behind it on both sides.
    double a = std::acos(line.dx() / line.length());
    if (line.dy() >= 0)
        a = 2 * Pi - a;
    const QPointF p1 = end + QPointF(std::sin(a - Pi / 3) * ArrowSize, std::cos(a - Pi / 3) * ArrowSize);
    const QPointF p2 = end + QPointF(std::sin(a - Pi + Pi / 3) * ArrowSize, std::cos(a - Pi + Pi / 3) * ArrowSize);

    const QPen keptPen = painter->pen();
    const QBrush keptBrush = painter->brush();
    // Filled with the brush's colour and outlined with the flow's own pen, so a material
    // head is outlined 3 wide and a signal head dashed.
    painter->setBrush(QBrush(keptBrush.color(), Qt::SolidPattern));
    if (m_hovered)
        painter->setPen(QPen(HighlightColour));
    // When the last two points coincide the length is 0, and 0 / 0 makes the angle NaN; no head is
    // drawn then.
    if (!std::isnan(a)) {
        const QPolygonF head({mapFromScene(p1), mapFromScene(p2), mapFromScene(end)});
        painter->drawPolygon(head, Qt::OddEvenFill);
    }
    // Puts back the pen and brush that paint had set, so the head's colours don't carry over to
    // what is painted next.
    painter->setBrush(keptBrush);
    painter->setPen(keptPen);
}
