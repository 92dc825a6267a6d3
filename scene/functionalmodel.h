#pragma once

#include "scene/drawingmode.h"
#include "scene/flow.h"
#include "scene/function.h"

#include <libQuend/functionalmodel.h>

#include <QGraphicsScene>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <cstdint>
#include <unordered_set>

class Canvas;
class Flow;
class FlowPreview;
class ModelLayout;
class TextBox;

namespace libQuend {
class GuiInterface;
}

/// The scene that is the model: a graphics scene and the library's model at once. Every
/// function, flow and text box lives in the library's lists and, as an item, in this scene.
///
/// Ownership: the library owns registered functions and flows (removeFunction / removeFlow
/// delete them); text boxes sit in the library's text-box list and removeTextBox deletes them.
/// The flow preview and the function ghost are owned here. The canvas is not owned.
class FunctionalModel : public QGraphicsScene, public libQuend::FunctionalModel
{
    Q_OBJECT

public:
    static constexpr qreal InitialSize = 500;
    /// How far left (inputs) or right (outputs) of a removed function its flows' ends stay.
    static constexpr float RemovedFunctionEndOffset = 10;

    FunctionalModel(Canvas* canvas, libQuend::GuiInterface* gui);
    ~FunctionalModel() override;

    /// A function at the snapped point; null (and nothing changed) when it would overlap one.
    Function* addFunction(libQuend::Point point) override;
    /// A function of the given size (each side at least the library's minimum) at the snapped
    /// point, as a stored model places it; null when a corner of it lies strictly inside
    /// another function. Boxes may touch, and may cover a smaller one whole.
    Function* addFunction(libQuend::Point point, QSizeF size);
    /// Leaves the function's flows with free ends beside where it was, then deletes it.
    virtual void removeFunction(Function* function);
    /// Flows of each form; null when refused (same function twice, a free point inside the
    /// function, equal points). The polyline form never refuses.
    virtual Flow* addFlow(libQuend::FlowType type, Function* from, Function* to);
    virtual Flow* addFlow(libQuend::FlowType type, Function* from, QPointF end);
    virtual Flow* addFlow(libQuend::FlowType type, QPointF start, Function* to);
    virtual Flow* addFlow(libQuend::FlowType type, QPointF start, QPointF end);
    virtual Flow* addFlow(libQuend::FlowType type, Function* from, Function* to, QVector<QPointF>& points);
    /// Brings every item up to date with the library and repaints the scene.
    void sync() override;

    TextBox* addTextBox(QPointF pos);
    void removeFlow(Flow* flow);
    void removeTextBox(TextBox* box);
    /// Removes a function, flow or text box of this model; anything else is ignored.
    void removeGenericItem(QGraphicsItem* item);

    using libQuend::FunctionalModel::getFunction;
    /// The first element in list order under the point, or null.
    Function* getFunction(const QPointF& p) const;
    Flow* getFlow(const QPointF& p) const;
    TextBox* getTextBox(const QPointF& p) const;

    /// The scene items of the library's lists, in list order.
    QList<Function*> functionItems() const;
    QList<Flow*> flowItems() const;
    QList<TextBox*> textBoxItems() const;

    DrawingMode getDrawingMode() const { return m_drawingMode; }
    void setDrawingMode(DrawingMode mode);

    void showGrid(bool shown) { m_gridShown = shown; }
    bool gridShown() const { return m_gridShown; }

    /// Marks the window showing this scene modified (or not); nothing without a view.
    void setChanged(bool changed);

    Canvas* getCanvas() const { return m_canvas; }
    ModelLayout* getLayout() const { return m_layout; }
    FlowPreview* getFlowPreview() const { return m_flowPreview; }
    Function* getFunctionGhost() const { return m_functionGhost; }
    /// Called by a function item whenever its position or size may have left the library's
    /// box, or come back to it.
    void noteFunctionPlacement(const Function* function);
    /// The settings a new flow starts from; read once per batch while one is open (a file
    /// being loaded), else each time.
    NewFlowSettings newFlowSettings();

    /// Moves flow items whose library polyline changed to their new position. The scene's own
    /// operations call it; call it after changing flows through the library directly.
    void settleFlows();

public slots:
    QSizeF calculateMinSize();
    /// Sets the workspace size, never below what the elements need; an invalid size grows
    /// the workspace to fit and never shrinks it.
    void resize(QSizeF size);
    void resize();
    void editAtPoint(const QPointF& p);
    void editFunction(Function* function);
    void editFlow(Flow* flow);
    void editTextBox(TextBox* box);

signals:
    void closeEditWidget();

protected:
    void flowGeometryAboutToChange(libQuend::Flow* flow) override;
    void functionBoxChanged(libQuend::Function* function) override;

    // Pointer, keys and grid (functionalmodelinput.cpp).
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void handleInitialFlowClick(const QPointF& p);
    void handleTerminalFlowClick(const QPointF& p);
    void handleInitialFlowEndPoint(const QPointF& p);
    void handleMovingFlowEndPoint(const QPointF& p);
    // Delete and Ctrl+Backspace: every selected element, each at most once.
    void removeSelectedItems();

    // Drops the flow-drawing state, the preview and the ghost.
    void discardDrawingState();

    Canvas* m_canvas;
    ModelLayout* m_layout;
    DrawingMode m_drawingMode = SelectMode;
    // Flow drawing with the pointer: where the flow being drawn starts.
    Function* m_initialFunction = nullptr;
    QPointF m_initialPoint;
    // True while a flow is being drawn, also when it started at the scene point (0, 0).
    bool m_flowInProgress = false;
    FlowPreview* m_flowPreview = nullptr;
    // Follows the pointer in FunctionMode; never registered with the library.
    Function* m_functionGhost = nullptr;
    // Dragging a flow's end point in SelectMode.
    bool m_endPointDrag = false;
    Flow* m_draggedFlow = nullptr;
    qint8 m_draggedEnd = 0;
    bool m_gridShown = true;

private:
    Flow* registerFlow(Flow* flow);
    // Registered functions whose item does not cover the library's box; only compared,
    // never dereferenced. While it is empty, the library's index answers getFunction.
    std::unordered_set<const Function*> m_functionsOffTheirBoxes;
    NewFlowSettings m_batchFlowSettings;
    std::uint64_t m_batchFlowSettingsRead = 0;
    QList<QPointer<Flow>> m_unsettledFlows;
};
