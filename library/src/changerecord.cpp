#include "libQuend/changerecord.h"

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
    later.m_functions.clear();
    later.m_flows.clear();
    later.m_textBoxes.clear();
    later.m_functionOrder.clear();
    later.m_flowOrder.clear();
    later.m_textBoxOrder.clear();
}

} // namespace libQuend
