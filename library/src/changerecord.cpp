#include "libQuend/changerecord.h"

#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/textbox.h"

namespace libQuend {

ChangeRecord::ChangeRecord() = default;
ChangeRecord::~ChangeRecord() = default;

namespace {

template <typename Map>
bool allUnchanged(const Map& entries)
{
    for (const auto& [element, entry] : entries) {
        (void)element;
        if (!entry.unchanged())
            return false;
    }
    return true;
}

template <typename Both>
bool unchangedList(const std::optional<Both>& list)
{
    return !list || list->before == list->after;
}

// Takes the later record's after states; elements only the later record touched come with
// their before states too.
template <typename Map, typename Order>
void mergeEntries(Map& into, Order& order, Map& later, const Order& laterOrder)
{
    for (auto* element : laterOrder) {
        auto& next = later.at(element);
        auto found = into.find(element);
        if (found == into.end()) {
            order.push_back(element);
            into.emplace(element, std::move(next));
            continue;
        }
        auto& entry = found->second;
        entry.after = std::move(next.after);
        if (next.propertiesAfter) {
            if (!entry.propertiesBefore)
                entry.propertiesBefore = std::move(next.propertiesBefore);
            entry.propertiesAfter = std::move(next.propertiesAfter);
        }
    }
}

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

ChangeRecord::FunctionGeometry ChangeRecord::geometryOf(const Function& function)
{
    return FunctionGeometry{function.m_registered,
                            function.m_position,
                            function.m_width,
                            function.m_height,
                            std::vector<Flow*>(function.m_inputs.begin(), function.m_inputs.end()),
                            std::vector<Flow*>(function.m_outputs.begin(), function.m_outputs.end())};
}

ChangeRecord::FunctionProperties ChangeRecord::propertiesOf(const Function& function)
{
    return FunctionProperties{function.m_functionality, function.m_primaryInput, function.m_attributes};
}

void ChangeRecord::apply(const FunctionGeometry& geometry, Function& function)
{
    function.m_registered = geometry.registered;
    function.m_position = geometry.position;
    function.m_width = geometry.width;
    function.m_height = geometry.height;
    if (geometry.registered) {
        function.m_inputs.assign(geometry.inputs.begin(), geometry.inputs.end());
        function.m_outputs.assign(geometry.outputs.begin(), geometry.outputs.end());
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
    return FlowGeometry{flow.m_registered,  flow.m_previous,      flow.m_next,       flow.m_previousPoint,
                        flow.m_nextPoint,   flow.m_points,        flow.m_routedFrom, flow.m_routedTo,
                        flow.m_routedManual, flow.m_routeValid,   flow.m_polylineGiven, flow.m_textPosition,
                        nullptr}; // the placement's memo: the model adds it, it knows the router
}

ChangeRecord::FlowProperties ChangeRecord::propertiesOf(const Flow& flow)
{
    return FlowProperties{flow.m_type,        flow.m_name,         flow.m_description, flow.m_displayText,
                          flow.m_textMovable, flow.m_manualAdjust, flow.m_attributes};
}

void ChangeRecord::apply(const FlowGeometry& geometry, Flow& flow)
{
    flow.m_registered = geometry.registered;
    flow.m_previous = geometry.registered ? geometry.previous : nullptr;
    flow.m_next = geometry.registered ? geometry.next : nullptr;
    flow.m_previousPoint = geometry.previousPoint;
    flow.m_nextPoint = geometry.nextPoint;
    flow.m_points = geometry.points;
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
    flow.m_displayText = properties.displayText;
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

void ChangeRecord::apply(const TextBoxGeometry& geometry, TextBox& box)
{
    box.m_position = geometry.position;
}

void ChangeRecord::apply(const TextBoxProperties& properties, TextBox& box)
{
    box.m_html = properties.html;
    box.m_attributes = properties.attributes;
}

bool ChangeRecord::isEmpty() const
{
    return allUnchanged(m_functions) && allUnchanged(m_flows) && allUnchanged(m_textBoxes)
        && unchangedList(m_functionList) && unchangedList(m_flowList) && unchangedList(m_textBoxList)
        && unchangedList(m_workspace);
}

void ChangeRecord::merge(ChangeRecord& later)
{
    mergeEntries(m_functions, m_functionOrder, later.m_functions, later.m_functionOrder);
    mergeEntries(m_flows, m_flowOrder, later.m_flows, later.m_flowOrder);
    mergeEntries(m_textBoxes, m_textBoxOrder, later.m_textBoxes, later.m_textBoxOrder);
    mergeList(m_functionList, later.m_functionList);
    mergeList(m_flowList, later.m_flowList);
    mergeList(m_textBoxList, later.m_textBoxList);
    mergeList(m_workspace, later.m_workspace);
    // The merged edit ends where the later one does: its memos are taken again.
    m_afterMemosTaken = false;
    later.m_functions.clear();
    later.m_flows.clear();
    later.m_textBoxes.clear();
    later.m_functionOrder.clear();
    later.m_flowOrder.clear();
    later.m_textBoxOrder.clear();
}

} // namespace libQuend
