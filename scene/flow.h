#pragma once

#include "scene/flowdescription.h"
#include "scene/flowpointeditor.h"
#include "scene/functionalmodelitem.h"

#include <libQuend/flow.h>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Function;
class QGraphicsTextItem;

/// The arrow of one flow. The library part holds what is saved (kind, name, description,
/// ends, polyline, display flags); the item draws it, hit-tests along its lines, shows the
/// description in a child text item (see FlowDescription) and, while manual adjustment is on,
/// lets the user insert, erase and drag polyline points (see FlowPointEditor). A registered
/// flow belongs to the library model: remove it through the scene.
class Flow : public FunctionalModelItem, public libQuend::Flow
{
    Q_OBJECT

public:
    static constexpr qreal HitStrokeWidth = 10;

    explicit Flow(FunctionalModel* model);
    Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to);
    Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, QPointF end);
    Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, QPointF end);
    Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, Function* to);
    Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to,
         std::vector<libQuend::Point> points);
    ~Flow() override;

    /// Does nothing but keep the item where the library flow is.
    void sync() override;
    /// Re-routes through the model (which returns at once when nothing changed); with
    /// repaint true the whole item is repainted.
    void updateLines(bool repaint);
    /// Where the flow editor opens, scene coordinates: the middle point of the polyline.
    QPointF getEditWidgetOrigin() const;

    /// Shows or hides the description at once (it is part of the hit shape while shown).
    void setDisplayText(bool display) override;
    /// The name and the description; the shown text follows at once and finds its place again.
    void setName(const std::string& name);
    void setDescription(const std::string& description);
    void setTextMovable(bool movable);
    using libQuend::Flow::setTextPosition;
    /// Stores the description's place and moves the text item there.
    void setTextPosition(QPointF scenePos);
    void createText();
    void recreateToolTip();
    /// The description's item; null until the description is first shown.
    QGraphicsTextItem* getTextItem() const { return m_description.item(); }
    /// The rich text the description shows, from the name and the description.
    QString getDescriptionHtml() const;

    /// The pen of this flow's kind (hover colour while hovered) and the fill of its head.
    QPen getFlowPen() const;
    QBrush getFlowBrush() const;

    bool isHovered() const { return m_hovered; }
    bool isDraggingPoint() const { return m_pointEditor.isDragging(); }

    /// Moves the item to the library flow's position, keeping the description where it
    /// stands in the scene. Returns true when the item moved.
    bool followLibraryPosition();
    /// Stores where the description is shown now (after the user dragged it).
    void keepTextWhereShown();
    /// Puts the description item where it is shown: at its stored position, else where it was
    /// last placed (see showTextAt), else in the middle of the flow.
    void placeText();
    /// True when the user put the description somewhere (movable, at a stored position).
    bool hasStoredTextPosition() const;
    /// Shows the description with its top-left corner at the scene point. Only the item moves:
    /// a shown place is not part of the model (the scene finds it, see FlowLabelPlacer).
    void showTextAt(const QPointF& scenePos);
    /// Brings the description's text and visibility up to date with the flow; builds no text
    /// document for a description that is not shown.
    void refreshDescription();
    /// The polyline in scene coordinates (its two ends while it has no route yet).
    QPolygonF sceneLine() const;
    /// sceneLine().boundingRect(), without building the polygon: asked of thousands of flows
    /// that a large edit touches.
    QRectF sceneLineBounds() const;
    /// Flows made earlier come first; descriptions are placed in this order.
    std::uint64_t labelOrder() const { return m_labelOrder; }
    /// Called by the scene before the library changes the polyline.
    void notifyGeometryAboutToChange() { prepareGeometryChange(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    enum class SceneJoin { Now, Later };
    // For subclasses that join the scene at the end of their own constructor.
    Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, Function* to, SceneJoin join);
    Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, QPointF end, SceneJoin join);
    Flow(FunctionalModel* model, libQuend::FlowType type, Function* from, QPointF end, SceneJoin join);
    Flow(FunctionalModel* model, libQuend::FlowType type, QPointF start, Function* to, SceneJoin join);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

    void notePointsAboutToChange();
    void paintLines(QPainter* painter) const;
    void paintArrowHead(QPainter* painter) const;

private:
    friend class FlowLabelPlacer;
    friend class FunctionalModel;
    void initVars();
    void finishConstruction(SceneJoin join);
    // Tells the scene that the description needs a place.
    void noteLabelChange();
    void applyPointEdit(const FlowPointEditor::PointEdit& edit, const QPointF& scenePos);
    void erasePoint(std::size_t index);
    // Where the description stands in item coordinates while it is shown, else a null rect.
    QRectF shownTextRect() const;

    FlowDescription m_description{*this};
    std::uint64_t m_labelOrder = 0;
    // The hit shape as last stroked, with what it was stroked from: the scene's index asks for
    // the bounding rect far more often than any of these change.
    struct ShapeCache
    {
        std::vector<libQuend::Point> points;
        QPointF position;
        QRectF text;
        QPainterPath shape;
        bool valid = false;
    };
    mutable ShapeCache m_shapeCache;
    FlowPointEditor m_pointEditor;
    bool m_hovered = false;
    // Where the label placer holds the flow among those it noted (FlowLabelPlacer::isNoted).
    std::size_t m_labelSlot = std::size_t(-1);
    // Where the flow waits in its scene's list of flows to settle (FunctionalModel::settleFlows).
    std::size_t m_unsettledSlot = std::size_t(-1);
};
