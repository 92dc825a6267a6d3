#include "scene/functionalmodel.h"

#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/flowlabelplacer.h"
#include "scene/flowpreview.h"
#include "scene/levelofdetail.h"
#include "scene/modellayout.h"
#include "scene/scenepoint.h"
#include "scene/textbox.h"

#include <libQuend/flow.h>
#include <libQuend/textbox.h>

#include <QEvent>
#include <QSettings>

#include <algorithm>

namespace {

// Qt sizes its item index by the number of items and builds it anew each time that number moves
// to another power of two, so deleting everything and undoing it rebuilt a deep index twice. A
// fixed depth is never rebuilt for a count: 1,024 cells keep a search small from a handful of
// items to the 40,000 of a 10,000-function model.
constexpr int ItemIndexDepth = 10;

template <typename Item, typename LibraryItem>
QList<Item*> itemsOf(const std::list<LibraryItem*>& elements)
{
    QList<Item*> items;
    for (LibraryItem* element : elements) {
        if (Item* item = dynamic_cast<Item*>(element))
            items.append(item);
    }
    return items;
}

} // namespace

FunctionalModel::FunctionalModel(Canvas* canvas, libQuend::GuiInterface* gui)
    : QGraphicsScene(canvas)
    , libQuend::FunctionalModel(float(InitialSize), float(InitialSize), gui)
    , m_canvas(canvas)
    , m_layout(new ModelLayout(this))
    , m_labelPlacer(std::make_unique<FlowLabelPlacer>(this))
{
    setBspTreeDepth(ItemIndexDepth);
    // The layout is not connected to the scene's changed signal: it does nothing with it yet,
    // and while anything listens to that signal Qt collects the area of every changed item for
    // it and repaints the views through it, which a move of the whole model pays item by item.
    connect(this, &QGraphicsScene::selectionChanged, this, [this] {
        m_selectionKnown = false;
        m_selection.clear();
    });
    if (m_canvas)
        m_canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(QSizeF(InitialSize, InitialSize));

    QSettings settings;
    if (!settings.contains(QStringLiteral("modelGridSnap")))
        settings.setValue(QStringLiteral("modelGridSnap"), false);
    if (!settings.contains(QStringLiteral("modelShowGrid")))
        settings.setValue(QStringLiteral("modelShowGrid"), true);
    snapGrid(settings.value(QStringLiteral("modelGridSnap")).toBool());
    showGrid(settings.value(QStringLiteral("modelShowGrid")).toBool());
}

FunctionalModel::~FunctionalModel()
{
    // Nothing is recorded while the model goes: the record may go first.
    m_recordEdits = false;
    if (recording())
        stopRecording();
    m_record.reset();
    // The preview and the ghost hang on to library functions: they go while the model is whole.
    discardDrawingState();
    // Items the graphics scene has not polished yet sit in a list that every removal searches,
    // so taking out a model that never met the event loop (one just read) cost time growing
    // with the square of its size. The polish the scene queued for itself runs here, in one
    // pass; its name is looked up, so a Qt without it only loses the speed.
    if (metaObject()->indexOfMethod("_q_polishItems()") >= 0)
        QMetaObject::invokeMethod(this, "_q_polishItems", Qt::DirectConnection);
    // A model read from a file came in as functions, flows, text boxes: taken out in that
    // order, each is found at the front of the scene's lists.
    for (Function* function : functionItems())
        removeItem(function);
    for (Flow* flow : flowItems())
        removeItem(flow);
    for (TextBox* box : textBoxItems())
        removeItem(box);
    delete m_layout;
    m_layout = nullptr;
}

QList<Function*> FunctionalModel::functionItems() const
{
    return itemsOf<Function>(m_functions);
}

const QList<QGraphicsItem*>& FunctionalModel::selection() const
{
    if (!m_selectionKnown) {
        m_selection = selectedItems();
        m_selectionKnown = true;
    }
    return m_selection;
}

void FunctionalModel::noteSelectionChange()
{
    // Each item that changes its look marks its area, and on the next turn Qt walks every marked
    // item and hands its area to each view (or to the changed signal); a scene marked whole
    // takes no more marks until then. The rect around a few hundred areas covers most of what
    // a view shows anyway, so one repaint of it all costs far less than the marks.
    if (m_selectionChangesThisTurn++ == 0)
        QMetaObject::invokeMethod(this, [this] { m_selectionChangesThisTurn = 0; }, Qt::QueuedConnection);
    else if (m_selectionChangesThisTurn == RepaintWholeFrom)
        update();
}

QList<Flow*> FunctionalModel::flowItems() const
{
    return itemsOf<Flow>(m_flows);
}

QList<TextBox*> FunctionalModel::textBoxItems() const
{
    return itemsOf<TextBox>(m_textBoxes);
}

Function* FunctionalModel::addFunction(libQuend::Point point)
{
    EditScope edit(this, EditKind::AddFunction);
    point = getSnapPoint(point);
    auto* function = new Function(nullptr, this);
    function->setFlags(function->flags() | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    function->setPosition(point);
    const float w = function->getWidth();
    const float h = function->getHeight();
    const libQuend::Point corners[] = {point, point + libQuend::Point(w, 0), point + libQuend::Point(0, h),
                                       point + libQuend::Point(w, h)};
    for (const libQuend::Point& corner : corners) {
        if (libQuend::FunctionalModel::getFunction(corner)) {
            delete function;
            reportStatus(tr("A function cannot go on top of another one."));
            return nullptr;
        }
    }
    libQuend::FunctionalModel::addFunction(static_cast<libQuend::Function*>(function));
    fitToLabel(function);
    function->sync();
    function->update();
    return function;
}

Function* FunctionalModel::addFunction(libQuend::Point point, QSizeF size)
{
    EditScope edit(this, EditKind::AddFunction);
    auto* function = new Function(nullptr, this);
    function->setFlags(function->flags() | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    function->setPosition(getSnapPoint(point));
    // Still unregistered: the size is taken as it is, with no neighbour to stop it.
    libQuend::FunctionalModel::resizeFunction(function, unsigned(std::clamp(size.width(), 0.0, 1.0e9)),
                                              unsigned(std::clamp(size.height(), 0.0, 1.0e9)));
    const libQuend::Rect box = function->getRect();
    const libQuend::Point corners[] = {{box.left(), box.top()}, {box.right(), box.top()},
                                       {box.left(), box.bottom()}, {box.right(), box.bottom()}};
    for (const libQuend::Function* other : getFunctionsMeeting(box)) {
        const libQuend::Rect taken = other->getRect();
        for (const libQuend::Point& c : corners) {
            if (c.getX() > taken.left() && c.getX() < taken.right() && c.getY() > taken.top() && c.getY() < taken.bottom()) {
                delete function;
                return nullptr;
            }
        }
    }
    libQuend::FunctionalModel::addFunction(static_cast<libQuend::Function*>(function));
    function->sync();
    function->update();
    return function;
}

void FunctionalModel::removeFunction(Function* function)
{
    if (!function)
        return;
    EditScope edit(this, EditKind::Delete);
    emit closeEditWidget();
    const QPointF corner = function->pos();
    const libQuend::Point inputEnd(float(corner.x()) - RemovedFunctionEndOffset, float(corner.y()));
    const libQuend::Point outputStart(float(corner.x()) + RemovedFunctionEndOffset, float(corner.y()));
    const auto leaves = [this](Flow* item) { return m_leavingItems && item && m_leavingItems->contains(item); };
    for (libQuend::Flow* flow : function->getInputFlows()) {
        auto* item = dynamic_cast<Flow*>(flow);
        if (leaves(item))
            continue;
        flow->connectTo(inputEnd);
        if (item)
            item->update();
    }
    for (libQuend::Flow* flow : function->getOutputFlows()) {
        auto* item = dynamic_cast<Flow*>(flow);
        if (leaves(item))
            continue;
        flow->connectFrom(outputStart);
        if (item)
            item->update();
    }
    if (m_initialFunction == function) {
        m_initialFunction = nullptr;
        if (m_flowPreview)
            m_flowPreview->update();
    }
    countOffItsBox(function, false);
    noteLabelArea(function->sceneBoundingRect());
    // While an edit is recorded the function is kept, out of the scene, for the undo history;
    // otherwise it is deleted here.
    const bool kept = recording() != nullptr;
    libQuend::FunctionalModel::removeFunction(function);
    if (kept)
        placeInScene(function, false);
    settleFlows();
}

Flow* FunctionalModel::registerFlow(Flow* flow)
{
    libQuend::FunctionalModel::addFlow(static_cast<libQuend::Flow*>(flow));
    settleFlows();
    noteFlowLabel(flow);
    flow->update();
    return flow;
}

Flow* FunctionalModel::addFlow(libQuend::FlowType type, Function* from, Function* to)
{
    EditScope edit(this, EditKind::AddFlow);
    if (from == to)
        return nullptr;
    return registerFlow(new Flow(this, type, from, to));
}

Flow* FunctionalModel::addFlow(libQuend::FlowType type, Function* from, QPointF end)
{
    EditScope edit(this, EditKind::AddFlow);
    if (from && from->sceneBoundingRect().contains(end))
        return nullptr;
    return registerFlow(new Flow(this, type, from, end));
}

Flow* FunctionalModel::addFlow(libQuend::FlowType type, QPointF start, Function* to)
{
    EditScope edit(this, EditKind::AddFlow);
    if (to && to->sceneBoundingRect().contains(start))
        return nullptr;
    return registerFlow(new Flow(this, type, start, to));
}

Flow* FunctionalModel::addFlow(libQuend::FlowType type, QPointF start, QPointF end)
{
    EditScope edit(this, EditKind::AddFlow);
    if (start == end)
        return nullptr;
    Flow* flow = registerFlow(new Flow(this, type, start, end));
    flow->setPos(start);
    return flow;
}

Flow* FunctionalModel::addFlow(libQuend::FlowType type, Function* from, Function* to, QVector<QPointF>& points)
{
    EditScope edit(this, EditKind::AddFlow);
    std::vector<libQuend::Point> polyline;
    polyline.reserve(std::size_t(points.size()));
    for (const QPointF& p : points)
        polyline.push_back(toLibrary(p));
    return registerFlow(new Flow(this, type, from, to, std::move(polyline)));
}

namespace {

// The scene item of a library function, or null; `refused` is set for a function of another kind.
Function* sceneItemOf(libQuend::Function* function, bool& refused)
{
    auto* item = dynamic_cast<Function*>(function);
    refused = refused || (function && !item);
    return item;
}

} // namespace

void FunctionalModel::removeFunction(libQuend::Function* function)
{
    if (auto* item = dynamic_cast<Function*>(function))
        removeFunction(item);
    else
        libQuend::FunctionalModel::removeFunction(function);
}

libQuend::Flow* FunctionalModel::addFlow(libQuend::FlowType type, libQuend::Function* from, libQuend::Function* to)
{
    bool refused = false;
    Function* start = sceneItemOf(from, refused);
    Function* end = sceneItemOf(to, refused);
    return refused ? nullptr : addFlow(type, start, end);
}

libQuend::Flow* FunctionalModel::addFlow(libQuend::FlowType type, libQuend::Function* from, libQuend::Point end)
{
    bool refused = false;
    Function* start = sceneItemOf(from, refused);
    return refused ? nullptr : addFlow(type, start, toScene(end));
}

libQuend::Flow* FunctionalModel::addFlow(libQuend::FlowType type, libQuend::Point start, libQuend::Function* to)
{
    bool refused = false;
    Function* end = sceneItemOf(to, refused);
    return refused ? nullptr : addFlow(type, toScene(start), end);
}

libQuend::Flow* FunctionalModel::addFlow(libQuend::FlowType type, libQuend::Point start, libQuend::Point end)
{
    return addFlow(type, toScene(start), toScene(end));
}

TextBox* FunctionalModel::addTextBox(QPointF pos)
{
    EditScope edit(this, EditKind::AddTextBox);
    auto* box = new TextBox(this);
    box->setFlags(box->flags() | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    box->setPos(pos);
    libQuend::FunctionalModel::addTextBox(box);
    noteLabelArea(box->sceneBoundingRect());
    box->update();
    return box;
}

void FunctionalModel::removeFlow(Flow* flow)
{
    if (!flow)
        return;
    EditScope edit(this, EditKind::Delete);
    emit closeEditWidget();
    if (m_draggedFlow == flow) {
        m_draggedFlow = nullptr;
        m_endPointDrag = false;
    }
    if (libQuend::Function* previous = flow->getPreviousFunction())
        previous->removeOutputFlow(flow);
    if (libQuend::Function* next = flow->getNextFunction())
        next->removeInputFlow(flow);
    // Where it and its description were may have room for others now.
    noteFlowLabel(flow);
    const bool kept = recording() != nullptr;
    libQuend::FunctionalModel::removeFlow(flow);
    if (kept)
        placeInScene(flow, false);
    settleFlows();
}

void FunctionalModel::removeTextBox(TextBox* box)
{
    if (!box)
        return;
    EditScope edit(this, EditKind::Delete);
    emit closeEditWidget();
    noteLabelArea(box->sceneBoundingRect());
    const bool kept = recording() != nullptr;
    libQuend::FunctionalModel::removeTextBox(box);
    if (kept)
        placeInScene(box, false);
}

void FunctionalModel::removeGenericItem(QGraphicsItem* item)
{
    // Only the model's own elements are shown in the scene: a removed one leaves it.
    if (!item || item->scene() != this)
        return;
    if (auto* function = dynamic_cast<Function*>(item)) {
        if (function->isRegistered())
            removeFunction(function);
    } else if (auto* flow = dynamic_cast<Flow*>(item)) {
        removeFlow(flow);
    } else if (auto* box = dynamic_cast<TextBox*>(item)) {
        removeTextBox(box);
    }
}

Function* FunctionalModel::getFunction(const QPointF& p) const
{
    if (m_functionsOffTheirBoxes > 0) {
        for (Function* function : functionItems()) {
            if (function->sceneBoundingRect().contains(p))
                return function;
        }
        return nullptr;
    }
    // Every item covers its library box, so the boxes near p are all candidates; the margin
    // absorbs the library's single precision.
    const libQuend::Rect near{float(p.x()) - 1.0f, float(p.y()) - 1.0f, 2.0f, 2.0f};
    for (libQuend::Function* candidate : getFunctionsMeeting(near)) {
        auto* function = dynamic_cast<Function*>(candidate);
        if (function && function->sceneBoundingRect().contains(p))
            return function;
    }
    return nullptr;
}

void FunctionalModel::noteFunctionPlacement(Function* function)
{
    countOffItsBox(function, function->isRegistered() && !function->coversLibraryBox());
}

void FunctionalModel::countOffItsBox(Function* function, bool off)
{
    if (function->m_offItsBox == off)
        return;
    function->m_offItsBox = off;
    if (off)
        ++m_functionsOffTheirBoxes;
    else
        --m_functionsOffTheirBoxes;
}

void FunctionalModel::forgetItem(const Flow* flow)
{
    m_labelPlacer->forget(flow);
    if (flow->m_unsettledSlot < m_unsettledFlows.size() && m_unsettledFlows[flow->m_unsettledSlot] == flow)
        m_unsettledFlows[flow->m_unsettledSlot] = nullptr;
}

void FunctionalModel::forgetItem(Function* function)
{
    m_labelPlacer->forget(function);
    countOffItsBox(function, false);
}

NewFlowSettings FunctionalModel::newFlowSettings()
{
    const std::uint64_t batch = currentBatch();
    if (batch == 0)
        return readNewFlowSettings();
    if (m_batchFlowSettingsRead != batch) {
        m_batchFlowSettings = readNewFlowSettings();
        m_batchFlowSettingsRead = batch;
    }
    return m_batchFlowSettings;
}

void FunctionalModel::functionBoxChanged(libQuend::Function* function)
{
    if (auto* item = dynamic_cast<Function*>(function)) {
        noteFunctionPlacement(item);
        if (item->scene() == this) {
            m_labelPlacer->noteFunction(item);
            noteFlowLabel(nullptr);
        }
    }
}

Flow* FunctionalModel::getFlow(const QPointF& p) const
{
    // The scene's index narrows tens of thousands of flows to the few whose bounds hold p.
    QList<Flow*> under;
    for (QGraphicsItem* item : items(p, Qt::IntersectsItemBoundingRect)) {
        auto* flow = dynamic_cast<Flow*>(item);
        if (flow && flow->shape().contains(flow->mapFromScene(p)))
            under.append(flow);
    }
    if (under.size() <= 1)
        return under.isEmpty() ? nullptr : under.first();
    for (Flow* flow : flowItems()) {
        if (under.contains(flow))
            return flow;
    }
    return nullptr;
}

bool FunctionalModel::isTextShownInViews() const
{
    const QList<QGraphicsView*> shownIn = views();
    return shownIn.isEmpty() || std::any_of(shownIn.cbegin(), shownIn.cend(), [](const QGraphicsView* view) {
        return LevelOfDetail::showsText(view->transform().m11(), view->viewport()->font());
    });
}

TextBox* FunctionalModel::getTextBox(const QPointF& p) const
{
    for (TextBox* box : textBoxItems()) {
        if (box->sceneBoundingRect().contains(p))
            return box;
    }
    return nullptr;
}

void FunctionalModel::editAtPoint(const QPointF& p)
{
    if (Function* function = getFunction(p))
        editFunction(function);
    else if (Flow* flow = getFlow(p))
        editFlow(flow);
    else
        editTextBox(getTextBox(p));
}

// Editors are child widgets of the canvas: without one there is nowhere to show them.
void FunctionalModel::editFunction(Function* function)
{
    emit closeEditWidget();
    if (function && m_canvas)
        emit editRequested(function);
}

void FunctionalModel::editFlow(Flow* flow)
{
    emit closeEditWidget();
    if (flow && m_canvas)
        emit editRequested(flow);
}

void FunctionalModel::editTextBox(TextBox* box)
{
    emit closeEditWidget();
    if (box && m_canvas)
        emit editRequested(box);
}

std::function<void()> FunctionalModel::recordEditorSession(QObject* editor, EditKind kind)
{
    endPointerEdit();
    beginEdit(kind);
    auto ended = std::make_shared<bool>(false);
    const QPointer<FunctionalModel> model(this);
    const auto end = [model, ended] {
        if (model && !*ended) {
            *ended = true;
            model->endEdit();
        }
    };
    connect(editor, &QObject::destroyed, this, end);
    return end;
}

void FunctionalModel::repaintInViews(const QRectF& area)
{
    for (QGraphicsView* view : views())
        view->viewport()->update(view->mapFromScene(area).boundingRect().adjusted(-2, -2, 2, 2));
}

void FunctionalModel::discardDrawingState()
{
    if (m_flowPreview) {
        repaintInViews(m_flowPreview->sceneBoundingRect());
        delete m_flowPreview;
        m_flowPreview = nullptr;
    }
    if (m_functionGhost) {
        repaintInViews(m_functionGhost->sceneBoundingRect());
        delete m_functionGhost;
        m_functionGhost = nullptr;
    }
    m_initialFunction = nullptr;
    m_initialPoint = QPointF();
    m_flowInProgress = false;
}

void FunctionalModel::setDrawingMode(DrawingMode mode)
{
    m_drawingMode = mode;
    emit closeEditWidget();
    if (m_canvas)
        m_canvas->unsetCursor();
    discardDrawingState();
    if (m_canvas)
        m_canvas->setDragMode(QGraphicsView::RubberBandDrag);

    QGraphicsItem::GraphicsItemFlags functionFlags = QGraphicsItem::ItemIsSelectable;
    switch (mode) {
    case SelectMode:
    case FunctionMode:
        functionFlags |= QGraphicsItem::ItemIsMovable;
        break;
    case FlowMode:
        if (m_canvas)
            m_canvas->setDragMode(QGraphicsView::NoDrag);
        break;
    case RemoveMode:
        if (m_canvas)
            m_canvas->setCursor(Qt::CrossCursor);
        break;
    }
    for (Function* function : functionItems()) {
        const auto kept = function->flags() & QGraphicsItem::ItemSendsGeometryChanges;
        function->setFlags(functionFlags | kept);
    }
}

QSizeF FunctionalModel::calculateMinSize()
{
    const Extent least = calcMinExtent();
    return QSizeF(QSize(least.width, least.height));
}

void FunctionalModel::resize(QSizeF size)
{
    EditScope edit(this, EditKind::ResizeWorkspace);
    const QSizeF minimum = calculateMinSize();
    qreal width = std::max(size.width(), minimum.width());
    qreal height = std::max(size.height(), minimum.height());
    if (size == QSizeF()) {
        width = std::max(width, sceneRect().width());
        height = std::max(height, sceneRect().height());
    }
    setSceneRect(0, 0, width, height);
    resizeModel(float(width), float(height));
}

void FunctionalModel::resize()
{
    resize(QSizeF());
}

void FunctionalModel::releaseWorkspaceGrowth()
{
    if (m_workspaceHolds == 0 || --m_workspaceHolds > 0 || !m_workspaceGrowthWanted)
        return;
    m_workspaceGrowthWanted = false;
    resize();
}

void FunctionalModel::growWorkspace()
{
    if (m_workspaceHolds > 0)
        m_workspaceGrowthWanted = true;
    else
        resize();
}

void FunctionalModel::sync()
{
    for (Function* function : functionItems()) {
        function->sync();
        fitToLabel(function);
        reportProgress();
    }
    for (Flow* flow : flowItems()) {
        flow->sync();
        reportProgress();
    }
    for (TextBox* box : textBoxItems())
        box->sync();
    settleFlows();
    m_labelPlacer->noteAll();
    noteFlowLabel(nullptr);
    setSceneRect(0, 0, getWidth(), getHeight());
    update(QRectF());
}

void FunctionalModel::activateAhead()
{
    if (isActive())
        return;
    QEvent activate(QEvent::WindowActivate);
    QGraphicsScene::event(&activate);
    m_activeAhead = true;
}

bool FunctionalModel::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_activeAhead && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)) {
        m_activeAhead = false;
        // The activation taken ahead stands for this one.
        if (type == QEvent::WindowActivate)
            return true;
    }
    return QGraphicsScene::event(event);
}

void FunctionalModel::flowGeometryAboutToChange(libQuend::Flow* flow)
{
    // Null while the flow item is still being built or torn down: it places itself then.
    if (auto* item = dynamic_cast<Flow*>(flow)) {
        item->notifyGeometryAboutToChange();
        // Whoever changes routes settles them when done; the event loop does it at the latest,
        // before anything is painted.
        if (!m_settleQueued) {
            m_settleQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_settleQueued = false;
                    settleFlows();
                },
                Qt::QueuedConnection);
        }
        // Only this model's flows wait here, each once: they tell it as they go (forgetItem).
        const std::size_t slot = item->m_unsettledSlot;
        if (item->getModel() == this && !(slot < m_unsettledFlows.size() && m_unsettledFlows[slot] == item)) {
            item->m_unsettledSlot = m_unsettledFlows.size();
            m_unsettledFlows.push_back(item);
        }
        if (item->scene() == this && item != m_flowPreview)
            noteFlowLabel(item);
    }
}

void FunctionalModel::reportStatus(const QString& message)
{
    emit statusMessage(message);
}

void FunctionalModel::settleFlows()
{
    // In place, by index: a flow that goes meanwhile (or is noted again) finds the list, and a
    // settle the progress report sets off goes on where this one is.
    for (std::size_t i = 0; i < m_unsettledFlows.size(); ++i) {
        if (Flow* flow = std::exchange(m_unsettledFlows[i], nullptr))
            flow->followLibraryPosition();
        reportProgress();
    }
    m_unsettledFlows.clear();
}

void FunctionalModel::noteFlowLabel(Flow* flow)
{
    if (flow)
        m_labelPlacer->noteFlow(flow);
    // An edit places what it changed when it ends; changes outside any edit wait for the event
    // loop, so that a run of them is placed once. A drag places nothing until it is let go.
    if (m_editDepth > 0 || m_labelPlacementQueued)
        return;
    m_labelPlacementQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_labelPlacementQueued = false;
            if (m_editDepth == 0)
                placeFlowLabels();
        },
        Qt::QueuedConnection);
}

void FunctionalModel::noteLabelArea(const QRectF& area)
{
    m_labelPlacer->noteArea(area);
    noteFlowLabel(nullptr);
}

void FunctionalModel::placeFlowLabels()
{
    m_labelPlacer->placePending();
}
