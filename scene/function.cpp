#include "scene/function.h"

#include "scene/flow.h"
#include "scene/functionalmodel.h"
#include "scene/highlightcolour.h"
#include "scene/levelofdetail.h"
#include "scene/problemmarks.h"
#include "scene/scenepoint.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

QString describeFlow(const libQuend::Flow* flow)
{
    QString text = QString::fromStdString(flow->getName());
    const std::string description = flow->getDescription();
    if (!description.empty())
        text += QStringLiteral(" ( ") + QString::fromStdString(description) + QStringLiteral(" )");
    return text;
}

// Height of the label wrapped to the width.
qreal wrappedHeight(const QString& label, const QFont& font, qreal width)
{
    QTextLayout layout(label, font);
    layout.setTextOption(Function::labelOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// What is measured of labels in one font, kept until another font asks or the table is full:
// a model repeats its few verbs thousands of times, and measuring and laying out text is the
// dear part of reading and painting one.
template <typename Key, typename Value>
class KeptForFont
{
public:
    explicit KeptForFont(qsizetype most) : m_most(most) {}

    // The table for the font; emptied first when it was for another font or is full.
    QHash<Key, Value>& in(const QFont& font)
    {
        if (!(m_font == font) || m_values.size() >= m_most) {
            m_font = font;
            m_values.clear();
        }
        return m_values;
    }

private:
    qsizetype m_most;
    QFont m_font;
    QHash<Key, Value> m_values;
};

// A label's width on one line and the line's height, in a font.
qreal oneLineWidth(const QString& label, const QFont& font, qreal& lineHeight)
{
    thread_local KeptForFont<QString, qreal> widths(10000);
    QHash<QString, qreal>& kept = widths.in(font);
    lineHeight = LevelOfDetail::lineHeight(font);
    auto found = kept.constFind(label);
    if (found == kept.cend())
        found = kept.insert(label, QFontMetricsF(font).horizontalAdvance(label));
    return *found;
}

// A label laid out to a width, ready to draw: each pair is laid out once per zoom, not once per
// box.
const QStaticText& laidOutLabel(const QString& label, const QFont& font, qreal width)
{
    thread_local KeptForFont<std::pair<QString, qreal>, QStaticText> texts(4096);
    QHash<std::pair<QString, qreal>, QStaticText>& kept = texts.in(font);
    const std::pair<QString, qreal> key(label, width);
    auto found = kept.find(key);
    if (found == kept.end()) {
        QStaticText text(label);
        text.setTextFormat(Qt::PlainText);
        text.setTextOption(Function::labelOption());
        text.setTextWidth(width);
        found = kept.insert(key, text);
    }
    return *found;
}

} // namespace

QTextOption Function::labelOption()
{
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QSizeF Function::fittedSize(const QString& label, const QFont& font, const QSizeF& size)
{
    // Most labels fit on one line of the box: no layout needed to tell.
    qreal lineHeight = 0;
    if (oneLineWidth(label, font, lineHeight) + 2 * LabelMargin <= size.width()
        && lineHeight + 2 * LabelMargin <= size.height())
        return size;
    const QFontMetricsF metrics(font);
    qreal widestWord = 0;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    const qreal wanted = std::min<qreal>(std::ceil(widestWord + 2 * LabelMargin), MaximumFittedWidth);
    const qreal width = std::max(size.width(), wanted);
    const qreal height = std::ceil(wrappedHeight(label, font, width - 2 * LabelMargin) + 2 * LabelMargin);
    return QSizeF(width, std::max(size.height(), height));
}

Function::Function(QGraphicsItem* parent, FunctionalModel* model)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(parent, model)
    , libQuend::Function(model)
    , m_boundingRect(0, 0, std::trunc(getWidth()), std::trunc(getHeight()))
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    sync();
    joinScene();
}

Function::~Function()
{
    if (FunctionalModel* model = getFunctionalModel())
        model->forgetItem(this);
}

void Function::sync()
{
    if (followLibraryBox())
        updateFlowLines(true);
}

bool Function::followLibraryBox()
{
    const QPointF libraryPosition = toScene(getPosition());
    if (pos() == libraryPosition && m_boundingRect.width() == getWidth() && m_boundingRect.height() == getHeight()) {
        notePlacement();
        return false;
    }
    // A move alone is announced by setPos itself; only a new size needs its own notice.
    if (m_boundingRect.width() != getWidth() || m_boundingRect.height() != getHeight())
        prepareGeometryChange();
    setPos(libraryPosition);
    m_boundingRect = QRectF(0, 0, getWidth(), getHeight());
    notePlacement();
    return true;
}

QString Function::getLabel() const
{
    QString label = QString::fromStdString(getFunctionality()) + QLatin1Char(' ');
    const libQuend::Flow* input = getPrimaryInputFlow();
    const libQuend::Flow* output = getPrimaryOutputFlow();
    if (input)
        label += QString::fromStdString(input->getName()) + QLatin1Char(' ');
    if (input && output && !outputFlows().empty() && !output->getName().empty()
        && output->getName() != input->getName() && getFunctionality() == "Convert")
        label += QStringLiteral(" to ") + QString::fromStdString(output->getName());
    return label;
}

void Function::recreateToolTip()
{
    QString tip = QStringLiteral("Function : ") + QString::fromStdString(getFunctionality());
    if (const libQuend::Flow* input = getPrimaryInputFlow())
        tip += QStringLiteral("\nPrimary In : ") + describeFlow(input);
    if (const libQuend::Flow* output = getPrimaryOutputFlow())
        tip += QStringLiteral("\nPrimary Out : ") + describeFlow(output);
    setToolTip(tip);
}

QRectF Function::boundingRect() const
{
    return m_boundingRect;
}

bool Function::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    // The box is its own outline: an area that holds it meets it, with no outline built and no
    // two paths intersected for each of the thousands of boxes a rubber band covers.
    const bool meeting = mode == Qt::IntersectsItemShape || mode == Qt::IntersectsItemBoundingRect;
    if (meeting && !m_boundingRect.isEmpty() && path.contains(m_boundingRect))
        return true;
    return QGraphicsItem::collidesWithPath(path, mode);
}

void Function::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);

    // The box fits its label already: the scene grows it where the label changes.
    const QRectF r(0, 0, getWidth(), getHeight());
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const bool labelShown = LevelOfDetail::showsText(painter);

    const QPen borderPen = m_hovered
        ? QPen(QBrush(highlightOf(*this)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
        : QPen(QBrush(QColor(0, 0, 0, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    painter->fillRect(r, isSelected() ? SelectedFill : QColor(255, 255, 255, 255));
    painter->setPen(borderPen);
    // The border stays inside the box, so a repaint of the box wipes it completely.
    const qreal inset = borderPen.widthF() / 2;
    painter->drawRect(r.adjusted(inset, inset, -inset, -inset));

    if (labelShown) {
        painter->setPen(QPen(QBrush(QColor(0, 0, 0, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QRectF area = r.adjusted(LabelMargin, LabelMargin, -LabelMargin, -LabelMargin);
        const QStaticText& label = laidOutLabel(getLabel(), painter->font(), area.width());
        painter->drawStaticText(QPointF(area.left(), area.top() + (area.height() - label.size().height()) / 2), label);
    }
    ProblemMarks::paint(painter, this, this, QPointF(r.width() - 7, 7), widget);

    if (isSelected()) {
        // The grip of the corner a press resizes by, inside the box's border.
        const qreal grip = ResizeCornerSize - 3;
        const QRectF handle(r.right() - grip - 2, r.bottom() - grip - 2, grip, grip);
        painter->fillRect(handle, HighlightColour);
    }

}

void Function::updateFlowLines(bool changed)
{
    for (libQuend::Flow* flow : inputFlows())
        if (Flow* item = dynamic_cast<Flow*>(flow))
            item->updateLines(changed);
    for (libQuend::Flow* flow : outputFlows())
        if (Flow* item = dynamic_cast<Flow*>(flow))
            item->updateLines(changed);
}

QVariant Function::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Functions move only through the library; the workspace growth does not apply here.
    if (change == ItemPositionHasChanged)
        notePlacement();
    else if (change == ItemSelectedChange)
        noteSelectionChange();
    return QGraphicsItem::itemChange(change, value);
}

bool Function::isInResizeCorner(const QPointF& itemPoint) const
{
    const QRectF corner(getWidth() - ResizeCornerSize, getHeight() - ResizeCornerSize, getWidth(), getHeight());
    return corner.contains(itemPoint);
}

bool Function::coversLibraryBox() const
{
    const libQuend::Rect box = getRect();
    return pos() == QPointF(box.x, box.y) && m_boundingRect == QRectF(0, 0, box.width, box.height);
}

void Function::notePlacement()
{
    if (FunctionalModel* model = getFunctionalModel())
        model->noteFunctionPlacement(this);
}

void Function::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_resizing = isInResizeCorner(event->pos());
    // A plain click selects the box as any item does; moving stays with the library.
    if (!m_resizing)
        QGraphicsItem::mousePressEvent(event);
}

void Function::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    FunctionalModel* model = getFunctionalModel();
    if (m_resizing) {
        update();
        // A corner dragged above or left of the box must not turn into a negative size.
        const qreal minimum = libQuend::FunctionalModel::MinimumFunctionSize;
        const qreal x = std::clamp(event->pos().x(), minimum, qreal(1.0e6));
        const qreal y = std::clamp(event->pos().y(), minimum, qreal(1.0e6));
        if (model) {
            model->resizeFunction(this, unsigned(x), unsigned(y));
            model->settleFlows();
        }
        prepareGeometryChange();
        m_boundingRect.setSize(QSizeF(getWidth(), getHeight()));
        notePlacement();
        update();
        return;
    }
    // Moving is the scene's, which moves the whole selection through the library; Qt's own
    // move would shift the items alone.
}

void Function::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_resizing) {
        m_resizing = false;
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
}

void Function::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    recreateToolTip();
    update();
    QGraphicsObject::hoverEnterEvent(event);
}

void Function::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // A press there resizes under every tool but Remove, which takes the box away.
    const FunctionalModel* model = getFunctionalModel();
    const bool resizable = model && model->getDrawingMode() != RemoveMode && isInResizeCorner(event->pos());
    if (resizable && !hasCursor())
        setCursor(Qt::SizeFDiagCursor);
    else if (!resizable && hasCursor())
        unsetCursor();
    QGraphicsObject::hoverMoveEvent(event);
}

void Function::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    if (hasCursor())
        unsetCursor();
    update();
    QGraphicsObject::hoverLeaveEvent(event);
}
