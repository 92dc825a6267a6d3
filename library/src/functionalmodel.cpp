#include "libQuend/functionalmodel.h"

#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/managedplugin.h"
#include "libQuend/pluginmanager.h"
#include "libQuend/textbox.h"
#include "router.h"
#include "spatialindex.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <utility>

namespace libQuend {

namespace {

// True when a corner of inner lies strictly inside outer: the reader's test for a box that
// lands on one read before it.
bool hasCornerInside(const Rect& outer, const Rect& inner)
{
    const auto inside = [&outer](float x, float y) {
        return x > outer.left() && x < outer.right() && y > outer.top() && y < outer.bottom();
    };
    return inside(inner.left(), inner.top()) || inside(inner.right(), inner.top()) || inside(inner.left(), inner.bottom())
        || inside(inner.right(), inner.bottom());
}

// True when either box has a corner strictly inside the other: the later of the two in a file
// would not be read.
bool tangled(const Rect& a, const Rect& b)
{
    return hasCornerInside(a, b) || hasCornerInside(b, a);
}

// The rectangle around both, when it is hardly larger than the two (they overlap or nearly
// do) and reaches every edge of them exactly in single precision.
bool closeEnoughToJoin(const Rect& a, const Rect& b, Rect& both)
{
    const float left = std::min(a.left(), b.left()), top = std::min(a.top(), b.top());
    const float right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    both = Rect{left, top, right - left, bottom - top};
    return both.width <= a.width + b.width && both.height <= a.height + b.height && both.right() >= right
        && both.bottom() >= bottom;
}

} // namespace

// Routing several flows in one operation: the channels they share are placed once, at the end.
class SettleHold
{
public:
    explicit SettleHold(FunctionalModel& model) : m_model(model) { ++m_model.m_settleHold; }
    ~SettleHold()
    {
        if (--m_model.m_settleHold == 0)
            m_model.settleRoutes();
    }
    SettleHold(const SettleHold&) = delete;
    SettleHold& operator=(const SettleHold&) = delete;

private:
    FunctionalModel& m_model;
};

FunctionalModel::FunctionalModel(float width, float height, GuiInterface* gui)
    : m_width(width)
    , m_height(height)
    , m_gui(gui)
    , m_index(std::make_unique<SpatialIndex>())
    , m_router(std::make_unique<Router>())
    , m_pluginManager(std::make_unique<PluginManager>())
{
}

FunctionalModel::~FunctionalModel()
{
    // Plugins may hold pointers into the model: unload them while it is whole.
    m_pluginManager.reset();
    m_destroying = true;
    m_recording = nullptr;
    for (Flow* flow : std::list<Flow*>(m_flows))
        delete flow;
    m_flows.clear();
    for (Function* function : std::list<Function*>(m_functions))
        delete function;
    m_functions.clear();
    const std::vector<FunctionalModelItem*> detached = std::exchange(m_detached, {});
    for (FunctionalModelItem* element : detached) {
        // Kept only for records: no links left to follow.
        if (auto* flow = dynamic_cast<Flow*>(element))
            flow->m_previous = flow->m_next = nullptr;
        else if (auto* function = dynamic_cast<Function*>(element))
            function->m_inputs.clear(), function->m_outputs.clear();
    }
    for (FunctionalModelItem* element : detached)
        delete element;
    for (TextBox* box : std::list<TextBox*>(m_textBoxes))
        delete box;
    m_textBoxes.clear();
}

Function* FunctionalModel::addFunction(Point point)
{
    point = getSnapPoint(point);
    auto* function = new Function(this);
    function->setPosition(point);
    const float w = function->getWidth(), h = function->getHeight();
    const Point corners[] = {point, point + Point(w, 0), point + Point(0, h), point + Point(w, h)};
    for (const Point& corner : corners) {
        if (getFunction(corner)) {
            delete function;
            return nullptr;
        }
    }
    addFunction(function);
    return function;
}

void FunctionalModel::addFunction(Function* function)
{
    if (!function || function->m_registered)
        return;
    noteJoining(function);
    dropDetached(function);
    function->m_registered = true;
    enlist(function, nullptr, m_nextFunctionOrder++);
    noteListed(function);
    const Rect rect = function->getRect();
    m_index->insert(function, rect);
    m_router->setBox(function, rect);
    rerouteAround(function, nullptr, &rect);
}

bool FunctionalModel::moveFunction(Function* function, Point point)
{
    if (!function)
        return false;
    point = getSnapPoint(point);
    point = Point(std::max(point.getX(), 0.0f), std::max(point.getY(), 0.0f));
    if (point == function->getPosition())
        return false;
    const Rect target{point.getX(), point.getY(), function->getWidth(), function->getHeight()};
    if (overlapsOther(target, function))
        return false;
    function->setPosition(point);
    return true;
}

std::vector<Function*> FunctionalModel::moveFunctions(const std::vector<Function*>& functions, float dx, float dy)
{
    // The group in the order given, each once; a sorted list tells who belongs (a hash set of a
    // whole large model costs more than sorting it).
    std::vector<Function*> group;
    group.reserve(functions.size());
    for (Function* function : functions)
        if (function && function->m_registered)
            group.push_back(function);
    std::vector<const Function*> members(group.cbegin(), group.cend());
    std::sort(members.begin(), members.end());
    if (std::adjacent_find(members.begin(), members.end()) != members.end()) {
        // Named more than once: the first place counts.
        members.erase(std::unique(members.begin(), members.end()), members.end());
        std::unordered_set<const Function*> seen;
        std::vector<Function*> once;
        for (Function* function : group)
            if (seen.insert(function).second)
                once.push_back(function);
        group.swap(once);
    }
    const auto isMember = [&](const Function* f) { return std::binary_search(members.cbegin(), members.cend(), f); };
    for (const Function* function : group) {
        dx = std::max(dx, -function->getPosition().getX());
        dy = std::max(dy, -function->getPosition().getY());
    }

    struct Move {
        Function* function;
        Rect target;
        bool stays;
    };
    std::vector<Move> moves;
    moves.reserve(group.size());
    bool rigid = true;
    // A group of every function has no outsider to land on.
    const bool everything = group.size() == m_functions.size()
        && std::all_of(group.begin(), group.end(), [this](const Function* f) { return f->getModel() == this; });
    for (Function* function : group) {
        const Point from = function->getPosition();
        Point to = getSnapPoint(from + Point(dx, dy));
        to = Point(std::max(to.getX(), 0.0f), std::max(to.getY(), 0.0f));
        const Rect target{to.getX(), to.getY(), function->getWidth(), function->getHeight()};
        bool stays = to == from;
        if (!stays && !everything) {
            for (const Function* other : m_index->query(target))
                if (!isMember(other) && other->getRect().overlaps(target))
                    stays = true;
        }
        rigid = rigid && !stays && to == from + Point(dx, dy);
        moves.push_back({function, target, stays});
    }
    // Moved all by the same offset, the group keeps its own arrangement. Otherwise a member
    // that stays is an obstacle for the others (which may in turn have to stay), and snapping
    // boxes that were off the grid can bring two together. Boxes that overlapped already (a
    // stored box may cover a smaller one) do not hold each other back, unless one would land
    // with a corner inside the other where it had none: the reader would refuse it.
    for (bool changed = !rigid; changed;) {
        changed = false;
        SpatialIndex landing;
        std::unordered_map<const Function*, const Move*> moveOf;
        for (const Move& move : moves) {
            landing.insert(move.function, move.stays ? move.function->getRect() : move.target);
            moveOf[move.function] = &move;
        }
        for (Move& move : moves) {
            if (move.stays)
                continue;
            for (const Function* other : landing.query(move.target)) {
                const Move* theirs = moveOf[other];
                const Rect landed = theirs->stays ? other->getRect() : theirs->target;
                const Rect before = other->getRect(), own = move.function->getRect();
                const bool tangles = tangled(landed, move.target) && !tangled(before, own);
                if (other != move.function && landed.overlaps(move.target) && (!before.overlaps(own) || tangles)) {
                    move.stays = true;
                    changed = true;
                    break;
                }
            }
        }
    }

    std::vector<Function*> moved;
    beginBatch();
    if (everything)
        m_router->deferAllReaders();
    for (const Move& move : moves) {
        if (move.stays)
            continue;
        move.function->setPosition(Point(move.target.x, move.target.y));
        moved.push_back(move.function);
    }
    endBatch();
    return moved;
}

void FunctionalModel::removeFunction(Function* function)
{
    if (!function)
        return;
    if (recordingOpen())
        detachFunction(function); // kept for the record
    else
        delete function; // its destructor frees its flows' ends and unregisters it
}

void FunctionalModel::resizeFunction(Function* function, unsigned width, unsigned height)
{
    if (!function)
        return;
    // Sizes near the top of the unsigned range come from negative sizes cast by callers.
    const auto sensible = [](unsigned v) {
        if (v > 0x7FFFFFFFu)
            return MinimumFunctionSize;
        return std::max(v, MinimumFunctionSize);
    };
    float w = static_cast<float>(sensible(width)), h = static_cast<float>(sensible(height));
    if (function->m_registered) {
        // The box stops short of every neighbour its new size would reach into, so a model
        // never holds two overlapping boxes (the reader would refuse the later one). The box
        // never needs to shrink below the smaller of its old and its new size: that box lies
        // inside the old one, which overlapped nothing. Neighbours that the old box already
        // overlapped are left as they are.
        const Point origin = function->getPosition();
        const float lowW = std::min(w, function->getWidth()), lowH = std::min(h, function->getHeight());
        const Rect low{origin.getX(), origin.getY(), lowW, lowH};
        for (bool cut = true; cut;) {
            cut = false;
            const Rect target{origin.getX(), origin.getY(), w, h};
            for (const Function* other : m_index->query(target)) {
                const Rect box = other->getRect();
                if (other == function || !box.overlaps(target) || box.overlaps(low))
                    continue;
                // Whole units, touching the neighbour at most; one of the two always fits.
                const float cutW = std::floor(box.left() - origin.getX());
                const float cutH = std::floor(box.top() - origin.getY());
                const bool byWidth = cutW >= lowW, byHeight = cutH >= lowH;
                if (byWidth && (!byHeight || cutW * h >= w * cutH))
                    w = cutW;
                else if (byHeight)
                    h = cutH;
                else
                    continue;
                cut = true;
                break;
            }
        }
        // A neighbour the old box already overlapped does not stop it, nor one it could not stop
        // short of (the old box lies across its edge, in a damaged file), but the box must not
        // come to be refused by the reader where the old box was not: the reader refuses a box
        // with a corner inside one read before it (the model's list is the file's order), so
        // such a model would not read back whole. The old box itself is never refused anew.
        const auto refusedOnReading = [function](const Rect& mine, const Function* other, const Rect& box) {
            return function->m_listOrder < other->m_listOrder ? hasCornerInside(mine, box) : hasCornerInside(box, mine);
        };
        const auto tangles = [&](float width, float height) {
            const Rect target{origin.getX(), origin.getY(), width, height};
            for (const Function* other : m_index->query(target)) {
                const Rect box = other->getRect();
                if (other != function && refusedOnReading(target, other, box) && !refusedOnReading(low, other, box))
                    return true;
            }
            return false;
        };
        if (tangles(w, h)) {
            if (!tangles(lowW, h))
                w = lowW;
            else if (!tangles(w, lowH))
                h = lowH;
            else
                w = lowW, h = lowH;
        }
    }
    function->setSize(w, h);
}

Flow* FunctionalModel::addFlow(FlowType type, Function* from, Function* to)
{
    if (from && from == to)
        return nullptr;
    auto* flow = new Flow(this, type, from, to);
    addFlow(flow);
    return flow;
}

Flow* FunctionalModel::addFlow(FlowType type, Function* from, Point end)
{
    if (from && from->getRect().contains(end))
        return nullptr;
    auto* flow = new Flow(this, type, from, end);
    addFlow(flow);
    return flow;
}

Flow* FunctionalModel::addFlow(FlowType type, Point start, Function* to)
{
    if (to && to->getRect().contains(start))
        return nullptr;
    auto* flow = new Flow(this, type, start, to);
    addFlow(flow);
    return flow;
}

Flow* FunctionalModel::addFlow(FlowType type, Point start, Point end)
{
    if (start == end)
        return nullptr;
    auto* flow = new Flow(this, type, start, end);
    addFlow(flow);
    return flow;
}

void FunctionalModel::addFlow(Flow* flow)
{
    if (!flow || flow->m_registered)
        return;
    noteJoining(flow);
    dropDetached(flow);
    flow->m_registered = true;
    enlist(flow, nullptr, m_nextFlowOrder++);
    noteListed(flow);
}

void FunctionalModel::removeFlow(Flow* flow)
{
    if (!flow)
        return;
    if (recordingOpen())
        detachFlow(flow); // kept for the record
    else
        delete flow; // its destructor leaves its functions' lists and unregisters it
}

void FunctionalModel::sync()
{
    for (Function* f : std::list<Function*>(m_functions))
        f->sync();
    for (Flow* f : std::list<Flow*>(m_flows))
        f->sync();
    for (TextBox* t : std::list<TextBox*>(m_textBoxes))
        t->sync();
}

Function* FunctionalModel::getFunction(Point point) const
{
    Function* best = nullptr;
    std::uint64_t bestOrder = 0;
    for (Function* f : m_index->query(Rect{point.getX(), point.getY(), 0.0f, 0.0f})) {
        if (!f->getRect().contains(point))
            continue;
        if (!best || f->m_listOrder < bestOrder) {
            best = f;
            bestOrder = f->m_listOrder;
        }
    }
    return best;
}

std::vector<Function*> FunctionalModel::getFunctionsMeeting(const Rect& area) const
{
    std::vector<Function*> meeting;
    for (Function* f : m_index->query(area)) {
        const Rect box = f->getRect();
        if (box.left() <= area.right() && area.left() <= box.right() && box.top() <= area.bottom()
            && area.top() <= box.bottom())
            meeting.push_back(f);
    }
    sortInListOrder(meeting);
    return meeting;
}

bool FunctionalModel::overlapsOther(const Rect& rect, const Function* except) const
{
    for (const Function* f : m_index->query(rect))
        if (f != except && f->getRect().overlaps(rect))
            return true;
    return false;
}

Point FunctionalModel::getSnapPoint(Point point) const
{
    if (!m_snap)
        return point;
    return Point(std::round(point.getX() / SnapStep) * SnapStep, std::round(point.getY() / SnapStep) * SnapStep);
}

void FunctionalModel::resizeModel(float width, float height)
{
    if (width == m_width && height == m_height)
        return;
    noteWorkspace();
    m_width = width;
    m_height = height;
}

int FunctionalModel::calcMinWidth() const
{
    return calcMinExtent().width;
}

int FunctionalModel::calcMinHeight() const
{
    return calcMinExtent().height;
}

FunctionalModel::Extent FunctionalModel::calcMinExtent() const
{
    // A large model's lists are long and scattered in memory: walked once for both sides.
    float right = 0.0f, bottom = 0.0f;
    for (const Function* f : m_functions) {
        right = std::max(right, f->getPosition().getX() + f->getWidth());
        bottom = std::max(bottom, f->getPosition().getY() + f->getHeight());
    }
    for (const Flow* flow : m_flows) {
        for (const Point& p : flow->getPoints()) {
            right = std::max(right, p.getX());
            bottom = std::max(bottom, p.getY());
        }
    }
    for (const TextBox* box : m_textBoxes) {
        right = std::max(right, box->getPosition().getX());
        bottom = std::max(bottom, box->getPosition().getY());
    }
    const auto whole = [](float extent) {
        return std::isfinite(extent) ? static_cast<int>(std::ceil(std::min(extent, 1.0e9f))) : 0;
    };
    return Extent{whole(right), whole(bottom)};
}

void FunctionalModel::updateLines(Flow* flow)
{
    if (!flow || m_destroying)
        return;
    if (m_batchDepth > 0) {
        notePending(flow);
        return;
    }
    SettleHold hold(*this);
    const Point from = flow->getPreviousPoint();
    const Point to = flow->getNextPoint();
    const LineUpdate update = lineUpdateOf(*flow, from, to);
    if (update == LineUpdate::None)
        return;
    if (update == LineUpdate::RouteStored) {
        m_storedRoutes.emplace_back(flow, flow->m_points);
        m_router->route(flow, from, to);
        return;
    }
    noteGeometry(flow);
    flowGeometryAboutToChange(flow);
    if (update == LineUpdate::KeepInnerPoints) {
        flow->m_points.front() = from;
        flow->m_points.back() = to;
        m_router->forget(flow); // its inner points do not depend on the boxes
    } else {
        flow->m_points = m_router->route(flow, from, to);
    }
    flow->m_routedFrom = from;
    flow->m_routedTo = to;
    flow->m_routedManual = flow->getManualAdjust();
    flow->m_routeValid = true;
}

FunctionalModel::LineUpdate FunctionalModel::lineUpdateOf(const Flow& flow, Point from, Point to) const
{
    const bool manual = flow.getManualAdjust();
    if (flow.m_routeValid && flow.m_routedFrom == from && flow.m_routedTo == to && flow.m_routedManual == manual
        && flow.m_points.size() >= 2) {
        // A stored route the router never computed (read from a file) is routed all the same, so
        // that the channels it shares are placed with it; it keeps its stored polyline, which the
        // routing must give back once the routes are settled (keepStoredRoutes).
        return !manual && !flow.m_polylineGiven && !m_router->isReader(&flow) ? LineUpdate::RouteStored
                                                                               : LineUpdate::None;
    }
    // A polyline handed in (read from a file) keeps its inner points like a manual one until
    // the caller says what the flow is.
    if ((manual || flow.m_polylineGiven) && flow.m_points.size() >= 2)
        return LineUpdate::KeepInnerPoints;
    return LineUpdate::Route;
}

void FunctionalModel::prepareRoutes(const std::vector<Flow*>& flows)
{
    if (flows.size() < Router::PrepareAtLeast)
        return;
    std::vector<Router::Request> requests;
    requests.reserve(flows.size());
    for (const Flow* flow : flows) {
        if (!flow)
            continue;
        const Point from = flow->getPreviousPoint();
        const Point to = flow->getNextPoint();
        const LineUpdate update = lineUpdateOf(*flow, from, to);
        if (update == LineUpdate::Route || update == LineUpdate::RouteStored)
            requests.push_back(Router::Request{flow, from, to});
    }
    m_router->prepare(requests);
}

void FunctionalModel::endBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    SettleHold hold(*this);
    std::vector<const void*> readers;
    m_router->readersOf(m_router->takeDeferredAreas(), readers);
    for (const void* reader : readers) {
        if (Flow* flow = invalidateReader(reader))
            notePending(flow);
    }
    std::vector<Flow*> pending;
    pending.swap(m_pending);
    prepareRoutes(pending);
    for (Flow* flow : pending) {
        if (flow) {
            flow->m_pendingSlot = Flow::NotPending;
            updateLines(flow);
        }
        reportProgress();
    }
    m_router->clearPrepared();
}

void FunctionalModel::notePending(Flow* flow)
{
    if (flow->m_pendingSlot != Flow::NotPending)
        return;
    flow->m_pendingSlot = m_pending.size();
    m_pending.push_back(flow);
}

void FunctionalModel::dropPending(Flow* flow)
{
    const std::size_t slot = flow->m_pendingSlot;
    if (slot < m_pending.size() && m_pending[slot] == flow)
        m_pending[slot] = nullptr;
    flow->m_pendingSlot = Flow::NotPending;
}

void FunctionalModel::settleRoutes()
{
    if (m_destroying)
        return;
    std::vector<const void*> moved;
    m_router->settle(moved);
    for (const void* owner : moved) {
        Flow* flow = static_cast<Flow*>(const_cast<void*>(owner));
        const std::vector<Point>& path = m_router->path(owner);
        if (path.size() < 2 || path == flow->m_points)
            continue;
        noteGeometry(flow);
        flowGeometryAboutToChange(flow);
        flow->m_points = path;
    }
    if (!m_storedRoutes.empty())
        keepStoredRoutes();
}

// Stored routes that all came out of the routing as stored (a model saved by this router) stay
// routed: edits place their channels as if the model had been routed anew. One that came out
// otherwise (a model saved elsewhere) means that the stored routes were not found this way:
// they all go back to their stored polylines, watched for box changes near them, and take no
// part in the placement of channels.
void FunctionalModel::keepStoredRoutes()
{
    const std::vector<std::pair<Flow*, std::vector<Point>>> stored = std::exchange(m_storedRoutes, {});
    const bool asStored = std::all_of(stored.begin(), stored.end(), [this](const auto& entry) {
        return m_router->path(entry.first) == entry.second;
    });
    if (asStored)
        return;
    for (const auto& [flow, polyline] : stored) {
        if (flow->m_points != polyline) {
            noteGeometry(flow);
            flowGeometryAboutToChange(flow);
            flow->m_points = polyline;
        }
        m_router->reinstate(flow, nullptr);
        m_router->watch(flow, polyline);
    }
    // The routes the router found place their channels again without them.
    settleRoutes();
}

std::uint64_t FunctionalModel::getRouteCount() const
{
    return m_router->getRouteCount();
}

void FunctionalModel::functionGeometryChanged(Function* function, const Rect& before)
{
    if (m_destroying)
        return;
    const Rect after = function->getRect();
    if (function->m_registered) {
        m_index->update(function, after);
        m_router->setBox(function, after);
        // Every route is found when the batch ends: none is looked up box by box.
        if (m_router->allReadersDeferred())
            refreshFlowsOf(function);
        else
            rerouteAround(function, &before, &after);
        functionBoxChanged(function);
    } else {
        refreshFlowsOf(function);
    }
}

// Re-routes the function's own flows (their ports moved) and every route whose computation
// looked at the box's old or new area; no other route can differ.
void FunctionalModel::rerouteAround(Function* function, const Rect* before, const Rect* after)
{
    SettleHold hold(*this);
    std::vector<const void*> readers;
    // A box moved a little covers nearly the same tiles before and after: the area around both
    // is looked at once, so that a route that read both is met once.
    Rect both;
    if (before && after && closeEnoughToJoin(*before, *after, both)) {
        m_router->readersOf(both, readers);
    } else {
        if (before)
            m_router->readersOf(*before, readers);
        if (after)
            m_router->readersOf(*after, readers);
    }
    std::vector<Flow*> affected;
    affected.reserve(readers.size());
    for (const void* reader : readers) {
        if (Flow* flow = invalidateReader(reader))
            affected.push_back(flow);
    }
    refreshFlowsOf(function);
    for (Flow* flow : affected)
        updateLines(flow); // a flow routed just above is valid again and returns at once
}

Flow* FunctionalModel::invalidateReader(const void* reader)
{
    Flow* flow = static_cast<Flow*>(const_cast<void*>(reader));
    if (!flow->m_routeValid && flow->m_pendingSlot != Flow::NotPending)
        return nullptr;
    noteGeometry(flow);
    flow->m_routeValid = false;
    return flow;
}

bool FunctionalModel::followsBoxes(const Flow* flow)
{
    return !flow->m_manualAdjust && !flow->m_polylineGiven && flow->m_points.size() >= 2;
}

void FunctionalModel::refreshFlowsOf(Function* function)
{
    if (m_destroying)
        return;
    SettleHold hold(*this);
    if (m_batchDepth > 0) {
        // Only noted for the end of the batch: the lists stay as they are meanwhile, and a
        // deletion of thousands of links would copy them at each.
        for (Flow* flow : function->m_inputs)
            notePending(flow);
        for (Flow* flow : function->m_outputs)
            notePending(flow);
        return;
    }
    for (Flow* flow : std::list<Flow*>(function->m_inputs))
        updateLines(flow);
    for (Flow* flow : std::list<Flow*>(function->m_outputs))
        updateLines(flow);
}

void FunctionalModel::flowEndsChanged(Flow* flow)
{
    if (m_destroying)
        return;
    SettleHold hold(*this);
    updateLines(flow);
    if (flow->m_previous)
        refreshFlowsOf(flow->m_previous);
    if (flow->m_next)
        refreshFlowsOf(flow->m_next);
}

template <typename Element>
void FunctionalModel::enlistIn(std::list<Element*>& list, Element* element, Element* next, std::uint64_t order)
{
    element->m_place = list.insert(next && next->m_listed ? next->m_place : list.end(), element);
    element->m_listed = true;
    element->m_listOrder = order;
}

template <typename Element>
void FunctionalModel::delistFrom(std::list<Element*>& list, Element* element)
{
    if (!element->m_listed)
        return;
    list.erase(element->m_place);
    element->m_listed = false;
}

template <typename Element>
void FunctionalModel::sortListedFirst(std::vector<Element*>& elements)
{
    const auto unlisted = std::stable_partition(elements.begin(), elements.end(),
                                                [](const Element* e) { return e->m_listed; });
    std::sort(elements.begin(), unlisted, [](const Element* a, const Element* b) { return a->m_listOrder < b->m_listOrder; });
}

void FunctionalModel::enlist(Function* function, Function* next, std::uint64_t order)
{
    enlistIn(m_functions, function, next, order);
}

void FunctionalModel::enlist(Flow* flow, Flow* next, std::uint64_t order)
{
    enlistIn(m_flows, flow, next, order);
}

void FunctionalModel::delist(Function* function)
{
    delistFrom(m_functions, function);
}

void FunctionalModel::delist(Flow* flow)
{
    delistFrom(m_flows, flow);
}

void FunctionalModel::sortInListOrder(std::vector<Function*>& functions) const
{
    sortListedFirst(functions);
}

void FunctionalModel::sortInListOrder(std::vector<Flow*>& flows) const
{
    sortListedFirst(flows);
}

void FunctionalModel::flowDestroyed(Flow* flow, Function* previous, Function* next)
{
    if (m_destroying)
        return;
    SettleHold hold(*this);
    dropPending(flow);
    if (!m_storedRoutes.empty())
        m_storedRoutes.erase(std::remove_if(m_storedRoutes.begin(), m_storedRoutes.end(),
                                            [flow](const auto& entry) { return entry.first == flow; }),
                             m_storedRoutes.end());
    if (!isDetached(flow))
        m_router->forget(flow);
    delist(flow);
    if (previous)
        refreshFlowsOf(previous);
    if (next)
        refreshFlowsOf(next);
}

void FunctionalModel::functionDestroyed(Function* function)
{
    if (m_destroying)
        return;
    const Rect before = function->getRect();
    delist(function);
    m_index->remove(function);
    m_router->removeBox(function);
    function->m_registered = false;
    if (m_batchDepth > 0) {
        // Routing waits anyway; a deletion of many boxes also removes most routes near them.
        m_router->deferReaders(before);
        refreshFlowsOf(function);
        return;
    }
    rerouteAround(function, &before, nullptr);
}

void FunctionalModel::displayTiles() const
{
    m_router->dumpTiles(std::cout, m_width, m_height);
    std::cout.flush();
}

bool FunctionalModel::outputTilesToFile(const std::string& path) const
{
    std::ofstream out(path);
    if (!out)
        return false;
    m_router->dumpTiles(out, m_width, m_height);
    out.flush();
    return static_cast<bool>(out);
}

} // namespace libQuend
