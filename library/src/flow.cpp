/*
 * Keeps both sides of a connection in step: the flow's previous and next function, and those
 * functions' lists of outputs and inputs. A change follows one order: the model is told with
 * noteGeometry or noteProperties while the old values still stand, then the members change, then
 * flowEndsChanged has the lines redone where the ends moved. Setters leave early on an equal
 * value, so such a call notes nothing. Without a model a flow still gets a straight line at
 * construction.
 */
#include "libQuend/flow.h"

#include "libQuend/function.h"
#include "libQuend/functionalmodel.h"

#include <algorithm>
#include <set>

namespace libQuend {

bool Flow::isOwnAttributeName(const std::string& name)
{
    static const std::set<std::string> own = {"prev_x", "prev_y", "next_x", "next_y", "type", "manual_flow",
                                              "description", "name", "manual_text", "text_x", "text_y",
                                              "display_text"};
    return own.count(name) != 0;
}

Flow::Flow(FunctionalModel* model)
    : FunctionalModelItem(model)
{
}

Flow::Flow(FunctionalModel* model, FlowType type, Function* from, Function* to)
    : FunctionalModelItem(model)
    , m_type(type)
{
    // Both ends are attached before attached() runs, so the line is computed with both ports
    // known.
    attachFrom(from);
    attachTo(to);
    attached();
}

Flow::Flow(FunctionalModel* model, FlowType type, Function* from, const Point& end)
    : FunctionalModelItem(model)
    , m_type(type)
{
    attachFrom(from);
    m_nextPoint = end;
    attached();
}

Flow::Flow(FunctionalModel* model, FlowType type, const Point& start, Function* to)
    : FunctionalModelItem(model)
    , m_type(type)
{
    m_previousPoint = start;
    attachTo(to);
    attached();
}

Flow::Flow(FunctionalModel* model, FlowType type, const Point& start, const Point& end)
    : FunctionalModelItem(model)
    , m_type(type)
{
    m_previousPoint = start;
    m_nextPoint = end;
    attached();
}

Flow::Flow(FunctionalModel* model, FlowType type, Function* from, Function* to, std::vector<Point> points)
    : FunctionalModelItem(model)
    , m_points(std::move(points))
    , m_type(type)
{
    // A single point sets both free ends but is no polyline: the line is still computed. From two
    // points on, the polyline counts as a valid route, and the model keeps it while the ports
    // match its ends.
    if (!m_points.empty()) {
        m_previousPoint = m_points.front();
        m_nextPoint = m_points.back();
    }
    m_polylineGiven = m_points.size() >= 2;
    if (m_polylineGiven) {
        m_routedFrom = m_points.front();
        m_routedTo = m_points.back();
        m_routeValid = true;
    }
    attachFrom(from);
    attachTo(to);
    attached();
}

Flow::~Flow()
{
    storeDisplayText(false);
    // The ends are copied because flowDestroyed needs them after the members are cleared, to
    // refresh the other flows of both functions.
    Function* previous = m_previous;
    Function* next = m_next;
    if (previous)
        previous->forgetFlow(this);
    if (next)
        next->forgetFlow(this);
    m_previous = m_next = nullptr;
    if (getModel())
        getModel()->flowDestroyed(this, previous, next);
}

// Does not leave an earlier function's list; connectFrom does that first. Both notes come before
// the change, as the link is recorded on both sides.
void Flow::attachFrom(Function* function)
{
    if (FunctionalModel* model = getModel()) {
        model->noteGeometry(this);
        model->noteGeometry(function);
    }
    m_previous = function;
    if (function)
        function->m_outputs.push_back(this);
}

void Flow::attachTo(Function* function)
{
    if (FunctionalModel* model = getModel()) {
        model->noteGeometry(this);
        model->noteGeometry(function);
    }
    m_next = function;
    if (function)
        function->m_inputs.push_back(this);
}

void Flow::attached()
{
    FunctionalModel* model = getModel();
    // There is no router to ask: the line runs straight between the ends, unless a polyline was
    // given.
    if (!model) {
        if (m_points.size() < 2)
            m_points = {getPreviousPoint(), getNextPoint()};
        return;
    }
    model->updateLines(this);
    // One more flow on a function can shift the ports of the others, so their lines are brought up
    // to date too.
    if (m_previous)
        model->refreshFlowsOf(m_previous);
    if (m_next)
        model->refreshFlowsOf(m_next);
}

void Flow::connectFrom(Function* function)
{
    if (function == m_previous)
        return;
    if (m_previous)
        m_previous->removeOutputFlow(this); // leaves the start free where it was
    if (function) {
        attachFrom(function);
        if (getModel())
            getModel()->flowEndsChanged(this);
    }
}

// The order matters: removeOutputFlow leaves the start where it was, and the given point must
// overwrite that.
void Flow::connectFrom(const Point& point)
{
    if (m_previous)
        m_previous->removeOutputFlow(this);
    if (getModel())
        getModel()->noteGeometry(this);
    m_previousPoint = point;
    if (getModel())
        getModel()->flowEndsChanged(this);
}

void Flow::connectTo(Function* function)
{
    if (function == m_next)
        return;
    if (m_next)
        m_next->removeInputFlow(this);
    if (function) {
        attachTo(function);
        if (getModel())
            getModel()->flowEndsChanged(this);
    }
}

void Flow::connectTo(const Point& point)
{
    if (m_next)
        m_next->removeInputFlow(this);
    if (getModel())
        getModel()->noteGeometry(this);
    m_nextPoint = point;
    if (getModel())
        getModel()->flowEndsChanged(this);
}

void Flow::moveBy(const Point& offset, bool freeEnds, bool whole)
{
    // Inner points are moved only where they are kept; otherwise the router finds them. Of 4
    // points, 1 and 2 move, while the outer ones follow from the ends.
    const bool innerPointsMove = whole && (m_manualAdjust || m_polylineGiven) && m_points.size() > 2;
    const bool textMoves = whole && hasPlacedText();
    const bool endsMove = freeEnds && (!m_previous || !m_next);
    if (!endsMove && !innerPointsMove && !textMoves)
        return;
    if (getModel())
        getModel()->noteGeometry(this);
    if (innerPointsMove)
        for (std::size_t i = 1; i + 1 < m_points.size(); ++i)
            m_points[i] = m_points[i] + offset;
    if (textMoves)
        m_textPosition = m_textPosition + offset;
    if (freeEnds && !m_previous)
        m_previousPoint = m_previousPoint + offset;
    if (freeEnds && !m_next)
        m_nextPoint = m_nextPoint + offset;
    if (getModel())
        getModel()->flowEndsChanged(this);
}

void Flow::setType(FlowType type)
{
    if (type == m_type)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_type = type;
}

void Flow::setName(const std::string& name)
{
    if (name == m_name)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_name = name;
}

void Flow::setDescription(const std::string& description)
{
    if (description == m_description)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_description = description;
}

void Flow::setTextPosition(const Point& position)
{
    if (position == m_textPosition)
        return;
    if (getModel())
        getModel()->noteGeometry(this);
    m_textPosition = position;
}

void Flow::setDisplayText(bool display)
{
    if (display == m_displayText)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    storeDisplayText(display);
}

// Keeps the model's count in step: with 3 flows showing text, hiding one gives 2, and an equal
// value leaves it alone. It notes no change, so it also serves the destructor and the restoring of
// states.
void Flow::storeDisplayText(bool display)
{
    if (display != m_displayText && getModel()) {
        std::size_t& shown = getModel()->m_flowsShowingText;
        shown = display ? shown + 1 : shown - 1;
    }
    m_displayText = display;
}

void Flow::setTextMovable(bool movable)
{
    if (movable == m_textMovable)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_textMovable = movable;
}

// An equal value still counts after a polyline was given, since the call settles what the flow is.
// Both notes are needed: m_manualAdjust belongs to the properties, m_polylineGiven to the
// geometry. The line itself changes only at the next updateLines.
void Flow::setManualAdjust(bool manual)
{
    if (manual == m_manualAdjust && !m_polylineGiven)
        return;
    if (getModel()) {
        getModel()->noteProperties(this);
        getModel()->noteGeometry(this);
    }
    m_manualAdjust = manual;
    m_polylineGiven = false;
}

// An attached end is asked from the function each time; the stored point counts only for a free
// end.
Point Flow::getPreviousPoint() const
{
    return m_previous ? m_previous->getOutputPort(this) : m_previousPoint;
}

Point Flow::getNextPoint() const
{
    return m_next ? m_next->getInputPort(this) : m_nextPoint;
}

// The start of the line as last computed, which can differ from getPreviousPoint while a batch
// holds back the routing.
Point Flow::getStartPoint() const
{
    return m_points.empty() ? getPreviousPoint() : m_points.front();
}

Point Flow::getEndPoint() const
{
    return m_points.empty() ? getNextPoint() : m_points.back();
}

} // namespace libQuend
