#include "scene/modeloverview.h"

#include "scene/flow.h"
#include "scene/flowpreview.h"
#include "scene/flowstyle.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/highlightcolour.h"
#include "scene/scenepoint.h"
#include "scene/textbox.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <array>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace {

enum RouteGroup { Plain, Faint, Coloured, Selected };

// Every route is one device pixel wide here: a material flow's 3 units and a signal's dashes are
// both under a pixel, so a dashed kind is a lighter line instead, and a coloured kind keeps its
// colour.
RouteGroup groupOf(libQuend::FlowType kind)
{
    const QPen pen = FlowStyle::penOfKind(kind);
    if (pen.style() != Qt::SolidLine)
        return Faint;
    return pen.color() == QColor(0, 0, 0, 255) ? Plain : Coloured;
}

// The group of each kind, worked out once for a gather rather than from a pen for each flow.
class KindGroups
{
public:
    KindGroups()
    {
        for (int kind = 0; kind < Known; ++kind)
            m_groups[kind] = groupOf(libQuend::FlowType(kind));
    }

    RouteGroup operator()(libQuend::FlowType kind) const
    {
        return kind >= 0 && kind < Known ? m_groups[kind] : groupOf(kind);
    }

private:
    static constexpr int Known = libQuend::Signal + 1;
    std::array<RouteGroup, Known> m_groups;
};

QColor routeColour(int group)
{
    switch (group) {
    case Faint:
        return QColor(0, 0, 0, 110);
    case Coloured:
        return FlowStyle::penOfKind(libQuend::Untyped).color();
    case Selected:
        return HighlightColour;
    default:
        return QColor(0, 0, 0, 255);
    }
}

// Tells which of the library's elements are selected. A few selected among many are looked up
// in a set of them (Qt keeps the selection apart); a large selection asks each item instead,
// which costs no set of tens of thousands of entries at each gather.
class Selection
{
public:
    Selection(const FunctionalModel& model, std::size_t elements)
    {
        const QList<QGraphicsItem*>& selected = model.selection();
        m_none = selected.isEmpty();
        m_askItems = std::size_t(selected.size()) * 8 > elements;
        if (m_none || m_askItems)
            return;
        for (QGraphicsItem* item : selected) {
            if (const auto* function = dynamic_cast<const Function*>(item))
                m_functions.insert(function);
            else if (const auto* flow = dynamic_cast<const Flow*>(item))
                m_flows.insert(flow);
        }
    }

    bool contains(const libQuend::Function* element) const { return has<Function>(element, m_functions); }
    bool contains(const libQuend::Flow* element) const { return has<Flow>(element, m_flows); }

private:
    template <typename Item, typename Element>
    bool has(const Element* element, const std::unordered_set<const Element*>& listed) const
    {
        if (m_none)
            return false;
        if (!m_askItems)
            return listed.count(element) > 0;
        // An element is nearly always of its item's own class: comparing the class is far
        // cheaper than a cast that searches the class tree.
        const auto* item = typeid(*element) == typeid(Item) ? static_cast<const Item*>(element)
                                                            : dynamic_cast<const Item*>(element);
        return item && item->isSelected();
    }

    bool m_none = true;
    bool m_askItems = false;
    std::unordered_set<const libQuend::Function*> m_functions;
    std::unordered_set<const libQuend::Flow*> m_flows;
};

// A span of whole pixels from a to b (either order), at least one pixel long.
std::pair<int, int> pixelSpan(qreal a, qreal b)
{
    const int from = qRound(std::min(a, b));
    const int to = qRound(std::max(a, b));
    return {from, std::max(to, from + 1)};
}

// The device pixels of a route's segment: axis-parallel segments, which orthogonal routes are
// made of, as one-pixel rectangles into \a filled; any other into \a slanted, to be drawn as lines.
void segmentPixels(const QPointF& a, const QPointF& b, const QRect& area, QVector<QRect>& filled,
                   QVector<QLineF>& slanted)
{
    const int ax = qRound(a.x());
    const int ay = qRound(a.y());
    QRect pixels;
    if (ax == qRound(b.x())) {
        const auto [top, bottom] = pixelSpan(a.y(), b.y());
        pixels = QRect(ax, top, 1, bottom - top + 1);
    } else if (ay == qRound(b.y())) {
        const auto [left, right] = pixelSpan(a.x(), b.x());
        pixels = QRect(left, ay, right - left + 1, 1);
    } else {
        if (QRectF(a, b).normalized().toAlignedRect().intersects(area))
            slanted.append(QLineF(a, b));
        return;
    }
    if (pixels.intersects(area))
        filled.append(pixels);
}

void paintItem(QPainter* painter, QGraphicsItem* item, QWidget* widget)
{
    if (!item || !item->isVisible())
        return;
    painter->save();
    painter->setTransform(item->sceneTransform(), true);
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toRect();
    item->paint(painter, &option, widget);
    painter->restore();
}

} // namespace

void ModelOverview::gather(const FunctionalModel& model)
{
    static_assert(Selected + 1 == RouteGroups);
    const Selection selection(model, model.getFunctions().size() + model.getFlows().size());
    const KindGroups groupOfKind;
    m_boxes.clear();
    m_selectedBoxes.clear();
    for (const libQuend::Function* element : model.getFunctions()) {
        const libQuend::Rect r = element->getRect();
        const QRectF box(r.x, r.y, r.width, r.height);
        (selection.contains(element) ? m_selectedBoxes : m_boxes).append(box);
    }

    for (QVector<QLineF>& lines : m_routes)
        lines.clear();
    for (const libQuend::Flow* element : model.getFlows()) {
        const RouteGroup group = selection.contains(element) ? Selected : groupOfKind(element->getType());
        const std::vector<libQuend::Point>& points = element->getPoints();
        for (std::size_t i = 1; i < points.size(); ++i)
            m_routes[group].append(QLineF(toScene(points[i - 1]), toScene(points[i])));
    }

    m_textBoxes.clear();
    for (libQuend::TextBox* element : model.getTextBoxes()) {
        if (const auto* box = dynamic_cast<const TextBox*>(element); box && box->isVisible())
            m_textBoxes.append(box->sceneBoundingRect());
    }
    m_valid = true;
}

void ModelOverview::draw(QPainter* painter, const FunctionalModel& model, const QRectF& exposed, QWidget* widget)
{
    if (!m_valid)
        gather(model);

    // Drawn in device pixels: a box is a few pixels here and a route a line one pixel wide, and
    // solid rectangles are what the raster engine fills fastest. The canvas only scales and
    // scrolls, so a box stays a rectangle.
    const QTransform toDevice = painter->transform();
    const QRect area = toDevice.mapRect(exposed).toAlignedRect();
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QColor border(0, 0, 0, 255);
    const auto fillBoxes = [&](const QVector<QRectF>& boxes, const QColor& fill) {
        for (const QRectF& box : boxes) {
            const QRectF device = toDevice.mapRect(box);
            const auto [left, right] = pixelSpan(device.left(), device.right());
            const auto [top, bottom] = pixelSpan(device.top(), device.bottom());
            const QRect pixels(left, top, right - left, bottom - top);
            if (!pixels.intersects(area))
                continue;
            painter->fillRect(pixels, border);
            if (pixels.width() > 2 && pixels.height() > 2)
                painter->fillRect(pixels.adjusted(1, 1, -1, -1), fill);
        }
    };
    fillBoxes(m_boxes, QColor(255, 255, 255, 255));
    fillBoxes(m_selectedBoxes, Function::SelectedFill);

    // A group's rectangles are one colour, so their order does not matter: they go to the
    // engine in one call, which sets up the fill once instead of for each of them.
    QVector<QRect> filled;
    for (int group = 0; group < RouteGroups; ++group) {
        const QColor colour = routeColour(group);
        QVector<QLineF> slanted;
        filled.clear();
        for (const QLineF& segment : m_routes[group])
            segmentPixels(toDevice.map(segment.p1()), toDevice.map(segment.p2()), area, filled, slanted);
        if (!filled.isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            painter->drawRects(filled.constData(), int(filled.size()));
        }
        if (!slanted.isEmpty()) {
            painter->setPen(QPen(colour, 0));
            painter->drawLines(slanted);
        }
    }

    // Where each text box is, as its item shows it at this size.
    for (const QRectF& text : m_textBoxes) {
        const QRect pixels = toDevice.mapRect(text).toAlignedRect();
        if (pixels.intersects(area))
            painter->fillRect(pixels, TextBox::UnreadableFill);
    }
    painter->restore();

    paintItem(painter, model.getFunctionGhost(), widget);
    paintItem(painter, model.getFlowPreview(), widget);
}
