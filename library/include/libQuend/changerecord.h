#pragma once

#include "flowtype.h"
#include "functionalmodelitem.h"
#include "point.h"

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

    struct FunctionGeometry {
        bool registered = false;
        Point position;
        float width = 0;
        float height = 0;
        // Flat copies of the function's lists: a record of a large move holds thousands.
        std::vector<Flow*> inputs;
        std::vector<Flow*> outputs;
        bool operator==(const FunctionGeometry& o) const
        {
            return registered == o.registered && position == o.position && width == o.width && height == o.height
                && inputs == o.inputs && outputs == o.outputs;
        }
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
        std::vector<Point> points;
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
        bool operator==(const FlowGeometry& o) const
        {
            return registered == o.registered && previous == o.previous && next == o.next
                && previousPoint == o.previousPoint && nextPoint == o.nextPoint && points == o.points
                && routedFrom == o.routedFrom && routedTo == o.routedTo && routedManual == o.routedManual
                && routeValid == o.routeValid && polylineGiven == o.polylineGiven && textPosition == o.textPosition;
        }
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
        bool operator==(const TextBoxGeometry& o) const { return registered == o.registered && position == o.position; }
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
        bool unchanged() const
        {
            return before == after
                && (!propertiesBefore || !propertiesAfter || *propertiesBefore == *propertiesAfter);
        }
    };
    template <typename T>
    struct Both {
        T before;
        T after;
    };
    struct Workspace {
        float width = 0;
        float height = 0;
        bool operator==(const Workspace& o) const { return width == o.width && height == o.height; }
    };

    // What an element holds now, and putting it back. An element put back out of the model
    // keeps no link into it.
    static FunctionGeometry geometryOf(const Function& function);
    static FunctionProperties propertiesOf(const Function& function);
    static void apply(const FunctionGeometry& geometry, Function& function);
    static void apply(const FunctionProperties& properties, Function& function);
    static FlowGeometry geometryOf(const Flow& flow);
    static FlowProperties propertiesOf(const Flow& flow);
    static void apply(const FlowGeometry& geometry, Flow& flow);
    static void apply(const FlowProperties& properties, Flow& flow);
    static TextBoxGeometry geometryOf(const TextBox& box, bool listed);
    static TextBoxProperties propertiesOf(const TextBox& box);
    static void apply(const TextBoxGeometry& geometry, TextBox& box);
    static void apply(const TextBoxProperties& properties, TextBox& box);

    std::unordered_map<Function*, Entry<FunctionGeometry, FunctionProperties>> m_functions;
    std::unordered_map<Flow*, Entry<FlowGeometry, FlowProperties>> m_flows;
    std::unordered_map<TextBox*, Entry<TextBoxGeometry, TextBoxProperties>> m_textBoxes;
    std::vector<Function*> m_functionOrder;
    std::vector<Flow*> m_flowOrder;
    // The memos after the edit are in its flows' entries (taken at the first undo since it was done).
    mutable bool m_afterMemosTaken = false;
    std::vector<TextBox*> m_textBoxOrder;
    // Copies of a list whose members the edit changed.
    std::optional<Both<std::vector<Function*>>> m_functionList;
    std::optional<Both<std::vector<Flow*>>> m_flowList;
    std::optional<Both<std::vector<TextBox*>>> m_textBoxList;
    std::optional<Both<Workspace>> m_workspace;
};

} // namespace libQuend
