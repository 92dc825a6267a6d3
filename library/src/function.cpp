/*
 * Keeps a function box's place, size and ordered lists of input and output flows, which it links
 * to but does not own. A setter that finds no change returns early; otherwise it tells the model
 * while the old state is still in place, then changes it, and a registered box finally reports its
 * new geometry so that routes can follow. The order of a flow list decides where its flows meet
 * the box, so removing one flow shifts the ports of the others.
 */
#include "libQuend/function.h"

#include "libQuend/flow.h"
#include "libQuend/functionalmodel.h"

#include <algorithm>
#include <set>

namespace libQuend {

bool Function::isOwnAttributeName(const std::string& name)
{
    static const std::set<std::string> own = {"x", "y", "functionality", "width", "height", "primary_input"};
    return own.count(name) != 0;
}

Function::Function(FunctionalModel* model)
    : FunctionalModelItem(model)
    , m_width(FunctionalModel::DefaultFunctionWidth)
    , m_height(FunctionalModel::DefaultFunctionHeight)
{
}

Function::~Function()
{
    // Flows outlive their functions: leave their ends free where they are.
    while (!m_inputs.empty())
        removeInputFlow(m_inputs.front());
    while (!m_outputs.empty())
        removeOutputFlow(m_outputs.front());
    // Both lists are empty by now, so the model finds no flows of this box to refresh and redoes
    // only routes near its old area.
    if (m_registered && getModel())
        getModel()->functionDestroyed(this);
}

void Function::setPosition(const Point& position)
{
    if (position == m_position)
        return;
    if (getModel())
        getModel()->noteGeometry(this);
    // The old rectangle is kept because routes that looked at the vacated area must be redone as
    // well as those near the new one.
    const Rect before = getRect();
    m_position = position;
    if (m_registered && getModel())
        getModel()->functionGeometryChanged(this, before);
}

void Function::setSize(float width, float height)
{
    if (width == m_width && height == m_height)
        return;
    if (getModel())
        getModel()->noteGeometry(this);
    const Rect before = getRect();
    m_width = width;
    m_height = height;
    if (m_registered && getModel())
        getModel()->functionGeometryChanged(this, before);
}

void Function::setFunctionality(const std::string& functionality)
{
    if (functionality == m_functionality)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_functionality = functionality;
}

// A flow that is not among the inputs clears the primary input instead of setting it.
void Function::setPrimaryInputFlow(Flow* flow)
{
    const bool isInput = std::find(m_inputs.begin(), m_inputs.end(), flow) != m_inputs.end();
    Flow* primary = isInput ? flow : nullptr;
    if (primary == m_primaryInput)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_primaryInput = primary;
}

Flow* Function::getPrimaryOutputFlow() const
{
    return m_outputs.empty() ? nullptr : m_outputs.front();
}

// Drops the links on this side only: the flow's own ends stay as they are and nothing is
// re-routed, unlike in removeInputFlow and removeOutputFlow.
void Function::forgetFlow(Flow* flow)
{
    if (getModel()) {
        getModel()->noteGeometry(this);
        if (m_primaryInput == flow)
            getModel()->noteProperties(this);
    }
    m_inputs.remove(flow);
    m_outputs.remove(flow);
    if (m_primaryInput == flow)
        m_primaryInput = nullptr;
}

void Function::removeInputFlow(Flow* flow)
{
    auto it = std::find(m_inputs.begin(), m_inputs.end(), flow);
    if (it == m_inputs.end())
        return;
    if (FunctionalModel* model = getModel()) {
        model->noteGeometry(this);
        model->noteGeometry(flow);
        if (m_primaryInput == flow)
            model->noteProperties(this);
    }
    // The end point is read while the link still stands and then stored as the free end, so the
    // flow stays where it met the box.
    if (flow->m_next == this) {
        flow->m_nextPoint = flow->getEndPoint();
        flow->m_next = nullptr;
    }
    m_inputs.erase(it);
    if (m_primaryInput == flow)
        m_primaryInput = nullptr;
    if (getModel()) {
        // flowEndsChanged refreshes the functions the flow is still linked to, so this one needs
        // its own refresh: the flows left here have new ports.
        getModel()->flowEndsChanged(flow);
        getModel()->refreshFlowsOf(this);
    }
}

void Function::removeOutputFlow(Flow* flow)
{
    auto it = std::find(m_outputs.begin(), m_outputs.end(), flow);
    if (it == m_outputs.end())
        return;
    if (FunctionalModel* model = getModel()) {
        model->noteGeometry(this);
        model->noteGeometry(flow);
        if (m_primaryInput == flow)
            model->noteProperties(this);
    }
    if (flow->m_previous == this) {
        flow->m_previousPoint = flow->getStartPoint();
        flow->m_previous = nullptr;
    }
    m_outputs.erase(it);
    if (getModel()) {
        getModel()->flowEndsChanged(flow);
        getModel()->refreshFlowsOf(this);
    }
}

Point Function::getOutputPort(const Flow* flow) const
{
    return portOn(m_position.getX() + m_width, m_outputs, flow);
}

Point Function::getInputPort(const Flow* flow) const
{
    return portOn(m_position.getX(), m_inputs, flow);
}

// Spreads the ports evenly along the edge, clear of both corners: with height 60 and two flows the
// step is 20, which puts them at y + 20 and y + 40. A flow that is not in the list gets the middle
// of the edge.
Point Function::portOn(float edgeX, const std::list<Flow*>& flows, const Flow* flow) const
{
    std::size_t index = 0;
    for (const Flow* f : flows) {
        if (f == flow)
            break;
        ++index;
    }
    if (index == flows.size())
        return Point(edgeX, m_position.getY() + m_height / 2.0f);
    const float step = m_height / static_cast<float>(flows.size() + 1);
    return Point(edgeX, m_position.getY() + step * static_cast<float>(index + 1));
}

} // namespace libQuend
