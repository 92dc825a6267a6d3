#pragma once

#include "functionalmodelitem.h"
#include "point.h"
#include "rect.h"

#include <cstdint>
#include <list>
#include <string>

namespace libQuend {

class Flow;

/// A function box. Position is the top-left corner in scene units; a new function is
/// FunctionalModel::DefaultFunctionWidth x DefaultFunctionHeight (80 x 40).
/// Once registered with FunctionalModel::addFunction the model owns it: remove it with
/// FunctionalModel::removeFunction, never delete it yourself. Deleting an unregistered
/// function detaches every flow still attached to it, leaving those ends free where they were.
class Function : public virtual FunctionalModelItem
{
public:
    explicit Function(FunctionalModel* model);
    ~Function() override;

    /// True for the names a function's own data takes in its element of a model file
    /// (position, size, functionality, primary input): no user attribute is written or read
    /// under one of them.
    static bool isOwnAttributeName(const std::string& name);

    /// Moves the box; a registered function tells its model, which re-routes its flows.
    /// No snapping or overlap test here: FunctionalModel::moveFunction does those.
    void setPosition(const Point& position);
    Point getPosition() const { return m_position; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    Rect getRect() const { return Rect{m_position.getX(), m_position.getY(), m_width, m_height}; }
    /// True while the function is in its model's list (between addFunction and removal).
    bool isRegistered() const { return m_registered; }

    void setFunctionality(const std::string& functionality);
    const std::string& getFunctionality() const { return m_functionality; }

    /// The primary input must be one of the input flows; anything else (null included)
    /// clears it.
    void setPrimaryInputFlow(Flow* flow);
    Flow* getPrimaryInputFlow() const { return m_primaryInput; }
    /// The first output flow, or null when there is none.
    Flow* getPrimaryOutputFlow() const;

    std::list<Flow*> getInputFlows() const { return m_inputs; }
    std::list<Flow*> getOutputFlows() const { return m_outputs; }
    /// The same lists without a copy; valid until the function's flows change, so a caller
    /// that adds or removes flows while it walks one takes a copy instead.
    const std::list<Flow*>& inputFlows() const { return m_inputs; }
    const std::list<Flow*>& outputFlows() const { return m_outputs; }

    /// Takes the flow out of the list and, when the flow still ends (starts) here, leaves
    /// that end free at its current point. A flow not in the list is ignored.
    void removeInputFlow(Flow* flow);
    void removeOutputFlow(Flow* flow);

    /// Where the flow attaches: outputs on the right edge, inputs on the left edge, spread
    /// evenly along it in list order. A flow not attached on that side gets the edge's middle.
    Point getOutputPort(const Flow* flow) const;
    Point getInputPort(const Flow* flow) const;

private:
    friend class ChangeRecord;
    friend class Flow;
    friend class FunctionalModel;

    void setSize(float width, float height);
    // Drops a dying flow from every list, quietly.
    void forgetFlow(Flow* flow);
    Point portOn(float edgeX, const std::list<Flow*>& flows, const Flow* flow) const;

    Point m_position;
    float m_width;
    float m_height;
    std::string m_functionality;
    Flow* m_primaryInput = nullptr;
    std::list<Flow*> m_inputs;
    std::list<Flow*> m_outputs;
    bool m_registered = false;
    // Its place in the model's list of functions while listed, and its rank there: the list
    // runs in rising rank, so that ranks order a few functions without walking the list.
    std::list<Function*>::iterator m_place;
    bool m_listed = false;
    std::uint64_t m_listOrder = 0;
};

} // namespace libQuend
