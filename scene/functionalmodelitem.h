#pragma once

#include <libQuend/functionalmodelitem.h>

#include <QGraphicsObject>

class FunctionalModel;

/// Common base of the scene's element items: a graphics object that is also the library's
/// element base (shared as a virtual base with the library element class of each subclass).
/// The most derived class joins the scene at the end of its own constructor (joinScene), so
/// the scene never sees a half-built item.
class FunctionalModelItem : public QGraphicsObject, public virtual libQuend::FunctionalModelItem
{
    Q_OBJECT

public:
    FunctionalModelItem(QGraphicsItem* parent, FunctionalModel* model);
    explicit FunctionalModelItem(FunctionalModel* model);
    ~FunctionalModelItem() override;

    /// Brings the item up to date with its library element.
    void sync() override = 0;

    /// The scene model the element was made with; null for none (or while it is being torn down).
    FunctionalModel* getFunctionalModel() const;

protected:
    // Items swallow keys: the scene handles Delete, arrows and Escape itself.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    /// An item about to move past the workspace grows it to fit.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    /// Tells the model of a selection change (ItemSelectedChange); every item's itemChange does.
    void noteSelectionChange();

    /// Adds the item to its model's scene; call at the end of the most derived constructor.
    void joinScene();
};
