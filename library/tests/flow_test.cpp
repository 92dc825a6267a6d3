/*
 * Checks how a flow's polyline and its links to functions respond as flows and functions are
 * built, connected, moved, resized and removed. Every test makes its own Model, adds functions at
 * fixed points and compares exact coordinates. The expected numbers rest on a newly added function
 * being 80 wide and 40 high: one at (0, 0) with a single flow leaves at (80, 20), the middle of
 * its right edge. Steps within a test build on one another, so moving or dropping one changes the
 * numbers expected after it.
 */
#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>

#include <gtest/gtest.h>

using namespace libQuend;

namespace {

struct Model : FunctionalModel
{
    Model() : FunctionalModel(500, 500, nullptr) {}
};

// A flow subclass reaches the polyline directly, as the scene's item does.
struct EditableFlow : Flow
{
    // FunctionalModelItem is a virtual base, so the most derived class must construct it; the
    // initialiser inside Flow's own constructor is skipped for an EditableFlow.
    EditableFlow(FunctionalModel* m, Function* a, Function* b) : FunctionalModelItem(m), Flow(m, Energy, a, b) {}
    // Returns the stored vector itself, so a test can overwrite the polyline without passing
    // through any Flow method.
    std::vector<Point>& points() { return m_points; }
};

// Requires neighbouring points to share an x or a y exactly, with no tolerance. A segment of zero
// length passes, as it shares both.
void expectOrthogonal(const Flow& flow)
{
    const auto& points = flow.getPoints();
    // A failed ASSERT leaves only this helper, and the calling test runs on. It also keeps front()
    // and the segment loop off an empty polyline.
    ASSERT_GE(points.size(), 2u);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const bool horizontal = points[i - 1].getY() == points[i].getY();
        const bool vertical = points[i - 1].getX() == points[i].getX();
        EXPECT_TRUE(horizontal || vertical) << "segment " << i;
    }
    EXPECT_EQ(flow.getPosition(), points.front());
}

} // namespace

// The flows are locals declared after the model, so they are destroyed before it. Where an end is
// a function, the end point is derived from its edge; where it is a point, that point must come
// back unchanged.
TEST(Flow, EveryConstructorFormSetsItsEnds)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 200));

    Flow bare(&model);
    EXPECT_EQ(bare.getPreviousFunction(), nullptr);
    EXPECT_EQ(bare.getType(), Untyped);

    Flow both(&model, Material, a, b);
    EXPECT_EQ(both.getPreviousFunction(), a);
    EXPECT_EQ(both.getNextFunction(), b);
    EXPECT_EQ(both.getStartPoint(), Point(80, 20)) << "leaves at the right edge";
    EXPECT_EQ(both.getEndPoint(), Point(300, 220)) << "enters at the left edge";
    expectOrthogonal(both);

    Flow out(&model, Energy, a, Point(200, 300));
    EXPECT_EQ(out.getNextFunction(), nullptr);
    EXPECT_EQ(out.getEndPoint(), Point(200, 300));
    expectOrthogonal(out);

    Flow in(&model, Signal, Point(-50, 20), b);
    EXPECT_EQ(in.getStartPoint(), Point(-50, 20));
    EXPECT_EQ(in.getPreviousFunction(), nullptr);
    expectOrthogonal(in);

    Flow free(&model, static_cast<FlowType>(7), Point(10, 400), Point(60, 450));
    EXPECT_EQ(free.getType(), 7);
    EXPECT_EQ(free.getStartPoint(), Point(10, 400));
    EXPECT_EQ(free.getEndPoint(), Point(60, 450));
    expectOrthogonal(free);

    // With both functions null, the supplied polyline alone fixes the ends: its first and last
    // points become start and end, and the corner at (1, 9) stays.
    Flow given(&model, Energy, nullptr, nullptr, {Point(1, 2), Point(1, 9), Point(7, 9)});
    EXPECT_EQ(given.getPoints().size(), 3u);
    EXPECT_EQ(given.getStartPoint(), Point(1, 2));
    EXPECT_EQ(given.getEndPoint(), Point(7, 9));
}

// With n flows on a side of height 40, the k-th sits at 40 * k / (n + 1). One flow gives 20, three
// give 10, 20 and 30, and two give 40/3 and 80/3.
TEST(Flow, SeveralFlowsOnOneSideAreSpreadAlongIt)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Flow* first = model.addFlow(Energy, a, b);
    EXPECT_EQ(first->getStartPoint(), Point(80, 20));
    Flow* second = model.addFlow(Energy, a, b);
    Flow* third = model.addFlow(Energy, a, b);
    // Updating one flow is enough for the checks on its siblings, since flows sharing a side share
    // its spacing.
    model.updateLines(first);
    EXPECT_FLOAT_EQ(first->getStartPoint().getY(), 10);
    EXPECT_FLOAT_EQ(second->getStartPoint().getY(), 20);
    EXPECT_FLOAT_EQ(third->getStartPoint().getY(), 30);
    EXPECT_FLOAT_EQ(third->getEndPoint().getY(), 30);
    // The two flows left move to thirds of the side with no further updateLines call.
    model.removeFlow(second);
    EXPECT_FLOAT_EQ(first->getStartPoint().getY(), 40.0f / 3);
    EXPECT_FLOAT_EQ(third->getEndPoint().getY(), 80.0f / 3);
}

TEST(Flow, ConnectingToFunctionsNullAndPoints)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Function* c = model.addFunction(Point(300, 200));
    Flow* flow = model.addFlow(Energy, a, b);

    // Reconnecting must also take the flow off the old function's input list, not just change the
    // flow's own pointer.
    flow->connectTo(c);
    EXPECT_EQ(flow->getNextFunction(), c);
    EXPECT_TRUE(b->getInputFlows().empty());
    EXPECT_EQ(c->getInputFlows().size(), 1u);
    EXPECT_EQ(flow->getEndPoint(), Point(300, 220));

    // The cast names the Function* overload, as connectTo also takes a Point.
    flow->connectTo(static_cast<Function*>(nullptr));
    EXPECT_EQ(flow->getNextFunction(), nullptr);
    EXPECT_TRUE(c->getInputFlows().empty());
    EXPECT_EQ(flow->getEndPoint(), Point(300, 220)) << "the end stays where it was";

    flow->connectTo(Point(450, 450));
    EXPECT_EQ(flow->getNextPoint(), Point(450, 450));
    EXPECT_EQ(flow->getEndPoint(), Point(450, 450));

    flow->connectFrom(Point(-20, -20));
    EXPECT_EQ(flow->getPreviousFunction(), nullptr);
    EXPECT_TRUE(a->getOutputFlows().empty());
    EXPECT_EQ(flow->getStartPoint(), Point(-20, -20));

    // The flow now leaves the function it once entered, so it starts at the right edge: 300 + 80 =
    // 380.
    flow->connectFrom(b);
    EXPECT_EQ(flow->getPreviousFunction(), b);
    EXPECT_EQ(flow->getStartPoint(), Point(380, 20));
    expectOrthogonal(*flow);
}

TEST(Flow, TextsFlagsAndTextPosition)
{
    Model model;
    Flow* flow = model.addFlow(Energy, Point(0, 0), Point(100, 0));
    EXPECT_FALSE(flow->getDisplayText());
    EXPECT_FALSE(flow->getTextMovable());
    EXPECT_FALSE(flow->getManualAdjust());
    flow->setName("Electrical Energy");
    flow->setDescription("230 V");
    flow->setDisplayText(true);
    flow->setTextMovable(true);
    flow->setManualAdjust(true);
    flow->setTextPosition(Point(12.5f, 7));
    flow->setType(Signal);
    // The attribute is looked up by the whole key, including the part after the colon.
    flow->setAttribute("colour:string", "red");
    EXPECT_EQ(flow->getName(), "Electrical Energy");
    EXPECT_EQ(flow->getDescription(), "230 V");
    EXPECT_TRUE(flow->getDisplayText());
    EXPECT_TRUE(flow->getTextMovable());
    EXPECT_TRUE(flow->getManualAdjust());
    EXPECT_EQ(flow->getTextPosition(), Point(12.5f, 7));
    EXPECT_EQ(flow->getType(), Signal);
    EXPECT_EQ(flow->getAttributes().at("colour:string"), "red");
}

TEST(Flow, EndsFollowAMovedOrResizedFunction)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Flow* flow = model.addFlow(Energy, a, b);
    model.moveFunction(b, Point(300, 200));
    EXPECT_EQ(flow->getEndPoint(), Point(300, 220));
    // The new right edge is at x = 100 and its middle at 60 / 2 = 30. The flow follows without an
    // updateLines call.
    model.resizeFunction(a, 100, 60);
    EXPECT_EQ(flow->getStartPoint(), Point(100, 30));
    expectOrthogonal(*flow);
}

TEST(Flow, ManualFlowKeepsItsInnerPoints)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    auto* flow = new EditableFlow(&model, a, b);
    model.addFlow(static_cast<Flow*>(flow));
    flow->setManualAdjust(true);
    // The last segment slants from (250, 300) to (300, 20), so this test cannot use
    // expectOrthogonal. Only the end tied to b should follow the move, to y = 100 + 20.
    flow->points() = {Point(80, 20), Point(150, 20), Point(150, 300), Point(250, 300), Point(300, 20)};
    model.moveFunction(b, Point(300, 100));
    ASSERT_EQ(flow->getPoints().size(), 5u);
    EXPECT_EQ(flow->getPoints()[1], Point(150, 20));
    EXPECT_EQ(flow->getPoints()[2], Point(150, 300));
    EXPECT_EQ(flow->getPoints()[3], Point(250, 300));
    EXPECT_EQ(flow->getPoints().back(), Point(300, 120));
}

TEST(Flow, UpdateLinesWithNothingChangedDoesNoRouting)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 100));
    Flow* flow = model.addFlow(Energy, a, b);
    // Read after addFlow, so that routing done while adding the flow does not count against the
    // loop.
    const auto before = model.getRouteCount();
    for (int i = 0; i < 10; ++i)
        model.updateLines(flow);
    EXPECT_EQ(model.getRouteCount(), before);
    model.moveFunction(b, Point(300, 150));
    EXPECT_GT(model.getRouteCount(), before);
}

TEST(Flow, PrimaryInputMustBeAnInputAndPrimaryOutputIsTheFirstOutput)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Function* c = model.addFunction(Point(600, 0));
    Flow* in = model.addFlow(Energy, a, b);
    Flow* out = model.addFlow(Energy, b, c);
    Flow* out2 = model.addFlow(Material, b, Point(500, 300));
    EXPECT_EQ(b->getPrimaryOutputFlow(), out);
    // out2 leaves b, so it is refused and the primary input stays null.
    b->setPrimaryInputFlow(out2);
    EXPECT_EQ(b->getPrimaryInputFlow(), nullptr);
    b->setPrimaryInputFlow(in);
    EXPECT_EQ(b->getPrimaryInputFlow(), in);
    model.removeFlow(in);
    EXPECT_EQ(b->getPrimaryInputFlow(), nullptr);
    model.removeFlow(out);
    EXPECT_EQ(b->getPrimaryOutputFlow(), out2);
    // The only output a had was the flow removed above, so nothing is left to take its place.
    EXPECT_EQ(a->getPrimaryOutputFlow(), nullptr);
}

TEST(Flow, RemoveInputFlowFreesThatEndAndIgnoresStrangers)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Flow* flow = model.addFlow(Energy, a, b);
    Flow* other = model.addFlow(Energy, Point(0, 300), Point(90, 300));
    // This flow has two free ends and was never an input of b, so b's list must stay as it is.
    b->removeInputFlow(other);
    EXPECT_EQ(b->getInputFlows().size(), 1u);
    // The flow loses its function but keeps its last end point, and stays usable through the
    // pointer.
    b->removeInputFlow(flow);
    EXPECT_EQ(flow->getNextFunction(), nullptr);
    EXPECT_EQ(flow->getEndPoint(), Point(300, 20));
    a->removeOutputFlow(flow);
    EXPECT_EQ(flow->getPreviousFunction(), nullptr);
    EXPECT_EQ(flow->getStartPoint(), Point(80, 20));
}

TEST(Flow, StoredPolylinesBuiltInABatchAreKept)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(300, 0));
    Function* c = model.addFunction(Point(300, 200));
    // Two flows leave a: their ports sit at a third and two thirds of its right edge once both exist.
    const std::vector<Point> toB = {Point(80, 40.0f / 3), Point(150, 40.0f / 3), Point(150, 20), Point(300, 20)};
    const std::vector<Point> toC = {Point(80, 80.0f / 3), Point(120, 80.0f / 3), Point(120, 220), Point(300, 220)};
    // Alone on the side, the first flow's port would be at y = 20, which does not match its stored
    // start at 40/3. The batch lets both flows exist before the ends are settled.
    model.beginBatch();
    auto* first = new Flow(&model, Energy, a, b, toB);
    model.addFlow(first);
    first->setManualAdjust(false);
    auto* second = new Flow(&model, Energy, a, c, toC);
    model.addFlow(second);
    // One flow is automatic and the other manual, so the checks after endBatch show that both
    // kinds keep their stored points.
    second->setManualAdjust(true);
    model.endBatch();
    EXPECT_EQ(first->getPoints(), toB);
    EXPECT_EQ(second->getPoints(), toC);

    // Once a box moves, the flow that is not manual is routed again.
    const auto loaded = model.getRouteCount();
    model.moveFunction(b, Point(300, 60));
    EXPECT_GT(model.getRouteCount(), loaded);
    EXPECT_EQ(first->getEndPoint(), Point(300, 80));
    // The manual flow still has its stored corner after b has moved.
    EXPECT_EQ(second->getPoints()[1], Point(120, 80.0f / 3));
}
