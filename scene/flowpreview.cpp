/*
 * A flow drawn in the highlight colour whose far end can be re-aimed repeatedly. Each constructor
 * builds the base with its scene entry postponed, then runs the shared setup, which enters the
 * scene as its last step. Re-aiming detaches the end from its old function, connects it to the new
 * target and then has the model settle its flows.
 */
#include "scene/flowpreview.h"

#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/highlightcolour.h"

#include <QPainter>

FlowPreview::FlowPreview(FunctionalModel* model, Function* from, Function* to)
    : libQuend::FunctionalModelItem(model)
    , Flow(model, libQuend::Untyped, from, to, SceneJoin::Later)
{
    setUp();
}

FlowPreview::FlowPreview(FunctionalModel* model, QPointF start, QPointF end)
    : libQuend::FunctionalModelItem(model)
    , Flow(model, libQuend::Untyped, start, end, SceneJoin::Later)
{
    setUp();
}

FlowPreview::FlowPreview(FunctionalModel* model, Function* from, QPointF end)
    : libQuend::FunctionalModelItem(model)
    , Flow(model, libQuend::Untyped, from, end, SceneJoin::Later)
{
    setUp();
}

FlowPreview::FlowPreview(FunctionalModel* model, QPointF start, Function* to)
    : libQuend::FunctionalModelItem(model)
    , Flow(model, libQuend::Untyped, start, to, SceneJoin::Later)
{
    setUp();
}

void FlowPreview::setUp()
{
    // Joining comes last, so the item is already inert and without a description when the scene
    // first receives it.
    setManualAdjust(false);
    // The preview follows the pointer: it must never take the clicks, hovers or selection
    // meant for what lies under it, and it shows no description.
    setFlags({});
    setAcceptHoverEvents(false);
    setAcceptedMouseButtons(Qt::NoButton);
    libQuend::Flow::setDisplayText(false);
    // The text item is null until a description has been built.
    if (QGraphicsItem* text = getTextItem())
        text->setVisible(false);
    joinScene();
}

FlowPreview::~FlowPreview()
{
    setManualAdjust(false);
}

void FlowPreview::connectTo(Function* function)
{
    // Null equals the next function of an end that is already free, so freeing it twice changes
    // nothing.
    libQuend::Function* target = function;
    if (target == getNextFunction())
        return;
    // The old function must drop this flow while getNextFunction still names it; after the connect
    // below that link is replaced.
    if (libQuend::Function* next = getNextFunction())
        next->removeInputFlow(this);
    libQuend::Flow::connectTo(target);
    if (FunctionalModel* model = getFunctionalModel())
        model->settleFlows();
}

void FlowPreview::connectTo(QPointF point)
{
    const libQuend::Point current = getNextPoint();
    // QPointF compares with a tolerance, which absorbs tiny differences between the stored
    // coordinates and the qreal ones passed in.
    if (QPointF(current.getX(), current.getY()) == point)
        return;
    if (libQuend::Function* next = getNextFunction())
        next->removeInputFlow(this);
    libQuend::Flow::connectTo(libQuend::Point(float(point.x()), float(point.y())));
    if (FunctionalModel* model = getFunctionalModel())
        model->settleFlows();
}

void FlowPreview::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    // The lines are updated before either paint call uses them.
    updateLines(false);
    painter->setBrush(QBrush(HighlightColour, Qt::SolidPattern));
    painter->setPen(HighlightColour);
    paintLines(painter);
    paintArrowHead(painter);
}
