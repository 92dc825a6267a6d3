#pragma once

#include "flowtype.h"
#include "point.h"
#include "rect.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace libQuend {

class ChangeRecord;
class Flow;
class Function;
class FunctionalModelItem;
class GuiInterface;
class PluginManager;
class Router;
class SpatialIndex;
class TextBox;

/// The model: owns every registered function and flow, keeps the text-box list, snaps,
/// routes flows and writes the model body of the document.
///
/// Ownership: addFunction(Function*) and addFlow(Flow*) hand the element to the model;
/// removeFunction / removeFlow delete it; the destructor deletes every flow, function and
/// text box still in the lists (flows first). The host interface is not owned.
class FunctionalModel
{
public:
    static constexpr float DefaultFunctionWidth = 80.0f;
    static constexpr float DefaultFunctionHeight = 40.0f;
    /// Smallest size resizeFunction gives a box.
    static constexpr unsigned MinimumFunctionSize = 20;
    /// Step of getSnapPoint while snapping is on.
    static constexpr float SnapStep = 10.0f;

    FunctionalModel(float width, float height, GuiInterface* gui);
    virtual ~FunctionalModel();

    FunctionalModel(const FunctionalModel&) = delete;
    FunctionalModel& operator=(const FunctionalModel&) = delete;

    /// A plain library function at the snapped point, registered; null when its box would
    /// overlap an existing function (a corner inside or on the edge of one).
    virtual Function* addFunction(Point point);
    /// Moves a registered function to the snapped point. Refused (false) when the new box
    /// would overlap another function; true when the position changed. Negative coordinates
    /// are raised to 0.
    virtual bool moveFunction(Function* function, Point point);
    /// Moves registered functions by one offset, as a group: each lands on its snapped point,
    /// the offset shrinks so that no box goes below 0, and a box that would overlap a
    /// function outside the group (or one of the group that stays) stays where it is. Their
    /// flows route once, after every box has moved. Returns the functions that moved.
    std::vector<Function*> moveFunctions(const std::vector<Function*>& functions, float dx, float dy);
    /// Unregisters and deletes a function (also one already taken out of m_functions).
    /// Flows still attached keep a free end where they were.
    virtual void removeFunction(Function* function);
    /// Sets a box's size; each side is at least MinimumFunctionSize. A registered box stops
    /// at a neighbour it would grow into (touching it at most), keeping as much of the asked
    /// size as it can; it never becomes smaller than the smaller of its old and asked size.
    virtual void resizeFunction(Function* function, unsigned width, unsigned height);
    /// Plain library flows, registered. Refused (null) for the same function at both ends,
    /// a free point inside the function's box, or two equal points.
    virtual Flow* addFlow(FlowType type, Function* from, Function* to);
    virtual Flow* addFlow(FlowType type, Function* from, Point end);
    virtual Flow* addFlow(FlowType type, Point start, Function* to);
    virtual Flow* addFlow(FlowType type, Point start, Point end);
    /// Calls sync() on every function, flow and text box, in that order.
    virtual void sync();

    /// Registers an element made by the caller; the model owns it from now on.
    /// A null pointer or an element already registered is ignored.
    void addFunction(Function* function);
    void addFlow(Flow* flow);
    /// Unregisters and deletes a flow; it is taken out of its functions' lists first.
    void removeFlow(Flow* flow);
    /// Puts a text box at the end of the list; the model owns it from now on.
    void addTextBox(TextBox* box);
    /// Takes a text box out of the list and deletes it.
    void removeTextBox(TextBox* box);

    /// While a record is given, every change to the model notes the state of what it changes
    /// first, and removals detach elements instead of deleting them (the model keeps them until
    /// it is destroyed, so the record can put them back). The record is not owned.
    void startRecording(ChangeRecord* record);
    /// Notes the after state of everything the record holds and stops recording.
    void stopRecording();
    ChangeRecord* recording() const { return m_recording; }
    /// Puts every element the record touched as it was before (after) the edit: lists, ends,
    /// polylines, routes, sizes and properties. Valid in the state the edit left (found) the
    /// model in, which an undo stack guarantees.
    void restore(const ChangeRecord& record, bool after);
    /// True for an element that was removed while recording and is kept for a record.
    bool isDetached(const FunctionalModelItem* element) const;

    /// Call before changing an element in place other than through the operations of the
    /// model and its elements (a view editing a polyline point, say).
    void noteGeometry(Function* function);
    void noteGeometry(Flow* flow);
    void noteGeometry(TextBox* box);
    void noteProperties(Function* function);
    void noteProperties(Flow* flow);
    void noteProperties(TextBox* box);
    /// The same for an element of any kind (attributes).
    void noteProperties(FunctionalModelItem* element);

    const std::list<Function*>& getFunctions() const { return m_functions; }
    const std::list<Flow*>& getFlows() const { return m_flows; }
    const std::list<TextBox*>& getTextBoxes() const { return m_textBoxes; }
    /// How many of the model's flows (in it or kept for its history) show their text.
    std::size_t countFlowsShowingText() const { return m_flowsShowingText; }
    /// Puts elements in the order of the model's list, those not in it after them in the order
    /// given; walks the elements only, not the list.
    void sortInListOrder(std::vector<Function*>& functions) const;
    void sortInListOrder(std::vector<Flow*>& flows) const;

    /// The first function in list order whose box contains the point, edges included.
    Function* getFunction(Point point) const;
    /// Every function whose box meets the area, edges included, in list order. Costs the
    /// boxes near the area, not all boxes.
    std::vector<Function*> getFunctionsMeeting(const Rect& area) const;
    /// The point on the snapping grid nearest to it; unchanged while snapping is off.
    Point getSnapPoint(Point point) const;
    void snapGrid(bool on) { m_snap = on; }
    bool gridSnapped() const { return m_snap; }

    void resizeModel(float width, float height);
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    /// Least workspace width (height) holding every function and flow point, rounded up.
    int calcMinWidth() const;
    int calcMinHeight() const;
    struct Extent
    {
        int width = 0;
        int height = 0;
    };
    /// Both of the above in one pass over the model.
    Extent calcMinExtent() const;

    /// Recomputes a flow's polyline: both ends follow their functions; a manual flow keeps
    /// its inner points, any other flow is routed around the function boxes (orthogonal,
    /// leaving its start and entering its end rightwards, clear of every box). The route
    /// depends only on the two end points and the boxes, never on other flows or on the
    /// order of earlier calls. Returns at once when neither its ends nor the boxes its
    /// route looked at changed since the last call.
    /// Works on unregistered flows (previews) too.
    void updateLines(Flow* flow);
    /// Between beginBatch and the matching endBatch (they nest), updateLines only notes the
    /// flow; endBatch brings every noted flow up to date once. Loading a model this way routes
    /// nothing whose stored polyline still fits its ends.
    void beginBatch()
    {
        if (m_batchDepth++ == 0)
            ++m_batchNumber;
    }
    void endBatch();
    /// A number that tells the outermost batch now open from every other one; 0 outside.
    std::uint64_t currentBatch() const { return m_batchDepth > 0 ? m_batchNumber : 0; }

    /// Number of flow routes computed so far (a second updateLines with nothing changed
    /// adds none).
    std::uint64_t getRouteCount() const;

    /// Long runs over the whole model (a batch that ends with thousands of flows to route)
    /// call this callback every step, so that a caller can keep its window alive meanwhile
    /// (and decide how often that is worth it). It must not change the model. None by default.
    void setProgressCallback(std::function<void()> callback) { m_progress = std::move(callback); }
    /// True while a callback is set: a long run may be handing events over halfway through.
    bool hasProgressCallback() const { return bool(m_progress); }
    /// Calls the progress callback, when there is one; for long runs outside the library too.
    void reportProgress() const
    {
        if (m_progress)
            m_progress();
    }

    /// The model body of the document: a <functionmodel> element holding every function,
    /// flow (with its flowpoints) and text box, each line indented by 4 spaces per level.
    /// Every text is escaped so that it reads back unchanged; invalid UTF-8 and characters
    /// XML cannot carry are replaced, never written raw.
    std::string outputToXml(unsigned indent) const;
    /// The same, appended to `out` (no copy of a large document).
    void appendXml(std::string& out, unsigned indent) const;
    /// Elements of this model to be written apart from the rest (a copy to the clipboard).
    struct ModelPart {
        std::vector<const Function*> functions;
        std::vector<const Flow*> flows;
        std::vector<const TextBox*> textBoxes;
    };
    /// A model body of just the part, in the same form: an end of a flow on a function that
    /// is not in the part is written free, where it is; the workspace is as large as the part
    /// reaches.
    void appendPartXml(std::string& out, unsigned indent, const ModelPart& part) const;

    /// Prints the router's tile structure to standard output: the plane in square tiles,
    /// one header line with the tile range and the numbers of boxes and routes, one legend
    /// line, then one line per tile row with one character per tile: '#' touched by a box,
    /// '.' free and read by no route, '1'-'9' free and read by that many routes (the routes a
    /// box placed there would re-route), '*' ten or more. The workspace and every box are
    /// covered, at most 160 tiles a side.
    void displayTiles() const;
    /// Writes the same text to a file; false when it cannot be written.
    bool outputTilesToFile(const std::string& path) const;

    PluginManager* getPluginManager() const { return m_pluginManager.get(); }
    GuiInterface* getGuiInterface() const { return m_gui; }

protected:
    /// Called just before the model changes a flow's polyline, so a view can record the
    /// old geometry.
    virtual void flowGeometryAboutToChange(Flow* flow) { (void)flow; }
    /// Called after a registered function's box moved or changed its size.
    virtual void functionBoxChanged(Function* function) { (void)function; }
    /// Called just before each change the model notes (an element, a link, a property, the
    /// workspace), whether a record is open or not.
    virtual void aboutToChange() {}
    /// Called when something is about to change while no record is open; a view that keeps
    /// an undo history opens one here (startRecording) so that no change goes unrecorded.
    virtual void changedOutsideRecording() {}

    // Subclasses read these directly; text boxes enter and leave m_textBoxes only so.
    // Functions and flows are changed only through the operations above.
    std::list<Function*> m_functions;
    std::list<Flow*> m_flows;
    std::list<TextBox*> m_textBoxes;

private:
    friend class Function;
    friend class Flow;

    void functionGeometryChanged(Function* function, const Rect& before);
    void rerouteAround(Function* function, const Rect* before, const Rect* after);
    // The flow whose route read where a box changed: noted while its route is still valid (an
    // undo gives that route back without routing), then marked for routing again. Null when
    // it was so marked already and waits for the end of the batch: a batch moving many boxes
    // finds such a route again at every box it passes.
    Flow* invalidateReader(const void* reader);
    // What updateLines does with a flow between these ends: nothing (its route stands), route
    // a stored route so that it joins the channel placement, keep the inner points of a
    // polyline fixed by hand or given whole, or route it anew.
    enum class LineUpdate { None, RouteStored, KeepInnerPoints, Route };
    LineUpdate lineUpdateOf(const Flow& flow, Point from, Point to) const;
    // The routes a batch's end is about to compute, computed together first (Router::prepare).
    void prepareRoutes(const std::vector<Flow*>& flows);
    // A route the router found between the boxes, not one fixed by hand or given whole: what it
    // read is what its polyline needs.
    static bool followsBoxes(const Flow* flow);
    void flowEndsChanged(Flow* flow);
    void refreshFlowsOf(Function* function);
    void flowDestroyed(Flow* flow, Function* previous, Function* next);
    void functionDestroyed(Function* function);
    bool overlapsOther(const Rect& rect, const Function* except) const;
    // Writes the elements given; flow ends on functions outside `ends` (when given) are free.
    template <typename Functions, typename Flows, typename TextBoxes>
    void appendXml(std::string& out, unsigned level, float width, float height, const Functions& functions,
                   const Flows& flows, const TextBoxes& textBoxes,
                   const std::unordered_set<const Function*>* ends) const;
    // Gives the flows whose polylines the router's last changes moved their new shapes.
    void settleRoutes();
    friend class SettleHold;
    // Recording: false when no record is open (after giving the view its chance to open one).
    bool recordingOpen();
    // An element that just joined its list, or is about to leave it (see ChangeRecord::ListStep).
    void noteListed(Function* function);
    void noteListed(Flow* flow);
    void noteUnlisting(Function* function);
    void noteUnlisting(Flow* flow);
    void noteTextBoxList();
    void noteWorkspace();
    bool isRecordable(const Function* function) const;
    bool isRecordable(const Flow* flow) const;
    bool isRecordable(const TextBox* box) const;
    // Notes an element that is about to join the model (or is in it).
    void noteJoining(Function* function);
    void noteJoining(Flow* flow);
    void noteJoining(TextBox* box);
    void detachFunction(Function* function);
    void detachFlow(Flow* flow);
    // Puts an element in its list before `next` (null, or one not listed: at the end) with the
    // rank given, and takes it out.
    void enlist(Function* function, Function* next, std::uint64_t order);
    void enlist(Flow* flow, Flow* next, std::uint64_t order);
    void delist(Function* function);
    void delist(Flow* flow);
    template <typename Element>
    static void enlistIn(std::list<Element*>& list, Element* element, Element* next, std::uint64_t order);
    template <typename Element>
    static void delistFrom(std::list<Element*>& list, Element* element);
    // Listed elements first, by rank; the others after them as they came.
    template <typename Element>
    static void sortListedFirst(std::vector<Element*>& elements);

    float m_width;
    float m_height;
    bool m_snap = false;
    bool m_destroying = false;
    GuiInterface* m_gui;
    std::unique_ptr<SpatialIndex> m_index;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<PluginManager> m_pluginManager;
    std::function<void()> m_progress;
    // The rank the next element joining the end of its list takes.
    std::uint64_t m_nextFunctionOrder = 0;
    std::uint64_t m_nextFlowOrder = 0;
    std::size_t m_flowsShowingText = 0;
    int m_batchDepth = 0;
    // Open operations that route flows; the outermost settles the routes once at its end.
    int m_settleHold = 0;
    std::uint64_t m_batchNumber = 0;
    // Flows to route when the batch ends, each once (its slot is kept in the flow); a flow
    // that leaves meanwhile leaves a null.
    std::vector<Flow*> m_pending;
    void notePending(Flow* flow);
    void dropPending(Flow* flow);
    // Stored routes the router never computed, routed on arrival, each with the polyline it came
    // with (see updateLines and keepStoredRoutes).
    std::vector<std::pair<Flow*, std::vector<Point>>> m_storedRoutes;
    void keepStoredRoutes();
    ChangeRecord* m_recording = nullptr;
    bool m_openingRecord = false;
    // Elements out of the model, kept for its records; each knows its slot here, so that
    // thousands leaving or coming back cost no hashing.
    std::vector<FunctionalModelItem*> m_detached;
    void keepDetached(FunctionalModelItem* element);
    void dropDetached(FunctionalModelItem* element);
};

} // namespace libQuend
