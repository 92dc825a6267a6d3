/*
 * Ties a graphics item to a FunctionalModel, which is both the library's model and the Qt scene.
 * joinScene reaches it through the library side, as the item has no scene yet. noteSelectionChange
 * and itemChange go through scene() instead, so neither reports anything until the item has
 * joined.
 */
#include "scene/functionalmodelitem.h"

#include "scene/functionalmodel.h"

FunctionalModelItem::FunctionalModelItem(QGraphicsItem* parent, FunctionalModel* model)
    : libQuend::FunctionalModelItem(model)
    , QGraphicsObject(parent)
{
    // Position changes must reach itemChange: the workspace grows and text boxes tell the library.
    setFlag(ItemSendsGeometryChanges);
}

FunctionalModelItem::FunctionalModelItem(FunctionalModel* model)
    : FunctionalModelItem(nullptr, model)
{
}

FunctionalModelItem::~FunctionalModelItem() = default;

FunctionalModel* FunctionalModelItem::getFunctionalModel() const
{
    return dynamic_cast<FunctionalModel*>(getModel());
}

void FunctionalModelItem::keyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}

void FunctionalModelItem::keyReleaseEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}

void FunctionalModelItem::noteSelectionChange()
{
    if (auto* model = qobject_cast<FunctionalModel*>(scene()))
        model->noteSelectionChange();
}

QVariant FunctionalModelItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedChange)
        noteSelectionChange();
    if (change == ItemPositionChange && scene()) {
        const QRectF bounds = boundingRect();
        // The value is the position about to be set, not the current one. With bounds 100 by 50, a
        // move to (950, 20) tests the corner (1050, 70), outside a scene spanning 0 to 1000.
        const QPointF bottomRight = value.toPointF() + QPointF(bounds.width(), bounds.height());
        if (!scene()->sceneRect().contains(bottomRight)) {
            if (auto* model = qobject_cast<FunctionalModel*>(scene()))
                model->growWorkspace();
        }
    }
    return QGraphicsObject::itemChange(change, value);
}

void FunctionalModelItem::joinScene()
{
    if (FunctionalModel* model = getFunctionalModel())
        model->addItem(this);
}
