/*
 * Exercises the functional model through its public calls: who deletes functions, flows and text
 * boxes, how change records undo and redo edits, and how boxes are placed, moved, resized and
 * looked up. A test typically builds a model on the stack, hands it heap-allocated elements that
 * it then owns, and compares lists, sizes or positions with worked values. Edits made between
 * startRecording and stopRecording land in a ChangeRecord, which restore plays back with false or
 * forward with true. Records have to be undone newest first and redone oldest first. The counting
 * subclasses share global counters, so a test that reads them resets them first.
 */
#include <libQuend/changerecord.h>
#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/textbox.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace libQuend;

namespace {

int g_deletedFunctions = 0;
int g_deletedFlows = 0;
int g_deletedTextBoxes = 0;

// FunctionalModelItem is a virtual base, so the most derived class has to initialise it itself;
// the initialiser inside Function's own constructor is skipped for these objects. The same holds
// for the other two counting types.
struct CountedFunction : Function
{
    explicit CountedFunction(FunctionalModel* m) : FunctionalModelItem(m), Function(m) {}
    ~CountedFunction() override { ++g_deletedFunctions; }
};
struct CountedFlow : Flow
{
    CountedFlow(FunctionalModel* m, Function* a, Function* b) : FunctionalModelItem(m), Flow(m, Energy, a, b) {}
    ~CountedFlow() override { ++g_deletedFlows; }
};
struct CountedTextBox : TextBox
{
    explicit CountedTextBox(FunctionalModel* m) : FunctionalModelItem(m), TextBox(m) {}
    ~CountedTextBox() override { ++g_deletedTextBoxes; }
};

// Exposes the text-box list the way a scene reaches it.
struct Model : FunctionalModel
{
    // The 500 x 500 size does not limit placement to the right or below: later tests put boxes at
    // 2000 and still expect to find them.
    Model() : FunctionalModel(500, 500, nullptr) {}
    // Pushes straight into the list the model's destructor empties, so the box must come from new
    // and must not be deleted by the test.
    void addTextBox(TextBox* box) { m_textBoxes.push_back(box); }
};

} // namespace

TEST(Model, DestructorDeletesEveryElementAndRemovalDeletesOne)
{
    // The counters outlive a test, so they start from zero here; otherwise the exact counts below
    // would depend on which tests ran before.
    g_deletedFunctions = g_deletedFlows = g_deletedTextBoxes = 0;
    {
        Model model;
        auto* a = new CountedFunction(&model);
        a->setPosition(Point(0, 0));
        model.addFunction(static_cast<Function*>(a));
        auto* b = new CountedFunction(&model);
        b->setPosition(Point(200, 0));
        model.addFunction(static_cast<Function*>(b));
        auto* flow = new CountedFlow(&model, a, b);
        model.addFlow(static_cast<Flow*>(flow));
        auto* extra = new CountedFlow(&model, a, b);
        model.addFlow(static_cast<Flow*>(extra));
        model.addTextBox(new CountedTextBox(&model));

        // No recording is active, so the flow is deleted at once instead of being kept for an
        // undo. It also has to leave the lists of both functions it joined, or they would hold a
        // dangling pointer; the parallel flow between the same two stays.
        model.removeFlow(extra);
        EXPECT_EQ(g_deletedFlows, 1);
        EXPECT_EQ(a->getOutputFlows().size(), 1u);
        EXPECT_EQ(b->getInputFlows().size(), 1u);
        EXPECT_EQ(model.getFlows().size(), 1u);
    }
    EXPECT_EQ(g_deletedFunctions, 2);
    // One flow from removeFlow plus one from the destructor. A count of 3 would mean the removed
    // flow was still listed when the model went.
    EXPECT_EQ(g_deletedFlows, 2);
    EXPECT_EQ(g_deletedTextBoxes, 1);
}

TEST(Model, ElementsKeptForTheHistoryComeBackInAnyOrderAndAreDeletedOnce)
{
    g_deletedFunctions = g_deletedFlows = 0;
    {
        Model model;
        std::vector<Function*> functions;
        for (int i = 0; i < 4; ++i) {
            auto* function = new CountedFunction(&model);
            // Boxes are 80 wide and start 200 apart, so none overlap.
            function->setPosition(Point(float(200 * i), 0));
            model.addFunction(static_cast<Function*>(function));
            functions.push_back(function);
        }
        std::vector<Flow*> flows;
        for (int i = 0; i + 1 < 4; ++i) {
            auto* flow = new CountedFlow(&model, functions[i], functions[i + 1]);
            model.addFlow(static_cast<Flow*>(flow));
            flows.push_back(flow);
        }
        // Reports functions first, then flows: entries 0 to 3 are functions[0..3] and entries 4 to
        // 6 are flows[0..2]. The expected vectors below rely on this layout.
        const auto detached = [&] {
            std::vector<bool> out;
            for (const Function* function : functions)
                out.push_back(model.isDetached(function));
            for (const Flow* flow : flows)
                out.push_back(model.isDetached(flow));
            return out;
        };

        // Declared after the model, so both records are destroyed before it. The elements they
        // refer to must therefore survive the records and be freed by the model.
        ChangeRecord first, second;
        model.startRecording(&first);
        model.removeFlow(flows[1]);
        model.removeFunction(functions[1]);
        model.removeFlow(flows[0]);
        model.stopRecording();
        model.startRecording(&second);
        model.removeFunction(functions[3]);
        model.stopRecording();
        // functions[1] and functions[3] are out, as are flows[0] and flows[1]. flows[2] stays in
        // the model although its target functions[3] is gone, because removing a function does not
        // remove its flows.
        const std::vector<bool> bothDone{false, true, false, true, true, true, false};
        EXPECT_EQ(detached(), bothDone);

        // Undone in turn: the first comes back from the end of what is kept, the rest from
        // its middle.
        model.restore(second, false);
        // Undoing the second record brings back only functions[3], so entry 3 turns false and the
        // first record's three removals stay out.
        EXPECT_EQ(detached(), (std::vector<bool>{false, true, false, false, true, true, false}));
        model.restore(first, false);
        EXPECT_EQ(detached(), std::vector<bool>(7, false));
        EXPECT_EQ(model.getFunctions().size(), 4u);
        EXPECT_EQ(model.getFlows().size(), 3u);

        // Redo runs in the order the edits were made. Ending in the redone state leaves two
        // functions and two flows detached when the model is destroyed, so the final counts cover
        // kept elements as well as listed ones.
        model.restore(first, true);
        model.restore(second, true);
        EXPECT_EQ(detached(), bothDone);
        EXPECT_EQ(g_deletedFunctions, 0);
        EXPECT_EQ(g_deletedFlows, 0);
    }
    // What the history kept goes with the model, each element once.
    EXPECT_EQ(g_deletedFunctions, 4);
    EXPECT_EQ(g_deletedFlows, 3);
}

// Lists come back element for element: removals next to each other and at the end,
// additions, and two edits merged into one, taken back and done again.
TEST(Model, UndoAndRedoGiveTheListsBackInTheirOrder)
{
    Model model;
    std::vector<Function*> f;
    // Uses the overload taking a finished object and returns the pointer, so expected lists can be
    // written as pointers and compared for identity as well as order.
    const auto addAt = [&](float x) {
        auto* function = new Function(&model);
        function->setPosition(Point(x, 0));
        model.addFunction(function);
        return function;
    };
    for (int i = 0; i < 6; ++i)
        f.push_back(addAt(float(200 * i)));
    std::vector<Flow*> flows;
    for (int i = 0; i + 1 < 6; ++i) {
        flows.push_back(new Flow(&model, Energy, f[i], f[i + 1]));
        model.addFlow(flows.back());
    }
    const auto functions = [&] { return std::vector<Function*>(model.getFunctions().begin(), model.getFunctions().end()); };
    const auto flowList = [&] { return std::vector<Flow*>(model.getFlows().begin(), model.getFlows().end()); };
    const std::vector<Function*> functionsBefore = functions();
    const std::vector<Flow*> flowsBefore = flowList();

    ChangeRecord edit, later;
    model.startRecording(&edit);
    // flows[2] and flows[1] are neighbours removed back to front, and flows[4] is the last. The
    // index of a removal thus shifts with those before it, so undo has to reverse the steps to put
    // each flow back in its old place. The functions below repeat the pattern with f[3], f[2] and
    // f[5].
    model.removeFlow(flows[2]);
    model.removeFlow(flows[1]);
    model.removeFlow(flows[4]);
    model.removeFunction(f[3]);
    model.removeFunction(f[2]);
    model.removeFunction(f[5]);
    Function* g = addAt(2000);
    Flow* gFlow = new Flow(&model, Energy, f[1], g);
    model.addFlow(gFlow);
    model.stopRecording();
    // A second edit on top of the first: it removes the head of the list and appends h, so the
    // merged record has to keep the steps of both in sequence.
    model.startRecording(&later);
    model.removeFunction(f[0]);
    Function* h = addAt(2400);
    model.stopRecording();
    // From here edit alone spans both recordings, and one restore crosses the two; later is not
    // restored by itself.
    edit.merge(later);
    // Of f[0] to f[5] only f[1] and f[4] remain, followed by the additions in the order made.
    // flows[0] and flows[3] remain although f[0] and f[3], where they started, are gone.
    const std::vector<Function*> functionsAfter{f[1], f[4], g, h};
    const std::vector<Flow*> flowsAfter{flows[0], flows[3], gFlow};
    ASSERT_EQ(functions(), functionsAfter);
    ASSERT_EQ(flowList(), flowsAfter);

    // The second round starts from a redone model rather than a freshly edited one, so it shows
    // that a restore leaves the record fit for use again.
    for (int round = 0; round < 2; ++round) {
        model.restore(edit, false);
        EXPECT_EQ(functions(), functionsBefore);
        EXPECT_EQ(flowList(), flowsBefore);
        // Asks the spatial lookup as well as the list: the area spans all the boxes in play, from
        // x 0 to h's right edge at 2480, so a box missing from the index or returned out of list
        // order shows up here.
        EXPECT_EQ(model.getFunctionsMeeting(Rect{0, 0, 3000, 100}), functionsBefore);
        model.restore(edit, true);
        EXPECT_EQ(functions(), functionsAfter);
        EXPECT_EQ(flowList(), flowsAfter);
        EXPECT_EQ(model.getFunctionsMeeting(Rect{0, 0, 3000, 100}), functionsAfter);
    }
}

TEST(Model, TheCountOfFlowsShowingTextFollowsEditsUndoAndDeletion)
{
    Model model;
    auto* a = new Function(&model);
    model.addFunction(a);
    auto* b = new Function(&model);
    b->setPosition(Point(300, 0));
    model.addFunction(b);
    Flow* first = new Flow(&model, Energy, a, b);
    model.addFlow(first);
    Flow* second = new Flow(&model, Energy, a, b);
    model.addFlow(second);
    first->setDisplayText(true);
    // Setting the flag to the value it already has must not count the flow twice.
    first->setDisplayText(true);
    EXPECT_EQ(model.countFlowsShowingText(), 1u);

    ChangeRecord edit;
    model.startRecording(&edit);
    // The edit swaps which flow shows its text, so the count is 1 before, after and once undone.
    // Only the two flag checks after the undo tell those states apart.
    second->setDisplayText(true);
    first->setDisplayText(false);
    model.stopRecording();
    EXPECT_EQ(model.countFlowsShowingText(), 1u);
    model.restore(edit, false);
    EXPECT_TRUE(first->getDisplayText());
    EXPECT_FALSE(second->getDisplayText());
    EXPECT_EQ(model.countFlowsShowingText(), 1u);
    model.restore(edit, true);
    EXPECT_EQ(model.countFlowsShowingText(), 1u);
    // After the redo second already shows its text, so this changes nothing and only the next line
    // raises the count, from 1 to 2.
    second->setDisplayText(true);
    first->setDisplayText(true);
    EXPECT_EQ(model.countFlowsShowingText(), 2u);
    // The flow goes while its text is showing, so the removal itself has to lower the count;
    // nobody clears the flag first.
    model.removeFlow(first); // not recorded: deleted
    EXPECT_EQ(model.countFlowsShowingText(), 1u);
}

// Edits of every kind the lists see (functions and flows coming and going, several to an edit,
// some edits merged), then every edit taken back and done again: after each step the lists are
// those the model had at that point of its history.
TEST(Model, ListsComeBackThroughAnyRunOfEditsUndoneAndRedone)
{
    Model model;
    // The seed is fixed and mt19937's sequence is set by the standard. Taking a remainder avoids
    // the library distributions, whose results may differ between implementations, so a failure
    // can be repeated. pick divides by count, so count must not be zero.
    std::mt19937 random(20270103u);
    const auto pick = [&](std::size_t count) { return std::size_t(random() % count); };
    // Counts placements and is never lowered on removal, so a spot is not used twice and an undone
    // removal finds its place free. With 40 columns, placement 41 goes to (200, 120).
    int placed = 0;
    const auto newFunction = [&] {
        auto* function = new Function(&model);
        function->setPosition(Point(float(200 * (placed % 40)), float(120 * (placed / 40))));
        ++placed;
        model.addFunction(function);
    };
    for (int i = 0; i < 12; ++i)
        newFunction();
    using Lists = std::pair<std::vector<Function*>, std::vector<Flow*>>;
    const auto lists = [&] {
        return Lists{{model.getFunctions().begin(), model.getFunctions().end()},
                     {model.getFlows().begin(), model.getFlows().end()}};
    };
    // states[i] holds the lists before edits[i] and states[i + 1] those after it, so there is one
    // more state than there are edits. Both branches at the end of the loop keep this true.
    std::vector<Lists> states{lists()};
    std::vector<std::unique_ptr<ChangeRecord>> edits;
    for (int e = 0; e < 120; ++e) {
        auto edit = std::make_unique<ChangeRecord>();
        model.startRecording(edit.get());
        // One to four operations per edit. Some may do nothing, for instance a flow removal with
        // no flows, so an edit can be empty and must still undo and redo cleanly.
        for (std::size_t op = 0, ops = 1 + pick(4); op < ops; ++op) {
            // Taken afresh for each operation, since the one before may have deleted or detached
            // an element that an older copy still names.
            const Lists now = lists();
            switch (pick(4)) {
            case 0:
                newFunction();
                break;
            case 1:
                // Stops at two functions, so there are always two to choose from when a flow is to
                // be added.
                if (now.first.size() > 2)
                    model.removeFunction(now.first[pick(now.first.size())]);
                break;
            case 2:
                if (now.first.size() >= 2) {
                    // The two picks are separate statements because the order in which call
                    // arguments are evaluated is not fixed, and the run would then vary between
                    // compilers.
                    Function* from = now.first[pick(now.first.size())];
                    Function* to = now.first[pick(now.first.size())];
                    if (from != to)
                        model.addFlow(new Flow(&model, Energy, from, to));
                }
                break;
            default:
                if (!now.second.empty())
                    model.removeFlow(now.second[pick(now.second.size())]);
            }
        }
        model.stopRecording();
        // Every fifth edit joins the one before it, as a run of edits merged into one.
        if (e % 5 == 4 && !edits.empty()) {
            edits.back()->merge(*edit);
            // The merged record now reaches further, so the state after it is replaced, not
            // appended. With e = 4, 9 and so on merged, 120 edits leave 96 records and 97 states.
            states.back() = lists();
        } else {
            edits.push_back(std::move(edit));
            states.push_back(lists());
        }
    }
    for (int round = 0; round < 2; ++round) {
        // The test i-- > 0 compares before it decrements, so the unsigned index runs from size - 1
        // down to 0 and stops without wrapping into the body.
        for (std::size_t i = edits.size(); i-- > 0;) {
            model.restore(*edits[i], false);
            ASSERT_EQ(lists(), states[i]) << "taking back edit " << i;
        }
        for (std::size_t i = 0; i < edits.size(); ++i) {
            model.restore(*edits[i], true);
            ASSERT_EQ(lists(), states[i + 1]) << "doing again edit " << i;
        }
    }
}

// Adding and then removing inside one recording cancel out, so the record reports nothing to undo
// instead of holding two opposite steps.
TEST(Model, AnEditThatAddsAndTakesOutTheSameFunctionIsEmpty)
{
    Model model;
    ChangeRecord edit;
    model.startRecording(&edit);
    auto* function = new Function(&model);
    model.addFunction(function);
    model.removeFunction(function);
    model.stopRecording();
    EXPECT_TRUE(edit.isEmpty());
}

TEST(Model, RemovingAFunctionLeavesItsFlowsWithFreeEnds)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    Function* b = model.addFunction(Point(200, 100));
    Flow* flow = model.addFlow(Energy, a, b);
    // Taken while b is still attached: afterwards the flow must keep this spot as a free point, so
    // the drawn line does not jump when its function goes.
    const Point end = flow->getEndPoint();

    model.removeFunction(b);
    EXPECT_EQ(model.getFunctions().size(), 1u);
    ASSERT_EQ(model.getFlows().size(), 1u);
    EXPECT_EQ(flow->getNextFunction(), nullptr);
    EXPECT_EQ(flow->getNextPoint(), end);
    EXPECT_EQ(flow->getEndPoint(), end);
    EXPECT_EQ(flow->getPreviousFunction(), a);
}

// Adding by point counts edges as inside. The existing box ends at x = 180, so a new one starting
// at 180 is refused and one at 181 accepted; a box at (20, 60) is refused because its far corner
// falls on (100, 100).
TEST(Model, NewFunctionIsRefusedWhenACornerTouchesAnExistingBox)
{
    Model model;
    ASSERT_NE(model.addFunction(Point(100, 100)), nullptr); // 80 x 40 box: 100..180, 100..140
    struct Case { const char* name; Point at; bool accepted; };
    const Case cases[] = {
        {"top-left corner on the right edge", Point(180, 120), false},
        {"bottom-right corner on the top-left corner", Point(20, 60), false},
        {"inside", Point(110, 110), false},
        {"just clear on the right", Point(181, 100), true},
        {"just clear below", Point(100, 141), true},
    };
    for (const Case& c : cases) {
        // A fresh model per case, so a box accepted in one case cannot block the next.
        Model fresh;
        fresh.addFunction(Point(100, 100));
        EXPECT_EQ(fresh.addFunction(c.at) != nullptr, c.accepted) << c.name;
    }
}

TEST(Model, LargerFunctionCoveringASmallerOneWithAllCornersOutsideIsAccepted)
{
    Model model;
    Function* small = model.addFunction(Point(100, 100));
    small->setPosition(Point(100, 100));
    Function* big = new Function(&model);
    big->setPosition(Point(90, 90));
    // A ready-made function is taken as it stands, even though it overlaps small; adding by point
    // would have returned null here.
    model.addFunction(big);
    model.resizeFunction(big, 200, 200);
    EXPECT_EQ(model.getFunction(Point(120, 120)), small) << "first in list order wins";
    // big starts at 90, so this point is found only if it really grew to at least 190 each way. It
    // lies outside small, which ends at (180, 140).
    EXPECT_EQ(model.getFunction(Point(280, 280)), big);
}

// A box may already overlap another (a stored model can hold two on the same spot): growing it
// must not take a corner of that one inside, or the reader would refuse it when the model is
// read back; a box that already held the other's corners grows freely.
TEST(Model, GrowingOverABoxItAlreadyOverlapsKeepsTheModelReadable)
{
    struct Case
    {
        // at, otherWidth and otherHeight describe the second box; width and height are what the
        // first should end up with. For the tall box, spanning x 110 to 130 and y 90 to 150,
        // growing to y = 170 would take in its lower corners, while widening to x = 220 only
        // passes across it, so just the width changes.
        const char* name;
        Point at;
        float otherWidth, otherHeight;
        float width, height;
    };
    // The box sits at (100, 100), 80 x 40, and is asked to grow to 120 x 70.
    const Case cases[] = {
        {"the same box twice: only the height grows", Point(100, 100), 80, 40, 80, 70},
        {"a tall box across it: only the width grows", Point(110, 90), 20, 60, 120, 40},
        {"a box it covers already: grows", Point(110, 110), 20, 10, 120, 70},
    };
    for (const Case& c : cases) {
        Model model;
        Function* box = model.addFunction(Point(100, 100));
        auto* other = new Function(&model);
        other->setPosition(c.at);
        // Sized before it joins the list and then added as a finished object, because each of
        // these spots lies within the first box and adding by point would refuse it.
        model.resizeFunction(other, unsigned(c.otherWidth), unsigned(c.otherHeight));
        model.addFunction(other);
        model.resizeFunction(box, 120, 70);
        EXPECT_EQ(box->getWidth(), c.width) << c.name;
        EXPECT_EQ(box->getHeight(), c.height) << c.name;
    }
}

// Two boxes of a group that overlap across each other (a damaged file), one held back by a
// neighbour: the other must not land with a corner of the first inside it.
TEST(Model, AGroupMoveKeepsOverlappingBoxesReadable)
{
    Model model;
    Function* wide = model.addFunction(Point(100, 100));
    auto* tall = new Function(&model);
    tall->setPosition(Point(110, 90));
    model.resizeFunction(tall, 20, 60);
    model.addFunction(tall);
    Function* blocker = model.addFunction(Point(105, 175));
    ASSERT_TRUE(wide && blocker);
    // The blocker now covers x 105 to 145 and y 175 to 195. Moving down by 30 takes the tall box
    // to y 180, into it, while the wide one would end at 170 and clear it. With the tall box left
    // at y 90 to 150, the wide one at 130 to 170 would swallow its lower corners, so neither may
    // move.
    model.resizeFunction(blocker, 40, 20);

    const std::vector<Function*> moved = model.moveFunctions({wide, tall}, 0, 30);
    EXPECT_TRUE(moved.empty()) << "the tall box is held back, and the wide one would take its corner inside";
    EXPECT_EQ(wide->getPosition(), Point(100, 100));
    EXPECT_EQ(tall->getPosition(), Point(110, 90));
}

TEST(Model, FunctionsMeetingAnAreaComeInListOrderWithEdgesCounted)
{
    Model model;
    Function* small = model.addFunction(Point(100, 100));
    Function* big = new Function(&model);
    big->setPosition(Point(90, 90));
    model.addFunction(big);
    // Now spans 90 to 290 both ways. The lookups near 290 find it only if the resize also updated
    // the index.
    model.resizeFunction(big, 200, 200);
    Function* far = model.addFunction(Point(2000, 2000));
    using List = std::vector<Function*>;
    EXPECT_EQ(model.getFunctionsMeeting(Rect{119, 119, 2, 2}), (List{small, big}));
    EXPECT_EQ(model.getFunctionsMeeting(Rect{290, 290, 5, 5}), (List{big})) << "touching the corner";
    EXPECT_EQ(model.getFunctionsMeeting(Rect{290.5f, 100, 5, 5}), List{});
    EXPECT_EQ(model.getFunctionsMeeting(Rect{0, 0, 3000, 3000}), (List{small, big, far}));
    model.moveFunction(far, Point(400, 400));
    EXPECT_EQ(model.getFunctionsMeeting(Rect{1990, 1990, 30, 30}), List{}) << "the index follows a move";
    EXPECT_EQ(model.getFunctionsMeeting(Rect{410, 410, 1, 1}), (List{far}));
    model.moveFunction(far, Point(405, 400));
    // After the move the box reaches x = 485 instead of 480, so this probe at 484 would miss if
    // the lookup still used the old rectangle.
    EXPECT_EQ(model.getFunctionsMeeting(Rect{484, 410, 1, 1}), (List{far})) << "a move within the index's cells";
    model.moveFunction(far, Point(1000, 400));
    EXPECT_EQ(model.getFunctionsMeeting(Rect{400, 400, 100, 50}), List{});
    EXPECT_EQ(model.getFunctionsMeeting(Rect{1010, 410, 1, 1}), (List{far}));
}

TEST(Model, GetFunctionCountsEdgesAsInside)
{
    Model model;
    Function* f = model.addFunction(Point(10, 20));
    EXPECT_EQ(model.getFunction(Point(10, 20)), f);
    EXPECT_EQ(model.getFunction(Point(90, 60)), f);
    EXPECT_EQ(model.getFunction(Point(90.01f, 60)), nullptr);
    EXPECT_EQ(model.getFunction(Point(9.99f, 30)), nullptr);
}

// Results fall on multiples of 10, and a coordinate halfway between goes up, as 5 becomes 10. With
// snapping on, addFunction applies the same rounding to the position it is given.
TEST(Model, SnappingRoundsToTheNearestStepOnlyWhileOn)
{
    Model model;
    EXPECT_FALSE(model.gridSnapped());
    EXPECT_EQ(model.getSnapPoint(Point(14, 26)), Point(14, 26));
    model.snapGrid(true);
    EXPECT_TRUE(model.gridSnapped());
    EXPECT_EQ(model.getSnapPoint(Point(14, 26)), Point(10, 30));
    EXPECT_EQ(model.getSnapPoint(Point(-14, 5)), Point(-10, 10));
    Function* f = model.addFunction(Point(33, 47));
    EXPECT_EQ(f->getPosition(), Point(30, 50));
}

TEST(Model, MoveFunctionSnapsRefusesOverlapAndReportsChange)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    model.addFunction(Point(200, 0));
    EXPECT_TRUE(model.moveFunction(a, Point(50, 100)));
    EXPECT_EQ(a->getPosition(), Point(50, 100));
    EXPECT_FALSE(model.moveFunction(a, Point(50, 100))) << "no change";
    // At (190, 10) the box would cover x 190 to 270 and run into the one starting at 200. The
    // refusal returns false and leaves the position alone, just as a move to the current spot
    // returns false, so callers can take true to mean something changed.
    EXPECT_FALSE(model.moveFunction(a, Point(190, 10))) << "would overlap";
    EXPECT_EQ(a->getPosition(), Point(50, 100));
    EXPECT_TRUE(model.moveFunction(a, Point(-30, -5)));
    EXPECT_EQ(a->getPosition(), Point(0, 0)) << "kept inside the workspace";
    model.snapGrid(true);
    EXPECT_TRUE(model.moveFunction(a, Point(44, 56)));
    EXPECT_EQ(a->getPosition(), Point(40, 60));
}

TEST(Model, ResizeFunctionKeepsASensibleMinimum)
{
    Model model;
    Function* f = model.addFunction(Point(0, 0));
    EXPECT_EQ(f->getWidth(), FunctionalModel::DefaultFunctionWidth);
    EXPECT_EQ(f->getHeight(), FunctionalModel::DefaultFunctionHeight);
    model.resizeFunction(f, 120, 70);
    EXPECT_EQ(f->getWidth(), 120);
    EXPECT_EQ(f->getHeight(), 70);
    model.resizeFunction(f, 0, 3);
    EXPECT_EQ(f->getWidth(), FunctionalModel::MinimumFunctionSize);
    EXPECT_EQ(f->getHeight(), FunctionalModel::MinimumFunctionSize);
    // With 32-bit unsigned, -40 arrives as 4294967256. It must end at the minimum like a small
    // value, not be taken as a request for a huge box.
    model.resizeFunction(f, static_cast<unsigned>(-40), static_cast<unsigned>(-1));
    EXPECT_EQ(f->getWidth(), FunctionalModel::MinimumFunctionSize) << "a negative size cast to unsigned";
    EXPECT_EQ(f->getHeight(), FunctionalModel::MinimumFunctionSize);
}

// Growth may end exactly on a neighbour's edge, unlike adding by point, where contact is refused.
// For the diagonal neighbour at (250, 160), the box can keep 200 of height with width 150 (area
// 30000) or 300 of width with height 60 (18000); the larger is expected.
TEST(Model, ResizingStopsAtANeighbourAndNeverOverlapsOne)
{
    struct Case
    {
        const char* name;
        Point neighbour;
        unsigned askedWidth, askedHeight;
        float width, height;
    };
    // The box sits at (100, 100), 80 x 40; the neighbour is a default box.
    const Case cases[] = {
        {"neighbour to the right stops the width", Point(220, 100), 300, 40, 120, 40},
        {"neighbour below stops the height", Point(100, 170), 80, 200, 80, 70},
        {"neighbour down the diagonal keeps the larger box", Point(250, 160), 300, 200, 150, 200},
        {"growing away from a neighbour is free", Point(10, 100), 200, 90, 200, 90},
        {"shrinking is never stopped", Point(181, 100), 30, 20, 30, 20},
        {"touching is allowed", Point(200, 100), 120, 40, 100, 40},
    };
    for (const Case& c : cases) {
        Model model;
        Function* box = model.addFunction(Point(100, 100));
        Function* other = model.addFunction(c.neighbour);
        ASSERT_TRUE(box && other) << c.name;
        model.resizeFunction(box, c.askedWidth, c.askedHeight);
        EXPECT_EQ(box->getWidth(), c.width) << c.name;
        EXPECT_EQ(box->getHeight(), c.height) << c.name;
        // Several cases end edge to edge, so this also relies on overlaps not counting a shared
        // edge.
        EXPECT_FALSE(box->getRect().overlaps(other->getRect())) << c.name;
    }
}

TEST(Model, MinimumSizeHoldsEveryElement)
{
    Model model;
    EXPECT_EQ(model.calcMinWidth(), 0);
    EXPECT_EQ(model.calcMinHeight(), 0);
    model.addFunction(Point(100.5f, 30));
    model.addFlow(Signal, Point(10, 10), Point(300, 250.2f));
    // The flow's far end outreaches the function, whose box ends at (180.5, 70). Fractions round
    // up, 250.2 to 251, so that the element still fits in a whole-number size.
    EXPECT_EQ(model.calcMinWidth(), 300);
    EXPECT_EQ(model.calcMinHeight(), 251);
    model.resizeModel(640, 480);
    EXPECT_EQ(model.getWidth(), 640);
    EXPECT_EQ(model.getHeight(), 480);
}

TEST(Model, AddFlowRefusals)
{
    Model model;
    Function* a = model.addFunction(Point(0, 0));
    EXPECT_EQ(model.addFlow(Energy, a, a), nullptr);
    // A free end may not lie in the box of the function at the other end. The box covers (0, 0) to
    // (80, 40), so both this point and the corner tried next are refused, while (200, 20) below is
    // fine.
    EXPECT_EQ(model.addFlow(Energy, a, Point(40, 20)), nullptr);
    EXPECT_EQ(model.addFlow(Energy, Point(80, 40), a), nullptr) << "edges count as inside";
    EXPECT_EQ(model.addFlow(Energy, Point(5, 5), Point(5, 5)), nullptr);
    EXPECT_TRUE(model.getFlows().empty());
    EXPECT_NE(model.addFlow(Energy, a, Point(200, 20)), nullptr);
    EXPECT_NE(model.addFlow(Material, Point(300, 20), a), nullptr);
    EXPECT_NE(model.addFlow(Signal, Point(5, 100), Point(50, 100)), nullptr);
    EXPECT_EQ(model.getFlows().size(), 3u);
}

TEST(Model, SyncReachesEveryElementInOrder)
{
    // Static because member functions of local classes cannot use the enclosing function's
    // automatic variables. It therefore keeps its contents between runs in one process and is
    // cleared before use.
    static std::vector<char> calls;
    struct F : Function { using Function::Function; void sync() override { calls.push_back('F'); } };
    struct L : Flow { L(FunctionalModel* m) : FunctionalModelItem(m), Flow(m, Energy, Point(0, 100), Point(50, 100)) {} void sync() override { calls.push_back('L'); } };
    struct T : TextBox { using TextBox::TextBox; void sync() override { calls.push_back('T'); } };
    calls.clear();
    Model model;
    // Added in the order text box, flow, function, the reverse of the expected calls, so the check
    // shows that sync goes by kind and not by order of insertion.
    model.addTextBox(new T(&model));
    model.addFlow(static_cast<Flow*>(new L(&model)));
    auto* f = new F(&model);
    model.addFunction(static_cast<Function*>(f));
    model.sync();
    EXPECT_EQ(calls, (std::vector<char>{'F', 'L', 'T'}));
}

TEST(Model, SpatialLookupsStayCorrectAfterMovesResizesAndRemovals)
{
    Model model;
    std::vector<Function*> functions;
    for (int i = 0; i < 40; ++i)
        functions.push_back(model.addFunction(Point(static_cast<float>((i % 8) * 150), static_cast<float>((i / 8) * 100))));
    ASSERT_EQ(model.getFunctions().size(), 40u);
    model.moveFunction(functions[0], Point(1500, 1500));
    // Starts at (150, 0) and grows to (290, 90), just short of the next column at 300 and the next
    // row at 100, so no neighbour cuts the resize back.
    model.resizeFunction(functions[1], 140, 90);
    // Not recorded, so functions[2] is deleted and its pointer must not be used again; the loop
    // below starts at 3.
    model.removeFunction(functions[2]);
    EXPECT_EQ(model.getFunction(Point(10, 10)), nullptr);
    EXPECT_EQ(model.getFunction(Point(1510, 1510)), functions[0]);
    // The point (280, 85) lies outside the original 80 x 40 box and is found only if the lookup
    // follows the new size.
    EXPECT_EQ(model.getFunction(Point(150 + 130, 85)), functions[1]);
    EXPECT_EQ(model.getFunction(Point(310, 10)), nullptr);
    for (int i = 3; i < 40; ++i) {
        const Point centre = functions[i]->getPosition() + Point(40, 20);
        EXPECT_EQ(model.getFunction(centre), functions[i]) << i;
    }
}
