#include <libQuend/changerecord.h>
#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace libQuend;

namespace {

// Most tests use this 1000 by 1000 model. The tile dump test also builds a far larger
// FunctionalModel directly.
struct Model : FunctionalModel
{
    Model() : FunctionalModel(1000, 1000, nullptr) {}
};

struct Box
{
    float x, y, w, h;
};

// One end of a flow: a box (by index) or a free point.
struct End
{
    // A negative index marks a free point. Only then does connect() read the point member.
    int box = -1;
    Point point;
};

End boxEnd(int index)
{
    return End{index, Point()};
}

End freeEnd(float x, float y)
{
    return End{-1, Point(x, y)};
}

// Places a box through the model's own operations, whatever its size.
Function* place(FunctionalModel& model, const Box& box)
{
    // The position is set before the function joins the model and the size afterwards, through
    // resizeFunction. The test keeps a plain pointer for later calls and does not delete it.
    auto* f = new Function(&model);
    f->setPosition(Point(box.x, box.y));
    model.addFunction(f);
    // The casts drop any fraction, so box sizes should be whole, non-negative numbers. Otherwise
    // the model's box would differ from the Box it was made from.
    model.resizeFunction(f, static_cast<unsigned>(box.w), static_cast<unsigned>(box.h));
    return f;
}

// Picks the addFlow overload from which ends have a box index. An index must refer to a non-null
// entry of boxes, because it is used unchecked.
Flow* connect(FunctionalModel& model, const std::vector<Function*>& boxes, const End& from, const End& to)
{
    if (from.box >= 0 && to.box >= 0)
        return model.addFlow(Energy, boxes[static_cast<std::size_t>(from.box)], boxes[static_cast<std::size_t>(to.box)]);
    if (from.box >= 0)
        return model.addFlow(Energy, boxes[static_cast<std::size_t>(from.box)], to.point);
    if (to.box >= 0)
        return model.addFlow(Energy, from.point, boxes[static_cast<std::size_t>(to.box)]);
    return model.addFlow(Energy, from.point, to.point);
}

// Expects an axis-parallel segment; anything not horizontal is tested as a vertical line at its
// smaller x. All comparisons are strict, so touching the border does not count. For a box spanning
// x 200..280 and y 80..160, the segment at y 120 from x 120 to 400 enters it, while the same
// segment at y 80 does not.
bool entersInterior(Point a, Point b, const Rect& r)
{
    const float x0 = std::min(a.getX(), b.getX()), x1 = std::max(a.getX(), b.getX());
    const float y0 = std::min(a.getY(), b.getY()), y1 = std::max(a.getY(), b.getY());
    if (y0 == y1)
        return r.top() < y0 && y0 < r.bottom() && x0 < r.right() && x1 > r.left();
    return r.left() < x0 && x0 < r.right() && y0 < r.bottom() && y1 > r.top();
}

// Pairs (segment, box) where the segment runs within half a unit of one of the box's side
// lines for more than a unit: such a route reads as part of the box (or of a seam).
int alongSides(const std::vector<Point>& p, const Rect& r)
{
    // For a box spanning x 100..180 and y 100..140, a segment at y 140.4 from x 150 to 300 lies
    // 0.4 from the bottom line and overlaps it by 180 - 150 = 30, so it counts. A segment that
    // meets a side at a right angle has no such overlap with that side.
    int count = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const bool horizontal = p[i - 1].getY() == p[i].getY();
        const float at = horizontal ? p[i].getY() : p[i].getX();
        const float a0 = std::min(horizontal ? p[i - 1].getX() : p[i - 1].getY(), horizontal ? p[i].getX() : p[i].getY());
        const float a1 = std::max(horizontal ? p[i - 1].getX() : p[i - 1].getY(), horizontal ? p[i].getX() : p[i].getY());
        // side0 and side1 bound the box along the segment's direction, while lines holds the two
        // sides parallel to it.
        const float side0 = horizontal ? r.left() : r.top(), side1 = horizontal ? r.right() : r.bottom();
        const float lines[2] = {horizontal ? r.top() : r.left(), horizontal ? r.bottom() : r.right()};
        for (float line : lines)
            if (std::fabs(at - line) <= 0.5f && std::min(a1, side1) - std::max(a0, side0) > 1.0f)
                ++count;
    }
    return count;
}

// Orthogonal, from the start port to the end port, leaving and entering rightwards, and
// through no box interior except the one allowed (-1: none), nor along any box side.
::testing::AssertionResult isGoodRoute(const Flow& flow, const std::vector<Function*>& boxes, int mayCross = -1)
{
    // The checks run from basic to specific: the size test must come first because the later ones
    // read p[0], p[1] and the last two points unguarded.
    const auto& p = flow.getPoints();
    if (p.size() < 2)
        return ::testing::AssertionFailure() << "fewer than two points";
    if (p.front() != flow.getPreviousPoint() || p.back() != flow.getNextPoint())
        return ::testing::AssertionFailure() << "ends are not on the ports";
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i - 1].getX() != p[i].getX() && p[i - 1].getY() != p[i].getY())
            return ::testing::AssertionFailure() << "segment " << i << " is not orthogonal";
    // When both ports lie on the same spot there is no direction to demand, so the departure and
    // arrival checks are skipped.
    if (p.front() != p.back()) {
        if (p[1].getY() != p[0].getY() || p[1].getX() <= p[0].getX())
            return ::testing::AssertionFailure() << "does not leave rightwards";
        // In a route of two points these are p[1] and p[0], so the departure and arrival checks
        // look at the same segment.
        const Point& last = p[p.size() - 1];
        const Point& before = p[p.size() - 2];
        if (before.getY() != last.getY() || before.getX() >= last.getX())
            return ::testing::AssertionFailure() << "does not enter rightwards";
    }
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        // The allowed box is exempt from both the interior check and the side check, since a route
        // forced through it may touch it anywhere.
        if (static_cast<int>(b) == mayCross)
            continue;
        for (std::size_t i = 1; i < p.size(); ++i)
            if (entersInterior(p[i - 1], p[i], boxes[b]->getRect()))
                return ::testing::AssertionFailure() << "segment " << i << " crosses box " << b;
        if (alongSides(p, boxes[b]->getRect()) > 0)
            return ::testing::AssertionFailure() << "runs along a side of box " << b;
    }
    return ::testing::AssertionSuccess();
}

// One row of the table: from and to index into boxes, so the order of the boxes in a row matters.
struct Layout
{
    const char* name;
    std::vector<Box> boxes;
    End from;
    End to;
    int mayCross; // the box a route that cannot exist may cross; -1 when a clean route exists
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as Layout. Failure messages then show the row's name instead of raw bytes.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

class AwkwardLayout : public ::testing::TestWithParam<Layout>
{
};

// The last three rows name a box that cannot be avoided. In PortWalledInByAnAdjacentBox the source
// ends at x 180 and its neighbour begins there, covering y 60..180 and with it the port at y 120.
// NarrowGapBesideTheSource leaves 192 - 180 = 12 units, enough for a clean route.
const Layout Layouts[] = {
    {"TargetLeftOfSource", {{300, 100, 80, 40}, {40, 100, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"TargetAboveAndLeft", {{300, 300, 80, 40}, {40, 40, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"TargetStraightAbove", {{200, 300, 80, 40}, {200, 60, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"TargetBelowInNextColumn", {{100, 100, 80, 40}, {230, 300, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"BoxInTheWayOnTheStraightLine", {{40, 100, 80, 40}, {200, 80, 80, 80}, {400, 100, 80, 40}}, boxEnd(0), boxEnd(2), -1},
    {"TallWallWithOneGap",
     {{40, 300, 80, 40}, {200, 0, 60, 280}, {200, 320, 60, 400}, {400, 300, 80, 40}},
     boxEnd(0), boxEnd(3), -1},
    {"NarrowGapBesideTheSource", {{100, 100, 80, 40}, {192, 60, 80, 200}, {400, 100, 80, 40}}, boxEnd(0), boxEnd(2), -1},
    {"TargetJustRightOfSourceOverlappingInHeight", {{100, 100, 80, 40}, {200, 120, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"TargetBehindSourceInTheSameRow", {{300, 100, 80, 40}, {180, 100, 80, 40}}, boxEnd(0), boxEnd(1), -1},
    {"FreeEndLeftOfTheSource", {{300, 100, 80, 40}}, boxEnd(0), freeEnd(100, 300), -1},
    {"FreeStartRightOfTheTarget", {{100, 100, 80, 40}}, freeEnd(400, 50), boxEnd(0), -1},
    {"FreeEndsAcrossABox", {{200, 100, 80, 80}}, freeEnd(100, 140), freeEnd(400, 140), -1},
    {"PortWalledInByAnAdjacentBox", {{100, 100, 80, 40}, {180, 60, 80, 120}, {400, 100, 80, 40}}, boxEnd(0), boxEnd(2), 1},
    {"FreeEndInsideABox", {{100, 100, 80, 40}, {300, 200, 100, 100}}, boxEnd(0), freeEnd(350, 250), 1},
    {"FreeStartInsideABox", {{300, 100, 80, 40}, {40, 200, 100, 100}}, freeEnd(90, 250), boxEnd(0), 1},
};

} // namespace

TEST_P(AwkwardLayout, RouteIsOrthogonalClearAndOnThePorts)
{
    const Layout& layout = GetParam();
    Model model;
    std::vector<Function*> boxes;
    for (const Box& b : layout.boxes)
        boxes.push_back(place(model, b));
    Flow* flow = connect(model, boxes, layout.from, layout.to);
    // A null flow would be dereferenced in the next line, so this check must end the test.
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(isGoodRoute(*flow, boxes, layout.mayCross));
    if (layout.mayCross < 0) {
        // The two ends are not bends. A target to the left needs at least four: the route leaves
        // rightwards, turns back over or under, and turns again to enter rightwards. The limit of
        // six leaves room for one more detour.
        const std::size_t bends = flow->getPoints().size() - 2;
        EXPECT_LE(bends, 6u) << "a needlessly winding route";
    }
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Router, AwkwardLayout, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

namespace {

// A route that crosses itself or passes through one of its own ends has a knot.
bool hasKnot(const std::vector<Point>& p)
{
    // Strict at both ends, so a point that coincides with a corner or end of the segment is not on
    // it. A crossing must therefore pass through both segments.
    const auto strictlyOn = [](Point q, Point a, Point b) {
        if (a.getY() == b.getY())
            return q.getY() == a.getY() && std::min(a.getX(), b.getX()) < q.getX() && q.getX() < std::max(a.getX(), b.getX());
        return q.getX() == a.getX() && std::min(a.getY(), b.getY()) < q.getY() && q.getY() < std::max(a.getY(), b.getY());
    };
    for (std::size_t i = 1; i < p.size(); ++i) {
        // The first segment naturally holds the start point and the last one holds the end point,
        // so each is left out of the check for its own end.
        if ((i > 1 && strictlyOn(p.front(), p[i - 1], p[i])) || (i + 1 < p.size() && strictlyOn(p.back(), p[i - 1], p[i])))
            return true;
        // Neighbouring segments share a corner, so the comparison starts two further on. For
        // (0,0), (10,0), (10,10), (5,10), (5,-5), segments 1 and 4 meet at (5,0), strictly inside
        // both, which is a knot.
        for (std::size_t j = i + 2; j < p.size(); ++j) {
            const bool iH = p[i - 1].getY() == p[i].getY(), jH = p[j - 1].getY() == p[j].getY();
            if (iH == jH)
                continue;
            // Sorts the pair into a horizontal h and a vertical v, whichever came first along the
            // route. Their only possible meeting point is then v's x with h's y.
            const Point& h0 = iH ? p[i - 1] : p[j - 1];
            const Point& h1 = iH ? p[i] : p[j];
            const Point& v0 = iH ? p[j - 1] : p[i - 1];
            const Point& v1 = iH ? p[j] : p[i];
            if (strictlyOn(Point(v0.getX(), h0.getY()), h0, h1) && strictlyOn(Point(v0.getX(), h0.getY()), v0, v1))
                return true;
        }
    }
    return false;
}

// Adds the horizontal and vertical distances, which for orthogonal segments equals the drawn
// length.
float lengthOf(const std::vector<Point>& p)
{
    float length = 0.0f;
    for (std::size_t i = 1; i < p.size(); ++i)
        length += std::fabs(p[i].getX() - p[i - 1].getX()) + std::fabs(p[i].getY() - p[i - 1].getY());
    return length;
}

// How much longer a flow's route is than the Manhattan distance between its ends.
float overManhattan(const Flow& flow)
{
    const Point from = flow.getPreviousPoint(), to = flow.getNextPoint();
    return lengthOf(flow.getPoints()) - (std::fabs(to.getX() - from.getX()) + std::fabs(to.getY() - from.getY()));
}

// Boxes that touch: the first box of each touching pair is placed, the others are moved
// into place beside it as a user would drag them.
struct TouchingLayout
{
    const char* name;
    std::vector<Point> corners; // 80x40 boxes by their top-left corners
    // Pairs of source and target indices into corners, added in this order to one model.
    std::vector<std::pair<int, int>> flows;
    // This is a count per flow, unlike Layout's member of the same name, which is a box index.
    int mayCross; // boxes a route may cross when no clean way exists
};

void PrintTo(const TouchingLayout& layout, std::ostream* out)
{
    *out << layout.name;
}

class TouchingBoxes : public ::testing::TestWithParam<TouchingLayout>
{
};

// In SideBySidePortsMeet the first box ends at x 180 where the second begins, so both ports lie at
// (180,120) and a visible route has to cross both boxes. The open pocket spans x 180..220 with its
// floor at y 140; PortInAClosedPocket adds a box whose bottom at y 100 shuts the top, so one
// crossing is allowed.
const TouchingLayout TouchingLayouts[] = {
    {"RoundAWallOfTwo", {{500, 220}, {100, 220}, {300, 180}, {300, 220}}, {{0, 1}}, 0},
    {"StackedPairBothWays", {{300, 100}, {300, 140}}, {{0, 1}, {1, 0}}, 0},
    {"OffsetAgainstTheSourceSide", {{100, 100}, {180, 120}}, {{0, 1}}, 0},
    {"SideBySidePortsMeet", {{100, 100}, {180, 100}}, {{0, 1}}, 2},
    {"PortInAPocketOpenAbove", {{100, 100}, {180, 140}, {220, 100}, {400, 300}}, {{0, 3}}, 0},
    {"PortInAClosedPocket", {{100, 100}, {180, 140}, {220, 100}, {180, 60}, {400, 300}}, {{0, 4}}, 1},
};

} // namespace

TEST_P(TouchingBoxes, RoutesStayOffOutlinesAndSeams)
{
    const TouchingLayout& layout = GetParam();
    Model model;
    std::vector<Function*> boxes;
    for (const Point& corner : layout.corners) {
        // Each box starts 2000 units to the right of its corner, clear of the boxes already in
        // place, so the touching position is reached through moveFunction. The assertion also
        // shows that the model accepts boxes that share an edge.
        Function* f = place(model, Box{corner.getX() + 2000, corner.getY(), 80, 40});
        ASSERT_TRUE(model.moveFunction(f, corner));
        boxes.push_back(f);
    }
    // A flow is checked as soon as it is added: in StackedPairBothWays the first is judged alone
    // and the second with the first already present.
    for (const auto& ends : layout.flows) {
        const Flow* flow = model.addFlow(Energy, boxes[static_cast<std::size_t>(ends.first)], boxes[static_cast<std::size_t>(ends.second)]);
        ASSERT_NE(flow, nullptr);
        const auto& p = flow->getPoints();
        ASSERT_GE(p.size(), 2u);
        EXPECT_EQ(p.front(), flow->getPreviousPoint());
        EXPECT_EQ(p.back(), flow->getNextPoint());
        // Matters most where the ports coincide: a straight connection there would have length
        // zero and could not be seen.
        EXPECT_GT(lengthOf(p), 4.0f) << "a flow must stay visible";
        EXPECT_FALSE(hasKnot(p));
        int crossed = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            EXPECT_EQ(alongSides(p, boxes[b]->getRect()), 0) << "runs along a side of box " << b;
            // Collects over all segments, so a route that enters the same box several times adds
            // only one to crossed.
            bool hit = false;
            for (std::size_t i = 1; i < p.size(); ++i) {
                EXPECT_TRUE(p[i - 1].getX() == p[i].getX() || p[i - 1].getY() == p[i].getY());
                hit = hit || entersInterior(p[i - 1], p[i], boxes[b]->getRect());
            }
            crossed += hit ? 1 : 0;
        }
        EXPECT_LE(crossed, layout.mayCross);
    }
}

INSTANTIATE_TEST_SUITE_P(Router, TouchingBoxes, ::testing::ValuesIn(TouchingLayouts),
                         [](const ::testing::TestParamInfo<TouchingLayout>& info) { return std::string(info.param.name); });

namespace {

// A jittered grid of boxes with one flow per box side at most, so that every port is the
// middle of its side whatever order the flows are added in.
struct Scene
{
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> flows;
};

Scene gridScene(int rows = 4, std::size_t flowCount = 14)
{
    Scene scene;
    unsigned seed = 12345;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 5; ++c)
            scene.boxes.push_back(Box{static_cast<float>(40 + 130 * c + static_cast<int>(next(17)) - 8),
                                      static_cast<float>(40 + 90 * r + static_cast<int>(next(13)) - 6), 80, 40});
    std::vector<bool> hasOut(scene.boxes.size()), hasIn(scene.boxes.size());
    const unsigned count = static_cast<unsigned>(scene.boxes.size());
    for (int k = 0; k < 50 * rows && scene.flows.size() < flowCount; ++k) {
        const int s = static_cast<int>(next(count)), t = static_cast<int>(next(count));
        if (s == t || hasOut[static_cast<std::size_t>(s)] || hasIn[static_cast<std::size_t>(t)])
            continue;
        hasOut[static_cast<std::size_t>(s)] = hasIn[static_cast<std::size_t>(t)] = true;
        scene.flows.emplace_back(s, t);
    }
    return scene;
}

// Builds the scene with boxes and flows in the given orders; returns the flows by scene index.
std::vector<Flow*> build(FunctionalModel& model, const Scene& scene, std::vector<Function*>& boxes,
                         const std::vector<int>& boxOrder, const std::vector<int>& flowOrder)
{
    // Slots follow the scene's indices, not the order of insertion, so results from differently
    // ordered builds can be compared entry by entry. boxOrder must cover every box that a flow
    // uses, or a null pointer would reach addFlow.
    boxes.assign(scene.boxes.size(), nullptr);
    for (int b : boxOrder)
        boxes[static_cast<std::size_t>(b)] = place(model, scene.boxes[static_cast<std::size_t>(b)]);
    std::vector<Flow*> flows(scene.flows.size(), nullptr);
    for (int k : flowOrder) {
        const auto& f = scene.flows[static_cast<std::size_t>(k)];
        flows[static_cast<std::size_t>(k)] = model.addFlow(Energy, boxes[static_cast<std::size_t>(f.first)],
                                                           boxes[static_cast<std::size_t>(f.second)]);
    }
    return flows;
}

std::vector<int> upTo(std::size_t n)
{
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<int>(i);
    return v;
}

// Copies the points, so the result keeps the routes as they are now even if the model changes
// later.
std::vector<std::vector<Point>> routesOf(const std::vector<Flow*>& flows)
{
    std::vector<std::vector<Point>> routes;
    for (const Flow* f : flows)
        routes.push_back(f->getPoints());
    return routes;
}

} // namespace

TEST(Router, RoutesDoNotDependOnTheOrderOrHistoryOfTheScene)
{
    const Scene scene = gridScene();
    // Guards against a scene so sparse that the comparison would prove little.
    ASSERT_GE(scene.flows.size(), 10u);

    Model forward;
    std::vector<Function*> forwardBoxes;
    const auto forwardFlows = build(forward, scene, forwardBoxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));

    // The same scene in reverse order, after a detour: an extra box and flow that come and go,
    // and boxes that are moved away and back while flows exist.
    Model reverse;
    // Stands right of and below the grid, which ends before x 650 and y 360, and is added first so
    // that it is present while all other boxes and flows arrive.
    Function* visitor = reverse.addFunction(Point(700, 500));
    auto boxOrder = upTo(scene.boxes.size());
    auto flowOrder = upTo(scene.flows.size());
    std::reverse(boxOrder.begin(), boxOrder.end());
    std::reverse(flowOrder.begin(), flowOrder.end());
    std::vector<Function*> reverseBoxes;
    const auto reverseFlows = build(reverse, scene, reverseBoxes, boxOrder, flowOrder);
    Flow* extra = reverse.addFlow(Energy, visitor, Point(900, 900));
    for (Function* f : {reverseBoxes[3], reverseBoxes[7], reverseBoxes[12]}) {
        const Point home = f->getPosition();
        // The 20 units fit into the vertical gaps of at least 38, so the box does not land on the
        // one below. Each box is back home before the next one moves.
        ASSERT_TRUE(reverse.moveFunction(f, home + Point(0, 20)));
        ASSERT_TRUE(reverse.moveFunction(f, home));
    }
    // The flow goes before its box: removing a box leaves its flows in place with a free end, and
    // this one would then survive into the comparison.
    reverse.removeFlow(extra);
    reverse.removeFunction(visitor);

    EXPECT_EQ(routesOf(forwardFlows), routesOf(reverseFlows));
    for (const Flow* flow : forwardFlows)
        EXPECT_TRUE(isGoodRoute(*flow, forwardBoxes));
}

TEST(Router, AfterEveryMoveEachRouteEqualsARouteComputedFromScratch)
{
    const Scene scene = gridScene();
    Model model;
    std::vector<Function*> boxes;
    const auto flows = build(model, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
    // Mirrors every move as plain data, so that a fresh model can be built from the positions
    // reached so far.
    Scene moved = scene;
    const struct
    {
        // The moves accumulate; box 6 goes 20 right and later 20 back. Whole-number offsets are
        // exact in float, so the mirrored positions do not drift from the model's.
        int box;
        float dx, dy;
    } moves[] = {{6, 20, 0}, {11, 0, -20}, {2, -20, 0}, {17, 0, 20}, {8, 30, 10}, {6, -20, 0}, {13, 0, 30}};
    for (const auto& m : moves) {
        Function* f = boxes[static_cast<std::size_t>(m.box)];
        ASSERT_TRUE(model.moveFunction(f, f->getPosition() + Point(m.dx, m.dy)));
        Box& b = moved.boxes[static_cast<std::size_t>(m.box)];
        b.x += m.dx;
        b.y += m.dy;

        // A new model for each step has no earlier routes to reuse, which makes it the reference
        // for the updated one.
        Model fresh;
        std::vector<Function*> freshBoxes;
        const auto freshFlows = build(fresh, moved, freshBoxes, upTo(moved.boxes.size()), upTo(moved.flows.size()));
        EXPECT_EQ(routesOf(flows), routesOf(freshFlows)) << "after moving box " << m.box;
    }
    // Removing boxes frees the way for the routes that went round them: one alone, then two in
    // one batch, whose neighbours are routed once, when the batch ends.
    std::vector<bool> removed(boxes.size(), false);
    // Changes removed and the model through references, so the effects add up: the second call
    // compares a scene without boxes 5, 9 and 12.
    const auto removeAndCompare = [&](const std::vector<int>& gone, bool batch) {
        if (batch)
            model.beginBatch();
        for (int i : gone) {
            model.removeFunction(boxes[static_cast<std::size_t>(i)]);
            removed[static_cast<std::size_t>(i)] = true;
        }
        // Must come before the comparison, because routes affected by the removals are brought up
        // to date only here.
        if (batch)
            model.endBatch();
        Model fresh;
        // Keeps the original indices, with null for removed boxes, so the indices found by endOf
        // fit both vectors.
        std::vector<Function*> freshBoxes(boxes.size(), nullptr);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (!removed[i])
                freshBoxes[i] = place(fresh, moved.boxes[i]);
        // The removed boxes' flows stay, with free ends where their ports were.
        std::vector<Flow*> again;
        for (const Flow* flow : flows) {
            // With a null function the search yields the index past the end, but that value is not
            // used: the end becomes a free point where the port was.
            const auto endOf = [&](const Function* f, Point free) {
                const auto i = std::find(boxes.begin(), boxes.end(), f) - boxes.begin();
                return f ? boxEnd(static_cast<int>(i)) : freeEnd(free.getX(), free.getY());
            };
            again.push_back(connect(fresh, freshBoxes, endOf(flow->getPreviousFunction(), flow->getPreviousPoint()),
                                    endOf(flow->getNextFunction(), flow->getNextPoint())));
        }
        EXPECT_EQ(routesOf(flows), routesOf(again)) << "after removing " << gone.size() << " boxes";
    };
    removeAndCompare({12}, false);
    removeAndCompare({5, 9}, true);
}

// Moving boxes together routes their flows once, after the last box moved; a box moved a little
// is looked for in one area around where it was and where it is. Every route must still be the
// one a scene built where the boxes now stand gives.
TEST(Router, AfterAGroupMoveEachRouteEqualsARouteComputedFromScratch)
{
    const struct
    {
        const char* name;
        std::vector<int> group;
        float dx, dy;
    } cases[] = {
        {"whole scene one unit right", upTo(20), 1, 0},
        {"two rows diagonally by a few units", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, -2},
        {"a column by less than a tile down", {2, 7, 12, 17}, 0, 25},
        {"a column far away from the routes that went round it", {2, 7, 12, 17}, 0, 600},
    };
    for (const auto& c : cases) {
        const Scene scene = gridScene();
        Model model;
        std::vector<Function*> boxes;
        const auto flows = build(model, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
        std::vector<Function*> group;
        Scene moved = scene;
        for (int i : c.group) {
            group.push_back(boxes[static_cast<std::size_t>(i)]);
            moved.boxes[static_cast<std::size_t>(i)].x += c.dx;
            moved.boxes[static_cast<std::size_t>(i)].y += c.dy;
        }
        ASSERT_EQ(model.moveFunctions(group, c.dx, c.dy).size(), group.size()) << c.name;

        Model fresh;
        std::vector<Function*> freshBoxes;
        const auto freshFlows = build(fresh, moved, freshBoxes, upTo(moved.boxes.size()), upTo(moved.flows.size()));
        EXPECT_EQ(routesOf(flows), routesOf(freshFlows)) << c.name;
    }
}

// A flow with no function at either end moves with none of the boxes, yet it went round them:
// when every box moves, it too must be routed where they now stand.
TEST(Router, AFreeFlowAmongBoxesThatAllMoveIsRoutedWhereTheyNowStand)
{
    const Scene scene = gridScene();
    const Point start(20, 150), end(760, 170);
    Model model;
    std::vector<Function*> boxes;
    build(model, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
    Flow* free = model.addFlow(Energy, start, end);
    const std::vector<Point> before = free->getPoints();
    ASSERT_EQ(model.moveFunctions(boxes, 0, 7).size(), boxes.size());

    Scene moved = scene;
    for (Box& box : moved.boxes)
        box.y += 7;
    Model fresh;
    std::vector<Function*> freshBoxes;
    build(fresh, moved, freshBoxes, upTo(moved.boxes.size()), upTo(moved.flows.size()));
    const Flow* expected = fresh.addFlow(Energy, start, end);
    ASSERT_NE(expected->getPoints(), before); // the boxes' move does change this route
    EXPECT_EQ(free->getPoints(), expected->getPoints());
}

// A batch of hundreds of routes is computed on several threads where the machine has more
// than one core; each route must come out as it does computed alone.
TEST(Router, RoutesComputedTogetherInABatchEqualRoutesComputedOneByOne)
{
    const Scene scene = gridScene(80, 400);
    ASSERT_GE(scene.flows.size(), 300u);
    Model together;
    std::vector<Function*> boxes;
    together.beginBatch();
    const auto flows = build(together, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
    together.endBatch();
    Model alone;
    std::vector<Function*> aloneBoxes;
    const auto aloneFlows = build(alone, scene, aloneBoxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
    EXPECT_EQ(routesOf(flows), routesOf(aloneFlows));

    // Every box moved at once: every route is computed again in one batch.
    ASSERT_EQ(together.moveFunctions(boxes, 30, 7).size(), boxes.size());
    Scene moved = scene;
    for (Box& box : moved.boxes) {
        box.x += 30;
        box.y += 7;
    }
    Model fresh;
    std::vector<Function*> freshBoxes;
    const auto freshFlows = build(fresh, moved, freshBoxes, upTo(moved.boxes.size()), upTo(moved.flows.size()));
    EXPECT_EQ(routesOf(flows), routesOf(freshFlows));

    // What each route read was kept with it: one box moved afterwards reaches the routes it
    // changes.
    for (Model* model : {&together, &fresh}) {
        const std::vector<Function*>& of = model == &together ? boxes : freshBoxes;
        ASSERT_TRUE(model->moveFunction(of[212], of[212]->getPosition() + Point(0, 40)));
    }
    EXPECT_EQ(routesOf(flows), routesOf(freshFlows));
}

TEST(Router, ParallelFlowsBetweenTwoBoxesDoNotOverlap)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(300, 200));
    Function* c = model.addFunction(Point(300, 40));
    // Four flows leave box a on one side and four enter box b on one side, so ports as well as
    // tracks have to be kept apart.
    std::vector<Flow*> flows;
    for (int i = 0; i < 3; ++i)
        flows.push_back(model.addFlow(Energy, a, b));
    flows.push_back(model.addFlow(Energy, c, b));
    flows.push_back(model.addFlow(Energy, a, c));
    for (std::size_t i = 0; i < flows.size(); ++i) {
        const auto& p = flows[i]->getPoints();
        for (std::size_t j = i + 1; j < flows.size(); ++j) {
            const auto& q = flows[j]->getPoints();
            for (std::size_t s = 1; s < p.size(); ++s)
                for (std::size_t t = 1; t < q.size(); ++t) {
                    // Only segments on the same horizontal or vertical line can share a stretch.
                    // Crossings and parallel lines at different positions are skipped.
                    const bool bothH = p[s - 1].getY() == p[s].getY() && q[t - 1].getY() == q[t].getY()
                                       && p[s].getY() == q[t].getY();
                    const bool bothV = p[s - 1].getX() == p[s].getX() && q[t - 1].getX() == q[t].getX()
                                       && p[s].getX() == q[t].getX();
                    if (!bothH && !bothV)
                        continue;
                    const auto along = [bothH](const Point& v) { return bothH ? v.getX() : v.getY(); };
                    const float lo = std::max(std::min(along(p[s - 1]), along(p[s])), std::min(along(q[t - 1]), along(q[t])));
                    const float hi = std::min(std::max(along(p[s - 1]), along(p[s])), std::max(along(q[t - 1]), along(q[t])));
                    // The common stretch runs from lo to hi. For x 120..200 and 180..300 on one
                    // line it is 200 - 180 = 20 and fails; routes that merely touch in a point
                    // give zero and pass.
                    EXPECT_LE(hi - lo, 0.0f) << "flows " << i << " and " << j << " share a stretch";
                }
        }
    }
}

// Proper crossings between a horizontal segment of one route and a vertical one of another.
int crossingsBetween(const std::vector<Point>& p, const std::vector<Point>& q)
{
    int count = 0;
    // The first pass takes the horizontals from p and the verticals from q, the second the other
    // way round, so each crossing is found once.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& h = pass == 0 ? p : q;
        const auto& v = pass == 0 ? q : p;
        for (std::size_t i = 1; i < h.size(); ++i) {
            if (h[i - 1].getY() != h[i].getY())
                continue;
            for (std::size_t j = 1; j < v.size(); ++j) {
                // The second condition drops zero-length segments, which would otherwise pass as
                // vertical.
                if (v[j - 1].getX() != v[j].getX() || v[j - 1].getY() == v[j].getY())
                    continue;
                const float x = v[j].getX(), y = h[i].getY();
                // Strict bounds leave out corners that only touch the other route.
                if (std::min(h[i - 1].getX(), h[i].getX()) < x && x < std::max(h[i - 1].getX(), h[i].getX())
                    && std::min(v[j - 1].getY(), v[j].getY()) < y && y < std::max(v[j - 1].getY(), v[j].getY()))
                    ++count;
            }
        }
    }
    return count;
}

TEST(Router, FlowsThroughOneGapAreSpreadAcrossItWithoutCrossing)
{
    // A wall from y 0 to 640 with a 40-unit gap at y 300..340; six sources stacked above it
    // on the left, their six targets stacked below it on the right, in the same order.
    Model model;
    std::vector<Function*> boxes = {place(model, Box{300, 0, 40, 300}), place(model, Box{300, 340, 40, 300})};
    std::vector<Flow*> flows;
    for (int i = 0; i < 6; ++i) {
        // The sources start at y 5 and step by 43, so the last one covers y 220..260, above the
        // gap. The targets start at 360, below it.
        Function* source = place(model, Box{40, 5.0f + 43.0f * static_cast<float>(i), 80, 40});
        Function* target = place(model, Box{560, 360.0f + 45.0f * static_cast<float>(i), 80, 40});
        boxes.push_back(source);
        boxes.push_back(target);
        flows.push_back(model.addFlow(Energy, source, target));
    }
    std::vector<float> inGap;
    for (const Flow* flow : flows) {
        EXPECT_TRUE(isGoodRoute(*flow, boxes));
        const auto& p = flow->getPoints();
        // Counts only a horizontal segment that spans the whole wall from before x 300 to beyond
        // 340. A track that bends inside the gap would be missing and make the count of six fail.
        for (std::size_t i = 1; i < p.size(); ++i)
            if (p[i - 1].getY() == p[i].getY() && std::min(p[i - 1].getX(), p[i].getX()) < 300
                && std::max(p[i - 1].getX(), p[i].getX()) > 340)
                inGap.push_back(p[i].getY());
    }
    ASSERT_EQ(inGap.size(), 6u) << "each flow passes the gap once";
    std::sort(inGap.begin(), inGap.end());
    // After sorting, comparing neighbours is enough. Six tracks at least 4 apart need 20 of the 40
    // units, so the bound allows some unevenness but no bunching.
    for (std::size_t i = 1; i < inGap.size(); ++i)
        EXPECT_GE(inGap[i] - inGap[i - 1], 4.0f) << "tracks " << i - 1 << " and " << i << " in the gap";
    for (std::size_t i = 0; i < flows.size(); ++i)
        for (std::size_t j = i + 1; j < flows.size(); ++j)
            EXPECT_EQ(crossingsBetween(flows[i]->getPoints(), flows[j]->getPoints()), 0) << "flows " << i << " and " << j;
}

namespace {

// A flow whose target lies behind its source has to turn back twice; each turn should hug
// the box it goes round, not stand in the middle of the gap or out in the open.
struct TurnBack
{
    const char* name;
    std::vector<Box> boxes; // source, target, then neighbours that narrow the gaps
    float mostWaste;        // length allowed beyond the ends' Manhattan distance
    std::vector<std::pair<int, int>> passing = {}; // flows (box indices) added after it
};

void PrintTo(const TurnBack& layout, std::ostream* out)
{
    *out << layout.name;
}

class TurnBackRoute : public ::testing::TestWithParam<TurnBack>
{
};

const TurnBack TurnBacks[] = {
        // Over the row and back costs 40 at least; a detour wastes more than 100.
    {"SameRowBetweenNarrowGaps", {{400, 100, 80, 40}, {140, 100, 80, 40}, {520, 100, 80, 40}, {20, 100, 80, 40}}, 100},
    {"SameRowUnderAWideRowOfBoxes",
     {{400, 200, 80, 40}, {140, 200, 80, 40}, {520, 200, 80, 40}, {20, 200, 80, 40}, {260, 200, 80, 40}},
     100},
    // Down between the rows costs nothing: only the four turns at the ends, 10 units each.
    {"TargetOneRowDown", {{400, 100, 80, 40}, {140, 180, 80, 40}, {520, 100, 80, 40}, {20, 180, 80, 40}}, 40},
    // Up an 11-unit gap whose far side holds the port of a passing flow, which comes down the
    // same gap: the passing flow steps aside, the turn stays on the stub's end (5 + 5 each way).
    {"UpAGapBesideAPassingFlow",
     {{100, 400, 80, 40}, {100, 100, 80, 40}, {191, 200, 80, 40}, {0, 20, 80, 40}, {0, 160, 100, 220}},
     20,
     {{3, 2}}},
};

} // namespace

TEST_P(TurnBackRoute, TurnsCloseToTheBoxesItGoesRound)
{
    const TurnBack& layout = GetParam();
    Model model;
    std::vector<Function*> boxes;
    for (const Box& b : layout.boxes)
        boxes.push_back(place(model, b));
    const Flow* flow = model.addFlow(Energy, boxes[0], boxes[1]);
    ASSERT_NE(flow, nullptr);
    for (const auto& [from, to] : layout.passing) {
        const Flow* other = model.addFlow(Energy, boxes[static_cast<std::size_t>(from)], boxes[static_cast<std::size_t>(to)]);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(isGoodRoute(*other, boxes));
    }
    EXPECT_TRUE(isGoodRoute(*flow, boxes));
    EXPECT_LE(overManhattan(*flow), layout.mostWaste);
}

INSTANTIATE_TEST_SUITE_P(Router, TurnBackRoute, ::testing::ValuesIn(TurnBacks),
                         [](const ::testing::TestParamInfo<TurnBack>& info) { return std::string(info.param.name); });

// A flow back to a box far down and to the left across a grid of boxes, where the boxes above
// the target stand out a little to its left: the way down beside the source, where nothing
// stands out, is shorter than coming back at once and going down round those boxes.
TEST(Router, RouteThatComesBackTurnsWhereTheWayRoundIsShortest)
{
    Model model;
    std::vector<Function*> boxes;
    constexpr int Columns = 7, Rows = 6;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const float standOut = c == 0 && r > 0 && r + 1 < Rows ? 8.0f : 0.0f;
            const float x = 100.0f + 120.0f * static_cast<float>(c) - standOut, y = 40.0f + 80.0f * static_cast<float>(r);
            boxes.push_back(place(model, Box{x, y, 80, 40}));
        }
    const Flow* flow = model.addFlow(Energy, boxes[Columns - 1], boxes[(Rows - 1) * Columns]);
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(isGoodRoute(*flow, boxes));
    // Only the four turns at the ends: out and back past each end's straight piece.
    EXPECT_LE(overManhattan(*flow), 20.0f);
}

// A flow back to a box three columns left and four rows down in a grid of boxes set a little
// out of line. Come back at once, it runs down the margin left of the target's column, which
// stands out, and turns well clear of it; the short way goes down beside its source and comes
// along the gap just above the target, turning a few units before it.
TEST(Router, RouteThatComesBackArrivesByTheGapBesideItsTarget)
{
    Model model;
    std::vector<Function*> boxes;
    constexpr int Columns = 4, Rows = 6;
    for (int i = 0; i < Columns * Rows; ++i) {
        const int r = i / Columns, c = i % Columns;
        const float x = 100.0f + 120.0f * static_cast<float>(c) + static_cast<float>((16 * i) % 17 - 8);
        const float y = 40.0f + 80.0f * static_cast<float>(r) + static_cast<float>(i % 13 - 6);
        boxes.push_back(place(model, Box{x, y, 80, 40}));
    }
    const Flow* flow = model.addFlow(Energy, boxes[Columns + 3], boxes[5 * Columns]);
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(isGoodRoute(*flow, boxes));
    // Out past the source's straight piece and back, and a turn just before the target: 26.
    EXPECT_LE(overManhattan(*flow), 30.0f);
}

namespace {

// Longest stretch that segments of two routes share while lying on one line or within a
// unit of each other: such routes print as one line.
float runBeside(const std::vector<Point>& p, const std::vector<Point>& q)
{
    float longest = 0.0f;
    for (std::size_t s = 1; s < p.size(); ++s)
        for (std::size_t t = 1; t < q.size(); ++t) {
            const bool pH = p[s - 1].getY() == p[s].getY(), qH = q[t - 1].getY() == q[t].getY();
            if (pH != qH)
                continue;
            const auto across = [pH](const Point& v) { return pH ? v.getY() : v.getX(); };
            const auto along = [pH](const Point& v) { return pH ? v.getX() : v.getY(); };
            if (std::fabs(across(p[s]) - across(q[t])) > 1.0f)
                continue;
            const float lo = std::max(std::min(along(p[s - 1]), along(p[s])), std::min(along(q[t - 1]), along(q[t])));
            const float hi = std::min(std::max(along(p[s - 1]), along(p[s])), std::max(along(q[t - 1]), along(q[t])));
            longest = std::max(longest, hi - lo);
        }
    return longest;
}

// Two boxes face each other across a 40-unit gap; a flow leaves the left one and turns up in
// the gap, another comes down the gap into the right one, and their ports are on (nearly)
// one row. Whichever stands nearer the left box, the two cross once; only the source's turn
// standing first keeps the two port rows from running side by side.
struct FacingPorts
{
    const char* name;
    float targetY; // top of the right box; the left box's top is at 100
};

void PrintTo(const FacingPorts& layout, std::ostream* out)
{
    *out << layout.name;
}

class FacingPortRows : public ::testing::TestWithParam<FacingPorts>
{
};

const FacingPorts FacingPortLayouts[] = {
    {"OnOneRow", 100.0f},
    {"HalfAUnitApart", 100.5f},
};

} // namespace

TEST_P(FacingPortRows, PortRowsAcrossAGapDoNotRunSideBySide)
{
    Model model;
    std::vector<Function*> boxes = {place(model, Box{100, 100, 80, 40}), place(model, Box{220, GetParam().targetY, 80, 40}),
                                    place(model, Box{400, 40, 80, 40}), place(model, Box{0, 0, 80, 40})};
    const Flow* up = model.addFlow(Energy, boxes[0], boxes[2]);
    const Flow* down = model.addFlow(Energy, boxes[3], boxes[1]);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(isGoodRoute(*up, boxes));
    EXPECT_TRUE(isGoodRoute(*down, boxes));
    EXPECT_LE(runBeside(up->getPoints(), down->getPoints()), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Router, FacingPortRows, ::testing::ValuesIn(FacingPortLayouts),
                         [](const ::testing::TestParamInfo<FacingPorts>& info) { return std::string(info.param.name); });

TEST(Router, SegmentsKeepClearOfTheBoxesWhereThereIsRoom)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(200, 200));
    model.addFunction(Point(200, 40)); // beside the way down
    Flow* flow = model.addFlow(Energy, a, b);
    const auto& p = flow->getPoints();
    // Four points mean one way down between two horizontals, so p[1] gives its x. Reading p[1]
    // below relies on this.
    ASSERT_EQ(p.size(), 4u);
    // The way down runs in the 80-wide gap between a (right edge 120) and the boxes at 200.
    EXPECT_GE(p[1].getX(), 120 + 10);
    EXPECT_LE(p[1].getX(), 200 - 10);
}

TEST(Router, ManualFlowKeepsItsInnerPointsAndRoutesAgainWhenReleased)
{
    struct EditableFlow : Flow
    {
        // FunctionalModelItem is a virtual base, so this most derived class has to construct it
        // itself; Flow's own initialization of it is ignored here.
        EditableFlow(FunctionalModel* m, Function* a, Function* b) : FunctionalModelItem(m), Flow(m, Energy, a, b) {}
        // Opens the inherited points so that the test can put in a hand-drawn line.
        std::vector<Point>& points() { return m_points; }
    };
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(400, 40));
    auto* flow = new EditableFlow(&model, a, b);
    model.addFlow(static_cast<Flow*>(flow));
    // Set before the points are replaced, so that the model changes that follow treat the line as
    // hand-drawn.
    flow->setManualAdjust(true);
    // The ends sit on the ports at y 60, the middle of the boxes' height. The last segment is
    // slanted on purpose, as a hand-drawn line need not be orthogonal.
    const std::vector<Point> drawn = {Point(120, 60), Point(250, 60), Point(250, 300), Point(330, 300), Point(400, 60)};
    flow->points() = drawn;
    // A box dropped right across the drawn line changes nothing but the ends' followers.
    model.addFunction(Point(220, 280));
    model.moveFunction(b, Point(400, 80));
    ASSERT_EQ(flow->getPoints().size(), drawn.size());
    for (std::size_t i = 1; i + 1 < drawn.size(); ++i)
        EXPECT_EQ(flow->getPoints()[i], drawn[i]);
    // Box b now begins at y 80, so its port moves to 80 + 20 = 100 while x stays at 400.
    EXPECT_EQ(flow->getPoints().back(), Point(400, 100));

    flow->setManualAdjust(false);
    // Called after the release so that the flow is routed by the model again and the slanted line
    // gives way to an orthogonal route.
    model.updateLines(flow);
    EXPECT_TRUE(isGoodRoute(*flow, {a, b}));
}

TEST(Router, OnlyRoutesNearAChangeAreComputedAgain)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(300, 60));
    Flow* flow = model.addFlow(Energy, a, b);
    // Added before the count is read, so that only the updates and the distant move are measured.
    Function* far = model.addFunction(Point(40, 700));
    const auto before = model.getRouteCount();
    for (int i = 0; i < 5; ++i)
        model.updateLines(flow);
    model.moveFunction(far, Point(200, 760));
    EXPECT_EQ(model.getRouteCount(), before) << "nothing near the flow changed";

    // A box moved into the flow's way must re-route it around the box.
    Function* blocker = model.addFunction(Point(600, 600));
    const auto count = model.getRouteCount();
    const auto& p = flow->getPoints();
    // Copied before the move, since p may refer to the flow's live points, which the new routing
    // changes.
    const float jogX = p[1].getX();
    // The 80 by 40 box then covers y 20..60 and starts 10 units left of the bend. Its bottom edge
    // lies on the first segment at y 60, which isGoodRoute would reject as running along a side.
    ASSERT_TRUE(model.moveFunction(blocker, Point(jogX - 10, 20)));
    EXPECT_GT(model.getRouteCount(), count);
    EXPECT_TRUE(isGoodRoute(*flow, {a, b, blocker}));
}

TEST(Router, AnAreaARouteLeftOrThatItsFlowLeftWithNoLongerReachesIt)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(300, 60));
    Function* spot = model.addFunction(Point(160, 160));
    Flow* flow = model.addFlow(Energy, a, b);
    // Both ends go far down: the route reads there now, not where it was.
    ASSERT_TRUE(model.moveFunction(a, Point(40, 1600)));
    ASSERT_TRUE(model.moveFunction(b, Point(300, 1620)));
    auto count = model.getRouteCount();
    ASSERT_TRUE(model.moveFunction(spot, Point(180, 100)));
    EXPECT_EQ(model.getRouteCount(), count) << "the flow no longer reads where it was";

    // Gone, its place in the router goes to a flow far from the spot.
    model.removeFlow(flow);
    Function* c = model.addFunction(Point(1600, 1600));
    model.addFlow(Energy, b, c);
    count = model.getRouteCount();
    ASSERT_TRUE(model.moveFunction(spot, Point(160, 160)));
    EXPECT_EQ(model.getRouteCount(), count) << "nothing reads near the spot";
    // A box in the way of that flow does reach it.
    ASSERT_TRUE(model.moveFunction(spot, Point(900, 1610)));
    EXPECT_GT(model.getRouteCount(), count);
}

TEST(Router, StoredRouteKeptOnLoadingIsRoutedAgainWhenABoxLandsOnIt)
{
    Model original;
    Function* a = original.addFunction(Point(40, 40));
    Function* b = original.addFunction(Point(400, 240));
    const std::vector<Point> stored = original.addFlow(Energy, a, b)->getPoints();

    Model loaded;
    Function* la = loaded.addFunction(Point(40, 40));
    Function* lb = loaded.addFunction(Point(400, 240));
    Function* other = loaded.addFunction(Point(40, 600));
    // The flow arrives with its stored points and is released from manual adjustment within one
    // batch. The check after endBatch shows that neither step replaced the route.
    loaded.beginBatch();
    auto* flow = new Flow(&loaded, Energy, la, lb, stored);
    loaded.addFlow(flow);
    flow->setManualAdjust(false);
    loaded.endBatch();
    ASSERT_EQ(flow->getPoints(), stored);

    // Dropped across the stored way down, the box must send the flow round it.
    const Point& bend = stored[1];
    // Centres the 80-wide box on the way down and puts its top halfway. With ports at y 60 and 260
    // that is y 160, so the box covers 160..200.
    ASSERT_TRUE(loaded.moveFunction(other, Point(bend.getX() - 40, (stored[1].getY() + stored[2].getY()) / 2)));
    EXPECT_TRUE(isGoodRoute(*flow, {la, lb, other}));
}

TEST(Router, RemovedFlowIsNeverRoutedAndComesBackByUndoStillFollowingTheBoxes)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    Function* b = model.addFunction(Point(400, 240));
    Function* other = model.addFunction(Point(40, 600));
    Flow* flow = model.addFlow(Energy, a, b);
    // A copy, needed both as the expected value later and to work out the position that blocks the
    // flow.
    const std::vector<Point> route = flow->getPoints();
    const Point& bend = route[1];
    const Point across(bend.getX() - 40, (route[1].getY() + route[2].getY()) / 2);

    ChangeRecord removal;
    // The removal has to happen while recording, because restore() below works from this record.
    model.startRecording(&removal);
    model.removeFlow(flow);
    model.stopRecording();
    ASSERT_TRUE(model.isDetached(flow));

    // While it is out of the model, no box change may reach it.
    const auto count = model.getRouteCount();
    ASSERT_TRUE(model.moveFunction(other, across));
    // The box leaves the way again before the undo, so the old route is clear when the flow
    // returns and can be expected unchanged.
    ASSERT_TRUE(model.moveFunction(other, Point(40, 600)));
    EXPECT_EQ(model.getRouteCount(), count);
    // Reads the flow while it is detached: the pointer stays valid because the recorded removal
    // keeps the object.
    EXPECT_EQ(flow->getPoints(), route);

    // Back by undo, with its route as it was, and again rerouted when a box lands on it.
    model.restore(removal, false);
    ASSERT_FALSE(model.isDetached(flow));
    EXPECT_EQ(flow->getPoints(), route);
    ASSERT_TRUE(model.moveFunction(other, across));
    EXPECT_GT(model.getRouteCount(), count);
    EXPECT_TRUE(isGoodRoute(*flow, {a, b, other}));
}

// An undone edit gives every route back as it was, and routes found afterwards must still see
// them there: a box moved after the undo leaves every route as a scene built anew would have it.
TEST(Router, AfterAnUndoARouteFoundLaterEqualsOneComputedFromScratch)
{
    using Edit = void (*)(Model&, std::vector<Function*>&, std::vector<Flow*>&);
    // The scene as the edit leaves it, and the flows left in it (none for an edit it cannot show).
    using Done = void (*)(Scene&, std::vector<int>&);
    const struct
    {
        const char* name;
        Edit edit;
        Done done;
    } cases[] = {
        {"every box nudged", [](Model& m, std::vector<Function*>& boxes, std::vector<Flow*>&) { m.moveFunctions(boxes, 3, 1); },
         [](Scene& s, std::vector<int>&) {
             for (Box& box : s.boxes)
                 box.x += 3, box.y += 1;
         }},
        {"a row moved down",
         [](Model& m, std::vector<Function*>& boxes, std::vector<Flow*>&) {
             m.moveFunctions({boxes[5], boxes[6], boxes[7], boxes[8], boxes[9]}, 0, 14);
         },
         [](Scene& s, std::vector<int>&) {
             for (std::size_t i = 5; i < 10; ++i)
                 s.boxes[i].y += 14;
         }},
        {"flows removed",
         [](Model& m, std::vector<Function*>&, std::vector<Flow*>& flows) {
             for (std::size_t i = 0; i < flows.size(); i += 2)
                 m.removeFlow(flows[i]);
         },
         [](Scene& s, std::vector<int>& kept) {
             Scene left = s;
             left.flows.clear();
             kept.clear();
             for (std::size_t i = 1; i < s.flows.size(); i += 2) {
                 left.flows.push_back(s.flows[i]);
                 kept.push_back(static_cast<int>(i));
             }
             s = left;
         }},
        {"boxes removed",
         [](Model& m, std::vector<Function*>& boxes, std::vector<Flow*>&) {
             m.removeFunction(boxes[6]);
             m.removeFunction(boxes[12]);
         },
         nullptr},
    };
    // A small scene, and one whose edits give back hundreds of routes at once (computed together
    // where the machine has more than one core).
    for (const Scene& scene : {gridScene(10, 40), gridScene(80, 400)}) {
        // Then a box far down moves, and the routes near it are found again: every route must be
        // the one a scene built where the boxes now stand gives.
        const std::size_t moved = 42;
        const auto movedThenCompared = [&](Model& model, std::vector<Function*>& boxes, const std::vector<Flow*>& flows,
                                           Scene expected, const std::vector<int>& kept, const std::string& what) {
            ASSERT_EQ(model.moveFunctions({boxes[moved]}, 0, 25).size(), 1u) << what;
            expected.boxes[moved].y += 25;
            Model fresh;
            std::vector<Function*> freshBoxes;
            const auto freshFlows =
                build(fresh, expected, freshBoxes, upTo(expected.boxes.size()), upTo(expected.flows.size()));
            std::vector<Flow*> left;
            for (int k : kept)
                left.push_back(flows[static_cast<std::size_t>(k)]);
            EXPECT_EQ(routesOf(left), routesOf(freshFlows)) << what;
        };
        for (const auto& c : cases) {
            const auto edited = [&](Model& model, std::vector<Function*>& boxes, ChangeRecord& record) {
                std::vector<Flow*> flows = build(model, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
                model.startRecording(&record);
                c.edit(model, boxes, flows);
                model.stopRecording();
                return flows;
            };
            {
                Model model;
                std::vector<Function*> boxes;
                ChangeRecord record;
                const auto flows = edited(model, boxes, record);
                model.restore(record, false);
                movedThenCompared(model, boxes, flows, scene, upTo(scene.flows.size()),
                                  std::string(c.name) + ", undone, " + std::to_string(scene.flows.size()) + " flows");
            }
            if (c.done) {
                Model model;
                std::vector<Function*> boxes;
                ChangeRecord record;
                const auto flows = edited(model, boxes, record);
                model.restore(record, false);
                model.restore(record, true);
                Scene done = scene;
                std::vector<int> kept = upTo(scene.flows.size());
                c.done(done, kept);
                movedThenCompared(model, boxes, flows, done, kept,
                                  std::string(c.name) + ", undone and done again, " + std::to_string(scene.flows.size())
                                      + " flows");
            }
        }
    }
}

// Two moves merged into one edit after the first was taken back and done again: doing the
// merged edit again must end where the second move did.
TEST(Router, AMergedEditDoneAgainPlacesTheRoutesWhereItsLastPartLeftThem)
{
    const Scene scene = gridScene(10, 40);
    Model model;
    std::vector<Function*> boxes;
    const auto flows = build(model, scene, boxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));
    ChangeRecord first, second;
    model.startRecording(&first);
    model.moveFunctions(boxes, 3, 1);
    model.stopRecording();
    model.restore(first, false);
    model.restore(first, true);
    model.startRecording(&second);
    model.moveFunctions({boxes[5], boxes[6], boxes[7], boxes[8], boxes[9]}, 0, 14);
    model.stopRecording();
    first.merge(second);
    model.restore(first, false);
    model.restore(first, true);

    ASSERT_EQ(model.moveFunctions({boxes[42]}, 0, 25).size(), 1u);
    Scene expected = scene;
    for (std::size_t i = 0; i < expected.boxes.size(); ++i) {
        expected.boxes[i].x += 3;
        expected.boxes[i].y += 1 + (i >= 5 && i < 10 ? 14 : 0) + (i == 42 ? 25 : 0);
    }
    Model fresh;
    std::vector<Function*> freshBoxes;
    const auto freshFlows = build(fresh, expected, freshBoxes, upTo(expected.boxes.size()), upTo(expected.flows.size()));
    EXPECT_EQ(routesOf(flows), routesOf(freshFlows));
}

// A model read back keeps the routes it was saved with; an edit afterwards must place the
// routes it finds again beside those as a scene built anew would.
TEST(Router, AfterLoadingARouteFoundLaterEqualsOneComputedFromScratch)
{
    const Scene scene = gridScene(10, 40);
    Model original;
    std::vector<Function*> originalBoxes;
    const auto originalFlows = build(original, scene, originalBoxes, upTo(scene.boxes.size()), upTo(scene.flows.size()));

    Model loaded;
    std::vector<Function*> boxes;
    build(loaded, Scene{scene.boxes, {}}, boxes, upTo(scene.boxes.size()), {});
    std::vector<Flow*> flows;
    loaded.beginBatch();
    for (std::size_t k = 0; k < scene.flows.size(); ++k) {
        const auto& f = scene.flows[k];
        auto* flow = new Flow(&loaded, Energy, boxes[static_cast<std::size_t>(f.first)],
                              boxes[static_cast<std::size_t>(f.second)], originalFlows[k]->getPoints());
        loaded.addFlow(flow);
        flow->setManualAdjust(false);
        flows.push_back(flow);
    }
    loaded.endBatch();
    ASSERT_EQ(routesOf(flows), routesOf(originalFlows));

    const std::size_t moved = 42;
    ASSERT_EQ(loaded.moveFunctions({boxes[moved]}, 0, 25).size(), 1u);
    Scene after = scene;
    after.boxes[moved].y += 25;
    Model fresh;
    std::vector<Function*> freshBoxes;
    const auto freshFlows = build(fresh, after, freshBoxes, upTo(after.boxes.size()), upTo(after.flows.size()));
    EXPECT_EQ(routesOf(flows), routesOf(freshFlows));
}

TEST(Router, AbsurdEndsStillGiveAnOrthogonalRouteAtOnce)
{
    Model model;
    Function* a = model.addFunction(Point(40, 40));
    // Near 1.0e9 neighbouring float values are 64 apart, so adding a small margin there changes
    // nothing. The last point has no usable x at all.
    for (const Point& far : {Point(1.0e9f, -3.0e8f), Point(-1.0e12f, 5), Point(std::nanf(""), 10)}) {
        Flow* flow = model.addFlow(Energy, a, far);
        ASSERT_NE(flow, nullptr);
        const auto& p = flow->getPoints();
        ASSERT_GE(p.size(), 2u);
        // Only the start is compared, because a NaN end is not equal even to itself.
        EXPECT_EQ(p.front(), flow->getPreviousPoint());
        for (std::size_t i = 1; i < p.size(); ++i) {
            const bool horizontal = p[i - 1].getY() == p[i].getY();
            const bool vertical = p[i - 1].getX() == p[i].getX();
            // Comparisons with NaN are false, so a segment with an undefined x may fail both tests
            // and is accepted here.
            EXPECT_TRUE(horizontal || vertical || std::isnan(p[i].getX()) || std::isnan(p[i - 1].getX()));
        }
        // Leaves box a with a single flow in each round, so its port does not shift between the
        // cases.
        model.removeFlow(flow);
    }
}

TEST(Router, TileDumpShowsBoxesAndReadTilesAndStaysBounded)
{
    Model model;
    model.addFunction(Point(0, 0));
    Function* a = model.addFunction(Point(200, 0));
    model.addFlow(Energy, a, Point(400, 100));
    const std::string path = ::testing::TempDir() + "router_tiles.txt";
    ASSERT_TRUE(model.outputTilesToFile(path));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("2 boxes"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("1 routes"), std::string::npos) << lines[0];
    // Tiles of 40 units from 0: the first box covers the first columns of the first row.
    const std::string& firstRow = lines[2];
    EXPECT_EQ(firstRow.substr(0, 2), "##");
    // The second box covers x 200..280, which is columns 5 and 6. The search starts at column 7,
    // where the route leaves its port.
    EXPECT_NE(firstRow.find_first_of("123456789*", 7), std::string::npos) << "the route's tiles";
    std::remove(path.c_str());

    // At 40 units a tile, 1.0e7 units would give 250000 columns and as many rows. The bounds below
    // therefore hold only if the dump limits its own size.
    FunctionalModel huge(1.0e7f, 1.0e7f, nullptr);
    huge.addFunction(Point(5.0e6f, 5.0e6f));
    const std::string hugePath = ::testing::TempDir() + "router_tiles_huge.txt";
    ASSERT_TRUE(huge.outputTilesToFile(hugePath));
    std::ifstream hugeIn(hugePath);
    std::size_t count = 0, widest = 0;
    for (std::string line; std::getline(hugeIn, line); ++count)
        widest = std::max(widest, line.size());
    EXPECT_LE(count, 170u);
    EXPECT_LE(widest, 200u);
    std::remove(hugePath.c_str());
    // A path that cannot be opened has to be reported by the return value.
    EXPECT_FALSE(model.outputTilesToFile("/nonexistent-folder/tiles.txt"));
}
