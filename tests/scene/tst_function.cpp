/*
 * Exercises a Function box inside a FunctionalModel scene: its label and tool tip, resizing and
 * dragging by pointer, selection, and fitting to the label. A slot ending in _data fills a table,
 * and the slot of the same name without that ending runs once per row and fetches the columns by
 * name. ScenePointer stands in for the mouse and takes scene coordinates, so the expected numbers
 * follow from where a box was placed and its default size of 80 x 40. Every test builds its own
 * model, so the only state that could pass from one to the next is what is written to QSettings.
 */
#include "scenetest.h"

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <QKeyEvent>
#include <QtTest>

using scenetest::ScenePointer;

namespace {

// Import -> subject -> Export, with the flows named as the label cases need.
struct Chain
{
    // Members are initialised in the order they are declared, so the model has to stay first: the
    // functions and flows below are made by it.
    FunctionalModel model{nullptr, nullptr};
    // At 80 wide the three boxes span 20 to 100, 200 to 280 and 400 to 480. None of them meets
    // another, which addFunction would refuse by returning null.
    Function* import = model.addFunction(libQuend::Point(20, 100));
    Function* subject = model.addFunction(libQuend::Point(200, 100));
    Function* exporter = model.addFunction(libQuend::Point(400, 100));
    Flow* in = model.addFlow(libQuend::Energy, import, subject);
    Flow* out = model.addFlow(libQuend::Energy, subject, exporter);
};

} // namespace

// Qt Test calls the private slots in the order they are declared. A failed check returns from its
// slot at once, so clean-up a later test relies on must not wait until the end of a slot.
class TestFunction : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot of this name once, before the other tests. QSettings without arguments
    // finds its store through the application's names, so they have to be set by then.
    void initTestCase() { scenetest::nameApplication(); }

    // Each part carries its trailing space, so a conversion has two before "to".
    void label_data()
    {
        // The values in each row must follow the order of these columns, and QFETCH must use the
        // same names and types, or the test aborts at run time.
        QTest::addColumn<QString>("functionality");
        QTest::addColumn<bool>("primaryInput");
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("label");
        QTest::newRow("functionality alone") << "Store" << false << "Electrical Energy" << "Heat" << "Store ";
        QTest::newRow("with its primary input") << "Store" << true << "Electrical Energy" << "Heat"
                                                << "Store Electrical Energy ";
        // The one row whose label has no trailing space: the output's name comes last and brings
        // none.
        QTest::newRow("a conversion names its output") << "Convert" << true << "Electrical Energy"
                                                       << "Mechanical Energy"
                                                       << "Convert Electrical Energy  to Mechanical Energy";
        // Same flows and primary input as the row above, so the functionality alone decides
        // whether the output is named.
        QTest::newRow("no conversion but Convert") << "Transfer" << true << "Electrical Energy"
                                                   << "Mechanical Energy" << "Transfer Electrical Energy ";
        // An output with the input's name adds nothing, so the label stops after the input instead
        // of reading "Heat to Heat".
        QTest::newRow("a conversion to the same name") << "Convert" << true << "Heat" << "Heat" << "Convert Heat ";
        // An empty output name drops the whole "to" part, not just the name.
        QTest::newRow("a conversion to an unnamed output") << "Convert" << true << "Heat" << "" << "Convert Heat ";
        // Without a primary input the output is left out as well, although both flows are attached
        // and named.
        QTest::newRow("a conversion without primary input") << "Convert" << false << "Heat" << "Motion"
                                                            << "Convert ";
    }

    void label()
    {
        QFETCH(QString, functionality);
        QFETCH(bool, primaryInput);
        QFETCH(QString, inputName);
        QFETCH(QString, outputName);
        QFETCH(QString, label);
        Chain chain;
        chain.subject->setFunctionality(functionality.toStdString());
        chain.in->setName(inputName.toStdString());
        chain.out->setName(outputName.toStdString());
        // Attaching a flow does not make it the primary input: rows with false here expect a label
        // without the input's name.
        if (primaryInput)
            chain.subject->setPrimaryInputFlow(chain.in);
        QCOMPARE(chain.subject->getLabel(), label);
    }

    // Lines are joined by a newline only between parts, so a tip with a single part has none at
    // its end. A missing primary flow leaves out its whole line.
    void toolTip_data()
    {
        QTest::addColumn<bool>("primaryInput");
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("inputDescription");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no primary flows") << false << false << "" << "Function : Convert";
        QTest::newRow("input without description") << true << false << ""
                                                   << "Function : Convert\nPrimary In : Electrical Energy";
        // The description appears in brackets only when there is one; the row above shows that an
        // empty one leaves no empty brackets.
        QTest::newRow("input with description and output")
            << true << true << "mains"
            << "Function : Convert\nPrimary In : Electrical Energy ( mains )\nPrimary Out : Motion";
        QTest::newRow("output alone") << false << true << "" << "Function : Convert\nPrimary Out : Motion";
    }

    void toolTip()
    {
        QFETCH(bool, primaryInput);
        QFETCH(bool, output);
        QFETCH(QString, inputDescription);
        QFETCH(QString, tip);
        Chain chain;
        chain.subject->setFunctionality("Convert");
        chain.in->setName("Electrical Energy");
        chain.in->setDescription(inputDescription.toStdString());
        chain.out->setName("Motion");
        if (primaryInput)
            chain.subject->setPrimaryInputFlow(chain.in);
        // No call in this test makes the flow the primary output, yet the tip names it as such
        // while it is attached. Having no primary output therefore means taking the flow away, and
        // chain.out must not be used after that.
        if (!output)
            chain.model.removeFlow(chain.out);
        // Asked for after the last change to the names and flows, so that the tip compared
        // reflects them.
        chain.subject->recreateToolTip();
        QCOMPARE(chain.subject->toolTip(), tip);
    }

    void hoveringShowsTheToolTipAndTheHighlight()
    {
        Chain chain;
        chain.subject->setFunctionality("Store");
        ScenePointer pointer(&chain.model);
        // The middle of the subject's box: 200 + 40 across, 100 + 20 down.
        pointer.hover(QPointF(240, 120));
        QVERIFY(chain.subject->isHovered());
        // The output flow has no name here, so its line ends after the colon and space. No input
        // line appears, since no primary input was set.
        QCOMPARE(chain.subject->toolTip(), QString("Function : Store\nPrimary Out : "));
        // Same column but 160 below the box's bottom edge at 140, so the pointer has left it.
        pointer.hover(QPointF(240, 300));
        QVERIFY(!chain.subject->isHovered());
    }

    // The new size is the pointer's distance from the box's top left corner, cut to whole units:
    // (250.7, 190.2) less (100, 100) gives 150.7 x 90.2, hence 150 x 90.
    void resizeCorner_data()
    {
        QTest::addColumn<QPointF>("dragTo");
        QTest::addColumn<QSizeF>("size");
        // The function stands at (100, 100), 80 x 40; the corner is pressed at (178, 138).
        QTest::newRow("out beyond the corner") << QPointF(250.7, 190.2) << QSizeF(150, 90);
        // The grip's distance from the corner is not added back: (150, 130) gives 50 x 30, not the
        // 52 x 32 that the old size plus the drag distance would give.
        QTest::newRow("back inside the box") << QPointF(150, 130) << QSizeF(50, 30);
        // The pointer is 5 by 5 into the box, and both sides are raised to the minimum of 20.
        QTest::newRow("below the smallest size") << QPointF(105, 105) << QSizeF(20, 20);
        // Regression: negative pointer coordinates became huge unsigned sizes.
        QTest::newRow("above and left of the box") << QPointF(40, 20) << QSizeF(20, 20);
        // Width and height are limited separately: 400 left of the box gives the minimum width of
        // 20, while 200 - 100 keeps the height at 100.
        QTest::newRow("left of the box, below it") << QPointF(-300, 200) << QSizeF(20, 100);
    }

    void resizeCorner()
    {
        QFETCH(QPointF, dragTo);
        QFETCH(QSizeF, size);
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(100, 100));
        ScenePointer pointer(&model);
        // Two units in from the bottom right corner at (180, 140), which is inside the resize
        // corner, so the drag resizes instead of moving.
        pointer.press(QPointF(178, 138));
        pointer.move(dragTo);
        pointer.release(dragTo);
        QCOMPARE(QSizeF(f->getWidth(), f->getHeight()), size);
        // The bounding rectangle is in the item's own coordinates, so it starts at (0, 0) wherever
        // the box stands. It has to follow the size, as Qt uses it for repainting and finding
        // items.
        QCOMPARE(f->boundingRect(), QRectF(QPointF(0, 0), size));
        QCOMPARE(f->pos(), QPointF(100, 100));
    }

    void draggingMovesOnlyWithTheSelectionToolButTheCornerResizesInEveryMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("moves");
        QTest::newRow("selection tool") << int(SelectMode) << true;
        QTest::newRow("drawing functions") << int(FunctionMode) << false;
        QTest::newRow("drawing flows") << int(FlowMode) << false;
        // The remove tool takes a pressed function away before the function sees the press.
    }

    void draggingMovesOnlyWithTheSelectionToolButTheCornerResizesInEveryMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, moves);
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(100, 100));
        model.setDrawingMode(DrawingMode(mode));
        ScenePointer pointer(&model);

        // Grabbed 20 right of and 10 below its corner, it keeps that place under the pointer.
        pointer.press(QPointF(120, 110));
        // The offset of (20, 10) is taken off the pointer's place: (220, 310) becomes (200, 300).
        pointer.move(QPointF(220, 310));
        pointer.release(QPointF(220, 310));
        QCOMPARE(f->pos(), moves ? QPointF(200, 300) : QPointF(100, 100));
        // The library's position must agree with the item's: changed when the box moves, and left
        // alone when the mode forbids it.
        QCOMPARE(f->getPosition() == libQuend::Point(200, 300), moves);

        // The pointer's place in the box becomes the box's size.
        const QPointF corner = f->pos() + QPointF(78, 38);
        // The corner was worked out from where the box stands now, so this half holds whether or
        // not the drag above moved it.
        pointer.press(corner);
        // In box coordinates the pointer goes to (78 + 22.6, 38 + 12.9) = (100.6, 50.9). The
        // fractions are cut off, not rounded, which gives 100 x 50.
        pointer.move(corner + QPointF(22.6, 12.9));
        pointer.release(corner + QPointF(22.6, 12.9));
        QCOMPARE(QSizeF(f->getWidth(), f->getHeight()), QSizeF(100, 50));
    }

    void theResizeCornerShowsTheDiagonalPointer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("resizePointer");
        // The function stands at (100, 100), 80 x 40.
        QTest::newRow("corner, selection tool") << int(SelectMode) << QPointF(175, 135) << true;
        // The resize corner is the last 10 units each way, here from (170, 130), and its inner
        // edge belongs to it. One unit further left, as in the next row, is outside.
        QTest::newRow("corner's inner edge") << int(SelectMode) << QPointF(170, 130) << true;
        QTest::newRow("just outside the corner") << int(SelectMode) << QPointF(169, 135) << false;
        QTest::newRow("middle of the box") << int(SelectMode) << QPointF(140, 120) << false;
        QTest::newRow("corner, drawing flows") << int(FlowMode) << QPointF(175, 135) << true;
        // With the remove tool the corner offers no resizing, so the item sets no pointer of its
        // own.
        QTest::newRow("corner, remove tool") << int(RemoveMode) << QPointF(175, 135) << false;
    }

    void theResizeCornerShowsTheDiagonalPointer()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, at);
        QFETCH(bool, resizePointer);
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(100, 100));
        model.setDrawingMode(DrawingMode(mode));
        ScenePointer pointer(&model);
        // Enters the box away from the corner first, so the next hover is a move within the item
        // and not an entry into it.
        pointer.hover(QPointF(110, 110));
        pointer.hover(at);
        // An item has a cursor only while one is set on it. Outside the corner it must be unset,
        // not set to an arrow, or it would cover the view's own pointer.
        QCOMPARE(f->hasCursor(), resizePointer);
        if (resizePointer)
            QCOMPARE(f->cursor().shape(), Qt::SizeFDiagCursor);
        // Leaving the box gives the view its own pointer back.
        pointer.hover(QPointF(300, 300));
        QVERIFY(!f->hasCursor());
    }

    void onlyASelectedFunctionShowsItsResizeHandle()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(100, 100));
        // The same numbers serve as scene position and image pixel. The point lies 5 in from the
        // bottom right corner at (180, 140).
        const QPoint handle(175, 135);
        const QColor handleColour(80, 151, 224);
        // Checked before selecting as well, so that the colour found afterwards can only come from
        // the selection.
        QVERIFY(scenetest::renderScene(&model).pixelColor(handle) != handleColour);
        f->setSelected(true);
        QCOMPARE(scenetest::renderScene(&model).pixelColor(handle), handleColour);
        // The handle sits inside the border: the box's outline is unbroken.
        QCOMPARE(scenetest::renderScene(&model).pixelColor(QPoint(179, 135)), QColor(Qt::black));
    }

    void aDraggedFunctionLandsOnTheGrid()
    {
        // The model reads this setting when it is constructed, so it has to be stored first. It is
        // removed straight after construction, not at the end, so that a failed check cannot leave
        // snapping on for later tests.
        QSettings().setValue("modelGridSnap", true);
        FunctionalModel model(nullptr, nullptr);
        QSettings().remove("modelGridSnap");
        Function* f = model.addFunction(libQuend::Point(100, 100));
        ScenePointer pointer(&model);
        pointer.press(QPointF(110, 110));
        pointer.move(QPointF(143, 126));
        pointer.release(QPointF(143, 126));
        // Grabbed 10 by 10 into the box: its corner would be at (133, 116), the grid's nearest.
        QCOMPARE(f->pos(), QPointF(130, 120));
        // The library has to hold the snapped place too, or the next sync() would put the item
        // somewhere else.
        QCOMPARE(f->getPosition() == libQuend::Point(130, 120), true);
    }

    void aMoveOntoAnotherFunctionIsRefused()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        model.addFunction(libQuend::Point(300, 100));
        ScenePointer pointer(&model);
        pointer.press(QPointF(110, 110));
        // Grabbed 10 by 10 into the box, so its corner would land at (310, 110), inside the second
        // box. The move is dropped as a whole; the box does not stop short of the obstacle.
        pointer.move(QPointF(320, 120));
        pointer.release(QPointF(320, 120));
        QCOMPARE(a->pos(), QPointF(100, 100));
    }

    void aClickSelectsTheBox()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(100, 100));
        Function* b = model.addFunction(libQuend::Point(300, 100));
        ScenePointer pointer(&model);
        pointer.click(QPointF(120, 120));
        QVERIFY(a->isSelected());
        // A plain click on another box replaces the selection, so the first one must lose it.
        pointer.click(QPointF(320, 120));
        QVERIFY(!a->isSelected());
        QVERIFY(b->isSelected());
    }

    // Outlines in box units: (0, 0) is the box's top left corner, (1, 1) its bottom right.
    void anAreaSelectsTheBoxItMeets_data()
    {
        // A list of outlines, since an area with a hole needs two.
        QTest::addColumn<QList<QPolygonF>>("outlines");
        QTest::addColumn<bool>("meets");
        const auto band = [](qreal left, qreal top, qreal right, qreal bottom) {
            return QPolygonF(QRectF(QPointF(left, top), QPointF(right, bottom)));
        };
        QTest::newRow("a band holding the box") << QList<QPolygonF>{band(-1, -1, 2, 2)} << true;
        QTest::newRow("a band over one corner") << QList<QPolygonF>{band(0.5, 0.5, 2, 2)} << true;
        // No edge of the band crosses an edge of the box, so a test that looked only for crossing
        // edges would miss it.
        QTest::newRow("a band inside the box") << QList<QPolygonF>{band(0.25, 0.25, 0.75, 0.75)} << true;
        QTest::newRow("a band beside the box") << QList<QPolygonF>{band(1.5, 0, 3, 1)} << false;
        QTest::newRow("a triangle holding the box")
            << QList<QPolygonF>{QPolygonF({QPointF(-1, -1), QPointF(5, -1), QPointF(-1, 5)})} << true;
        // Both bands run the same way round, so the inner one is a hole only under QPainterPath's
        // default odd-even fill. A winding fill would cover the box.
        QTest::newRow("a frame with the box in its hole")
            << QList<QPolygonF>{band(-1, -1, 2, 2), band(-0.5, -0.5, 1.5, 1.5)} << false;
        // The rectangle around this outline holds the box, but the outline itself passes it above,
        // left and below. A test by bounding rectangles would select it wrongly.
        QTest::newRow("an open frame with the box in its notch")
            << QList<QPolygonF>{QPolygonF({QPointF(-1, -1), QPointF(2, -1), QPointF(2, -0.5), QPointF(-0.5, -0.5),
                                           QPointF(-0.5, 1.5), QPointF(2, 1.5), QPointF(2, 2), QPointF(-1, 2)})}
            << false;
    }

    // An area selects the box when it meets it, as Qt's own test of the box's outline finds, in
    // every mode an area can be tested in.
    void anAreaSelectsTheBoxItMeets()
    {
        QFETCH(QList<QPolygonF>, outlines);
        QFETCH(bool, meets);
        FunctionalModel model(nullptr, nullptr);
        Function* function = model.addFunction(libQuend::Point(100, 100));
        QVERIFY(function);
        const QRectF box = function->sceneBoundingRect();
        QPainterPath area;
        for (const QPolygonF& outline : outlines) {
            QPolygonF scene;
            // Scales the outline from box units to scene coordinates: for a box of 80 x 40 at
            // (100, 100), the point (0.5, 0.5) becomes (140, 120).
            for (const QPointF& p : outline)
                scene << box.topLeft() + QPointF(p.x() * box.width(), p.y() * box.height());
            area.addPolygon(scene);
            // addPolygon() leaves its subpath open, so it is closed before the next outline
            // starts.
            area.closeSubpath();
        }
        model.setSelectionArea(area);
        QCOMPARE(function->isSelected(), meets);
        // collidesWithPath() expects the path in the item's own coordinates, not the scene's.
        const QPainterPath local = function->mapFromScene(area);
        for (Qt::ItemSelectionMode mode : {Qt::IntersectsItemShape, Qt::ContainsItemShape,
                                           Qt::IntersectsItemBoundingRect, Qt::ContainsItemBoundingRect})
            QCOMPARE(function->collidesWithPath(local, mode), function->QGraphicsItem::collidesWithPath(local, mode));
    }

    void aLabelWiderThanTheBoxWidensItAndReroutesItsFlows()
    {
        Chain chain;
        chain.subject->setFunctionality("Convert");
        chain.in->setName("Electrical Energy");
        chain.out->setName("Rotational Mechanical Energy");
        chain.subject->setPrimaryInputFlow(chain.in);
        const float widthBefore = chain.subject->getWidth();
        // The scene fits a box to its label where the label changes (an edit ends, a load).
        chain.model.fitToLabel(chain.subject);
        scenetest::renderScene(&chain.model);

        // Either side may grow, since a long label can be wrapped onto more lines instead of
        // widening the box. 40 is the default height.
        QVERIFY(chain.subject->getWidth() > widthBefore || chain.subject->getHeight() > 40);
        QCOMPARE(chain.subject->boundingRect().size(),
                 QSizeF(chain.subject->getWidth(), chain.subject->getHeight()));
        // The output now leaves from the grown box's right edge.
        QCOMPARE(chain.out->getStartPoint().getX(), 200 + chain.subject->getWidth());
        // The item stands at the flow's start point, so it must move with the rerouted line and
        // not only the library's points.
        QCOMPARE(chain.out->pos().x(), qreal(200 + chain.subject->getWidth()));
    }

    void fittingKeepsBoxesWithinTheWidestFittedWidth_data()
    {
        QTest::addColumn<QString>("functionality");
        QTest::addColumn<bool>("grows");
        QTest::newRow("short label keeps the default box") << "Store" << false;
        QTest::newRow("many words wrap onto more lines")
            << "Separate Solid Material from Liquid Material in the upper chamber of the machine" << true;
        // There is no space to break at, so the wrapping has to split the word itself to stay
        // within the widest width.
        QTest::newRow("one word far longer than a line breaks inside")
            << QString(300, QLatin1Char('W')) << true;
    }

    void fittingKeepsBoxesWithinTheWidestFittedWidth()
    {
        QFETCH(QString, functionality);
        QFETCH(bool, grows);
        FunctionalModel model(nullptr, nullptr);
        Function* function = model.addFunction(libQuend::Point(100, 100));
        const QSizeF before(function->getWidth(), function->getHeight());
        function->setFunctionality(functionality.toStdString());
        model.fitToLabel(function);
        const QSizeF after(function->getWidth(), function->getHeight());

        QCOMPARE(after != before, grows);
        // A box already wider than the limit may keep its width; the limit only bounds how far
        // fitting widens one.
        QVERIFY(after.width() <= std::max<qreal>(before.width(), Function::MaximumFittedWidth));
        QVERIFY(after.height() >= before.height());
        // The label fits the box it was fitted to: fitting again changes nothing.
        QCOMPARE(Function::fittedSize(function->getLabel(), model.font(), after), after);
    }

    // Painting routes nothing; a moved function's flows are routed when it is synced.
    void aRepaintWithNothingChangedRoutesNothing()
    {
        Chain chain;
        chain.subject->setFunctionality("Convert");
        // Drawn once before counting, so that work left over from building the chain cannot be
        // taken for routing by a repaint.
        scenetest::renderScene(&chain.model);
        const auto routes = chain.model.getRouteCount();
        scenetest::renderScene(&chain.model);
        scenetest::renderScene(&chain.model);
        QCOMPARE(chain.model.getRouteCount(), routes);

        QVERIFY(chain.model.moveFunction(chain.exporter, libQuend::Point(420, 160)));
        // The move above changes the library; sync() brings the item there and routes its flows,
        // which raises the count.
        chain.exporter->sync();
        QVERIFY(chain.model.getRouteCount() > routes);
        // Only the far end moved, so the flow still starts at the subject's right edge, 200 + 80 =
        // 280.
        QCOMPARE(chain.out->pos().x(), qreal(chain.subject->pos().x() + chain.subject->getWidth()));
    }

    // The item swallows keys: they neither move it nor travel on to anything else.
    void keysDeliveredToAFunctionDoNothing()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(100, 100));
        // Must come before setFocusItem(): a scene gives focus only to items that can take it, and
        // sends key events on to the item in focus.
        f->setFlag(QGraphicsItem::ItemIsFocusable);
        model.setFocusItem(f);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&model, &press);
        QVERIFY(press.isAccepted());
        QCOMPARE(f->pos(), QPointF(100, 100));
    }
};

// Supplies main() with an application object, which scene items and fonts need. The include below
// must follow the class, because Q_OBJECT is used in a source file and its generated code needs
// the full declaration.
QTEST_MAIN(TestFunction)
#include "tst_function.moc"
