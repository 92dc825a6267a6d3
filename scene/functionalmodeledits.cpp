// How the model scene records edits for the undo history and plays them back.
#include "scene/functionalmodel.h"

#include "scene/flow.h"
#include "scene/flowlabelplacer.h"
#include "scene/function.h"
#include "scene/textbox.h"

#include <libQuend/changerecord.h>

#include <QMetaObject>

#include <cmath>
#include <list>
#include <unordered_set>

void FunctionalModel::setRecordingEdits(bool on)
{
    if (!on && m_editDepth > 0) {
        m_editDepth = 1;
        endEdit();
    }
    m_recordEdits = on;
}

void FunctionalModel::beginEdit(EditKind kind)
{
    // A change the event loop has not finished with yet is an edit of its own.
    if (m_implicitEdit && m_editDepth == 1) {
        m_implicitEdit = false;
        endEdit();
    }
    if (m_editDepth++ > 0)
        return;
    m_editKind = kind;
    if (!m_recordEdits)
        return;
    m_record = std::make_shared<libQuend::ChangeRecord>();
    startRecording(m_record.get());
}

void FunctionalModel::setEditKind(EditKind kind)
{
    if (m_editDepth > 0)
        m_editKind = kind;
}

void FunctionalModel::endEdit()
{
    if (m_editDepth == 0)
        return;
    if (m_editDepth > 1) {
        --m_editDepth;
        return;
    }
    // Labels that grew with the edit belong to it; the edit stays open while they grow, so
    // that what growing sets off (the workspace growing) joins it too.
    // A move changes no label and no size: nothing it touched needs fitting.
    const bool moveOnly = m_editKind == EditKind::MoveSelection || m_editKind == EditKind::MoveFunction;
    if (m_record && recording() == m_record.get() && !moveOnly)
        fitLabelsTouchedBy(*m_record);
    m_editDepth = 0;
    std::shared_ptr<libQuend::ChangeRecord> record = std::move(m_record);
    m_record.reset();
    if (record)
        noteLabelsTouchedBy(*record);
    if (!record || recording() != record.get()) {
        placeFlowLabels();
        return;
    }
    stopRecording();
    // After the record is closed: finding the spots changes items only, and must never add to it.
    placeFlowLabels();
    if (m_recordEdits && !record->isEmpty())
        emit editRecorded(record, m_editKind);
}

void FunctionalModel::aboutToChange()
{
    emit contentChanged();
}

void FunctionalModel::changedOutsideRecording()
{
    // The preview of a flow being drawn sits in its function's list while it follows the
    // pointer; what it moves goes back when it goes, and is no edit.
    if (!m_recordEdits || m_editDepth > 0 || m_flowPreview || m_flowInProgress)
        return;
    beginEdit(EditKind::Edit);
    m_implicitEdit = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_implicitEdit) {
                m_implicitEdit = false;
                endEdit();
            }
        },
        Qt::QueuedConnection);
}

void FunctionalModel::beginPointerEdit(const QPointF& p)
{
    endPointerEdit();
    m_pointerEdit = true;
    EditKind kind = EditKind::Edit;
    if (m_endPointDrag) {
        kind = EditKind::MoveFlowEnd;
    } else if (Function* function = getFunction(p)) {
        const QPointF local = p - function->pos();
        const bool corner = local.x() >= function->getWidth() - Function::ResizeCornerSize
            && local.y() >= function->getHeight() - Function::ResizeCornerSize;
        kind = corner ? EditKind::ResizeFunction : EditKind::MoveFunction;
    } else if (getTextBox(p)) {
        kind = EditKind::MoveTextBox;
    } else if (Flow* flow = getFlow(p)) {
        const QGraphicsItem* text = flow->getTextItem();
        kind = text && text->isVisible() && isTextShownInViews() && text->sceneBoundingRect().contains(p)
            ? EditKind::MoveFlowLabel
            : EditKind::EditFlowPoints;
        m_pointerFlow = flow;
    }
    beginEdit(kind);
}

void FunctionalModel::endPointerEdit()
{
    if (!m_pointerEdit)
        return;
    m_pointerEdit = false;
    if (m_editKind == EditKind::MoveFlowLabel && m_pointerFlow)
        m_pointerFlow->keepTextWhereShown();
    m_pointerFlow = nullptr;
    endEdit();
    emit pointerEditEnded();
}

void FunctionalModel::finishEdits()
{
    emit closeEditWidget();
    endPointerEdit();
    if (m_implicitEdit) {
        m_implicitEdit = false;
        endEdit();
    }
}

void FunctionalModel::applyRecord(const libQuend::ChangeRecord& record, bool after)
{
    // The history is moving: an edit still open here could not take its place in it.
    const bool wasRecording = m_recordEdits;
    m_recordEdits = false;
    finishEdits();
    if (m_editDepth > 0) {
        qWarning("An edit was still open while the undo history moved; it is not recorded.");
        m_editDepth = 1;
        endEdit();
    }
    m_endPointDrag = false;
    m_draggedFlow = nullptr;
    // Descriptions near what the record touches find their spots again, near where it is now
    // and where it goes back to, as they did when the edit was made.
    noteLabelsTouchedBy(record);
    const QRectF workspaceBefore = sceneRect();
    restore(record, after);
    // The restored workspace first: items that settle below grow the workspace only past it.
    setSceneRect(0, 0, std::max(qreal(getWidth()), qreal(1)), std::max(qreal(getHeight()), qreal(1)));
    // Thousands of items coming back would each measure the whole model to see whether the
    // workspace holds them: it grows once, if one of them needs it.
    holdWorkspaceGrowth();
    syncRecordedItems(record);
    // Noted flows and functions are measured where they stand when placed; a text box is an
    // area, noted again where it stands now.
    for (libQuend::TextBox* element : record.textBoxes()) {
        if (auto* box = dynamic_cast<TextBox*>(element))
            m_labelPlacer->noteArea(box->sceneBoundingRect());
    }
    // Growing ends an edit of its own, which places what was noted: once, for all of it.
    releaseWorkspaceGrowth();
    setSceneRect(0, 0, std::max(qreal(getWidth()), qreal(1)), std::max(qreal(getHeight()), qreal(1)));
    placeFlowLabels();
    // The workspace as it was too: what stood past the edge of a shrinking workspace is repainted.
    update();
    repaintInViews(workspaceBefore.united(sceneRect()));
    m_recordEdits = wasRecording;
    emit contentChanged();
}

void FunctionalModel::placeInScene(QGraphicsItem* item, bool inModel)
{
    if (inModel && item->scene() != this) {
        addItem(item);
    } else if (!inModel && item->scene() == this) {
        item->setSelected(false);
        removeItem(item);
    }
}

namespace {

// The text boxes in the order the list holds them, then those it does not hold (removed ones)
// in the order given.
std::vector<libQuend::TextBox*> inListOrder(const std::vector<libQuend::TextBox*>& boxes,
                                            const std::list<libQuend::TextBox*>& list)
{
    std::unordered_set<const libQuend::TextBox*> left(boxes.cbegin(), boxes.cend());
    std::vector<libQuend::TextBox*> ordered;
    ordered.reserve(boxes.size());
    for (libQuend::TextBox* box : list)
        if (left.erase(box))
            ordered.push_back(box);
    for (libQuend::TextBox* box : boxes)
        if (left.count(box))
            ordered.push_back(box);
    return ordered;
}

} // namespace

void FunctionalModel::syncRecordedItems(const libQuend::ChangeRecord& record)
{
    // Many items coming back join the scene in the order of the library's lists, the order a
    // model read fills it in: a later deletion of many, which takes items out in that order,
    // then finds each at the front of the scene's list of items. A few join in the record's
    // order, which costs no walk over the lists.
    const bool many = record.functions().size() + record.flows().size() + record.textBoxes().size() >= InListOrderFrom;
    std::vector<libQuend::Function*> functions = record.functions();
    std::vector<libQuend::Flow*> flows = record.flows();
    if (many) {
        sortInListOrder(functions);
        sortInListOrder(flows);
    }
    const std::vector<libQuend::TextBox*> textBoxes = many ? inListOrder(record.textBoxes(), m_textBoxes)
                                                           : record.textBoxes();
    // Moving an item keeps its description where it stands: the restored place is put back
    // once every item stands where the library says.
    std::vector<libQuend::Point> textPositions;
    textPositions.reserve(flows.size());
    for (libQuend::Flow* flow : flows)
        textPositions.push_back(flow->getTextPosition());
    for (libQuend::Function* element : functions) {
        auto* function = dynamic_cast<Function*>(element);
        if (!function)
            continue;
        placeInScene(function, function->isRegistered());
        if (!function->isRegistered())
            countOffItsBox(function, false);
        function->sync();
        function->update();
    }
    for (std::size_t i = 0; i < flows.size(); ++i) {
        auto* flow = dynamic_cast<Flow*>(flows[i]);
        if (!flow)
            continue;
        placeInScene(flow, !isDetached(flow));
        // Following the library places the description too; the placer has it noted already.
        flow->libQuend::Flow::setTextPosition(textPositions[i]);
        flow->sync();
        flow->update();
    }
    for (libQuend::TextBox* element : textBoxes) {
        auto* box = dynamic_cast<TextBox*>(element);
        if (!box)
            continue;
        placeInScene(box, !isDetached(box));
        box->sync();
        box->update();
    }
}

bool FunctionalModel::fitToLabel(Function* function)
{
    if (!function || !function->isRegistered())
        return true;
    const QSizeF size(function->getWidth(), function->getHeight());
    const QSizeF needed = Function::fittedSize(function->getLabel(), font(), size);
    if (needed != size)
        resizeFunction(function, unsigned(needed.width()), unsigned(needed.height()));
    function->sync();
    return QSizeF(function->getWidth(), function->getHeight()) == needed;
}

void FunctionalModel::fitToLabels(const std::vector<Function*>& functions)
{
    std::vector<Function*> stopped;
    for (Function* function : functions)
        if (!fitToLabel(function))
            stopped.push_back(function);
    // Boxes only grow, each at most to its label's size, and a pass goes on only when one grew.
    while (!stopped.empty()) {
        bool grew = false;
        std::vector<Function*> still;
        for (Function* function : stopped) {
            const QSizeF before(function->getWidth(), function->getHeight());
            if (!fitToLabel(function))
                still.push_back(function);
            grew = grew || QSizeF(function->getWidth(), function->getHeight()) != before;
        }
        if (!grew)
            break;
        stopped.swap(still);
    }
}

void FunctionalModel::fitLabelsTouchedBy(const libQuend::ChangeRecord& record)
{
    // The functions the edit touched and those at the ends of the flows it touched, in the order
    // the edit reached them (so the same edit grows the same boxes in the same order), copied
    // first because growing notes more elements in the record.
    std::vector<libQuend::Function*> functions;
    functions.reserve(record.functions().size() + 2 * record.flows().size());
    functions.assign(record.functions().cbegin(), record.functions().cend());
    for (libQuend::Flow* flow : record.flows()) {
        functions.push_back(flow->getPreviousFunction());
        functions.push_back(flow->getNextFunction());
    }
    std::unordered_set<libQuend::Function*> fitted;
    fitted.reserve(functions.size());
    std::vector<Function*> touched;
    for (libQuend::Function* element : functions) {
        // A removed function has no label to fit; a deletion brings thousands.
        if (element && element->isRegistered() && fitted.insert(element).second)
            touched.push_back(dynamic_cast<Function*>(element));
    }
    fitToLabels(touched);
    settleFlows();
}

void FunctionalModel::noteLabelsTouchedBy(const libQuend::ChangeRecord& record)
{
    for (libQuend::Function* element : record.functions()) {
        if (auto* function = dynamic_cast<Function*>(element))
            m_labelPlacer->noteFunction(function);
    }
    for (libQuend::Flow* element : record.flows()) {
        if (auto* flow = dynamic_cast<Flow*>(element))
            m_labelPlacer->noteFlow(flow);
    }
    for (libQuend::TextBox* element : record.textBoxes()) {
        if (auto* box = dynamic_cast<TextBox*>(element))
            m_labelPlacer->noteArea(box->sceneBoundingRect());
    }
}
