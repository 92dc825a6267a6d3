#include "scene/flowdescription.h"

#include "scene/flow.h"
#include "scene/functionalmodel.h"
#include "scene/levelofdetail.h"
#include "scene/safetextdocument.h"
#include "scene/scenepoint.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>

namespace {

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

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        // Grabbed as one of a selection, it is moved by the model with the rest of it.
        const auto* model = qobject_cast<const FunctionalModel*>(scene());
        if (model && model->isDraggingSelectionBy(this)) {
            event->accept();
            return;
        }
        QGraphicsTextItem::mouseMoveEvent(event);
    }

    // Where no view draws the text, a press or a rubber band goes through it.
    QPainterPath shape() const override { return isShown() ? QGraphicsTextItem::shape() : QPainterPath(); }
    bool contains(const QPointF& point) const override { return isShown() && QGraphicsTextItem::contains(point); }

private:
    bool isShown() const
    {
        const auto* model = qobject_cast<const FunctionalModel*>(scene());
        return !model || model->isTextShownInViews();
    }
};

} // namespace

FlowDescription::FlowDescription(Flow& flow)
    : m_flow(flow)
{
}

QString FlowDescription::html(const std::string& name, const std::string& description)
{
    const QString nameText = QString::fromStdString(name);
    const QString descriptionText = QString::fromStdString(description);
    if (!descriptionText.isEmpty())
        return nameText + QStringLiteral("<br /><i>") + descriptionText + QStringLiteral("</i>");
    if (!nameText.isEmpty())
        return nameText + QStringLiteral("<br />");
    return QString();
}

void FlowDescription::create()
{
    if (m_item)
        return;
    m_item = new DescriptionText(&m_flow);
    // A new text item has no interaction already; setting it anyway would build its text
    // document now rather than when a description is first shown, which costs a large model
    // many megabytes.
    if (m_item->textInteractionFlags() != Qt::NoTextInteraction)
        m_item->setTextInteractionFlags(Qt::NoTextInteraction);
    applyMovable();
    m_item->setSelected(false);
    m_item->setVisible(m_flow.getDisplayText());
    place();
}

QPointF FlowDescription::scenePos() const
{
    return m_item ? m_item->scenePos() : m_flow.mapToScene(m_unbuiltPos);
}

void FlowDescription::moveTo(const QPointF& scenePos)
{
    if (m_item)
        m_item->setPos(m_flow.mapFromScene(scenePos));
    else
        m_unbuiltPos = m_flow.mapFromScene(scenePos);
}

void FlowDescription::applyMovable()
{
    if (!m_item)
        return;
    if (m_flow.getTextMovable())
        m_item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    else
        m_item->setFlags({});
}

// A place set by hand is where the library says; any other description stands where the scene
// last showed it, until the scene finds it a new spot, or in the middle of the flow before it
// ever did. Only the item moves: the library is not touched here.
void FlowDescription::place()
{
    // Before its first text the item's bounding rect is null, and Qt takes the move of an item
    // with a null bounding rect for a change of the whole scene, dropping every precise repaint
    // pending. It is placed once it has its text (refresh).
    if (!m_item || m_item->boundingRect().isNull())
        return;
    QPointF scene;
    if (m_flow.hasStoredTextPosition()) {
        scene = toScene(m_flow.getTextPosition());
    } else if (m_shown) {
        scene = m_shownPos;
    } else {
        const libQuend::Point first = m_flow.getStartPoint();
        const libQuend::Point last = m_flow.getEndPoint();
        scene = QPointF((first.getX() + last.getX()) / 2.0, (first.getY() + last.getY()) / 2.0);
    }
    const QPointF local = m_flow.mapFromScene(scene);
    if (m_item->pos() != local) {
        m_flow.notifyGeometryAboutToChange();
        m_item->setPos(local);
    }
}

void FlowDescription::showAt(const QPointF& scenePos)
{
    m_shownPos = scenePos;
    m_shown = true;
    place();
}

void FlowDescription::refresh()
{
    // A description that is not shown costs nothing: no text document is built for it.
    if (!m_flow.getDisplayText()) {
        if (m_item && m_item->isVisible()) {
            m_flow.notifyGeometryAboutToChange();
            m_item->setVisible(false);
        }
        return;
    }
    create();
    // The shown description is part of the flow's hit shape, so its changes are geometry
    // changes.
    const QString html = FlowDescription::html(m_flow.getName(), m_flow.getDescription());
    // An empty text is set too: it gives the item its (small) size, see place().
    if (html != m_html || m_item->boundingRect().isNull()) {
        m_flow.notifyGeometryAboutToChange();
        SafeTextDocument::setHtml(m_item, html);
        m_html = html;
    }
    if (!m_item->isVisible()) {
        m_flow.notifyGeometryAboutToChange();
        m_item->setVisible(true);
    }
    place();
}
