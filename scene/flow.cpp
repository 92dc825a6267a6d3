#include "scene/flow.h"

#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/highlightcolour.h"
#include "scene/levelofdetail.h"
#include "scene/problemmarks.h"
#include "scene/safetextdocument.h"
#include "scene/scenepoint.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QSettings>

#include <atomic>
#include <cmath>

namespace {

// The arrow head's angles use this value of pi.
constexpr double Pi = 3.1415926;
constexpr double ArrowSize = 5;

QRectF handleSquare(const libQuend::Point& p)
{
    return QRectF(p.getX() - Flow::HandleHalfSize, p.getY() - Flow::HandleHalfSize, 2 * Flow::HandleHalfSize,
                  2 * Flow::HandleHalfSize);
}

// Within the segment's box widened by the tolerance on every side.
bool inSegmentBox(const libQuend::Point& a, const libQuend::Point& b, const QPointF& p)
{
    const qreal t = Flow::SegmentTolerance;
    const bool inX = (a.getX() - t <= p.x() && p.x() <= b.getX() + t) || (b.getX() - t <= p.x() && p.x() <= a.getX() + t);
    const bool inY = (a.getY() - t <= p.y() && p.y() <= b.getY() + t) || (b.getY() - t <= p.y() && p.y() <= a.getY() + t);
    return inX && inY;
}

libQuend::Function* toLibrary(Function* function)
{
    return function;
}

// The description: drawn only where its text could be read.
class DescriptionText : public QGraphicsTextItem
{
public:
    using QGraphicsTextItem::QGraphicsTextItem;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        if (LevelOfDetail::showsText(painter))
            QGraphicsTextItem::paint(painter, option, widget);
    }
};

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

Flow::~Flow() = default;

void Flow::finishConstruction(SceneJoin join)
{
    initVars();
    const QPointF position = toScene(getPosition());
    if (std::isfinite(position.x()) && std::isfinite(position.y()))
        setPos(position);
    if (join == SceneJoin::Now)
        joinScene();
}

void Flow::initVars()
{
    static std::atomic<std::uint64_t> madeSoFar{0};
    m_labelOrder = ++madeSoFar;
    m_textItem = nullptr;
    libQuend::Flow::setTextMovable(false);
    libQuend::Flow::setDisplayText(false);
    m_dragging = false;
    m_dragIndex = 0;
    m_hovered = false;
    m_controlHeld = false;

    setFlag(ItemIsSelectable);
    setFlag(ItemIsFocusable);
    setData(0, HighlightColour);
    setAcceptHoverEvents(true);

    FunctionalModel* model = getFunctionalModel();
    const NewFlowSettings settings = model ? model->newFlowSettings() : readNewFlowSettings();
    libQuend::Flow::setDisplayText(settings.displayText);
    setTextMovable(settings.movableText);
    // Only a change is passed on: a polyline given to the constructor stays as it is until
    // whoever built the flow sets its own manual flag.
    if (settings.manual != getManualAdjust())
        setManualAdjust(settings.manual);
}

NewFlowSettings readNewFlowSettings()
{
    QSettings settings;
    for (const char* key : {"flowDisplayText", "flowMovableText", "flowManual"}) {
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), false);
    }
    return NewFlowSettings{settings.value(QStringLiteral("flowDisplayText")).toBool(),
                           settings.value(QStringLiteral("flowMovableText")).toBool(),
                           settings.value(QStringLiteral("flowManual")).toBool()};
}

void Flow::sync()
{
    followLibraryPosition();
}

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
    const std::size_t n = m_points.size();
    if (n >= 2)
        return toScene(m_points[n / 2]);
    if (n == 1)
        return toScene(m_points[0]);
    return toScene(getPosition());
}

void Flow::setDisplayText(bool display)
{
    prepareGeometryChange();
    libQuend::Flow::setDisplayText(display);
    if (m_textItem)
        m_textItem->setVisible(display);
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
    // A description set free starts where it is shown.
    if (movable && !getTextMovable() && m_textItem)
        keepTextWhereShown();
    const bool changed = movable != getTextMovable();
    libQuend::Flow::setTextMovable(movable);
    createText();
    if (getTextMovable())
        m_textItem->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    else
        m_textItem->setFlags({});
    if (changed) {
        placeText();
        noteLabelChange();
    }
}

void Flow::setTextPosition(QPointF scenePos)
{
    libQuend::Flow::setTextPosition(toLibrary(scenePos));
    createText();
    m_textItem->setPos(mapFromScene(scenePos));
    noteLabelChange();
}

void Flow::noteLabelChange()
{
    FunctionalModel* model = getFunctionalModel();
    if (model && scene() == model)
        model->noteFlowLabel(this);
}

void Flow::createText()
{
    if (m_textItem)
        return;
    m_textItem = new DescriptionText(this);
    // A new text item has no interaction already; setting it anyway would build its text
    // document now rather than when a description is first shown, which costs a large model
    // many megabytes.
    if (m_textItem->textInteractionFlags() != Qt::NoTextInteraction)
        m_textItem->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textItem->setFlags({});
    m_textItem->setSelected(false);
    m_textItem->setVisible(getDisplayText());
    placeText();
}

QString Flow::getDescriptionHtml() const
{
    const QString name = QString::fromStdString(getName());
    const QString description = QString::fromStdString(getDescription());
    if (!description.isEmpty())
        return name + QStringLiteral("<br /><i>") + description + QStringLiteral("</i>");
    if (!name.isEmpty())
        return name + QStringLiteral("<br />");
    return QString();
}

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
    QPen pen = penOfKind(getType());
    if (m_hovered)
        pen.setColor(HighlightColour);
    return pen;
}

QPen Flow::penOfKind(libQuend::FlowType kind)
{
    const QColor black(0, 0, 0, 255);
    QPen pen;
    switch (int(kind)) {
    case libQuend::Material:
        pen = QPen(QBrush(black), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    case libQuend::Energy:
        pen = QPen(QBrush(black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    case libQuend::Signal:
        pen = QPen(QBrush(black), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setDashPattern({3, 4});
        break;
    case libQuend::Untyped:
    case 4:
        pen = QPen(QBrush(QColor(255, 0, 0, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    default:
        pen = QPen(QBrush(black), QPen().widthF(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    }
    return pen;
}

QBrush Flow::getFlowBrush() const
{
    return QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern);
}

void Flow::keepTextWhereShown()
{
    if (m_textItem)
        libQuend::Flow::setTextPosition(toLibrary(m_textItem->scenePos()));
}

bool Flow::followLibraryPosition()
{
    const QPointF target = toScene(getPosition());
    if (!std::isfinite(target.x()) || !std::isfinite(target.y()))
        return false;
    const bool moved = target != pos();
    if (moved) {
        prepareGeometryChange();
        setPos(target);
    }
    placeText();
    return moved;
}

// A stored description stands where the library says; any other one where the scene last
// showed it, until the scene finds it a new spot, or in the middle of the flow before it ever
// did. Only the item moves: the library is not touched here.
void Flow::placeText()
{
    if (!m_textItem)
        return;
    QPointF scene;
    if (hasStoredTextPosition()) {
        scene = toScene(getTextPosition());
    } else if (m_textShown) {
        scene = m_shownTextPos;
    } else {
        const libQuend::Point first = getStartPoint();
        const libQuend::Point last = getEndPoint();
        scene = QPointF((first.getX() + last.getX()) / 2.0, (first.getY() + last.getY()) / 2.0);
    }
    const QPointF local = mapFromScene(scene);
    if (m_textItem->pos() != local) {
        prepareGeometryChange();
        m_textItem->setPos(local);
    }
}

bool Flow::hasStoredTextPosition() const
{
    return hasPlacedText();
}

void Flow::showTextAt(const QPointF& scenePos)
{
    m_shownTextPos = scenePos;
    m_textShown = true;
    placeText();
}

void Flow::refreshDescription()
{
    // A description that is not shown costs nothing: no text document is built for it.
    if (!getDisplayText()) {
        if (m_textItem && m_textItem->isVisible()) {
            prepareGeometryChange();
            m_textItem->setVisible(false);
        }
        return;
    }
    createText();
    // The shown description is part of the hit shape, so its changes are geometry changes.
    const QString html = getDescriptionHtml();
    if (html != m_descriptionHtml) {
        prepareGeometryChange();
        SafeTextDocument::setHtml(m_textItem, html);
        m_descriptionHtml = html;
    }
    if (!m_textItem->isVisible()) {
        prepareGeometryChange();
        m_textItem->setVisible(true);
    }
    placeText();
}

QPolygonF Flow::sceneLine() const
{
    QPolygonF line;
    if (m_points.size() < 2)
        return QPolygonF({toScene(getStartPoint()), toScene(getEndPoint())});
    line.reserve(int(m_points.size()));
    for (const libQuend::Point& point : m_points)
        line << toScene(point);
    return line;
}

QPainterPath Flow::shape() const
{
    const bool textShown = m_textItem && getDisplayText() && m_textItem->isVisible();
    const QRectF text = textShown ? m_textItem->mapRectToParent(m_textItem->boundingRect()) : QRectF();
    ShapeCache& cache = m_shapeCache;
    if (cache.valid && cache.position == pos() && cache.text == text && cache.points == m_points)
        return cache.shape;

    QPainterPath outline;
    if (!m_points.empty()) {
        QPainterPath path;
        path.moveTo(mapFromScene(toScene(m_points.front())));
        for (std::size_t i = 1; i < m_points.size(); ++i)
            path.lineTo(mapFromScene(toScene(m_points[i])));
        QPainterPathStroker stroker;
        stroker.setWidth(HitStrokeWidth);
        outline = stroker.createStroke(path);
        if (textShown)
            outline.addRect(text);
    }
    cache = ShapeCache{m_points, pos(), text, outline, true};
    return outline;
}

QRectF Flow::boundingRect() const
{
    return shape().boundingRect();
}

void Flow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_controlHeld = true;
    FunctionalModelItem::keyPressEvent(event);
}

void Flow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_controlHeld = false;
    FunctionalModelItem::keyReleaseEvent(event);
}

void Flow::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_dragging = false;
    if (getManualAdjust()) {
        const QPointF p = event->scenePos();
        // The key state of the event counts too: the flow may not have had the focus when
        // Control went down.
        if (m_controlHeld || (event->modifiers() & Qt::ControlModifier)) {
            editPointAt(p);
        } else {
            for (std::size_t i = 1; i + 1 < m_points.size(); ++i) {
                if (handleSquare(m_points[i]).contains(p)) {
                    m_dragging = true;
                    m_dragIndex = unsigned(i);
                }
            }
        }
    }
    QGraphicsObject::mousePressEvent(event);
}

void Flow::editPointAt(const QPointF& p)
{
    const std::size_t n = m_points.size();
    // An end attached to a function stays on it: only free ends can be erased.
    const auto erasable = [this, n](std::size_t index) {
        if (n <= 2)
            return false;
        if (index == 0)
            return getPreviousFunction() == nullptr;
        if (index == n - 1)
            return getNextFunction() == nullptr;
        return true;
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (handleSquare(m_points[i + 1]).contains(p) && erasable(i + 1)) {
            erasePoint(i + 1);
            return;
        }
        if (i == 0 && handleSquare(m_points[0]).contains(p) && erasable(0)) {
            erasePoint(0);
            return;
        }
        if (inSegmentBox(m_points[i], m_points[i + 1], p)) {
            notePointsAboutToChange();
            prepareGeometryChange();
            m_points.insert(m_points.begin() + std::ptrdiff_t(i + 1), ::toLibrary(p));
            update();
            return;
        }
    }
}

void Flow::notePointsAboutToChange()
{
    // The polyline is edited in place here: the undo history needs it as it was first.
    if (libQuend::FunctionalModel* model = getModel())
        model->noteGeometry(static_cast<libQuend::Flow*>(this));
}

void Flow::erasePoint(std::size_t index)
{
    notePointsAboutToChange();
    prepareGeometryChange();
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
    if (getManualAdjust() && m_dragging && m_dragIndex < m_points.size()) {
        old = toScene(m_points[m_dragIndex]);
        notePointsAboutToChange();
        prepareGeometryChange();
        m_points[m_dragIndex] = ::toLibrary(event->scenePos());
        moved = true;
    }
    updateLines(false);
    QRectF dirty = boundingRect();
    if (moved)
        dirty |= mapRectFromScene(QRectF(old.x() - 5, old.y() - 5, 10, 10));
    update(dirty);
    QGraphicsObject::mouseMoveEvent(event);
}

void Flow::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_dragging) {
        libQuend::FunctionalModel* model = getModel();
        if (model && model->gridSnapped() && m_dragIndex < m_points.size()) {
            // The whole part moves toward zero onto the grid; the fraction stays.
            libQuend::Point& point = m_points[m_dragIndex];
            const int dx = -(int(std::trunc(point.getX())) % SnapGrid);
            const int dy = -(int(std::trunc(point.getY())) % SnapGrid);
            prepareGeometryChange();
            point = point + libQuend::Point(float(dx), float(dy));
            update();
        }
        m_dragging = false;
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

    if (isSelected()) {
        painter->setPen(QPen(QBrush(data(0).value<QColor>()), keptPen.widthF() + 5, Qt::SolidLine, Qt::RoundCap,
                             Qt::BevelJoin));
        paintLines(painter);
        painter->setPen(keptPen);
    }

    painter->setPen(getFlowPen());
    painter->setBrush(getFlowBrush());
    paintLines(painter);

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

void Flow::paintArrowHead(QPainter* painter)
{
    if (m_points.empty()) {
        updateLines(false);
        prepareGeometryChange();
    }
    // A flow without a last segment has no direction to point in.
    if (m_points.size() < 2)
        return;

    const QPointF end = toScene(m_points[m_points.size() - 1]);
    const QPointF before = toScene(m_points[m_points.size() - 2]);
    const QLineF line(before, end);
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
    if (!std::isnan(a)) {
        const QPolygonF head({mapFromScene(p1), mapFromScene(p2), mapFromScene(end)});
        painter->drawPolygon(head, Qt::OddEvenFill);
    }
    painter->setBrush(keptBrush);
    painter->setPen(keptPen);
}
