// How the model scene answers the pointer and the keyboard in each drawing mode, and the
// background grid.
#include "scene/functionalmodel.h"

#include "scene/backgroundgrid.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/flowpreview.h"
#include "scene/function.h"
#include "scene/scenepoint.h"
#include "scene/textbox.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

namespace {

// A press this close to a flow's end point picks the end up.
const qreal endPointGrabDistance = 4;
// A FlowMode release further than this from its press (on either axis) ends the flow.
const int clickOrDragThreshold = 5;
const QColor removeMark(255, 0, 0, 150);

qreal distance(const libQuend::Point& a, const QPointF& b)
{
    return std::hypot(qreal(a.getX()) - b.x(), qreal(a.getY()) - b.y());
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool hasAncestorIn(const QGraphicsItem* item, const QSet<QGraphicsItem*>& items)
{
    for (const QGraphicsItem* parent = item->parentItem(); parent; parent = parent->parentItem())
        if (items.contains(const_cast<QGraphicsItem*>(parent)))
            return true;
    return false;
}

} // namespace

void FunctionalModel::mousePressEvent(QGraphicsSceneMouseEvent* e)
{
    emit closeEditWidget();
    const QPointF p = e->scenePos();

    switch (m_drawingMode) {
    case SelectMode: {
        handleInitialFlowEndPoint(p);
        beginPointerEdit(p);
        const QTransform viewTransform = views().isEmpty() ? QTransform() : views().first()->transform();
        if (itemAt(e->lastScenePos(), viewTransform) && e->button() == Qt::RightButton)
            editAtPoint(e->lastScenePos());
        break;
    }
    case FunctionMode:
        addFunction(toLibrary(p));
        break;
    case FlowMode:
        if (!m_flowInProgress)
            handleInitialFlowClick(p);
        else
            handleTerminalFlowClick(p);
        break;
    case RemoveMode:
        if (Function* function = getFunction(p)) {
            clearSelection();
            update(function->sceneBoundingRect());
            removeFunction(function);
        } else if (Flow* flow = getFlow(p)) {
            update(flow->sceneBoundingRect());
            removeFlow(flow);
        } else if (TextBox* box = getTextBox(p)) {
            update(box->sceneBoundingRect());
            removeTextBox(box);
        }
        break;
    }

    QGraphicsScene::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        beginSelectionDrag(p);
}

void FunctionalModel::beginSelectionDrag(const QPointF& p)
{
    m_draggedItem = nullptr;
    if (m_endPointDrag)
        return;
    QGraphicsItem* grabber = mouseGrabberItem();
    // Functions move with the selection tool only; text boxes with every tool.
    auto* function = m_drawingMode == SelectMode ? dynamic_cast<Function*>(grabber) : nullptr;
    if (function && function->isInResizeCorner(function->mapFromScene(p)))
        return;
    // A description set free moves alone as Qt moves it, unless it is grabbed as one of a
    // selection: then it drags the selection as a box would.
    auto* text = grabber ? dynamic_cast<QGraphicsTextItem*>(grabber) : nullptr;
    const bool textOfSelection = text && dynamic_cast<Flow*>(text->parentItem()) && text->isSelected()
        && selection().size() > 1;
    if (function || dynamic_cast<TextBox*>(grabber) || textOfSelection) {
        m_draggedItem = static_cast<QGraphicsObject*>(grabber);
        // The item keeps the place where it was grabbed under the pointer.
        m_grabOffset = p - grabber->scenePos();
    }
}

void FunctionalModel::dragSelection(const QPointF& p)
{
    QGraphicsObject* dragged = m_draggedItem;
    if (!dragged || dragged->scene() != this)
        return;
    QPointF target = p - m_grabOffset;
    auto* function = dynamic_cast<Function*>(dragged);
    if (function) {
        const libQuend::Point snapped = getSnapPoint(toLibrary(target));
        target = QPointF(std::max(snapped.getX(), 0.0f), std::max(snapped.getY(), 0.0f));
    }
    // Named for what moves: one box, or the selection it belongs to.
    if (dragged->isSelected() && selection().size() > 1)
        setEditKind(EditKind::MoveSelection);
    moveSelection(target - dragged->scenePos(), dragged);
}

void FunctionalModel::mouseMoveEvent(QGraphicsSceneMouseEvent* e)
{
    const QPointF p = e->scenePos();

    if (m_draggedItem && (e->buttons() & Qt::LeftButton))
        dragSelection(p);
    switch (m_drawingMode) {
    case SelectMode:
        if (m_endPointDrag)
            handleMovingFlowEndPoint(p);
        break;
    case FunctionMode:
        clearSelection();
        if (!m_functionGhost) {
            m_functionGhost = new Function(nullptr, this);
            // Only an outline of what a click adds: it takes no hover, so it never shows a
            // highlight or a tool tip that could outlive it.
            m_functionGhost->setAcceptHoverEvents(false);
        }
        m_functionGhost->setPos(p);
        break;
    case FlowMode:
        if (m_flowPreview) {
            if (Function* function = getFunction(p))
                m_flowPreview->connectTo(function);
            else
                m_flowPreview->connectTo(p);
            update(m_flowPreview->sceneBoundingRect());
        }
        break;
    case RemoveMode:
        clearSelection();
        for (QGraphicsItem* item : items(p)) {
            item->setData(0, removeMark);
            item->setSelected(true);
            update(item->sceneBoundingRect());
        }
        break;
    }

    QGraphicsScene::mouseMoveEvent(e);
}

void FunctionalModel::mouseReleaseEvent(QGraphicsSceneMouseEvent* e)
{
    m_draggedItem = nullptr;
    switch (m_drawingMode) {
    case SelectMode:
        m_endPointDrag = false;
        break;
    case FlowMode: {
        const QPointF d = e->buttonDownScenePos(e->button()) - e->lastScenePos();
        if (std::abs(int(d.x())) > clickOrDragThreshold || std::abs(int(d.y())) > clickOrDragThreshold)
            handleTerminalFlowClick(e->scenePos());
        resize(QSizeF());
        update(sceneRect());
        break;
    }
    case FunctionMode:
    case RemoveMode:
        break;
    }

    QGraphicsScene::mouseReleaseEvent(e);
    // The item under the pointer has had its release too: the gesture's edit is complete.
    endPointerEdit();
}

void FunctionalModel::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e)
{
    if (m_drawingMode == SelectMode && e->button() == Qt::LeftButton)
        editAtPoint(e->lastScenePos());
    QGraphicsScene::mouseDoubleClickEvent(e);
}

void FunctionalModel::keyReleaseEvent(QKeyEvent* e)
{
    const bool removeSelection = e->key() == Qt::Key_Delete
        || (e->key() == Qt::Key_Backspace && e->modifiers().testFlag(Qt::ControlModifier));

    if (e->key() == Qt::Key_Escape) {
        emit closeEditWidget();
        emit selectToolRequested();
    } else if (removeSelection) {
        emit closeEditWidget();
        removeSelectedItems();
        e->accept();
    } else if (isArrowKey(e->key()) && !selection().isEmpty()) {
        e->accept();
        return;
    }

    QGraphicsScene::keyReleaseEvent(e);
}

void FunctionalModel::keyPressEvent(QKeyEvent* e)
{
    // Accepted, so the view does not scroll while the selection moves.
    if (isArrowKey(e->key()) && !selection().isEmpty()) {
        const qreal unit = gridSnapped() ? qreal(SnapStep) : 1.0;
        QPointF step;
        switch (e->key()) {
        case Qt::Key_Left: step = QPointF(-unit, 0); break;
        case Qt::Key_Right: step = QPointF(unit, 0); break;
        case Qt::Key_Up: step = QPointF(0, -unit); break;
        default: step = QPointF(0, unit); break;
        }
        // Not while a flow is drawn: its preview hangs on the functions.
        if (!m_flowPreview)
            moveSelection(step);
        e->accept();
        return;
    }
    QGraphicsScene::keyPressEvent(e);
}

void FunctionalModel::moveSelection(QPointF offset, QGraphicsItem* grabbed)
{
    if (offset.isNull())
        return;
    EditScope edit(this, EditKind::MoveSelection);
    // A box grabbed outside the selection (Control held on press) moves alone.
    const QList<QGraphicsItem*> chosen = grabbed && !grabbed->isSelected() ? QList<QGraphicsItem*>{grabbed}
                                                                           : selection();
    std::vector<libQuend::Function*> functions;
    QList<TextBox*> boxes;
    std::vector<libQuend::Flow*> selectedFlows;
    // Selected descriptions set free, with where each stands and the place the library keeps.
    struct SelectedText {
        Flow* flow;
        QPointF shownAt;
        libQuend::Point kept;
    };
    std::vector<SelectedText> texts;
    for (QGraphicsItem* item : chosen) {
        if (auto* function = dynamic_cast<Function*>(item)) {
            if (function->isRegistered())
                functions.push_back(function);
        } else if (auto* box = dynamic_cast<TextBox*>(item)) {
            boxes.append(box);
        } else if (auto* flow = dynamic_cast<Flow*>(item)) {
            selectedFlows.push_back(flow);
        } else if (auto* owner = dynamic_cast<Flow*>(item->parentItem());
                   owner && owner->getTextItem() == item && owner->getTextMovable()) {
            texts.push_back({owner, item->scenePos(), owner->getTextPosition()});
        }
    }
    // Nothing goes past the workspace's top or left edge: the whole selection stops there.
    for (const libQuend::Function* function : functions) {
        offset.rx() = std::max(offset.x(), -qreal(function->getPosition().getX()));
        offset.ry() = std::max(offset.y(), -qreal(function->getPosition().getY()));
    }
    for (const TextBox* box : boxes) {
        offset.rx() = std::max(offset.x(), -box->pos().x());
        offset.ry() = std::max(offset.y(), -box->pos().y());
    }
    if (offset.isNull())
        return;

    holdWorkspaceGrowth();
    beginBatch();
    std::vector<libQuend::Function*> moved = moveFunctions(functions, float(offset.x()), float(offset.y()));
    // Flows come along where the selection holds them: free ends of selected flows, and the
    // inner points of a manual polyline and a description placed by hand where both ends move.
    // Sorted lists, not hash sets: a whole model selected puts tens of thousands in them.
    const auto keepsShape = [](const libQuend::Flow* flow) { return flow->getManualAdjust() || flow->hasPlacedText(); };
    std::vector<libQuend::Flow*> shaped;
    for (libQuend::Function* function : moved) {
        for (libQuend::Flow* flow : function->inputFlows())
            if (keepsShape(flow))
                shaped.push_back(flow);
        for (libQuend::Flow* flow : function->outputFlows())
            if (keepsShape(flow))
                shaped.push_back(flow);
    }
    const auto sortUnique = [](auto& list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    sortUnique(selectedFlows);
    sortUnique(shaped);
    std::vector<libQuend::Flow*> flows;
    flows.reserve(selectedFlows.size() + shaped.size());
    std::set_union(selectedFlows.cbegin(), selectedFlows.cend(), shaped.cbegin(), shaped.cend(), std::back_inserter(flows));
    std::vector<libQuend::Function*> movedSorted = moved;
    std::sort(movedSorted.begin(), movedSorted.end());
    const libQuend::Point step(float(offset.x()), float(offset.y()));
    for (libQuend::Flow* flow : flows) {
        const bool selected = std::binary_search(selectedFlows.cbegin(), selectedFlows.cend(), flow);
        const auto endMoves = [&](libQuend::Function* end) {
            return end ? std::binary_search(movedSorted.cbegin(), movedSorted.cend(), end) : selected;
        };
        flow->moveBy(step, selected, endMoves(flow->getPreviousFunction()) && endMoves(flow->getNextFunction()));
    }
    // A selected description goes with the selection also where its flow does not take it.
    for (const SelectedText& text : texts)
        if (text.flow->getTextPosition() == text.kept)
            text.flow->setTextPosition(text.shownAt + offset);
    for (TextBox* box : boxes)
        box->setPos(box->pos() + offset);
    endBatch();

    // The batch has routed every flow of a moved box; its item, once settled, repaints itself.
    for (libQuend::Function* function : moved)
        static_cast<Function*>(function)->followLibraryBox();
    settleFlows();
    releaseWorkspaceGrowth();
}

void FunctionalModel::removeSelectedItems()
{
    // Removing one element can delete others of the same selection: a flow takes its
    // description text with it. Children of a selected item go with their parent, and an
    // item that vanished all the same is noticed through its guard before it is touched.
    discardDrawingState();
    EditScope edit(this, EditKind::Delete);
    const QList<QGraphicsItem*> selection = selectedItems();
    const QSet<QGraphicsItem*> selected(selection.cbegin(), selection.cend());

    struct Target {
        QGraphicsItem* item;
        QPointer<QObject> guard;
        bool guarded;
    };
    // Many are taken out in the order the scene holds them (the library's lists, which it was
    // filled from): the scene finds each at the front of its own list instead of searching it.
    QList<QGraphicsItem*> ordered;
    ordered.reserve(selection.size());
    const auto takeInOrder = [&](auto* element) {
        auto* item = dynamic_cast<QGraphicsItem*>(element);
        if (item && selected.contains(item))
            ordered.append(item);
    };
    if (std::size_t(selection.size()) >= InListOrderFrom) {
        // Each list only while some of the selection is still to be found in it: 1,000 selected
        // functions need no pass over the flows.
        const auto found = [&] { return ordered.size() == selection.size(); };
        for (libQuend::Function* element : m_functions)
            takeInOrder(element);
        if (!found()) {
            for (libQuend::Flow* element : m_flows)
                takeInOrder(element);
        }
        if (!found()) {
            for (libQuend::TextBox* element : m_textBoxes)
                takeInOrder(element);
        }
        if (!found()) {
            const QSet<QGraphicsItem*> listed(ordered.cbegin(), ordered.cend());
            for (QGraphicsItem* item : selection)
                if (!listed.contains(item))
                    ordered.append(item);
        }
    } else {
        ordered = selection;
    }
    std::vector<Target> targets;
    targets.reserve(std::size_t(ordered.size()));
    // While the edit is recorded, removed elements are kept for the history, never deleted:
    // nothing can vanish under the loop, and tens of thousands of guards cost their time.
    const bool deletes = recording() == nullptr;
    for (QGraphicsItem* item : ordered) {
        if (hasAncestorIn(item, selected))
            continue;
        QObject* object = deletes ? dynamic_cast<QObject*>(item) : nullptr;
        targets.push_back({item, object, object != nullptr});
    }

    // The flows near each gap are routed again once, when every element has gone, not after each
    // removal; routed again they may reach past the edge: the workspace grows once.
    holdWorkspaceGrowth();
    beginBatch();
    // A flow that goes too needs no free end where its function was.
    m_leavingItems = &selected;
    // A large deletion repaints the views whole, as Qt does for a removal while anything
    // listens to the scene's changes: marking thousands of areas one by one costs more than
    // painting what the views show once.
    const bool many = targets.size() >= InListOrderFrom;
    if (many)
        update();
    for (const Target& target : targets) {
        if (target.guarded && target.guard.isNull())
            continue;
        if (!many)
            update(target.item->sceneBoundingRect());
        removeGenericItem(target.item);
    }
    m_leavingItems = nullptr;
    endBatch();
    settleFlows();
    releaseWorkspaceGrowth();
}

void FunctionalModel::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (m_gridShown)
        BackgroundGrid::draw(painter, rect);
}

void FunctionalModel::handleInitialFlowClick(const QPointF& p)
{
    m_initialFunction = getFunction(p);
    m_initialPoint = p;
    // Kept apart from the start point: a flow may start at (0, 0) like anywhere else.
    m_flowInProgress = true;
    if (m_initialFunction)
        m_flowPreview = new FlowPreview(this, m_initialFunction, p);
    else
        m_flowPreview = new FlowPreview(this, p, p);
    update(m_flowPreview->sceneBoundingRect());
}

void FunctionalModel::handleTerminalFlowClick(const QPointF& p)
{
    if (!m_flowPreview)
        return;

    update(m_flowPreview->sceneBoundingRect());
    removeItem(m_flowPreview);
    delete m_flowPreview;
    m_flowPreview = nullptr;

    Function* target = getFunction(p);
    Flow* drawn = nullptr;
    if (m_initialFunction) {
        if (target)
            drawn = addFlow(libQuend::Untyped, m_initialFunction, target);
        else
            drawn = addFlow(libQuend::Untyped, m_initialFunction, p);
    } else {
        if (target)
            drawn = addFlow(libQuend::Untyped, m_initialPoint, target);
        else
            drawn = addFlow(libQuend::Untyped, m_initialPoint, p);
    }
    const bool sameFunction = target && (target == m_initialFunction || target->sceneBoundingRect().contains(m_initialPoint));
    if (!drawn && sameFunction)
        reportStatus(tr("A flow cannot go from a function to itself."));
    else if (!drawn)
        reportStatus(tr("A flow cannot start and end at the same point."));

    m_initialPoint = QPointF();
    m_flowInProgress = false;
    if (m_initialFunction) {
        m_initialFunction->setSelected(false);
        m_initialFunction = nullptr;
    }
}

void FunctionalModel::handleInitialFlowEndPoint(const QPointF& p)
{
    // Only a flow whose outline comes near the press can have an end there: the scene's index
    // finds those without looking at every flow.
    const QPointF reach(endPointGrabDistance, endPointGrabDistance);
    std::unordered_set<const libQuend::Flow*> near;
    for (QGraphicsItem* item : items(QRectF(p - reach, p + reach), Qt::IntersectsItemBoundingRect)) {
        auto* flow = dynamic_cast<Flow*>(item);
        if (flow && flow != m_flowPreview && !isDetached(flow))
            near.insert(flow);
    }
    if (near.empty())
        return;
    // Later flows win, and for one flow its end wins over its start; the list gives the order
    // when several flows come near.
    std::vector<Flow*> ordered;
    if (near.size() == 1) {
        ordered.push_back(static_cast<Flow*>(const_cast<libQuend::Flow*>(*near.begin())));
    } else {
        for (libQuend::Flow* flow : m_flows)
            if (near.count(flow))
                ordered.push_back(static_cast<Flow*>(flow));
    }
    for (Flow* flow : ordered) {
        if (distance(flow->getStartPoint(), p) <= endPointGrabDistance) {
            m_endPointDrag = true;
            m_draggedFlow = flow;
            m_draggedEnd = 0;
        }
        if (distance(flow->getEndPoint(), p) <= endPointGrabDistance) {
            m_endPointDrag = true;
            m_draggedFlow = flow;
            m_draggedEnd = 1;
        }
    }
}

void FunctionalModel::handleMovingFlowEndPoint(const QPointF& p)
{
    Flow* flow = m_draggedFlow;
    // The held flow may have been removed since the press (a mode switch in between).
    if (!flow || std::find(m_flows.cbegin(), m_flows.cend(), static_cast<libQuend::Flow*>(flow)) == m_flows.cend()) {
        m_endPointDrag = false;
        return;
    }

    update(flow->sceneBoundingRect());
    Function* target = getFunction(p);
    if (m_draggedEnd == 0) {
        if (libQuend::Function* previous = flow->getPreviousFunction()) {
            previous->removeOutputFlow(flow);
            flow->connectFrom(static_cast<libQuend::Function*>(nullptr));
        }
        if (target)
            flow->connectFrom(target);
        else
            flow->connectFrom(toLibrary(p));
    } else {
        if (libQuend::Function* next = flow->getNextFunction()) {
            next->removeInputFlow(flow);
            flow->connectTo(static_cast<libQuend::Function*>(nullptr));
        }
        if (target)
            flow->connectTo(target);
        else
            flow->connectTo(toLibrary(p));
    }
    update(flow->sceneBoundingRect());
}
