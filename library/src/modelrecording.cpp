// Recording what edits change, and putting it back: the model's side of undo and redo.
#include "libQuend/changerecord.h"
#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/functionalmodel.h"
#include "libQuend/textbox.h"
#include "router.h"
#include "spatialindex.h"

#include <algorithm>
#include <unordered_set>

namespace libQuend {

namespace {

// Copies the pointers in list order. The order matters: restore() assigns such a copy straight
// back into m_textBoxes.
template <typename T>
std::vector<T*> toVector(const std::list<T*>& list)
{
    return std::vector<T*>(list.begin(), list.end());
}

} // namespace

// The record is borrowed: stopRecording() lets go of the pointer without deleting it, so the
// caller keeps it alive until then. The mark set in the router is what detachFlow() later asks
// about through readSinceMark().
void FunctionalModel::startRecording(ChangeRecord* record)
{
    m_recording = record;
    m_router->markReads();
}

// The gate the note functions pass before they write to m_recording. It does more than answer: it
// announces the coming change, and with no record open it runs changedOutsideRecording() first.
// Call it before the change is made.
bool FunctionalModel::recordingOpen()
{
    if (m_destroying)
        return false;
    aboutToChange();
    // m_openingRecord stops recursion: a change noted while changedOutsideRecording() runs comes
    // back here, skips this block and just learns whether a record is open.
    if (!m_recording && !m_openingRecord) {
        m_openingRecord = true;
        changedOutsideRecording();
        m_openingRecord = false;
    }
    // Read again after the call above, so a recording started during it counts.
    return m_recording != nullptr;
}

// Only elements of the model are recorded: previews and ghosts never registered, and
// elements still being built are recorded when they join (see the add operations).
bool FunctionalModel::isRecordable(const Function* function) const
{
    return function && (function->m_registered || isDetached(function));
}

bool FunctionalModel::isRecordable(const Flow* flow) const
{
    return flow && (flow->m_registered || isDetached(flow));
}

// For a text box, membership is looked up in the list itself, a linear search; the detached test
// goes first and can spare it.
bool FunctionalModel::isRecordable(const TextBox* box) const
{
    return box && (isDetached(box) || std::find(m_textBoxes.begin(), m_textBoxes.end(), box) != m_textBoxes.end());
}

// For elements the model already knows. One that is just joining would be turned away by
// isRecordable(), so the code that adds it calls noteJoining() directly.
void FunctionalModel::noteGeometry(Function* function)
{
    if (isRecordable(function))
        noteJoining(function);
}

// Keeps the state from before the first change. The first call in a recording creates the entry
// and fills in `before`; later calls find it and leave it alone. If x goes 1, 2, 3 with a note
// ahead of each change, `before` still holds 1.
void FunctionalModel::noteJoining(Function* function)
{
    if (!recordingOpen())
        return;
    bool added = false;
    auto* entry = &m_recording->entryFor(function, added);
    if (!added)
        return;
    entry->before = m_recording->geometryOf(*function);
}

void FunctionalModel::noteProperties(Function* function)
{
    if (!isRecordable(function) || !recordingOpen())
        return;
    // Makes sure an entry exists, since slotOf() is used as an index on the next line without a
    // check.
    noteGeometry(function);
    auto& entry = m_recording->m_functions[m_recording->slotOf(function)];
    // As with geometry, the first note wins; a later one would store values already edited.
    if (entry.propertiesBefore)
        return;
    entry.propertiesBefore = std::make_unique<ChangeRecord::FunctionProperties>(ChangeRecord::propertiesOf(*function));
}

void FunctionalModel::noteGeometry(Flow* flow)
{
    if (isRecordable(flow))
        noteJoining(flow);
}

void FunctionalModel::noteJoining(Flow* flow)
{
    if (!recordingOpen())
        return;
    bool added = false;
    auto* entry = &m_recording->entryFor(flow, added);
    if (!added)
        return;
    entry->before = m_recording->geometryOf(*flow);
    // The router's memo is taken along with the geometry, because restore() hands it to
    // reinstate() when the flow comes back.
    entry->before.routeMemo = m_router->memoOf(flow);
}

void FunctionalModel::noteProperties(Flow* flow)
{
    if (!isRecordable(flow) || !recordingOpen())
        return;
    noteGeometry(flow);
    auto& entry = m_recording->m_flows[m_recording->slotOf(flow)];
    if (entry.propertiesBefore)
        return;
    entry.propertiesBefore = std::make_unique<ChangeRecord::FlowProperties>(ChangeRecord::propertiesOf(*flow));
}

void FunctionalModel::noteGeometry(TextBox* box)
{
    if (isRecordable(box))
        noteJoining(box);
}

void FunctionalModel::noteJoining(TextBox* box)
{
    if (!recordingOpen())
        return;
    bool added = false;
    auto* entry = &m_recording->entryFor(box, added);
    if (!added)
        return;
    // Whether the box is in the model is found here and passed in, as geometryOf() gets only the
    // box and this flag.
    const bool listed = std::find(m_textBoxes.begin(), m_textBoxes.end(), box) != m_textBoxes.end();
    entry->before = ChangeRecord::geometryOf(*box, listed);
}

void FunctionalModel::noteProperties(TextBox* box)
{
    if (!isRecordable(box) || !recordingOpen())
        return;
    noteGeometry(box);
    auto& entry = m_recording->m_textBoxes[m_recording->slotOf(box)];
    if (!entry.propertiesBefore)
        entry.propertiesBefore = std::make_unique<ChangeRecord::TextBoxProperties>(ChangeRecord::propertiesOf(*box));
}

// Picks the overload by the element's real type, for callers such as setAttribute() that hold only
// the base class. Null or an element of another type matches no cast, and nothing is noted.
void FunctionalModel::noteProperties(FunctionalModelItem* element)
{
    if (auto* function = dynamic_cast<Function*>(element))
        noteProperties(function);
    else if (auto* flow = dynamic_cast<Flow*>(element))
        noteProperties(flow);
    else if (auto* box = dynamic_cast<TextBox*>(element))
        noteProperties(box);
}

namespace {

// The element after this one in its list; null for the last.
template <typename Element>
Element* following(const std::list<Element*>& list, typename std::list<Element*>::iterator place)
{
    // The iterator is a by-value copy, so advancing it leaves the element's own m_place untouched.
    // It must point at an element of the list, not at its end.
    return ++place == list.end() ? nullptr : *place;
}

} // namespace

// Call this once the element is in the list, since its neighbour is read through m_place. With B
// put between A and C, the step is B, next C, in: undoing delists B, redoing enlists it with C as
// next.
void FunctionalModel::noteListed(Function* function)
{
    if (recordingOpen())
        m_recording->m_functionSteps.push_back(
            {function, following(m_functions, function->m_place), function->m_listOrder, true});
}

void FunctionalModel::noteListed(Flow* flow)
{
    if (recordingOpen())
        m_recording->m_flowSteps.push_back({flow, following(m_flows, flow->m_place), flow->m_listOrder, true});
}

// Call this while the element is still in the list, because m_place has to be valid to find the
// neighbour that undo will put it in front of. An element that isn't listed leaves no step and
// doesn't touch the recording.
void FunctionalModel::noteUnlisting(Function* function)
{
    if (function->m_listed && recordingOpen())
        m_recording->m_functionSteps.push_back(
            {function, following(m_functions, function->m_place), function->m_listOrder, false});
}

void FunctionalModel::noteUnlisting(Flow* flow)
{
    if (flow->m_listed && recordingOpen())
        m_recording->m_flowSteps.push_back({flow, following(m_flows, flow->m_place), flow->m_listOrder, false});
}

// Text boxes have no steps: the whole list is copied at the first change, and stopRecording() adds
// the list as it ends up.
void FunctionalModel::noteTextBoxList()
{
    if (recordingOpen() && !m_recording->m_textBoxList)
        m_recording->m_textBoxList.emplace().before = toVector(m_textBoxes);
}

void FunctionalModel::noteWorkspace()
{
    if (!recordingOpen() || m_recording->m_workspace)
        return;
    // Built whole: clang cannot default-construct a nested aggregate with member initialisers here.
    const ChangeRecord::Workspace now{m_width, m_height};
    // Both halves start out as the current size; stopRecording() overwrites `after`.
    m_recording->m_workspace.emplace(ChangeRecord::Both<ChangeRecord::Workspace>{now, now});
}

// Completes each entry with the state the edit ended in. Without an open record it does nothing,
// so a second call in a row is harmless.
void FunctionalModel::stopRecording()
{
    ChangeRecord* record = m_recording;
    if (!record)
        return;
    // m_functionOrder[i] and m_functions[i] describe the same element; the flow and text box loops
    // rely on the same pairing.
    for (std::size_t i = 0; i < record->m_functions.size(); ++i) {
        const Function* function = record->m_functionOrder[i];
        auto& entry = record->m_functions[i];
        entry.after = record->geometryAfter(*function, entry.before);
        // The after properties are stored just where before properties were noted, so the two are
        // present or absent together.
        if (entry.propertiesBefore)
            entry.propertiesAfter = std::make_unique<ChangeRecord::FunctionProperties>(ChangeRecord::propertiesOf(*function));
    }
    for (std::size_t i = 0; i < record->m_flows.size(); ++i) {
        const Flow* flow = record->m_flowOrder[i];
        auto& entry = record->m_flows[i];
        entry.after = record->geometryAfter(*flow, entry.before);
        if (entry.propertiesBefore)
            entry.propertiesAfter = std::make_unique<ChangeRecord::FlowProperties>(ChangeRecord::propertiesOf(*flow));
    }
    // Only a record that holds text boxes asks which are listed.
    std::unordered_set<const TextBox*> listed;
    if (!record->m_textBoxes.empty())
        listed.insert(m_textBoxes.begin(), m_textBoxes.end());
    for (std::size_t i = 0; i < record->m_textBoxes.size(); ++i) {
        const TextBox* box = record->m_textBoxOrder[i];
        auto& entry = record->m_textBoxes[i];
        entry.after = ChangeRecord::geometryOf(*box, listed.count(box) > 0);
        if (entry.propertiesBefore)
            entry.propertiesAfter = std::make_unique<ChangeRecord::TextBoxProperties>(ChangeRecord::propertiesOf(*box));
    }
    if (record->m_textBoxList)
        record->m_textBoxList->after = toVector(m_textBoxes);
    if (record->m_workspace)
        record->m_workspace->after = ChangeRecord::Workspace{m_width, m_height};
    m_recording = nullptr;
}

// Puts the model into one side of the record: `after` true does the edit again, false takes it
// back. The order counts: lists, then functions with their boxes in the router, then flows, whose
// routes depend on those boxes.
void FunctionalModel::restore(const ChangeRecord& record, bool after)
{
    // Taken back for the first time since it was done, the edit's own state is here: what the
    // channel placement holds now is what doing it again must give back.
    if (!after && !record.m_afterMemosTaken) {
        // This must come before the steps below, which change what the router holds. The flag
        // keeps a later undo from replacing these memos.
        for (std::size_t i = 0; i < record.m_flows.size(); ++i)
            record.m_flows[i].after.routeMemo = m_router->memoOf(record.m_flowOrder[i]);
        record.m_afterMemosTaken = true;
    }
    // Lists first, so that every element below knows whether it is in the model: done again
    // step by step, or taken back from the last step.
    const auto replay = [this, after](const auto& steps) {
        const std::size_t count = steps.size();
        for (std::size_t i = 0; i < count; ++i) {
            // With three steps, doing again runs 0, 1, 2 and taking back runs 2, 1, 0. Each step
            // names its neighbour in the list as it was at that moment, so any other order could
            // look for one that isn't there.
            const auto& step = steps[after ? i : count - 1 - i];
            // Done again, a step does what it did; taken back, the opposite.
            if (step.in == after)
                this->enlist(step.element, step.next, step.order);
            else
                this->delist(step.element);
        }
    };
    replay(record.m_functionSteps);
    replay(record.m_flowSteps);
    if (record.m_textBoxList) {
        const auto& list = after ? record.m_textBoxList->after : record.m_textBoxList->before;
        m_textBoxes.assign(list.begin(), list.end());
    }

    for (std::size_t i = 0; i < record.m_functions.size(); ++i) {
        Function* function = record.m_functionOrder[i];
        const auto& entry = record.m_functions[i];
        const auto& g = after ? entry.after : entry.before;
        record.apply(g, after ? entry.before : entry.after, *function);
        if (const auto& p = after ? entry.propertiesAfter : entry.propertiesBefore)
            ChangeRecord::apply(*p, *function);
        // Taken out in either case and put in again just for a function in the model, with the
        // rectangle it has after the record was applied.
        m_index->remove(function);
        if (g.registered) {
            m_index->insert(function, function->getRect());
            m_router->setBox(function, function->getRect());
            dropDetached(function);
        } else {
            m_router->removeBox(function);
            keepDetached(function);
        }
    }
    // The routes given back as the router placed them read again what their computation reads
    // in the scene given back, computed together; one-by-one, each is watched over its area.
    if (record.m_flows.size() >= Router::PrepareAtLeast) {
        std::vector<Router::Request> requests;
        for (std::size_t i = 0; i < record.m_flows.size(); ++i) {
            const auto& g = after ? record.m_flows[i].after : record.m_flows[i].before;
            // Asks for routes that are in the model, valid, have a memo, and were neither given
            // nor manual. A flow whose sleeping reads already match the recorded points needs no
            // new computation.
            if (g.registered && g.routeValid && g.routeMemo && !g.polylineGiven && !g.routedManual
                && !m_router->sleepsWith(record.m_flowOrder[i], record.m_points.data() + g.points.first, g.points.size))
                requests.push_back(Router::Request{record.m_flowOrder[i], g.routedFrom, g.routedTo});
        }
        // Runs after the function loop, so the requests are computed against the boxes just put
        // back.
        m_router->prepare(requests);
    }
    for (std::size_t i = 0; i < record.m_flows.size(); ++i) {
        Flow* flow = record.m_flowOrder[i];
        const auto& entry = record.m_flows[i];
        const auto& g = after ? entry.after : entry.before;
        flowGeometryAboutToChange(flow);
        // Has to happen before apply(): the reads are put to sleep under the points the flow has
        // now, which apply() replaces.
        if (!g.registered) {
            // Leaving the model: what its route read sleeps, for the step that brings it back.
            if (followsBoxes(flow))
                m_router->sleep(flow, flow->m_points);
            else
                m_router->forget(flow);
        }
        record.apply(g, *flow);
        if (const auto& p = after ? entry.propertiesAfter : entry.propertiesBefore)
            ChangeRecord::apply(*p, *flow);
        dropPending(flow);
        if (g.registered) {
            dropDetached(flow);
            if (flow->m_routeValid && followsBoxes(flow)) {
                // Without a memo readAgain() isn't tried at all; without one, or when it returns
                // false, the reads are woken by the restored points instead.
                if (!g.routeMemo || !m_router->readAgain(flow, flow->m_routedFrom, flow->m_routedTo))
                    m_router->wake(flow, flow->m_points);
                // The channels are placed from the searched paths of the scene given back.
                m_router->reinstate(flow, g.routeMemo.get());
            } else {
                m_router->forget(flow);
            }
        } else {
            keepDetached(flow);
        }
    }
    m_router->clearPrepared();
    std::unordered_set<const TextBox*> listed;
    if (!record.m_textBoxes.empty())
        listed.insert(m_textBoxes.begin(), m_textBoxes.end());
    for (std::size_t i = 0; i < record.m_textBoxes.size(); ++i) {
        TextBox* box = record.m_textBoxOrder[i];
        const auto& entry = record.m_textBoxes[i];
        const auto& g = after ? entry.after : entry.before;
        ChangeRecord::apply(g, *box);
        if (const auto& p = after ? entry.propertiesAfter : entry.propertiesBefore)
            ChangeRecord::apply(*p, *box);
        // The list was already put back above, so membership in it decides whether the box counts
        // as detached.
        if (listed.count(box))
            dropDetached(box);
        else
            keepDetached(box);
    }
    if (record.m_workspace) {
        const auto& w = after ? record.m_workspace->after : record.m_workspace->before;
        m_width = w.width;
        m_height = w.height;
    }
}

bool FunctionalModel::isDetached(const FunctionalModelItem* element) const
{
    return element && element->m_detachedSlot != FunctionalModelItem::NotDetached;
}

// m_detachedSlot is the element's index in m_detached, which lets dropDetached() find it without a
// search. Adding an element twice has no effect.
void FunctionalModel::keepDetached(FunctionalModelItem* element)
{
    if (element->m_detachedSlot != FunctionalModelItem::NotDetached)
        return;
    element->m_detachedSlot = m_detached.size();
    m_detached.push_back(element);
}

void FunctionalModel::dropDetached(FunctionalModelItem* element)
{
    const std::size_t slot = element->m_detachedSlot;
    // Not listed here (the model is letting its detached elements go): nothing to take out.
    if (slot < m_detached.size() && m_detached[slot] == element) {
        // The last element fills the gap, so removal takes constant time but doesn't keep order.
        // From A, B, C, dropping A gives C, B, with C's slot now 0.
        FunctionalModelItem* last = m_detached.back();
        m_detached[slot] = last;
        last->m_detachedSlot = slot;
        m_detached.pop_back();
    }
    // Must follow the swap: when the element is itself the last one, the swap has just written a
    // slot into it.
    element->m_detachedSlot = FunctionalModelItem::NotDetached;
}

void FunctionalModel::detachFunction(Function* function)
{
    // Noted first, while the flows are still attached, so that the entry holds the function as it
    // was before the edit.
    noteGeometry(function);
    // Starts from the front each time instead of iterating, because the list shrinks under the
    // loop; it ends only if removeInputFlow() takes the flow out of m_inputs.
    while (!function->m_inputs.empty())
        function->removeInputFlow(function->m_inputs.front());
    while (!function->m_outputs.empty())
        function->removeOutputFlow(function->m_outputs.front());
    if (function->m_registered) {
        // Before functionDestroyed(), while the function still has its place in the list.
        noteUnlisting(function);
        functionDestroyed(function);
    }
    keepDetached(function);
}

void FunctionalModel::detachFlow(Flow* flow)
{
    noteGeometry(flow);
    // Both ends are kept in locals, since the members are cleared below and flowDestroyed() still
    // needs them.
    Function* previous = flow->m_previous;
    Function* next = flow->m_next;
    if (previous)
        previous->forgetFlow(flow);
    if (next)
        next->forgetFlow(flow);
    flow->m_previous = flow->m_next = nullptr;
    if (flow->m_registered)
        noteUnlisting(flow);
    // Kept for the history: an undo that brings the flow back with the polyline its route read
    // for finds what it read still in place (flowDestroyed leaves a detached flow's reads
    // alone). A route not searched again since the edit began still reads for the polyline it
    // had then, however the spreading of its channel has moved it since.
    keepDetached(flow);
    if (followsBoxes(flow)) {
        const std::vector<Point>* readFor = &flow->m_points;
        std::vector<Point> noted;
        // When the route hasn't been read since startRecording(), the points noted in the record
        // are used, if the flow has an entry there; otherwise its current points serve.
        if (m_recording && !m_router->readSinceMark(flow)) {
            const std::size_t slot = m_recording->slotOf(flow);
            if (slot != ChangeRecord::NotFound) {
                // The span is an offset and a length into the record's shared point array: first
                // 10 and size 4 mean points 10 to 13. They are copied into `noted`, declared
                // outside this block so that readFor stays valid for sleep().
                const ChangeRecord::Span points = m_recording->m_flows[slot].before.points;
                const auto first = m_recording->m_points.cbegin() + std::ptrdiff_t(points.first);
                noted.assign(first, first + std::ptrdiff_t(points.size));
                readFor = &noted;
            }
        }
        m_router->sleep(flow, *readFor);
    } else {
        m_router->forget(flow);
    }
    flowDestroyed(flow, previous, next);
    flow->m_registered = false;
}

// Null and boxes already listed are ignored. Both notes come before push_back(), so the record
// says the box wasn't in the model.
void FunctionalModel::addTextBox(TextBox* box)
{
    if (!box || std::find(m_textBoxes.begin(), m_textBoxes.end(), box) != m_textBoxes.end())
        return;
    noteTextBoxList();
    noteJoining(box);
    m_textBoxes.push_back(box);
    dropDetached(box);
}

// Noted while still listed, as isRecordable() would otherwise refuse the box.
void FunctionalModel::removeTextBox(TextBox* box)
{
    if (!box || std::find(m_textBoxes.begin(), m_textBoxes.end(), box) == m_textBoxes.end())
        return;
    noteTextBoxList();
    noteGeometry(box);
    m_textBoxes.remove(box);
    // An open record holds a pointer to the box, so it is kept as detached for a later undo. With
    // none open the box is deleted, and the caller's pointer is no longer valid.
    if (m_recording)
        keepDetached(box);
    else
        delete box;
}

} // namespace libQuend
