#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <unordered_set>
#include <vector>

class Flow;
class Function;
class FunctionalModel;
class QGraphicsItem;

/// Finds where the descriptions of flows without a stored text position are shown: a free spot
/// beside the flow's longest segment, never over a function, a text box or another description,
/// and not across another flow when a clear spot lies within SearchDistance of the segment.
///
/// The spot is a shown position only: it lives in the flow's text item and never in the library
/// model, so placing writes nothing a file or the undo history holds. The scene notes here what
/// changed (a flow's route or text, a box, an area); placePending then places the descriptions
/// of those flows and of the flows whose spots could lie in a changed area, in the order the
/// flows were made. That order and the rule that only the route decides which flows are
/// placed again make an undone edit give back the spots it found.
///
/// Only the model's own flows and functions are noted, and each tells its model as it goes
/// (FunctionalModel::forgetItem), which drops it here: nothing noted is ever reached after it
/// went.
class FlowLabelPlacer
{
public:
    static constexpr qreal SearchDistance = 60;
    /// The farthest from its segment a description is looked for.
    static constexpr qreal MaximumReach = 150;
    static constexpr qreal Gap = 2;

    explicit FlowLabelPlacer(FunctionalModel* model);

    /// The flow's description needs a place (its route, text or visibility changed, or it is new);
    /// what stood where it was shown may now have room.
    void noteFlow(Flow* flow);
    /// The function's box moved, grew or went: descriptions near where it was and where it is are
    /// placed again.
    void noteFunction(Function* function);
    /// Something that descriptions keep clear of changed in the area (scene coordinates).
    void noteArea(const QRectF& area);
    /// Every description is placed again (a whole model was read).
    void noteAll();
    /// The flow or function is going: it is no longer noted.
    void forget(const Flow* flow);
    void forget(const Function* function);
    bool hasPending() const;

    /// Places the descriptions noted since the last call. Does nothing while the model routes in a
    /// batch (the routes are not known yet); what was noted stays noted.
    void placePending();

    /// The top-left corner of a free spot of the given size beside the flow's polyline; the middle
    /// of the longest segment when there is none. Items in m_moving are no obstacle.
    QPointF findSpot(const Flow* flow, const QSizeF& size) const;

private:
    // What a description of one flow must keep clear of, read from the scene once for all the
    // spots tried: boxes and other descriptions (never covered) and other flows (not crossed
    // where a clear spot is near).
    struct Obstacles
    {
        QRectF workspace;
        std::vector<QRectF> covers;
        std::vector<QLineF> lines;
    };
    Obstacles obstaclesNear(const QRectF& area, const Flow* flow) const;
    // 0 when the spot is free, 1 when it only crosses flows, 2 when it covers a box, a
    // description, or lies outside the workspace.
    static int cost(const QRectF& spot, const Obstacles& obstacles);
    bool isPlaceable(const Flow* flow) const;
    // Adds to `flows` each placeable flow not yet in it whose reach meets one of the areas.
    void collectNear(const std::vector<QRectF>& areas, std::vector<Flow*>& flows) const;
    bool isNoted(const Flow* flow) const;
    bool isNoted(const Function* function) const;

    FunctionalModel* m_model;
    // What was noted since the last placement, in the order noted; each keeps its slot here.
    // A slot emptied (null) held one that went.
    std::vector<Flow*> m_flows;
    std::vector<QRectF> m_areas;
    std::vector<Function*> m_functions;
    bool m_all = false;
    // Descriptions about to be placed again are no obstacle where they stand now.
    std::unordered_set<const QGraphicsItem*> m_moving;
};
