/*
 * Holds the states that functions, flows and text boxes had before and after an edit, and can
 * compare them, fold a following edit in, or write one state back into an element. Links and
 * points do not sit in the states: a state names a stretch (first, size) of the shared lists
 * m_links or m_points, so it can only be read through the record that owns those lists. Entries
 * run parallel to an order list of element pointers, and an element remembers its slot there. The
 * before state is taken first, since geometryAfter compares with it and reuses its stretch where
 * it can.
 */
#include "libQuend/changerecord.h"

#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/textbox.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace libQuend {

ChangeRecord::ChangeRecord() = default;
ChangeRecord::~ChangeRecord() = default;

namespace {

// A stretch of `from` added to the end of `to`; where `shared` (a stretch of `to`) holds the
// same, that one instead.
template <typename T, typename Span>
Span copied(std::vector<T>& to, const std::vector<T>& from, const Span& span, const Span* shared = nullptr)
{
    const auto begin = from.begin() + std::ptrdiff_t(span.first);
    const auto end = begin + std::ptrdiff_t(span.size);
    // The sizes are compared first, so std::equal never reads past the shared stretch.
    if (shared && shared->size == span.size && std::equal(begin, end, to.begin() + std::ptrdiff_t(shared->first)))
        return *shared;
    // The start is the size before the insertion: 3 values copied into a list of 10 give {10, 3}.
    // `from` must be another vector than `to`, as a vector cannot insert a range of itself.
    const Span placed{to.size(), span.size};
    to.insert(to.end(), begin, end);
    return placed;
}

// A list's stretch for what an element holds now: the one given when it holds the same.
template <typename T, typename Range, typename Span>
Span stretchFor(std::vector<T>& list, const Range& now, const Span& given)
{
    const auto begin = list.begin() + std::ptrdiff_t(given.first);
    if (std::size_t(std::distance(now.begin(), now.end())) == given.size && std::equal(now.begin(), now.end(), begin))
        return given;
    // The start has to be read before the insertion; the length then follows from how much the
    // list grew.
    const Span placed{list.size(), 0};
    list.insert(list.end(), now.begin(), now.end());
    return Span{placed.first, list.size() - placed.first};
}

// The slot remembered by an element is only a hint: it may come from another record or lie past
// the end. It counts when this order holds the element at that place; otherwise the result is -1,
// converted to the largest size_t.
template <typename Element>
std::size_t slotIn(const std::vector<Element*>& order, const Element* element, std::size_t slot)
{
    return slot < order.size() && order[slot] == element ? slot : static_cast<std::size_t>(-1);
}

// Finds the element's entry or appends a default one; `added` tells the caller that the entry
// still lacks its states. Order and entries grow together, so one slot serves both.
template <typename Entries, typename Order, typename Element>
auto& entryIn(Entries& entries, Order& order, Element* element, std::size_t& elementSlot, bool& added)
{
    std::size_t slot = slotIn(order, element, elementSlot);
    added = slot == static_cast<std::size_t>(-1);
    if (added) {
        slot = order.size();
        order.push_back(element);
        entries.emplace_back();
        // An element has just one such slot: once another record takes the element, this one no
        // longer recognises it unless the numbers happen to agree.
        elementSlot = slot;
    }
    return entries[slot];
}

// Where each element of `later` stands in `order`, or -1. Consecutive edits of one selection
// name the same elements in the same order: only a stray one is looked up.
template <typename Element>
std::vector<std::size_t> placesIn(const std::vector<Element*>& order, const std::vector<Element*>& later)
{
    std::vector<std::size_t> places(later.size(), static_cast<std::size_t>(-1));
    std::unordered_map<const Element*, std::size_t> index;
    for (std::size_t i = 0; i < later.size(); ++i) {
        if (i < order.size() && order[i] == later[i]) {
            places[i] = i;
            continue;
        }
        // Built at the first mismatch only. With `order` A, B, C and `later` A, C, the A matches
        // at 0 directly; C at 1 does not, so the index is built and gives 2.
        if (index.empty()) {
            index.reserve(order.size());
            for (std::size_t j = 0; j < order.size(); ++j)
                index.emplace(order[j], j);
        }
        const auto found = index.find(later[i]);
        if (found != index.end())
            places[i] = found->second;
    }
    return places;
}

// Takes the later record's after states; elements only the later record touched come with
// their before states too. `fromLater` tells, for each entry, whether its before and after
// states now point into the later record's lists.
template <typename Entries, typename Order>
void mergeEntries(Entries& into, Order& order, Entries& later, const Order& laterOrder,
                  std::vector<std::pair<bool, bool>>& fromLater)
{
    fromLater.assign(into.size(), {false, false});
    // Looked up before anything is appended; the places stay right during the loop because new
    // entries only go to the end.
    const std::vector<std::size_t> places = placesIn(order, laterOrder);
    for (std::size_t i = 0; i < laterOrder.size(); ++i) {
        auto& next = later[i];
        if (places[i] == static_cast<std::size_t>(-1)) {
            order.push_back(laterOrder[i]);
            into.push_back(std::move(next));
            fromLater.emplace_back(true, true);
            continue;
        }
        auto& entry = into[places[i]];
        // The before state stays: an edit from 10 to 20 followed by one from 20 to 35 becomes one
        // from 10 to 35.
        entry.after = std::move(next.after);
        fromLater[places[i]].second = true;
        if (next.propertiesAfter) {
            // When the earlier edit noted no properties, the later one's before state is the
            // oldest there is.
            if (!entry.propertiesBefore)
                entry.propertiesBefore = std::move(next.propertiesBefore);
            entry.propertiesAfter = std::move(next.propertiesAfter);
        }
    }
}

// A list that was never noted counts as unchanged; a noted one is compared by content.
template <typename Both>
bool unchangedList(const std::optional<Both>& list)
{
    return !list || list->before == list->after;
}

// Steps that each undo the one before them leave the list as it was; other runs of steps are
// taken for a change (an element taken out and put back elsewhere is one).
template <typename Step>
bool stepsCancel(const std::vector<Step>& steps)
{
    // Works as a stack: a step that reverses the one on top removes it. Taking out A (before B),
    // then B (before C), then putting back B before C and A before B leaves nothing open. Putting
    // A back before C instead leaves steps open, hence a change.
    std::vector<const Step*> open;
    for (const Step& step : steps) {
        const Step* last = open.empty() ? nullptr : open.back();
        if (last && last->element == step.element && last->next == step.next && last->in != step.in)
            open.pop_back();
        else
            open.push_back(&step);
    }
    return open.empty();
}

// Keeps the oldest before and takes the newest after. Without an earlier list the later pair is
// taken whole.
template <typename Both>
void mergeList(std::optional<Both>& into, std::optional<Both>& later)
{
    if (!later)
        return;
    if (!into)
        into = std::move(later);
    else
        into->after = std::move(later->after);
}

} // namespace

std::size_t ChangeRecord::slotOf(const Function* function) const
{
    return slotIn(m_functionOrder, function, function->m_recordSlot);
}

std::size_t ChangeRecord::slotOf(const Flow* flow) const
{
    return slotIn(m_flowOrder, flow, flow->m_recordSlot);
}

std::size_t ChangeRecord::slotOf(const TextBox* box) const
{
    return slotIn(m_textBoxOrder, box, box->m_recordSlot);
}

// Also sets the function's remembered slot when an entry is added. The caller has to fill in the
// before state while the function still holds it.
ChangeRecord::Entry<ChangeRecord::FunctionGeometry, ChangeRecord::FunctionProperties>&
ChangeRecord::entryFor(Function* function, bool& added)
{
    return entryIn(m_functions, m_functionOrder, function, function->m_recordSlot, added);
}

ChangeRecord::Entry<ChangeRecord::FlowGeometry, ChangeRecord::FlowProperties>& ChangeRecord::entryFor(Flow* flow,
                                                                                                      bool& added)
{
    return entryIn(m_flows, m_flowOrder, flow, flow->m_recordSlot, added);
}

ChangeRecord::Entry<ChangeRecord::TextBoxGeometry, ChangeRecord::TextBoxProperties>&
ChangeRecord::entryFor(TextBox* box, bool& added)
{
    return entryIn(m_textBoxes, m_textBoxOrder, box, box->m_recordSlot, added);
}

// Not a pure read: the links are appended to m_links, inputs first, then outputs, and inputCount
// marks the border. Two inputs and one output added at 10 give the stretch {10, 3} with inputCount
// 2, so 10 and 11 are inputs and 12 is the output.
ChangeRecord::FunctionGeometry ChangeRecord::geometryOf(const Function& function)
{
    FunctionGeometry geometry{function.m_registered, function.m_position, function.m_width, function.m_height, {},
                              function.m_inputs.size()};
    geometry.links.first = m_links.size();
    m_links.insert(m_links.end(), function.m_inputs.begin(), function.m_inputs.end());
    m_links.insert(m_links.end(), function.m_outputs.begin(), function.m_outputs.end());
    geometry.links.size = m_links.size() - geometry.links.first;
    return geometry;
}

// Shares the stretch of `before` while the links are the same, so that an edit which only moves a
// box does not store them twice. `before` must come from this record, since its stretch is read
// from m_links.
ChangeRecord::FunctionGeometry ChangeRecord::geometryAfter(const Function& function, const FunctionGeometry& before)
{
    FunctionGeometry geometry{function.m_registered, function.m_position, function.m_width, function.m_height,
                              before.links, function.m_inputs.size()};
    const auto held = m_links.cbegin() + std::ptrdiff_t(before.links.first);
    // The counts come first for two reasons: they keep std::equal inside the stretch, and they
    // tell one input with two outputs from two inputs with one output, which both have size 3.
    const bool sameLinks = geometry.inputCount == before.inputCount
        && geometry.inputCount + function.m_outputs.size() == before.links.size
        && std::equal(function.m_inputs.begin(), function.m_inputs.end(), held)
        && std::equal(function.m_outputs.begin(), function.m_outputs.end(), held + std::ptrdiff_t(before.inputCount));
    if (!sameLinks) {
        geometry.links.first = m_links.size();
        m_links.insert(m_links.end(), function.m_inputs.begin(), function.m_inputs.end());
        m_links.insert(m_links.end(), function.m_outputs.begin(), function.m_outputs.end());
        geometry.links.size = m_links.size() - geometry.links.first;
    }
    return geometry;
}

ChangeRecord::FunctionProperties ChangeRecord::propertiesOf(const Function& function)
{
    return FunctionProperties{function.m_functionality, function.m_primaryInput, function.m_attributes};
}

// `other` is the state being left; it decides whether the links are rewritten. The fields are set
// directly, so the model's index and router are not told here, and nothing is noted as a new edit.
void ChangeRecord::apply(const FunctionGeometry& geometry, const FunctionGeometry& other, Function& function) const
{
    function.m_registered = geometry.registered;
    function.m_position = geometry.position;
    function.m_width = geometry.width;
    function.m_height = geometry.height;
    if (geometry.links == other.links && geometry.registered == other.registered)
        return;
    // Only a registered function gets links back, split at inputCount; an unregistered one ends
    // with empty lists, whatever its stretch holds.
    if (geometry.registered) {
        const auto first = m_links.cbegin() + std::ptrdiff_t(geometry.links.first);
        const auto outputs = first + std::ptrdiff_t(geometry.inputCount);
        function.m_inputs.assign(first, outputs);
        function.m_outputs.assign(outputs, first + std::ptrdiff_t(geometry.links.size));
    } else {
        function.m_inputs.clear();
        function.m_outputs.clear();
    }
}

void ChangeRecord::apply(const FunctionProperties& properties, Function& function)
{
    function.m_functionality = properties.functionality;
    function.m_primaryInput = properties.primaryInput;
    function.m_attributes = properties.attributes;
}

ChangeRecord::FlowGeometry ChangeRecord::geometryOf(const Flow& flow)
{
    const Span points{m_points.size(), flow.m_points.size()};
    m_points.insert(m_points.end(), flow.m_points.begin(), flow.m_points.end());
    return FlowGeometry{flow.m_registered,  flow.m_previous,      flow.m_next,       flow.m_previousPoint,
                        flow.m_nextPoint,   points,               flow.m_routedFrom, flow.m_routedTo,
                        flow.m_routedManual, flow.m_routeValid,   flow.m_polylineGiven, flow.m_textPosition,
                        nullptr}; // the placement's memo: the model adds it, it knows the router
}

// The polyline is stored again only if it differs from the one in `before`, which must belong to
// this record. A flow that only had its text moved keeps the stretch it had.
ChangeRecord::FlowGeometry ChangeRecord::geometryAfter(const Flow& flow, const FlowGeometry& before)
{
    return FlowGeometry{flow.m_registered,   flow.m_previous,
                        flow.m_next,         flow.m_previousPoint,
                        flow.m_nextPoint,    stretchFor(m_points, flow.m_points, before.points),
                        flow.m_routedFrom,   flow.m_routedTo,
                        flow.m_routedManual, flow.m_routeValid,
                        flow.m_polylineGiven, flow.m_textPosition,
                        nullptr};
}

ChangeRecord::FlowProperties ChangeRecord::propertiesOf(const Flow& flow)
{
    return FlowProperties{flow.m_type,        flow.m_name,         flow.m_description, flow.m_displayText,
                          flow.m_textMovable, flow.m_manualAdjust, flow.m_attributes};
}

// Restores only the flow's side of a connection. The functions' input and output lists come back
// through their own states, so both kinds have to be applied for the two sides to agree.
void ChangeRecord::apply(const FlowGeometry& geometry, Flow& flow) const
{
    flow.m_registered = geometry.registered;
    flow.m_previous = geometry.registered ? geometry.previous : nullptr;
    flow.m_next = geometry.registered ? geometry.next : nullptr;
    flow.m_previousPoint = geometry.previousPoint;
    flow.m_nextPoint = geometry.nextPoint;
    const auto points = m_points.cbegin() + std::ptrdiff_t(geometry.points.first);
    flow.m_points.assign(points, points + std::ptrdiff_t(geometry.points.size));
    flow.m_routedFrom = geometry.routedFrom;
    flow.m_routedTo = geometry.routedTo;
    flow.m_routedManual = geometry.routedManual;
    flow.m_routeValid = geometry.routeValid;
    flow.m_polylineGiven = geometry.polylineGiven;
    flow.m_textPosition = geometry.textPosition;
}

void ChangeRecord::apply(const FlowProperties& properties, Flow& flow)
{
    flow.m_type = properties.type;
    flow.m_name = properties.name;
    flow.m_description = properties.description;
    // Goes through storeDisplayText because the model counts the flows that show their text;
    // setDisplayText would also note a new change while an old state is being written back.
    flow.storeDisplayText(properties.displayText);
    flow.m_textMovable = properties.textMovable;
    flow.m_manualAdjust = properties.manualAdjust;
    flow.m_attributes = properties.attributes;
}

ChangeRecord::TextBoxGeometry ChangeRecord::geometryOf(const TextBox& box, bool listed)
{
    return TextBoxGeometry{listed, box.m_position};
}

ChangeRecord::TextBoxProperties ChangeRecord::propertiesOf(const TextBox& box)
{
    return TextBoxProperties{box.m_html, box.m_attributes};
}

// The `registered` flag is not applied here: only the position is written.
void ChangeRecord::apply(const TextBoxGeometry& geometry, TextBox& box)
{
    box.m_position = geometry.position;
}

void ChangeRecord::apply(const TextBoxProperties& properties, TextBox& box)
{
    box.m_html = properties.html;
    box.m_attributes = properties.attributes;
}

// Equal stretches settle the links at once, while different stretches may still hold equal links
// and are compared by value. Both states must belong to this record.
bool ChangeRecord::same(const FunctionGeometry& a, const FunctionGeometry& b) const
{
    const auto links = [this](const FunctionGeometry& g) { return m_links.cbegin() + std::ptrdiff_t(g.links.first); };
    return a.registered == b.registered && a.position == b.position && a.width == b.width && a.height == b.height
        && a.inputCount == b.inputCount && a.links.size == b.links.size
        && (a.links == b.links || std::equal(links(a), links(a) + std::ptrdiff_t(a.links.size), links(b)));
}

// The memo is left out of the comparison, so a difference in it alone is no change.
bool ChangeRecord::same(const FlowGeometry& a, const FlowGeometry& b) const
{
    const auto points = [this](const FlowGeometry& g) { return m_points.cbegin() + std::ptrdiff_t(g.points.first); };
    return a.registered == b.registered && a.previous == b.previous && a.next == b.next
        && a.previousPoint == b.previousPoint && a.nextPoint == b.nextPoint && a.routedFrom == b.routedFrom
        && a.routedTo == b.routedTo && a.routedManual == b.routedManual && a.routeValid == b.routeValid
        && a.polylineGiven == b.polylineGiven && a.textPosition == b.textPosition && a.points.size == b.points.size
        && (a.points == b.points || std::equal(points(a), points(a) + std::ptrdiff_t(a.points.size), points(b)));
}

bool ChangeRecord::same(const TextBoxGeometry& a, const TextBoxGeometry& b)
{
    return a.registered == b.registered && a.position == b.position;
}

// Asks for the net effect, not for whether anything was noted: a box moved from 10 to 20 and back
// to 10 has an entry, yet it does not keep the record from being empty.
bool ChangeRecord::isEmpty() const
{
    const auto unchanged = [this](const auto& entries) {
        for (const auto& entry : entries) {
            if (!this->same(entry.before, entry.after) || !entry.propertiesUnchanged())
                return false;
        }
        return true;
    };
    return unchanged(m_functions) && unchanged(m_flows) && unchanged(m_textBoxes) && stepsCancel(m_functionSteps)
        && stepsCancel(m_flowSteps) && unchangedList(m_textBoxList) && unchangedList(m_workspace);
}

// Folds the edit that directly followed this one into this record. `later` is used up: its states
// are moved out and its entries, steps, links and points are cleared.
void ChangeRecord::merge(ChangeRecord& later)
{
    std::vector<std::pair<bool, bool>> functionsFromLater, flowsFromLater, boxesFromLater;
    // The flags collected here are needed below: until the lists are rebuilt, a merged entry may
    // have its before stretch in m_links and its after stretch in later.m_links.
    mergeEntries(m_functions, m_functionOrder, later.m_functions, later.m_functionOrder, functionsFromLater);
    mergeEntries(m_flows, m_flowOrder, later.m_flows, later.m_flowOrder, flowsFromLater);
    mergeEntries(m_textBoxes, m_textBoxOrder, later.m_textBoxes, later.m_textBoxOrder, boxesFromLater);
    // The merged lists hold only what the merged states point to, so that a long run of
    // merged edits does not pile up the lists of every state it passed through; equal lists
    // stay shared.
    std::vector<Flow*> links;
    links.reserve(m_links.size());
    for (std::size_t i = 0; i < m_functions.size(); ++i) {
        auto& entry = m_functions[i];
        const auto [beforeFromLater, afterFromLater] = functionsFromLater[i];
        // The before stretch is rewritten first, because the next line offers it as the shared
        // one, and that has to be a stretch of the new list.
        entry.before.links = copied(links, beforeFromLater ? later.m_links : m_links, entry.before.links);
        entry.after.links = copied(links, afterFromLater ? later.m_links : m_links, entry.after.links, &entry.before.links);
    }
    std::vector<Point> points;
    points.reserve(m_points.size());
    for (std::size_t i = 0; i < m_flows.size(); ++i) {
        auto& entry = m_flows[i];
        const auto [beforeFromLater, afterFromLater] = flowsFromLater[i];
        entry.before.points = copied(points, beforeFromLater ? later.m_points : m_points, entry.before.points);
        entry.after.points = copied(points, afterFromLater ? later.m_points : m_points, entry.after.points,
                                    &entry.before.points);
    }
    // Swapped only after both loops, as they read the old lists. From here on the stretches refer
    // to the new ones.
    m_links.swap(links);
    m_points.swap(points);
    // Appended in the order they happened, which stepsCancel relies on to match a step with the
    // one it undoes.
    m_functionSteps.insert(m_functionSteps.end(), later.m_functionSteps.begin(), later.m_functionSteps.end());
    m_flowSteps.insert(m_flowSteps.end(), later.m_flowSteps.begin(), later.m_flowSteps.end());
    later.m_functionSteps.clear();
    later.m_flowSteps.clear();
    mergeList(m_textBoxList, later.m_textBoxList);
    mergeList(m_workspace, later.m_workspace);
    // The merged edit ends where the later one does: its memos are taken again.
    m_afterMemosTaken = false;
    // What is left of the entries in `later` has stretches into its lists, so entries, orders and
    // lists are dropped together.
    later.m_functions.clear();
    later.m_flows.clear();
    later.m_textBoxes.clear();
    later.m_functionOrder.clear();
    later.m_flowOrder.clear();
    later.m_textBoxOrder.clear();
    later.m_links.clear();
    later.m_points.clear();
}

} // namespace libQuend
