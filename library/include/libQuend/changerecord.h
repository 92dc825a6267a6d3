#pragma once

#include "flowtype.h"
#include "functionalmodelitem.h"
#include "point.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace libQuend {

class Flow;
class Function;
class TextBox;
struct RouteMemo;

/// What one edit changed in a model: the state of every element it touched, before and
/// after, so that FunctionalModel::restore can take the edit back and do it again exactly,
/// routes included. Filled by the model between startRecording and stopRecording.
///
/// The record never owns elements: an element an edit removed stays alive, detached, in its
/// model until the model is destroyed, so that a record may always put it back.
class ChangeRecord
{
public:
    ChangeRecord();
    ~ChangeRecord();
    ChangeRecord(const ChangeRecord&) = delete;
    ChangeRecord& operator=(const ChangeRecord&) = delete;

    /// True when the edit touched nothing (or set everything back as it was).
    bool isEmpty() const;
    /// Every element the edit touched, in the order it first touched them.
    const std::vector<Function*>& functions() const { return m_functionOrder; }
    const std::vector<Flow*>& flows() const { return m_flowOrder; }
    const std::vector<TextBox*>& textBoxes() const { return m_textBoxOrder; }
    bool changesWorkspace() const { return m_workspace.has_value(); }

    /// Adds a later edit of the same model: this record keeps its before states and takes
    /// the later one's after states.
    void merge(ChangeRecord& later);

private:
    friend class FunctionalModel;

    // A stretch of one of the record's flat lists (m_links, m_points): a record of a large move
    // holds tens of thousands of lists, and one allocation for all of them is freed at once.
    struct Span {
        std::size_t first = 0;
        std::size_t size = 0;
        bool operator==(const Span& o) const { return first == o.first && size == o.size; }
    };
    struct FunctionGeometry {
        bool registered = false;
        Point position;
        float width = 0;
        float height = 0;
        // The inputs, then the outputs, in m_links.
        Span links;
        std::size_t inputCount = 0;
    };
    struct FunctionProperties {
        std::string functionality;
        Flow* primaryInput = nullptr;
        FunctionalModelItem::Attributes attributes;
        bool operator==(const FunctionProperties& o) const
        {
            return functionality == o.functionality && primaryInput == o.primaryInput && attributes == o.attributes;
        }
    };
    struct FlowGeometry {
        bool registered = false;
        Function* previous = nullptr;
        Function* next = nullptr;
        Point previousPoint;
        Point nextPoint;
        Span points; // in m_points
        Point routedFrom;
        Point routedTo;
        bool routedManual = false;
        bool routeValid = false;
        bool polylineGiven = false;
        Point textPosition;
        // What the channel placement held of the route (see Router::memoOf); the one after the
        // edit is taken when the edit is first taken back, the state being the edit's own then.
        // A function of the scene, so never a difference of its own.
        mutable std::shared_ptr<const RouteMemo> routeMemo;
    };
    struct FlowProperties {
        FlowType type = Untyped;
        std::string name;
        std::string description;
        bool displayText = false;
        bool textMovable = false;
        bool manualAdjust = false;
        FunctionalModelItem::Attributes attributes;
        bool operator==(const FlowProperties& o) const
        {
            return type == o.type && name == o.name && description == o.description && displayText == o.displayText
                && textMovable == o.textMovable && manualAdjust == o.manualAdjust && attributes == o.attributes;
        }
    };
    struct TextBoxGeometry {
        bool registered = false;
        Point position;
    };
    struct TextBoxProperties {
        std::string html;
        FunctionalModelItem::Attributes attributes;
        bool operator==(const TextBoxProperties& o) const { return html == o.html && attributes == o.attributes; }
    };
    template <typename Geometry, typename Properties>
    struct Entry {
        Geometry before;
        Geometry after;
        // Only edits that change a property pay for copying the texts.
        std::unique_ptr<Properties> propertiesBefore;
        std::unique_ptr<Properties> propertiesAfter;
        bool propertiesUnchanged() const
        {
            return !propertiesBefore || !propertiesAfter || *propertiesBefore == *propertiesAfter;
        }
    };
    template <typename T>
    struct Both {
        T before;
        T after;
    };
    // One step of the edit in the list of functions or of flows: the element went in before
    // `next` (null: at the end) with its rank, or came out from before `next`. Taken back from
    // the last, each undone where the list stands just after it, they give the list as it was,
    // element for element, at a cost that does not grow with the model.
    template <typename Element>
    struct ListStep {
        Element* element = nullptr;
        Element* next = nullptr;
        std::uint64_t order = 0;
        bool in = false;
    };
    struct Workspace {
        float width = 0;
        float height = 0;
        bool operator==(const Workspace& o) const { return width == o.width && height == o.height; }
    };

    // What an element holds now, and putting it back. An element put back out of the model
    // keeps no link into it. A state taken after the edit shares the lists of the one before
    // where they are equal (a move changes no function's flows).
    FunctionGeometry geometryOf(const Function& function);
    FunctionGeometry geometryAfter(const Function& function, const FunctionGeometry& before);
    static FunctionProperties propertiesOf(const Function& function);
    // `other` is the entry's other state: where both share their lists (the edit left the
    // function's flows as they were), the function, being in that state, holds them already.
    void apply(const FunctionGeometry& geometry, const FunctionGeometry& other, Function& function) const;
    static void apply(const FunctionProperties& properties, Function& function);
    FlowGeometry geometryOf(const Flow& flow);
    FlowGeometry geometryAfter(const Flow& flow, const FlowGeometry& before);
    static FlowProperties propertiesOf(const Flow& flow);
    void apply(const FlowGeometry& geometry, Flow& flow) const;
    static void apply(const FlowProperties& properties, Flow& flow);
    static TextBoxGeometry geometryOf(const TextBox& box, bool listed);
    static TextBoxProperties propertiesOf(const TextBox& box);
    static void apply(const TextBoxGeometry& geometry, TextBox& box);
    static void apply(const TextBoxProperties& properties, TextBox& box);
    bool same(const FunctionGeometry& a, const FunctionGeometry& b) const;
    bool same(const FlowGeometry& a, const FlowGeometry& b) const;
    static bool same(const TextBoxGeometry& a, const TextBoxGeometry& b);
    // Where the element's entry is in the record being made, or NotFound; one look at the
    // slot the element keeps.
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
    std::size_t slotOf(const Function* function) const;
    std::size_t slotOf(const Flow* flow) const;
    std::size_t slotOf(const TextBox* box) const;
    // The element's entry, added (with `added` set) when the record has none yet.
    Entry<FunctionGeometry, FunctionProperties>& entryFor(Function* function, bool& added);
    Entry<FlowGeometry, FlowProperties>& entryFor(Flow* flow, bool& added);
    Entry<TextBoxGeometry, TextBoxProperties>& entryFor(TextBox* box, bool& added);

    // Each element's entry sits at the same place in its list as the element in its order.
    std::vector<Entry<FunctionGeometry, FunctionProperties>> m_functions;
    std::vector<Entry<FlowGeometry, FlowProperties>> m_flows;
    std::vector<Entry<TextBoxGeometry, TextBoxProperties>> m_textBoxes;
    // The flat lists the spans of the entries point into.
    std::vector<Flow*> m_links;
    std::vector<Point> m_points;
    std::vector<Function*> m_functionOrder;
    std::vector<Flow*> m_flowOrder;
    // The memos after the edit are in its flows' entries (taken at the first undo since it was done).
    mutable bool m_afterMemosTaken = false;
    std::vector<TextBox*> m_textBoxOrder;
    std::vector<ListStep<Function>> m_functionSteps;
    std::vector<ListStep<Flow>> m_flowSteps;
    // Copies of the list of text boxes when the edit changed its members (it is short).
    std::optional<Both<std::vector<TextBox*>>> m_textBoxList;
    std::optional<Both<Workspace>> m_workspace;
};

} // namespace libQuend
