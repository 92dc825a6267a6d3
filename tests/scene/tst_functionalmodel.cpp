/*
 * Exercises the FunctionalModel scene: adding and refusing elements, finding them by point,
 * removal, selection, workspace size, drawing modes and the notices sent about edits. The model is
 * a Qt scene and a libQuend model at once, so many tests change something on one side and check
 * that items and library lists agree. RecordingWindow provides a model with a canvas and records
 * the notices; tests clear its lists after their set-up so that only the step under test counts.
 * Stored settings are cleared after each test, as a new model reads them while it is constructed.
 */
#include "scenetest.h"

#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/flowpreview.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/modellayout.h"
#include "scene/textbox.h"
#include "support/repaintrecorder.h"

#include <QGraphicsRectItem>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using scenetest::RecordingWindow;

namespace {

// Reaches the flow-drawing members that the pointer handling drives.
class DrawingModel : public FunctionalModel
{
public:
    DrawingModel() : FunctionalModel(nullptr, nullptr) {}
    // Sets by hand the four members that together describe a flow being drawn. They belong
    // together: a mode change has to reset the lot, and the tests below check each one through the
    // accessors here.
    void startFlowAt(Function* from, QPointF p)
    {
        m_initialFunction = from;
        m_initialPoint = p;
        m_flowInProgress = true;
        // The preview attaches itself to the function it starts from and then counts among that
        // function's output flows. The pointer is left to the model to clean up.
        m_flowPreview = new FlowPreview(this, from, p);
    }
    // Made directly instead of through addFunction(), so the ghost joins the scene without the
    // overlap check.
    void showGhost() { m_functionGhost = new Function(nullptr, this); }
    Function* initialFunction() const { return m_initialFunction; }
    QPointF initialPoint() const { return m_initialPoint; }
    bool flowInProgress() const { return m_flowInProgress; }
};

// Turns a library point into a Qt one, so that it can be compared with item positions and is
// printed when a check fails.
QPointF toQt(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}

} // namespace

class TestFunctionalModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { scenetest::nameApplication(); }
    // Qt Test runs this after each test, failed ones included, so a stored grid setting cannot
    // reach the next test's model.
    void cleanup() { QSettings().clear(); }

    void newModelWritesMissingSettingsAndStartsAt500()
    {
        // Constructed before the settings are looked at, because the constructor is what fills in
        // the missing ones.
        FunctionalModel model(nullptr, nullptr);
        QSettings settings;
        QCOMPARE(settings.value("modelGridSnap").toBool(), false);
        QCOMPARE(settings.value("modelShowGrid").toBool(), true);
        QVERIFY(!model.gridSnapped());
        QVERIFY(model.gridShown());
        QCOMPARE(model.sceneRect(), QRectF(0, 0, 500, 500));
        QCOMPARE(model.getWidth(), 500.0f);
        QCOMPARE(model.getDrawingMode(), SelectMode);
        QVERIFY(model.getLayout());
        QCOMPARE(model.getLayout()->getModel(), &model);
    }

    void newModelReadsStoredSettings()
    {
        // Stored before the model exists, since the constructor reads them. The values are the
        // opposite of the defaults, so falling back to a default would show.
        QSettings().setValue("modelGridSnap", true);
        QSettings().setValue("modelShowGrid", false);
        FunctionalModel model(nullptr, nullptr);
        QVERIFY(model.gridSnapped());
        QVERIFY(!model.gridShown());
        // Snapping also applies when a function is added: each coordinate goes to the nearest 10,
        // so 23 becomes 20 and 47 becomes 50.
        QCOMPARE(model.addFunction(libQuend::Point(23, 47))->pos(), QPointF(20, 50));
    }

    void constructionAlignsTheCanvasTopLeft()
    {
        // Has to be declared before the model, which becomes its child. Locals are destroyed in
        // reverse order, so the model goes first and leaves its parent; the other way round the
        // canvas would delete an object on the stack.
        Canvas canvas;
        FunctionalModel model(&canvas, nullptr);
        QCOMPARE(canvas.alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(model.parent(), &canvas);
    }

    void addFunctionRefusesOverlap_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("accepted");
        // The existing box spans (100, 100) to (180, 140).
        QTest::newRow("clear of the box") << QPointF(300, 300) << true;
        // Edges count as part of a box, so sharing the single point (180, 140) is already an
        // overlap.
        QTest::newRow("top-left corner on the bottom-right edge") << QPointF(180, 140) << false;
        // A box at (20, 60) ends at (100, 100), which is the existing box's first corner.
        QTest::newRow("bottom-right corner on the top-left corner") << QPointF(20, 60) << false;
        // This box spans (50, 110) to (130, 150). Only its top right corner, (130, 110), lies
        // inside the existing one.
        QTest::newRow("top-right corner inside") << QPointF(50, 110) << false;
        // Half a unit past the edge at 180 is enough to be clear.
        QTest::newRow("just beside the right edge") << QPointF(180.5, 100) << true;
    }

    void addFunctionRefusesOverlap()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, accepted);
        RecordingWindow window;
        FunctionalModel* model = window.model;
        QVERIFY(model->addFunction(libQuend::Point(100, 100)));
        // Adding the first box was an edit of its own, so its notice is dropped before the step
        // under test.
        window.modifiedCalls.clear();

        Function* added = model->addFunction(libQuend::Point(float(at.x()), float(at.y())));
        QCOMPARE(added != nullptr, accepted);
        QCOMPARE(int(model->getFunctions().size()), accepted ? 2 : 1);
        // A refused function must not stay behind in the scene, where it would be drawn without
        // being in the model's list.
        QCOMPARE(model->items().size(), accepted ? 2 : 1);
        // A refusal changes nothing, so it must not mark the document as modified.
        QCOMPARE(window.modifiedCalls, accepted ? QList<bool>{true} : QList<bool>{});
        if (added) {
            QCOMPARE(added->pos(), at);
            QCOMPARE(added->scene(), model);
            QVERIFY(added->flags() & QGraphicsItem::ItemIsMovable);
            QVERIFY(added->flags() & QGraphicsItem::ItemIsSelectable);
        }
    }

    // The new box spans (100, 100) to (180, 140) and holds the small one, (110, 110) to (130,
    // 130). None of its corners lies in the small box, and it is accepted.
    void aBoxCoveringASmallerOneWithAllCornersOutsideIsAccepted()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* small = model.addFunction(libQuend::Point(110, 110));
        model.resizeFunction(small, 20, 20);
        // Brings the item to the size the library was just given.
        small->sync();
        QVERIFY(model.addFunction(libQuend::Point(100, 100)));
    }

    void addFlowRefusals_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("function to another function") << 0 << true;
        QTest::newRow("function to itself") << 1 << false;
        QTest::newRow("function to a point outside it") << 2 << true;
        QTest::newRow("function to a point on its edge") << 3 << false;
        QTest::newRow("point inside a function to it") << 4 << false;
        QTest::newRow("point outside a function to it") << 5 << true;
        QTest::newRow("two distinct points") << 6 << true;
        QTest::newRow("two equal points") << 7 << false;
    }

    // The table holds only a number for each case, because the forms are different overloads of
    // addFlow() and the argument types choose between them.
    void addFlowRefusals()
    {
        QFETCH(int, form);
        QFETCH(bool, accepted);
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(100, 100));
        Function* b = model->addFunction(libQuend::Point(300, 100));
        window.modifiedCalls.clear();
        // Counted after both functions are in, so that a refusal can be shown to leave the scene
        // as it was.
        const int itemsBefore = model->items().size();

        Flow* flow = nullptr;
        switch (form) {
        case 0: flow = model->addFlow(libQuend::Energy, a, b); break;
        case 1: flow = model->addFlow(libQuend::Energy, a, a); break;
        case 2: flow = model->addFlow(libQuend::Energy, a, QPointF(250, 300)); break;
        // The right edge of the first box is at 100 + 80 = 180. A point on the edge counts as
        // inside, so the flow would end in its own function.
        case 3: flow = model->addFlow(libQuend::Energy, a, QPointF(180, 120)); break;
        // Here the start point lies inside the second box, which spans 300 to 380 across and 100
        // to 140 down.
        case 4: flow = model->addFlow(libQuend::Energy, QPointF(320, 110), b); break;
        case 5: flow = model->addFlow(libQuend::Energy, QPointF(20, 300), b); break;
        case 6: flow = model->addFlow(libQuend::Energy, QPointF(20, 300), QPointF(60, 300)); break;
        // A flow between free points needs some length, so equal ends are refused.
        case 7: flow = model->addFlow(libQuend::Energy, QPointF(20, 300), QPointF(20, 300)); break;
        }
        QCOMPARE(flow != nullptr, accepted);
        QCOMPARE(int(model->getFlows().size()), accepted ? 1 : 0);
        QCOMPARE(window.modifiedCalls, accepted ? QList<bool>{true} : QList<bool>{});
        // A refused flow must leave no trace: no item in the scene, and no entry in the lists of
        // the functions it would have joined.
        if (!accepted) {
            QCOMPARE(model->items().size(), itemsBefore);
            QVERIFY(a->getOutputFlows().empty());
            QVERIFY(b->getInputFlows().empty());
        } else {
            QCOMPARE(flow->scene(), model);
            QCOMPARE(flow->getType(), libQuend::Energy);
            // The item has to stand where the library says the flow is, or it would be drawn and
            // found in the wrong place.
            QCOMPARE(flow->pos(), toQt(flow->getPosition()));
        }
    }

    void aFlowBetweenPointsStandsAtItsStart()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Signal, QPointF(100, 50), QPointF(130, 50));
        QCOMPARE(flow->pos(), QPointF(100, 50));
        QCOMPARE(toQt(flow->getStartPoint()), QPointF(100, 50));
        QCOMPARE(toQt(flow->getEndPoint()), QPointF(130, 50));
    }

    void theFlowWithPointsKeepsItsInnerPoints()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(0, 0));
        Function* b = model.addFunction(libQuend::Point(300, 200));
        // The outer points are where the flow meets the boxes: the middle of the first one's right
        // edge, (80, 20), and of the second one's left edge, (300, 220). The two between them are
        // the bends to be kept.
        QVector<QPointF> points{{80, 20}, {150, 20}, {150, 220}, {300, 220}};
        Flow* flow = model.addFlow(libQuend::Material, a, b, points);
        QVERIFY(flow);
        // Set before updateLines(), so that the update treats the route as laid by hand and keeps
        // its bends.
        flow->setManualAdjust(true);
        flow->updateLines(false);
        QCOMPARE(flow->getPoints().size(), std::size_t(4));
        QCOMPARE(toQt(flow->getPoints()[1]), QPointF(150, 20));
        QCOMPARE(toQt(flow->getPoints()[2]), QPointF(150, 220));
        // The getter returns the library's type, and QCOMPARE needs the same type on both sides,
        // hence the cast.
        QCOMPARE(flow->getPreviousFunction(), static_cast<libQuend::Function*>(a));
    }

    // The kept selection follows every way Qt changes the selection, also those that do not
    // go through an item's setSelected.
    void theKeptSelectionFollowsEveryChange()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(300, 100));
        Flow* flow = model.addFlow(libQuend::Energy, a, b);
        TextBox* box = model.addTextBox(QPointF(50, 400));
        // Compares as sets, because selectedItems() promises no order. The size checks beside it
        // would show an item kept twice, which a set hides.
        const auto same = [&model] {
            const QList<QGraphicsItem*> kept = model.selection();
            const QList<QGraphicsItem*> actual = model.selectedItems();
            return QSet<QGraphicsItem*>(kept.cbegin(), kept.cend()) == QSet<QGraphicsItem*>(actual.cbegin(), actual.cend());
        };
        QVERIFY(model.selection().isEmpty());
        a->setSelected(true);
        QCOMPARE(model.selection(), QList<QGraphicsItem*>{a});
        flow->setSelected(true);
        box->setSelected(true);
        QVERIFY(same() && model.selection().size() == 3);
        // Taking one item out must leave the others selected.
        a->setSelected(false);
        QVERIFY(same() && model.selection().size() == 2);
        model.clearSelection();
        QVERIFY(model.selection().isEmpty());

        QPainterPath everything;
        // Reaches 10 past the workspace on each side, so items at its border are met as well.
        everything.addRect(model.sceneRect().adjusted(-10, -10, 10, 10));
        model.setSelectionArea(everything);
        QVERIFY(same() && model.selection().contains(b));
        // removeItem() hands the box over to the caller without deleting it. It is given back two
        // lines below, after the check, so that the scene owns it again.
        model.removeItem(box);
        QVERIFY(same() && !model.selection().contains(box));
        model.addItem(box);
        // Qt unselects an item when it is hidden, without a call to setSelected() from here.
        b->hide();
        QVERIFY(same() && !model.selection().contains(b));
        // The function is gone after this, so the check below uses the pointer only as a value to
        // look up and does not follow it.
        model.removeFunction(a);
        QVERIFY(same() && !model.selection().contains(a));
    }

    void whatTheCanvasShowsFollowsLargeSelectionChanges_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("close up") << 1.0;
        QTest::newRow("far out") << 0.1;
    }

    // Hundreds of items selected or unselected at once (a rubber band, clearing it) are
    // repainted by one repaint of what the canvas shows: the screen then holds what a fresh
    // paint draws. A single change after them repaints around its item only.
    void whatTheCanvasShowsFollowsLargeSelectionChanges()
    {
        QFETCH(double, zoom);
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Canvas* canvas = window.canvas;
        model->showGrid(false);
        // Room for 20 columns 200 apart and 20 rows 100 apart. With boxes of 80 x 40 this leaves
        // gaps of 120 and 60, so no function is refused as an overlap.
        model->resize(QSizeF(4000, 2000));
        QList<Function*> functions;
        for (int row = 0; row < 20; ++row) {
            for (int column = 0; column < 20; ++column) {
                functions.append(model->addFunction(libQuend::Point(column * 200, row * 100)));
                QVERIFY(functions.last());
                // Joins each box to its left neighbour, the last but one in the list. The first in
                // a row has none, which makes 19 flows in each of the 20 rows.
                if (column > 0)
                    QVERIFY(model->addFlow(libQuend::Energy, functions[functions.size() - 2], functions.last()));
            }
        }
        canvas->setGeometry(window.rect());
        window.show();
        // The screen can only be read once the window is really shown on it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        canvas->setZoom(zoom);
        canvas->centerOn(QPointF(400, 300));
        QWidget* viewport = canvas->viewport();
        // Reads the pixels that are on the screen now, which are stale wherever a needed repaint
        // was left out.
        const auto onScreen = [&] {
            const QPoint at = viewport->mapToGlobal(QPoint(0, 0));
            return window.screen()
                ->grabWindow(0, at.x(), at.y(), viewport->width(), viewport->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // Has the viewport paint itself afresh into an image, as the standard to compare the
        // screen with. Both images are put into the same format, so that only the drawn colours
        // can differ.
        const auto freshPaint = [&] { return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // QRegion::contains only asks for an overlap.
        const auto painted = [](const QRegion& region, const QRect& rect) {
            // Covered means that nothing of the rectangle is left once the painted region is taken
            // away.
            return QRegion(rect).subtracted(region).isEmpty();
        };
        // Repaints arrive through the event loop, so the comparison is repeated while events are
        // handled.
        QTRY_COMPARE(onScreen(), freshPaint());
        const QImage unselected = onScreen();

        RepaintRecorder recorder;
        // Installed only once the first display has settled, so the paints of showing the window
        // are not recorded.
        viewport->installEventFilter(&recorder);
        QPainterPath everything;
        everything.addRect(model->sceneRect());
        model->setSelectionArea(everything);
        // All 400 boxes and the 20 x 19 = 380 flows between them.
        QCOMPARE(model->selection().size(), 400 + 380);
        // The part of the workspace in view. The canvas may be larger than the workspace when
        // zoomed out, and the area around it has no need to be painted.
        const QRect shownScene = canvas->mapFromScene(model->sceneRect()).boundingRect() & viewport->rect();
        QTRY_VERIFY(painted(recorder.painted, shownScene));
        QCOMPARE(onScreen(), freshPaint());
        // Makes sure that the selection can be seen at this zoom, since otherwise a missing
        // repaint would pass the comparison above.
        QVERIFY(onScreen() != unselected);

        model->clearSelection();
        QTRY_COMPARE(onScreen(), unselected);

        // Repaints still pending from clearing the selection are handled before the record is
        // emptied, so they are not counted for the single change.
        QCoreApplication::processEvents();
        recorder.painted = QRegion();
        // Index 21 is row 1, column 1, so the box stands at (200, 100), near the point the canvas
        // was centred on. It has to be in view at both zooms, because the rectangle below is not
        // clipped to the viewport.
        Function* one = functions[21];
        one->setSelected(true);
        const QRect around = canvas->mapFromScene(one->sceneBoundingRect()).boundingRect();
        QTRY_VERIFY(painted(recorder.painted, around));
        QCoreApplication::processEvents();
        // Checked once the events have run, so a repaint of the whole view that came late would
        // also be noticed. The fresh paint comes after it, as that paints the viewport itself.
        QVERIFY(!painted(recorder.painted, shownScene));
        QCOMPARE(onScreen(), freshPaint());
    }

    void findingTakesTheFirstInListOrderAndCountsEdges()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(300, 100));
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 300), QPointF(250, 300));
        TextBox* box = model.addTextBox(QPointF(50, 400));

        QCOMPARE(model.getFunction(QPointF(100, 100)), a);
        // The bottom right corner belongs to the box, as do its other edges, in line with the
        // overlap rule.
        QCOMPARE(model.getFunction(QPointF(180, 140)), a);
        QCOMPARE(model.getFunction(QPointF(300, 120)), b);
        QCOMPARE(model.getFunction(QPointF(200, 120)), nullptr);
        // A point 3 beside the line still finds the flow; at 20 beside it, as in the next check,
        // it does not.
        QCOMPARE(model.getFlow(QPointF(150, 303)), flow);
        QCOMPARE(model.getFlow(QPointF(150, 320)), nullptr);
        // A later flow over the same line, drawn on top of the first: the first is found.
        Flow* over = model.addFlow(libQuend::Signal, QPointF(100, 300), QPointF(200, 300));
        // Raised above the first flow on purpose: the search goes by the order of the list and not
        // by what lies on top.
        over->setZValue(flow->zValue() + 1);
        QCOMPARE(model.getFlow(QPointF(150, 300)), flow);
        // The later flow starts at x = 100, so only the first one passes through here.
        QCOMPARE(model.getFlow(QPointF(60, 300)), flow);
        QCOMPARE(model.getTextBox(QPointF(55, 405)), box);
        QCOMPARE(model.getTextBox(QPointF(45, 405)), nullptr);
    }

    // Finding goes by where the items stand, also when an item and its library box part:
    // a nudge moves only the item, a library move reaches the item at its next sync.
    void findingFollowsTheItemsWhereTheyLeaveTheLibraryBoxes()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(300, 100));

        // Moves the item alone. It now spans 130 to 170 down while its library box still spans 100
        // to 140, so a point at 105 lies only in the library's box and one at 165 only in the
        // item's.
        a->setPos(a->pos() + QPointF(0, 30));
        QCOMPARE(model.getFunction(QPointF(120, 105)), nullptr);
        QCOMPARE(model.getFunction(QPointF(120, 165)), a);
        QCOMPARE(model.getFunction(QPointF(300, 100)), b);
        // The library has the last word: sync() puts the item back at 100, and both answers turn
        // round.
        a->sync();
        QCOMPARE(model.getFunction(QPointF(120, 105)), a);
        QCOMPARE(model.getFunction(QPointF(120, 165)), nullptr);

        // The qualified name calls the library's own moveFunction(), so the item stays at its old
        // place until the sync() below.
        QVERIFY(model.libQuend::FunctionalModel::moveFunction(b, libQuend::Point(500, 300)));
        QCOMPARE(model.getFunction(QPointF(310, 110)), b);
        QCOMPARE(model.getFunction(QPointF(510, 310)), nullptr);
        b->sync();
        QCOMPARE(model.getFunction(QPointF(310, 110)), nullptr);
        QCOMPARE(model.getFunction(QPointF(510, 310)), b);
    }

    void removingAFunctionLeavesItsFlowsWithFreeEnds()
    {
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(200, 100));
        Function* b = model->addFunction(libQuend::Point(400, 100));
        Function* c = model->addFunction(libQuend::Point(20, 300));
        Flow* out = model->addFlow(libQuend::Energy, a, b);
        Flow* in = model->addFlow(libQuend::Material, c, a);
        window.modifiedCalls.clear();

        // The flows survive with free ends 10 to either side of the box's old top left corner,
        // (200, 100): the outgoing one starts at (210, 100), the incoming one ends at (190, 100).
        model->removeFunction(a);

        // One notice for the whole removal, even though two flows were changed with it.
        QCOMPARE(window.modifiedCalls, QList<bool>{true});
        QCOMPARE(int(model->getFunctions().size()), 2);
        // Both flows stay, in the order they were added.
        QCOMPARE(model->flowItems(), (QList<Flow*>{out, in}));
        QCOMPARE(out->getPreviousFunction(), nullptr);
        QCOMPARE(toQt(out->getStartPoint()), QPointF(210, 100));
        QCOMPARE(out->getNextFunction(), static_cast<libQuend::Function*>(b));
        QCOMPARE(in->getNextFunction(), nullptr);
        QCOMPARE(toQt(in->getEndPoint()), QPointF(190, 100));
        // The item has to follow its new start point, otherwise the line would be drawn away from
        // where the library has it.
        QCOMPARE(out->pos(), QPointF(210, 100));
        QCOMPARE(model->getFunction(QPointF(220, 120)), nullptr);
    }

    void theLibraryFormsMakeAndRemoveSceneItems()
    {
        // A plugin holds the model as a library model: what it adds must be drawn, and what
        // it removes must leave the scene the way a removal in the editor does.
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(200, 100));
        Function* b = model->addFunction(libQuend::Point(400, 100));
        // Through this reference only the library's members can be named, so the scene's behaviour
        // is reached only where those members are virtual.
        libQuend::FunctionalModel& library = *model;
        // Made without a model and not a scene item, so it cannot be an end of a flow in this
        // scene; the attempt below returns null.
        libQuend::Function plain(nullptr);

        libQuend::Flow* between = library.addFlow(libQuend::Energy, a, b);
        libQuend::Flow* outwards = library.addFlow(libQuend::Signal, b, libQuend::Point(700, 120));
        libQuend::Flow* free = library.addFlow(libQuend::Material, libQuend::Point(20, 20), libQuend::Point(90, 20));
        QCOMPARE(library.addFlow(libQuend::Energy, a, &plain), nullptr);
        for (libQuend::Flow* flow : {between, outwards, free}) {
            // The cast gives null if the library made one of its own plain flows, which could not
            // be drawn.
            auto* item = dynamic_cast<Flow*>(flow);
            QVERIFY(item);
            QCOMPARE(item->scene(), model);
        }
        QCOMPARE(model->flowItems().size(), 3);

        // Has to act like the scene's own removal: the item is gone, and its flow stays with a
        // free start 10 right of the old corner.
        library.removeFunction(a);
        QCOMPARE(model->functionItems(), QList<Function*>{b});
        QCOMPARE(between->getPreviousFunction(), nullptr);
        QCOMPARE(toQt(between->getStartPoint()), QPointF(210, 100));
    }

    void removingAFlowTakesItOutOfItsFunctions()
    {
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(100, 100));
        Function* b = model->addFunction(libQuend::Point(300, 100));
        Flow* flow = model->addFlow(libQuend::Energy, a, b);
        a->setPrimaryInputFlow(nullptr);
        // Watches the request to close an open editor, which might be editing the flow that is
        // about to go.
        QSignalSpy closing(model, &FunctionalModel::closeEditWidget);
        window.modifiedCalls.clear();

        model->removeFlow(flow);

        QCOMPARE(closing.count(), 1);
        QCOMPARE(window.modifiedCalls, QList<bool>{true});
        QVERIFY(model->getFlows().empty());
        // Both functions must drop the flow, or they would keep pointers to something that is no
        // longer in the model.
        QVERIFY(a->getOutputFlows().empty());
        QVERIFY(b->getInputFlows().empty());
        QCOMPARE(model->items().size(), 2);
    }

    void removeGenericItemRemovesElementsAndIgnoresStrangers()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 300), QPointF(250, 300));
        TextBox* box = model.addTextBox(QPointF(50, 400));
        // An ordinary Qt item added to the scene directly. It is in none of the model's lists, so
        // there is nothing for the model to remove.
        auto* stranger = model.addRect(QRectF(0, 0, 10, 10));

        model.removeGenericItem(stranger);
        // Null is accepted and ignored, so a caller can pass on the result of a search that found
        // nothing.
        model.removeGenericItem(nullptr);
        // The text box carries its text child; the flow's description, never shown, has none.
        QCOMPARE(model.items().size(), 5);

        model.removeGenericItem(box);
        QVERIFY(model.getTextBoxes().empty());
        model.removeGenericItem(flow);
        QVERIFY(model.getFlows().empty());
        model.removeGenericItem(a);
        QVERIFY(model.getFunctions().empty());
        // Only the foreign rectangle is left, so the text box took its text child with it.
        QCOMPARE(model.items(), QList<QGraphicsItem*>{stranger});
    }

    void resizeRules_data()
    {
        QTest::addColumn<QSizeF>("first");
        QTest::addColumn<QSizeF>("requested");
        QTest::addColumn<QSizeF>("expected");
        // The elements reach to (300, 200).
        QTest::newRow("a request below what the elements need gets what they need")
            << QSizeF(500, 500) << QSizeF(100, 100) << QSizeF(300, 200);
        // 400 x 350 is smaller than the current size but more than the 300 x 200 needed, so it is
        // taken as asked.
        QTest::newRow("an explicit request may shrink the workspace")
            << QSizeF(900, 800) << QSizeF(400, 350) << QSizeF(400, 350);
        // QSizeF() is not a valid size and stands for growing to fit. 900 x 800 already holds the
        // elements and is kept.
        QTest::newRow("grow to fit never shrinks") << QSizeF(900, 800) << QSizeF() << QSizeF(900, 800);
        // The first request is already raised to the 300 x 200 the elements need, and growing to
        // fit then leaves it there.
        QTest::newRow("grow to fit from below the minimum") << QSizeF(100, 100) << QSizeF() << QSizeF(300, 200);
    }

    void resizeRules()
    {
        QFETCH(QSizeF, first);
        QFETCH(QSizeF, requested);
        QFETCH(QSizeF, expected);
        FunctionalModel model(nullptr, nullptr);
        // Its far corner sets the needed size: 220 + 80 = 300 across and 160 + 40 = 200 down.
        Function* f = model.addFunction(libQuend::Point(220, 160));
        QVERIFY(f);
        QCOMPARE(model.calculateMinSize(), QSizeF(300, 200));
        model.resize(first);
        // The result depends on the size left by the first call, so the order of the two matters.
        model.resize(requested);
        QCOMPARE(model.sceneRect(), QRectF(QPointF(0, 0), expected));
        QCOMPARE(model.getWidth(), float(expected.width()));
        QCOMPARE(model.getHeight(), float(expected.height()));
    }

    void drawingModeSetsFunctionFlagsAndTheCanvas_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("movable");
        QTest::addColumn<int>("dragMode");
        QTest::addColumn<bool>("crossCursor");
        QTest::newRow("selection tool") << int(SelectMode) << true << int(QGraphicsView::RubberBandDrag) << false;
        // Functions keep the movable flag here as well, so the flag alone does not tell whether a
        // drag will move a box.
        QTest::newRow("drawing functions") << int(FunctionMode) << true << int(QGraphicsView::RubberBandDrag) << false;
        // Rubber band selection is off in this mode, which leaves a drag on the canvas free for
        // drawing the flow.
        QTest::newRow("drawing flows") << int(FlowMode) << false << int(QGraphicsView::NoDrag) << false;
        QTest::newRow("removing") << int(RemoveMode) << false << int(QGraphicsView::RubberBandDrag) << true;
    }

    void drawingModeSetsFunctionFlagsAndTheCanvas()
    {
        QFETCH(int, mode);
        QFETCH(bool, movable);
        QFETCH(int, dragMode);
        QFETCH(bool, crossCursor);
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(100, 100));
        Function* b = model->addFunction(libQuend::Point(300, 100));
        model->setDrawingMode(RemoveMode); // start from a mode that differs from every row
        model->setDrawingMode(FlowMode);
        // Attached after the set-up, so only the mode change below is counted.
        QSignalSpy closing(model, &FunctionalModel::closeEditWidget);

        model->setDrawingMode(DrawingMode(mode));

        // The editor is asked to close once, even when the mode set is the one already in use, as
        // in the row for drawing flows.
        QCOMPARE(closing.count(), 1);
        QCOMPARE(model->getDrawingMode(), DrawingMode(mode));
        for (Function* f : {a, b}) {
            QCOMPARE(bool(f->flags() & QGraphicsItem::ItemIsMovable), movable);
            QVERIFY(f->flags() & QGraphicsItem::ItemIsSelectable);
        }
        QCOMPARE(int(window.canvas->dragMode()), dragMode);
        // Tells whether the canvas has a pointer of its own. The shape alone would not, since a
        // widget without one reports an inherited pointer.
        QCOMPARE(window.canvas->testAttribute(Qt::WA_SetCursor), crossCursor);
        if (crossCursor)
            QCOMPARE(window.canvas->cursor().shape(), Qt::CrossCursor);
    }

    void aModeChangeDiscardsTheFlowBeingDrawnAndTheGhost()
    {
        DrawingModel model;
        Function* a = model.addFunction(libQuend::Point(100, 100));
        model.startFlowAt(a, QPointF(120, 120));
        model.showGhost();
        // The preview counts as an output flow of the function it starts from, so discarding it
        // has to detach it there as well as delete it.
        QCOMPARE(int(a->getOutputFlows().size()), 1);
        QVERIFY(model.getFlowPreview()->scene() == &model);
        QVERIFY(model.getFunctionGhost()->scene() == &model);

        model.setDrawingMode(RemoveMode);

        QCOMPARE(model.getFlowPreview(), nullptr);
        QCOMPARE(model.getFunctionGhost(), nullptr);
        QCOMPARE(model.initialFunction(), nullptr);
        QVERIFY(model.initialPoint().isNull());
        QVERIFY(!model.flowInProgress());
        QVERIFY(a->getOutputFlows().empty());
        // Neither the preview nor the ghost may stay in the scene, where they would go on being
        // drawn.
        QCOMPARE(model.items(), QList<QGraphicsItem*>{a});
        QVERIFY(model.getFlows().empty());
    }

    // Regression: the preview hung on to a function the model deleted before it.
    void aModelDestroyedWhileAFlowIsDrawnTearsDownCleanly()
    {
        // On the heap, so that the destruction under test happens at a chosen point with the
        // preview and the ghost still alive.
        auto* model = new DrawingModel;
        Function* a = model->addFunction(libQuend::Point(100, 100));
        // A finished flow on the same function, so that the teardown has a real flow and a preview
        // attached to one box.
        model->addFlow(libQuend::Energy, a, QPointF(300, 300));
        model->startFlowAt(a, QPointF(120, 120));
        model->showGhost();
        // There is nothing to compare: the test passes if the deletion runs through without
        // touching something already deleted.
        delete model;
    }

    void removingTheStartOfTheFlowBeingDrawnForgetsIt()
    {
        DrawingModel model;
        Function* a = model.addFunction(libQuend::Point(100, 100));
        model.startFlowAt(a, QPointF(120, 120));
        // The drawing is not called off. The preview stays, but neither it nor the model may still
        // point to the deleted function.
        model.removeFunction(a);
        QCOMPARE(model.initialFunction(), nullptr);
        QVERIFY(model.getFlowPreview());
        QCOMPARE(model.getFlowPreview()->getPreviousFunction(), nullptr);
    }

    void editorsCloseTheOpenOneFirst()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        QSignalSpy closing(&model, &FunctionalModel::closeEditWidget);
        // Six calls and six requests to close: null and a point with nothing under it count too,
        // and so does a model without a canvas. Editing at a point on a function asks once, not
        // once for the point and again for the function.
        model.editFunction(a);
        model.editFunction(nullptr);
        model.editFlow(nullptr);
        model.editTextBox(nullptr);
        model.editAtPoint(QPointF(120, 120));
        model.editAtPoint(QPointF(400, 400));
        QCOMPARE(closing.count(), 6);
    }

    // The scene opens no editor itself: it asks, for the element under the point, and only
    // when there is a canvas to show an editor on.
    void editRequestsNameTheElementUnderThePoint()
    {
        Canvas canvas;
        FunctionalModel model(&canvas, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(400, 100));
        Flow* flow = model.addFlow(libQuend::Energy, a, b);
        QList<QGraphicsItem*> requested;
        // The lambda records the items in the order they are asked for, which the comparison below
        // relies on.
        connect(&model, &FunctionalModel::editRequested, &model, [&](QGraphicsItem* item) { requested << item; });
        model.editAtPoint(QPointF(110, 110));
        const std::vector<libQuend::Point> points = flow->getPoints();
        // Halfway between the flow's first two points, which lies on its first segment however the
        // flow was routed.
        model.editAtPoint((QPointF(points[0].getX(), points[0].getY()) + QPointF(points[1].getX(), points[1].getY())) / 2);
        // There is no element here, so nothing is requested.
        model.editAtPoint(QPointF(300, 400));
        QCOMPARE(requested, (QList<QGraphicsItem*>{a, flow}));

        FunctionalModel bare(nullptr, nullptr);
        Function* c = bare.addFunction(libQuend::Point(100, 100));
        connect(&bare, &FunctionalModel::editRequested, &bare, [&](QGraphicsItem* item) { requested << item; });
        bare.editFunction(c);
        // Still the two from before: a model without a canvas asks for no editor, even for a valid
        // function.
        QCOMPARE(requested.size(), 2);
    }

    void anEditIsAnnouncedOnceWithItsKindAndANoOpNotAtAll()
    {
        RecordingWindow window;
        FunctionalModel* model = window.model;
        Function* a = model->addFunction(libQuend::Point(100, 100));
        QVERIFY(a);
        {
            // Scopes nest, and the outermost one gives the notice its kind. The inner kind does
            // not appear in either part of this test.
            FunctionalModel::EditScope outer(model, EditKind::MoveSelection);
            FunctionalModel::EditScope inner(model, EditKind::MoveFunction);
            QVERIFY(model->moveFunction(a, libQuend::Point(200, 100)));
            // Back where it started, so the scopes end with nothing changed and no notice follows.
            // The only entry is from adding the function.
            QVERIFY(model->moveFunction(a, libQuend::Point(100, 100)));
        }
        QCOMPARE(window.edits, QList<EditKind>{EditKind::AddFunction});
        {
            FunctionalModel::EditScope outer(model, EditKind::MoveSelection);
            FunctionalModel::EditScope inner(model, EditKind::MoveFunction);
            QVERIFY(model->moveFunction(a, libQuend::Point(200, 100)));
        }
        // Checked after the block, because the notice is sent when the scopes end. The one move
        // gives one notice, of the outer kind.
        QCOMPARE(window.edits, (QList<EditKind>{EditKind::AddFunction, EditKind::MoveSelection}));
    }

    void syncBringsItemsToTheLibrary()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(300, 100));
        Flow* flow = model.addFlow(libQuend::Energy, a, b);
        TextBox* box = model.addTextBox(QPointF(40, 400));
        // The cast picks the library's setPosition(), which changes the stored place and leaves
        // bringing the item there to sync().
        static_cast<libQuend::Function*>(a)->setPosition(libQuend::Point(100, 250));
        box->setPosition(libQuend::Point(60, 420));
        model.resizeModel(700, 650);

        model.sync();

        QCOMPARE(a->pos(), QPointF(100, 250));
        QCOMPARE(box->pos(), QPointF(60, 420));
        QCOMPARE(flow->pos(), toQt(flow->getPosition()));
        // The function now stands at (100, 250), so its flow leaves from the middle of the right
        // edge: 100 + 80 across, 250 + 20 down.
        QCOMPARE(flow->pos(), QPointF(180, 270));
        QCOMPARE(model.sceneRect(), QRectF(0, 0, 700, 650));
    }

    void movingAnItemPastTheWorkspaceGrowsIt()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(400, 400), QPointF(480, 400));
        QCOMPARE(model.sceneRect(), QRectF(0, 0, 500, 500));
        // The line is 80 long, so the item would end at 460 + 80 = 540. Only the item moved; the
        // library still has the flow ending at 480, and the needed size is taken from there.
        flow->setPos(QPointF(460, 400)); // would end beyond the right edge
        QCOMPARE(model.sceneRect().width(), 500.0); // grown to what the elements need: still 500
        model.addFunction(libQuend::Point(600, 100));
        flow->setPos(QPointF(470, 400));
        // The width comes from the new function, 600 + 80 = 680, not from the moved item's end at
        // 550. The height stays at 500, although the elements need less, because growing does not
        // shrink.
        QCOMPARE(model.sceneRect(), QRectF(0, 0, 680, 500));
    }
};

// Supplies main() with a full application object, which the widgets and the screen grabs in these
// tests require.
QTEST_MAIN(TestFunctionalModel)
#include "tst_functionalmodel.moc"
