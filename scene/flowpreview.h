#pragma once

#include "scene/flow.h"

/// The flow that follows the pointer while a flow is being drawn. Never registered with the
/// library model: the scene owns it and deletes it at the terminal click.
class FlowPreview : public Flow
{
public:
    FlowPreview(FunctionalModel* model, Function* from, Function* to);
    FlowPreview(FunctionalModel* model, QPointF start, QPointF end);
    FlowPreview(FunctionalModel* model, Function* from, QPointF end);
    FlowPreview(FunctionalModel* model, QPointF start, Function* to);
    ~FlowPreview() override;

    /// Re-aims the end at a function (null frees it where it is); nothing when already there.
    void connectTo(Function* function);
    /// Re-aims the end at a free point; nothing when it is already there.
    void connectTo(QPointF point);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void setUp();
};
