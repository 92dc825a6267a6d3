#pragma once

#include "flowtype.h"
#include "functionalmodelitem.h"
#include "point.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace libQuend {

class Function;

/// A flow (arrow) from a function or a free point to a function or a free point.
/// It leaves a function at its right edge and enters one at its left edge.
/// Once registered with FunctionalModel::addFlow the model owns it: remove it with
/// FunctionalModel::removeFlow, never delete it yourself. Deleting a flow takes it out of
/// its functions' lists.
class Flow : public virtual FunctionalModelItem
{
public:
    explicit Flow(FunctionalModel* model);
    Flow(FunctionalModel* model, FlowType type, Function* from, Function* to);
    Flow(FunctionalModel* model, FlowType type, Function* from, const Point& end);
    Flow(FunctionalModel* model, FlowType type, const Point& start, Function* to);
    Flow(FunctionalModel* model, FlowType type, const Point& start, const Point& end);
    /// A flow with a given polyline (start first, end last); a null function leaves that end
    /// free at the polyline's first (last) point. The polyline is kept as the flow's route for
    /// as long as its ends stay where the polyline puts them.
    Flow(FunctionalModel* model, FlowType type, Function* from, Function* to, std::vector<Point> points);
    ~Flow() override;

    /// True for the names a flow's own data takes in its element of a model file (ends, kind,
    /// name, description, label placement): no user attribute is written or read under one.
    static bool isOwnAttributeName(const std::string& name);

    /// Attaches the start to a function's right edge; null detaches it, leaving the start
    /// free where it is.
    void connectFrom(Function* function);
    /// Frees the start at a point.
    void connectFrom(const Point& point);
    /// Attaches the end to a function's left edge; null detaches it, leaving the end free
    /// where it is.
    void connectTo(Function* function);
    /// Frees the end at a point.
    void connectTo(const Point& point);

    /// Moves the flow with elements being moved together: its free ends (when `freeEnds`)
    /// and, when `whole` (both its ends move), the inner points a manual polyline keeps and a
    /// description placed by hand.
    void moveBy(const Point& offset, bool freeEnds, bool whole);

    Function* getPreviousFunction() const { return m_previous; }
    Function* getNextFunction() const { return m_next; }
    /// Where the flow starts: the port on its previous function, or its free start point.
    Point getPreviousPoint() const;
    /// Where the flow ends: the port on its next function, or its free end point.
    Point getNextPoint() const;
    /// The first polyline point (getPreviousPoint while the polyline is empty).
    Point getStartPoint() const;
    /// The last polyline point (getNextPoint while the polyline is empty).
    Point getEndPoint() const;
    /// The flow's position is its first polyline point.
    Point getPosition() const { return getStartPoint(); }

    /// The polyline in scene units, start first and end last.
    const std::vector<Point>& getPoints() const { return m_points; }

    void setType(FlowType type);
    FlowType getType() const { return m_type; }
    void setName(const std::string& name);
    const std::string& getName() const { return m_name; }
    void setDescription(const std::string& description);
    const std::string& getDescription() const { return m_description; }

    /// Where the description is shown, scene units; (0, 0) when never placed.
    void setTextPosition(const Point& position);
    Point getTextPosition() const { return m_textPosition; }

    virtual void setDisplayText(bool display);
    bool getDisplayText() const { return m_displayText; }
    void setTextMovable(bool movable);
    bool getTextMovable() const { return m_textMovable; }
    /// The description stands where the user put it, not where it is shown by default.
    bool hasPlacedText() const { return m_textMovable && m_textPosition != Point(0, 0); }
    /// A manual flow keeps its inner points; routing moves only its two ends. A flow made
    /// with a given polyline is treated as manual until this is first called, so that the
    /// polyline survives while the rest of a model is being built around it.
    void setManualAdjust(bool manual);
    bool getManualAdjust() const { return m_manualAdjust; }

protected:
    // Subclasses edit these in place (the polyline above all); after changing an end
    // function directly, call the connect operations instead where possible.
    Function* m_previous = nullptr;
    Function* m_next = nullptr;
    Point m_previousPoint;
    Point m_nextPoint;
    std::vector<Point> m_points;
    bool m_displayText = false;
    bool m_textMovable = false;
    bool m_manualAdjust = false;

private:
    friend class ChangeRecord;
    friend class Function;
    friend class FunctionalModel;
    friend class Router;

    // Sets the flag, keeping the model's count of flows that show their text.
    void storeDisplayText(bool display);
    void attachFrom(Function* function);
    void attachTo(Function* function);
    // Routes this flow and the flows sharing its functions' sides, now that it is attached.
    void attached();

    FlowType m_type = Untyped;
    // The ends the polyline was last computed for; see FunctionalModel::updateLines.
    Point m_routedFrom;
    Point m_routedTo;
    bool m_routedManual = false;
    bool m_routeValid = false;
    // Where the flow waits in its model's list of flows to route when the open batch ends.
    static constexpr std::size_t NotPending = std::size_t(-1);
    std::size_t m_pendingSlot = NotPending;
    bool m_polylineGiven = false;
    std::string m_name;
    std::string m_description;
    Point m_textPosition;
    bool m_registered = false;
    // Its place in the model's list of flows while listed, and its rank there (see Function).
    std::list<Flow*>::iterator m_place;
    bool m_listed = false;
    std::uint64_t m_listOrder = 0;
};

} // namespace libQuend
