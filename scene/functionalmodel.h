#pragma once

#include "scene/drawingmode.h"
#include "scene/editkind.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/newflowsettings.h"

#include <libQuend/functionalmodel.h>

#include <QGraphicsScene>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Canvas;
class Flow;
class FlowLabelPlacer;
class FlowPreview;
class ModelLayout;
class TextBox;

namespace libQuend {
class ChangeRecord;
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
    /// The library's forms, for callers that hold this model as a library model (plugins):
    /// each makes the scene's element, so nothing is registered without its item. A function
    /// that is not one of this scene's items is refused (null), or for removal left to the library.
    void removeFunction(libQuend::Function* function) override;
    libQuend::Flow* addFlow(libQuend::FlowType type, libQuend::Function* from, libQuend::Function* to) override;
    libQuend::Flow* addFlow(libQuend::FlowType type, libQuend::Function* from, libQuend::Point end) override;
    libQuend::Flow* addFlow(libQuend::FlowType type, libQuend::Point start, libQuend::Function* to) override;
    libQuend::Flow* addFlow(libQuend::FlowType type, libQuend::Point start, libQuend::Point end) override;
    /// Brings every item up to date with the library and repaints the scene.
    void sync() override;

    TextBox* addTextBox(QPointF pos);
    void removeFlow(Flow* flow);
    void removeTextBox(TextBox* box);
    /// Removes a function, flow or text box of this model; anything else is ignored.
    void removeGenericItem(QGraphicsItem* item);
    /// Delete and Ctrl+Backspace: every selected element, each at most once, as one edit.
    void removeSelectedItems();

    using libQuend::FunctionalModel::getFunction;
    /// The first element in list order under the point, or null.
    Function* getFunction(const QPointF& p) const;
    Flow* getFlow(const QPointF& p) const;
    TextBox* getTextBox(const QPointF& p) const;
    /// False when every view shows the model too small for its text to be drawn: text that is
    /// not drawn cannot be grabbed either. True without a view.
    bool isTextShownInViews() const;

    /// The selected items, as selectedItems() lists them. Kept until the selection changes:
    /// Qt builds that list anew over every selected item at each call, which a large selection
    /// makes dear for a key press.
    const QList<QGraphicsItem*>& selection() const;
    /// Told by an item before its selection changes. Many changes in one turn of the event
    /// loop (a rubber band, Select All, clearing a large selection) repaint the views whole.
    void noteSelectionChange();

    /// The scene items of the library's lists, in list order.
    QList<Function*> functionItems() const;
    QList<Flow*> flowItems() const;
    QList<TextBox*> textBoxItems() const;

    DrawingMode getDrawingMode() const { return m_drawingMode; }
    void setDrawingMode(DrawingMode mode);

    void showGrid(bool shown) { m_gridShown = shown; }
    bool gridShown() const { return m_gridShown; }

    /// Keeps an undo history from now on: every change to the model is recorded, and each
    /// finished edit is announced by editRecorded. Off until a window turns it on, so that
    /// loading and tests change the model freely.
    void setRecordingEdits(bool on);
    bool isRecordingEdits() const { return m_recordEdits; }
    /// True between the start and the end of an edit (a drag in progress, say).
    bool isEditInProgress() const { return m_editDepth > 0 && !m_implicitEdit; }
    /// True from a press that may move or change elements until its release.
    bool isPointerEditInProgress() const { return m_pointerEdit; }
    /// True while the pointer drags the selection by this item (the model moves it, not Qt).
    bool isDraggingSelectionBy(const QGraphicsItem* item) const { return item && m_draggedItem == item; }
    /// Groups every change until the matching endEdit into one edit of the kind. Edits nest;
    /// the outermost one is announced. A change outside any edit is an edit of its own.
    void beginEdit(EditKind kind);
    void endEdit();
    /// Names the edit being recorded (a pointer gesture learns what it does as it goes).
    void setEditKind(EditKind kind);
    /// Ends every edit still open (editors, a change the event loop has not finished), so that
    /// each is announced before the history moves.
    void finishEdits();
    /// Brings the model and every item to the state before (after) a recorded edit.
    void applyRecord(const libQuend::ChangeRecord& record, bool after);

    /// One edit for the lifetime of a scope.
    class EditScope
    {
    public:
        EditScope(FunctionalModel* model, EditKind kind) : m_model(model) { m_model->beginEdit(kind); }
        ~EditScope() { m_model->endEdit(); }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        FunctionalModel* m_model;
    };

    /// Grows a function's box so that its label fits (never shrinks it); false when a neighbour
    /// stopped it short.
    bool fitToLabel(Function* function);
    /// Fits each in turn, then again those stopped short while any of them still grows: boxes
    /// read on one spot (a damaged file) each have room to grow only once the other has grown.
    void fitToLabels(const std::vector<Function*>& functions);

    Canvas* getCanvas() const { return m_canvas; }
    ModelLayout* getLayout() const { return m_layout; }
    FlowPreview* getFlowPreview() const { return m_flowPreview; }
    Function* getFunctionGhost() const { return m_functionGhost; }
    /// Called by a function item whenever its position or size may have left the library's
    /// box, or come back to it.
    void noteFunctionPlacement(Function* function);
    /// Told by a flow or function item of this scene as it goes, while the scene is whole (as
    /// the library part tears down, the items find no scene model): nothing here keeps it.
    void forgetItem(const Flow* flow);
    void forgetItem(Function* function);
    /// The settings a new flow starts from; read once per batch while one is open (a file
    /// being loaded), else each time.
    NewFlowSettings newFlowSettings();

    /// Moves flow items whose library polyline changed to their new position. The scene's own
    /// operations call it; call it after changing flows through the library directly.
    void settleFlows();

    /// Flow descriptions without a stored position are shown on a free spot (FlowLabelPlacer).
    /// What changed is noted here; the spots are found at the end of an edit, after an undo or
    /// a redo, after a file is read, and otherwise once the event loop runs. Finding them
    /// changes items only, never the model.
    void noteFlowLabel(Flow* flow);
    void noteLabelArea(const QRectF& area);
    /// Finds the spots of everything noted, now.
    void placeFlowLabels();

    /// Moves the selected functions, text boxes and flows by the offset, as one edit; the
    /// grabbed item alone when it is not selected. Boxes that would overlap another stay.
    void moveSelection(QPointF offset, QGraphicsItem* grabbed = nullptr);

    /// While held (holds nest), items moved past the workspace's edge leave growing it to the
    /// end of the hold, which grows it once: moving thousands of items costs one growth.
    void holdWorkspaceGrowth() { ++m_workspaceHolds; }
    void releaseWorkspaceGrowth();
    /// An item stands past the workspace's edge: the workspace grows to hold it, now or at the
    /// end of the hold.
    void growWorkspace();

    /// Says something to the user of the window showing this scene: why an action was refused.
    void reportStatus(const QString& message);

    /// Makes the scene active ahead of the first activation of the window showing it; that
    /// activation then changes nothing. Qt tells every item of a scene when the scene becomes
    /// active, which for a large model read before its window shows held up the first frame.
    /// Does nothing on an active scene. The first deactivation works as ever.
    void activateAhead();

signals:
    /// A line for the status bar of the window showing this scene.
    void statusMessage(const QString& message);

public slots:
    QSizeF calculateMinSize();
    /// Sets the workspace size, never below what the elements need; an invalid size grows
    /// the workspace to fit and never shrinks it.
    void resize(QSizeF size);
    void resize();
    /// Asks for an editor on the function, flow or text box at the point, in that order.
    void editAtPoint(const QPointF& p);
    /// Closes any open editor, then asks for one on the element (nothing for null, or with no
    /// canvas to show it on).
    void editFunction(Function* function);
    void editFlow(Flow* flow);
    void editTextBox(TextBox* box);

public:
    /// Everything an editor changes while it is open is one edit of the given kind. It ends
    /// when the returned callable runs (the editor closed) or when the editor goes.
    std::function<void()> recordEditorSession(QObject* editor, EditKind kind);

signals:
    void closeEditWidget();
    /// An editor is wanted on a function, flow or text box of this scene; whoever shows the
    /// scene opens one (EditorOpener does) on getCanvas().
    void editRequested(QGraphicsItem* item);
    /// Escape in the scene: the window goes back to the selection tool.
    void selectToolRequested();
    /// A finished edit that changed the model; the record holds its before and after states.
    void editRecorded(std::shared_ptr<libQuend::ChangeRecord> record, EditKind kind);
    /// The button that started a pointer edit is up again and its edit, if any, recorded.
    void pointerEditEnded();
    /// What the library model holds is about to change, or the history moved it.
    void contentChanged();

protected:
    bool event(QEvent* event) override;
    void flowGeometryAboutToChange(libQuend::Flow* flow) override;
    void functionBoxChanged(libQuend::Function* function) override;
    void aboutToChange() override;
    void changedOutsideRecording() override;

    // Pointer, keys and grid (functionalmodelinput.cpp).
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void handleInitialFlowClick(const QPointF& p);
    void handleTerminalFlowClick(const QPointF& p);
    void handleInitialFlowEndPoint(const QPointF& p);
    void handleMovingFlowEndPoint(const QPointF& p);
    // Dragging a function or a text box moves the whole selection with it.
    void beginSelectionDrag(const QPointF& p);
    void dragSelection(const QPointF& p);
    // A pointer gesture in SelectMode is one edit from press to release.
    void beginPointerEdit(const QPointF& p);
    void endPointerEdit();

    // Drops the flow-drawing state, the preview and the ghost.
    void discardDrawingState();
    // Repaints a scene area in every view straight away. Qt answers the removal of an item
    // with an update of the whole scene, which covers only the workspace and drops every more
    // precise update pending: what stood past the workspace's edge would stay on screen.
    void repaintInViews(const QRectF& area);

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
    QPointer<QGraphicsObject> m_draggedItem;
    QPointF m_grabOffset;

private:
    Flow* registerFlow(Flow* flow);
    // How many registered functions have an item that does not cover the library's box (each
    // marks itself, and is no longer counted once removed or gone). While there are none, the
    // library's index answers getFunction.
    std::size_t m_functionsOffTheirBoxes = 0;
    void countOffItsBox(Function* function, bool off);
    // The items a deletion of the selection takes out, while it runs.
    const QSet<QGraphicsItem*>* m_leavingItems = nullptr;
    NewFlowSettings m_batchFlowSettings;
    std::uint64_t m_batchFlowSettingsRead = 0;
    // Flows of this model whose item has yet to follow its polyline, each once, in the order
    // noted; an emptied (null) slot held one settled or gone.
    std::vector<Flow*> m_unsettledFlows;

    // Brings the items of every element a record touched in line with the library.
    void syncRecordedItems(const libQuend::ChangeRecord& record);
    // From this many elements, items join the scene (undo) or leave it (a deletion) in the
    // library's list order; fewer are not worth a walk over the lists.
    static constexpr std::size_t InListOrderFrom = 256;
    // Puts an element's item in the scene while it is in the model, out of it otherwise.
    void placeInScene(QGraphicsItem* item, bool inModel);
    void fitLabelsTouchedBy(const libQuend::ChangeRecord& record);
    void noteLabelsTouchedBy(const libQuend::ChangeRecord& record);
    std::unique_ptr<FlowLabelPlacer> m_labelPlacer;
    mutable QList<QGraphicsItem*> m_selection;
    mutable bool m_selectionKnown = false;
    // From this many selection changes in one turn of the event loop, the views are repainted
    // whole instead of around each changed item.
    static constexpr std::size_t RepaintWholeFrom = 256;
    std::size_t m_selectionChangesThisTurn = 0;
    bool m_labelPlacementQueued = false;
    bool m_settleQueued = false;

    int m_workspaceHolds = 0;
    bool m_workspaceGrowthWanted = false;
    bool m_recordEdits = false;
    int m_editDepth = 0;
    EditKind m_editKind = EditKind::Edit;
    std::shared_ptr<libQuend::ChangeRecord> m_record;
    bool m_implicitEdit = false;
    bool m_pointerEdit = false;
    QPointer<Flow> m_pointerFlow;
    // Active by activateAhead, until the first activation or deactivation of a view.
    bool m_activeAhead = false;
};
