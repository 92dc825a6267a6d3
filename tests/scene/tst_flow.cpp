/*
 * Drives flows through a FunctionalModel that has no window or canvas, and checks the polyline,
 * pens, pixels, bounds and description that result. A test builds its own model, adds flows in
 * scene coordinates, acts on them with setters, key events or a ScenePointer, then reads back the
 * library's points or the pixels of a rendered scene. Rendering is also a step in itself: many
 * tests render before they look at the description's item or at the bounds. Tests share just the
 * settings store, which is named before the first test and emptied after each row.
 */
#include "scenetest.h"

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/safetextdocument.h"

#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

using scenetest::ScenePointer;

namespace {

using Points = QVector<QPointF>;

// Widens the library's floats to doubles. A value such as 127.6 comes back slightly off, while
// 100.5 or 200 comes back exact, so plain QCOMPARE on points suits only numbers a float holds
// exactly.
QPointF toQt(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}

// The library keeps floats, so points compare to within float precision.
bool samePoints(const Points& actual, const Points& expected)
{
    // The sizes must match first, since the loop indexes both lists by the length of the first.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        // Near 300 neighbouring floats lie about 3e-5 apart, so 1e-4 lets rounding through and
        // still catches a real shift.
        if (qAbs(actual[i].x() - expected[i].x()) > 1e-4 || qAbs(actual[i].y() - expected[i].y()) > 1e-4)
            return false;
    }
    return true;
}

// Gives a failed comparison both lists to print, as QVERIFY2 shows no values by itself. The QDebug
// is a temporary that ends with its statement, so the text is complete when it is converted.
QByteArray describe(const Points& actual, const Points& expected)
{
    QString text;
    QDebug(&text) << "actual" << actual << "expected" << expected;
    return text.toUtf8();
}

// A macro rather than a function, so that the return inside QVERIFY2 leaves the test itself and
// the failure names the test's line. Arguments appear twice and must have no side effects; a
// braced list with commas needs its own parentheses, or the preprocessor splits it.
#define COMPARE_POINTS(actual, expected)                                                                       \
    QVERIFY2(samePoints((actual), (expected)), describe((actual), (expected)).constData())

// Returns a copy, so a list taken before an edit can be compared with the polyline after it.
Points pointsOf(const Flow* flow)
{
    Points points;
    for (const libQuend::Point& p : flow->getPoints())
        points << toQt(p);
    return points;
}

// A flow whose polyline a test can cut short, as no library operation would.
class TruncatableFlow : public Flow
{
public:
    // FunctionalModelItem is a virtual base, so this most derived class has to construct it; an
    // initializer for it within Flow is not used here.
    TruncatableFlow(FunctionalModel* model, QPointF start, QPointF end)
        : libQuend::FunctionalModelItem(model)
        , Flow(model, libQuend::Energy, start, end)
    {
    }
    // Resizes the stored points and nothing else: no line is recalculated, which is how a polyline
    // of one point or none comes about.
    void keepPoints(std::size_t n) { m_points.resize(n); }
};

// A manual flow with free ends along the given points.
Flow* manualFlow(FunctionalModel& model, Points points, libQuend::FlowType type = libQuend::Energy)
{
    // Null functions leave both ends free. The manual flag is set by hand because a flow made with
    // empty settings is not manual, and its points can then not be edited.
    Flow* flow = model.addFlow(type, nullptr, nullptr, points);
    flow->setManualAdjust(true);
    return flow;
}

// Compares channel by channel and ignores alpha. The tolerance allows for antialiased edges; a
// caller may widen it where a pixel is only partly covered, as at the arrow head.
bool isColour(QRgb pixel, const QColor& colour, int tolerance = 40)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
        && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The colour expected of a hovered line and of the band around a selected one. Pens must match it
// exactly, pixels within the tolerance.
const QColor Highlight(80, 151, 224);

} // namespace

// Qt Test runs the private slots as tests, feeding each one the rows of the slot with the same
// name plus _data. initTestCase runs once before them, cleanup after each row.
class TestFlow : public QObject
{
    Q_OBJECT

private slots:
    // A default QSettings finds its store by the organization and application names, so they must
    // be set before any test opens one.
    void initTestCase() { scenetest::nameApplication(); }
    // Without this, a row that switches flowManual on would make the flows of later tests manual,
    // and the row for missing keys would find keys.
    void cleanup() { QSettings().clear(); }

    void newFlowsTakeTheirFlagsFromTheSettings_data()
    {
        QTest::addColumn<QVariant>("displayText");
        QTest::addColumn<QVariant>("movableText");
        QTest::addColumn<QVariant>("manual");
        // An invalid variant means the key is not written at all, which differs from writing
        // false. Its toBool() is false, so the same checks serve this row.
        QTest::newRow("keys missing") << QVariant() << QVariant() << QVariant();
        QTest::newRow("all on") << QVariant(true) << QVariant(true) << QVariant(true);
        QTest::newRow("only the description shown") << QVariant(true) << QVariant(false) << QVariant(false);
        QTest::newRow("only manual") << QVariant(false) << QVariant(false) << QVariant(true);
    }

    void newFlowsTakeTheirFlagsFromTheSettings()
    {
        QFETCH(QVariant, displayText);
        QFETCH(QVariant, movableText);
        QFETCH(QVariant, manual);
        QSettings settings;
        const QList<QPair<QString, QVariant>> keys{
            {"flowDisplayText", displayText}, {"flowMovableText", movableText}, {"flowManual", manual}};
        for (const auto& [key, value] : keys) {
            if (value.isValid())
                settings.setValue(key, value);
        }
        // The settings are written before the model and the flow exist, so the outcome does not
        // depend on which of them reads the keys.
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(10, 10), QPointF(100, 10));

        QCOMPARE(flow->getDisplayText(), displayText.toBool());
        QCOMPARE(flow->getTextMovable(), movableText.toBool());
        QCOMPARE(flow->getManualAdjust(), manual.toBool());
        // A description not shown has no item; shown, its item takes the movable flag.
        QCOMPARE(flow->getTextItem() != nullptr, displayText.toBool());
        // In the rows that started without a description this builds the item, so the movable flag
        // can be checked in all of them.
        flow->setDisplayText(true);
        QVERIFY(flow->getTextItem());
        QCOMPARE(flow->getTextItem()->parentItem(), flow);
        QCOMPARE(bool(flow->getTextItem()->flags() & QGraphicsItem::ItemIsMovable), movableText.toBool());
        // Where no key was written, this expects a stored false and not an invalid variant: making
        // a flow has to put the missing defaults into the store.
        for (const auto& [key, value] : keys)
            QCOMPARE(settings.value(key), QVariant(value.isValid() ? value.toBool() : false));
        QVERIFY(flow->flags() & QGraphicsItem::ItemIsSelectable);
        QVERIFY(flow->flags() & QGraphicsItem::ItemIsFocusable);
        QVERIFY(!(flow->flags() & QGraphicsItem::ItemIsMovable));
    }

    void toolTip_data()
    {
        QTest::addColumn<bool>("fromFunction");
        QTest::addColumn<bool>("toFunction");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tip");
        // A free end drops its whole Prev or Next line together with the line break, and an empty
        // description drops its parentheses, so no blank line or empty pair is left over.
        QTest::newRow("between two functions, described")
            << true << true << "mains" << "Prev : Import\nFlow : Electrical Energy ( mains )\nNext : Convert";
        QTest::newRow("from a free point") << false << true << "mains"
                                           << "Flow : Electrical Energy ( mains )\nNext : Convert";
        QTest::newRow("to a free point, no description") << true << false << ""
                                                         << "Prev : Import\nFlow : Electrical Energy";
        QTest::newRow("free at both ends") << false << false << "" << "Flow : Electrical Energy";
    }

    void toolTip()
    {
        QFETCH(bool, fromFunction);
        QFETCH(bool, toFunction);
        QFETCH(QString, description);
        QFETCH(QString, tip);
        FunctionalModel model(nullptr, nullptr);
        Function* import = model.addFunction(libQuend::Point(20, 100));
        import->setFunctionality("Import");
        Function* convert = model.addFunction(libQuend::Point(300, 100));
        convert->setFunctionality("Convert");
        Flow* flow = nullptr;
        // Each combination needs its own overload of addFlow: an end is either a function or a
        // point in the scene.
        if (fromFunction && toFunction)
            flow = model.addFlow(libQuend::Energy, import, convert);
        else if (fromFunction)
            flow = model.addFlow(libQuend::Energy, import, QPointF(200, 300));
        else if (toFunction)
            flow = model.addFlow(libQuend::Energy, QPointF(200, 300), convert);
        else
            flow = model.addFlow(libQuend::Energy, QPointF(200, 300), QPointF(250, 300));
        flow->setName("Electrical Energy");
        flow->setDescription(description.toStdString());
        // Called after the name and description are set, so the test does not depend on whether
        // the setters refresh the tip themselves.
        flow->recreateToolTip();
        QCOMPARE(flow->toolTip(), tip);
    }

    void editWidgetOrigin_data()
    {
        // The expected point is the one at index count / 2 in whole numbers: 5 points give index
        // 2, 2 give index 1, 1 gives index 0. With none there is no index to use, and the flow's
        // position takes its place.
        QTest::addColumn<int>("kept");
        QTest::addColumn<QPointF>("origin");
        // The flow runs through (10, 10), (60, 10), (60, 80), (120, 80), (120, 150).
        QTest::newRow("five points: the third") << 5 << QPointF(60, 80);
        QTest::newRow("two points: the second") << 2 << QPointF(60, 10);
        QTest::newRow("one point: that point") << 1 << QPointF(10, 10);
        // Regression: an empty polyline was read past its end.
        QTest::newRow("no points: the flow's position") << 0 << QPointF(10, 10);
    }

    void editWidgetOrigin()
    {
        QFETCH(int, kept);
        QFETCH(QPointF, origin);
        FunctionalModel model(nullptr, nullptr);
        // Declared after the model, so it is destroyed first, while the model it was built on
        // still exists.
        TruncatableFlow flow(&model, QPointF(10, 10), QPointF(120, 150));
        QVector<QPointF> corners{{10, 10}, {60, 10}, {60, 80}, {120, 80}, {120, 150}};
        Flow* shaped = model.addFlow(libQuend::Energy, nullptr, nullptr, corners);
        QCOMPARE(shaped->getEditWidgetOrigin(), QPointF(60, 80));
        flow.keepPoints(std::size_t(kept));
        // The flow that gets cut was built from its two ends alone, so its inner corners need not
        // be those of the list. The two-point case is therefore compared with that flow's own
        // second point, and the five-point case uses the flow given all the corners.
        if (kept == 5)
            QCOMPARE(shaped->getEditWidgetOrigin(), origin);
        else if (kept > 0)
            QCOMPARE(flow.getEditWidgetOrigin(), kept == 2 ? toQt(flow.getPoints()[1]) : origin);
        else
            QCOMPARE(flow.getEditWidgetOrigin(), origin);
    }

    // Regression: painting read the last two points of any polyline.
    void aFlowWithOnePointDrawsNothing()
    {
        FunctionalModel model(nullptr, nullptr);
        // The size keeps the place where the line would run, x 10 to 150 at y 50.5, inside the
        // image; otherwise a white picture would prove nothing.
        model.resize(QSizeF(200, 200));
        auto* flow = new TruncatableFlow(&model, QPointF(10, 50.5), QPointF(150, 50.5));
        flow->keepPoints(1);
        flow->setDisplayText(true);
        const QImage image = scenetest::renderScene(&model);
        // Comparing images also compares size and format, so the white reference takes both from
        // the rendered one.
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        QCOMPARE(image, white);
        // Deleted while the model is still alive.
        delete flow;
    }

    void pointDragging_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("dragTo");
        QTest::addColumn<QPointF>("result");
        QTest::newRow("snapping off keeps the exact place") << false << QPointF(127.6, 43.2) << QPointF(127.6, 43.2);
        // Whole part and fraction are treated apart: 127 drops to 120 and 43 to 40, then .6 and .2
        // are put back, giving (120.6, 40.2).
        QTest::newRow("snapping moves the whole part toward zero")
            << true << QPointF(127.6, 43.2) << QPointF(120.6, 40.2);
        // Toward zero means that -23 becomes -20 and not -30; with the fraction -.5 kept the
        // result is -20.5. The 8 drops to 0.
        QTest::newRow("snapping a negative coordinate") << true << QPointF(-23.5, 8) << QPointF(-20.5, 0);
    }

    void pointDragging()
    {
        QFETCH(bool, snap);
        QFETCH(QPointF, dragTo);
        QFETCH(QPointF, result);
        FunctionalModel model(nullptr, nullptr);
        model.snapGrid(snap);
        Flow* flow = manualFlow(model, {{100, 100}, {200, 100}, {200, 200}, {300, 200}});
        ScenePointer pointer(&model);
        // 3 right of and 4 below the inner point (200, 100), so 5 away: a press need not hit the
        // point exactly to take hold of it.
        pointer.press(QPointF(203, 104));
        QVERIFY(flow->isDraggingPoint());
        pointer.move(dragTo);
        // During the drag the point sits right at the pointer, even with snapping on. Only the
        // release snaps it, which the last comparison checks.
        COMPARE_POINTS(Points{pointsOf(flow)[1]}, Points{dragTo});
        pointer.release(dragTo);
        QVERIFY(!flow->isDraggingPoint());
        COMPARE_POINTS(pointsOf(flow), (Points{{100, 100}, result, {200, 200}, {300, 200}}));
    }

    void theEndsAreNeverDragged()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = manualFlow(model, {{100, 100}, {200, 100}, {200, 200}, {300, 200}});
        ScenePointer pointer(&model);
        // Each press is 1 off its end in both directions. The scene puts the end at the pointer
        // instead of shifting it by the distance moved, so (101, 101) plus 30 ends at 131, not
        // 130.
        for (const QPointF& end : {QPointF(101, 101), QPointF(299, 199)}) {
            pointer.press(end);
            QVERIFY(!flow->isDraggingPoint());
            pointer.move(end + QPointF(30, 30));
            pointer.release(end + QPointF(30, 30));
        }
        // The scene itself moves a pressed end (its end-point drag); the inner points stay.
        QCOMPARE(pointsOf(flow), (Points{{131, 131}, {200, 100}, {200, 200}, {329, 229}}));
    }

    void controlPressEditsPoints_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<Points>("result");
        const Points path{{100, 100}, {200, 100}, {200, 200}, {300, 200}};
        // The press is 5 away from (200, 100), still within reach of the point, so it erases that
        // one and does not insert another on the line.
        QTest::newRow("on an inner point erases it")
            << path << QPointF(204, 103) << Points{{100, 100}, {200, 200}, {300, 200}};
        QTest::newRow("on the free start erases it")
            << path << QPointF(101, 99) << Points{{200, 100}, {200, 200}, {300, 200}};
        QTest::newRow("on the free end erases it")
            << path << QPointF(298, 203) << Points{{100, 100}, {200, 100}, {200, 200}};
        // The new point goes where the press was, 1.2 below the line, and is not projected onto
        // it.
        QTest::newRow("on a segment inserts the pressed place")
            << path << QPointF(150.5, 101.2) << Points{{100, 100}, {150.5, 101.2}, {200, 100}, {200, 200}, {300, 200}};
        // The pressed segment decides the position in the list: between the second and third
        // points, not at the end.
        QTest::newRow("on a later segment inserts there")
            << path << QPointF(201, 150) << Points{{100, 100}, {200, 100}, {201, 150}, {200, 200}, {300, 200}};
        // Erasing would leave a single point, which is no line. A press near the end therefore
        // inserts a point before it, although the same press on a longer flow would erase the end.
        QTest::newRow("a two-point flow loses nothing, even at its end")
            << Points{{100, 100}, {300, 100}} << QPointF(298, 101) << Points{{100, 100}, {298, 101}, {300, 100}};
    }

    void controlPressEditsPoints()
    {
        QFETCH(Points, points);
        QFETCH(QPointF, press);
        QFETCH(Points, result);
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = manualFlow(model, points);
        ScenePointer pointer(&model);
        // Here the modifier travels on the mouse events themselves; no key event is sent. The next
        // test covers the key.
        pointer.modifiers = Qt::ControlModifier;
        pointer.press(press);
        pointer.release(press);
        COMPARE_POINTS(pointsOf(flow), result);
        // The library agrees on where the free ends now are.
        flow->updateLines(false);
        // Recalculating the lines must not bring back an erased point or drop an inserted one.
        COMPARE_POINTS(pointsOf(flow), result);
        // The item sits at its first point, so erasing the free start moves it, here from (100,
        // 100) to (200, 100).
        QCOMPARE(flow->pos(), result.first());
    }

    void theControlKeyHeldOverTheFlowEditsPoints()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = manualFlow(model, {{100, 100}, {200, 100}, {200, 200}, {300, 200}});
        // A scene hands key events to its focus item, so without the focus the flow would not
        // learn that Control went down.
        model.setFocusItem(flow);
        QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QCoreApplication::sendEvent(&model, &controlDown);
        // This pointer's modifiers stay empty, so the Control state can come only from the key
        // event sent before.
        ScenePointer pointer(&model);
        // Within the handle of the inner point (200, 100) and on the line.
        pointer.click(QPointF(198, 104));
        QCOMPARE(pointsOf(flow), (Points{{100, 100}, {200, 200}, {300, 200}}));

        QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QCoreApplication::sendEvent(&model, &controlUp);
        pointer.press(QPointF(150, 101));
        pointer.release(QPointF(150, 101));
        QCOMPARE(pointsOf(flow), (Points{{100, 100}, {200, 200}, {300, 200}}));
    }

    void anEndOnAFunctionStaysOnIt()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* f = model.addFunction(libQuend::Point(20, 80));
        Flow* flow = model.addFlow(libQuend::Energy, f, QPointF(300, 200));
        flow->setManualAdjust(true);
        const Points before = pointsOf(flow);
        // With only two points the start would be kept by the rule that such a flow loses nothing,
        // and the test would not show that the function holds it.
        QVERIFY(before.size() > 2);
        ScenePointer pointer(&model);
        pointer.modifiers = Qt::ControlModifier;
        pointer.click(before.first() + QPointF(2, 0));
        QCOMPARE(pointsOf(flow).first(), before.first());
        // The cast gives both sides the library's pointer type, as QCOMPARE needs matching types.
        QCOMPARE(flow->getPreviousFunction(), static_cast<libQuend::Function*>(f));
    }

    void withoutManualAdjustmentThePolylineNeverChanges()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = manualFlow(model, {{100, 100}, {200, 100}, {200, 200}, {300, 200}});
        flow->setManualAdjust(false);
        flow->updateLines(false);
        // Read after the flag is off and the lines are updated, so a route recalculated by that
        // step does not count as a change made by the mouse.
        const Points before = pointsOf(flow);
        ScenePointer pointer(&model);
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            pointer.modifiers = modifiers;
            for (const QPointF& p : before) {
                pointer.press(p + QPointF(1, 1));
                QVERIFY(!flow->isDraggingPoint());
                // An end that moves would be the scene's end-point drag, not point editing.
                if (p != before.first() && p != before.last())
                    pointer.move(p + QPointF(25, 35));
                pointer.release(p + QPointF(25, 35));
                QVERIFY(!flow->isDraggingPoint());
            }
        }
        QCOMPARE(pointsOf(flow), before);
    }

    void penByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("style");
        // The kind is a plain number cast to FlowType, so the rows can also cover the values 5 and
        // 12, for which the default pen is expected.
        QTest::newRow("material: black, 3 wide") << 1 << QColor(0, 0, 0) << 3.0 << int(Qt::SolidLine);
        QTest::newRow("energy: black, 1 wide") << 2 << QColor(0, 0, 0) << 1.0 << int(Qt::SolidLine);
        QTest::newRow("signal: black, dashed") << 3 << QColor(0, 0, 0) << 1.0 << int(Qt::CustomDashLine);
        QTest::newRow("untyped: red") << 0 << QColor(255, 0, 0) << 1.0 << int(Qt::SolidLine);
        QTest::newRow("kind 4: red") << 4 << QColor(255, 0, 0) << 1.0 << int(Qt::SolidLine);
        // The width is asked of a default QPen instead of being written out, so the row follows
        // whatever Qt uses.
        QTest::newRow("kind 5: the default pen in black") << 5 << QColor(0, 0, 0) << QPen().widthF()
                                                         << int(Qt::SolidLine);
        QTest::newRow("kind 12: the default pen in black") << 12 << QColor(0, 0, 0) << QPen().widthF()
                                                          << int(Qt::SolidLine);
    }

    void penByKind()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        QFETCH(qreal, width);
        QFETCH(int, style);
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::FlowType(kind), QPointF(100, 100.5), QPointF(300, 100.5));
        const QPen pen = flow->getFlowPen();
        QCOMPARE(pen.color(), colour);
        QCOMPARE(pen.widthF(), width);
        QCOMPARE(int(pen.style()), style);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        // Qt measures dashes in pen widths: at width 1 that is 3 units drawn and 4 left out.
        // Setting a pattern is also what turns the style into CustomDashLine.
        if (kind == libQuend::Signal)
            QCOMPARE(pen.dashPattern(), (QList<qreal>{3, 4}));
        // The same for all rows: the brush stays black even where the pen is red.
        QCOMPARE(flow->getFlowBrush(), QBrush(QColor(0, 0, 0), Qt::SolidPattern));

        ScenePointer pointer(&model);
        pointer.hover(QPointF(200, 101));
        QVERIFY(flow->isHovered());
        const QPen hovered = flow->getFlowPen();
        // Hovering changes the colour alone. Width and style must stay, so a thick or dashed flow
        // can still be told apart.
        QCOMPARE(hovered.color(), Highlight);
        QCOMPARE(hovered.widthF(), width);
        QCOMPARE(int(hovered.style()), style);
    }

    void paintingShowsKindHoverAndSelection()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Untyped, QPointF(50, 100.5), QPointF(250, 100.5));
        QImage image = scenetest::renderScene(&model);
        QVERIFY(isColour(image.pixel(150, 100), QColor(255, 0, 0)));
        QVERIFY(isColour(image.pixel(150, 102), Qt::white));

        flow->setSelected(true);
        image = scenetest::renderScene(&model);
        QVERIFY(isColour(image.pixel(150, 100), QColor(255, 0, 0)));
        // The band lies around the line and under it: row 100 keeps the red of the kind, row 102
        // shows the band, and row 104 is already outside.
        QVERIFY(isColour(image.pixel(150, 102), Highlight));
        QVERIFY(isColour(image.pixel(150, 104), Qt::white));

        // The remove tool's mark colours the band.
        flow->setData(0, QColor(255, 0, 0, 150));
        image = scenetest::renderScene(&model);
        // Red at alpha 150 over white leaves 255 * (1 - 150 / 255) = 105 in green and blue.
        // Painted over the usual band it would give about (183, 62, 92), outside the tolerance, so
        // the mark has to replace the highlight and not lie on top of it.
        QVERIFY(isColour(image.pixel(150, 102), QColor(255, 105, 105)));

        flow->setSelected(false);
        ScenePointer(&model).hover(QPointF(150, 101));
        image = scenetest::renderScene(&model);
        QVERIFY(isColour(image.pixel(150, 100), Highlight));
    }

    void oneRenderDrawsWhatTheLibraryChanged()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Untyped, QPointF(50, 100.5), QPointF(250, 100.5));
        // Drawn once beforehand, so anything the item keeps from its old place would show up as
        // stale in the second picture.
        scenetest::renderScene(&model);
        // Moved in the library alone, as a plugin would: nobody settles the item but the
        // event loop.
        flow->libQuend::Flow::moveBy(libQuend::Point(0, 100), true, true);
        // Must come before the second render: running the event loop is what lets the item catch
        // up with the library. The line then lies at 100.5 + 100 = 200.5, in pixel row 200.
        QCoreApplication::processEvents();
        const QImage image = scenetest::renderScene(&model);
        QVERIFY(isColour(image.pixel(150, 200), QColor(255, 0, 0)));
        QVERIFY(isColour(image.pixel(150, 100), Qt::white));
    }

    void handlesShowWhileHoveringAManualFlow()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = manualFlow(model, {{100, 100.5}, {200, 100.5}, {200, 200.5}, {300, 200.5}});
        // 2 left of the corner at (200, 100.5) and 1.5 below it, so clear of both thin segments:
        // black here can come only from the handle.
        const QPoint besideTheInnerPoint(198, 102);
        QVERIFY(isColour(scenetest::renderScene(&model).pixel(besideTheInnerPoint), Qt::white));
        // The pointer is in the middle of a segment, 50 away from the corner, so the handles must
        // show for the whole flow. The hover outlasts this temporary pointer, whose end sends no
        // event, so the last check differs only in the manual flag.
        ScenePointer(&model).hover(QPointF(150, 101));
        QVERIFY(flow->isHovered());
        QVERIFY(isColour(scenetest::renderScene(&model).pixel(besideTheInnerPoint), Qt::black, 80));
        flow->setManualAdjust(false);
        QVERIFY(isColour(scenetest::renderScene(&model).pixel(besideTheInnerPoint), Qt::white));
    }

    void arrowHead_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("last segment with a length") << Points{{50, 100.5}, {150, 100.5}} << true;
        // The last segment has no length and so no direction for a head. None may be drawn, not
        // even along the segment before it.
        QTest::newRow("last two points coincide") << Points{{50, 100.5}, {150, 100.5}, {150, 100.5}} << false;
    }

    void arrowHead()
    {
        QFETCH(Points, points);
        QFETCH(bool, drawn);
        FunctionalModel model(nullptr, nullptr);
        model.addFlow(libQuend::Energy, nullptr, nullptr, points);
        const QImage image = scenetest::renderScene(&model);
        // Inside the head, between the barbs at (145.7, 98) and (145.7, 103), off the line.
        QCOMPARE(isColour(image.pixel(146, 99), Qt::black, 100), drawn);
        // One pixel above the line's row and one below it, so a head with only one half fails.
        QCOMPARE(isColour(image.pixel(146, 101), Qt::black, 100), drawn);
    }

    void description_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("html");
        // The line break comes with either part, even when the other is empty; only when both are
        // empty is the result an empty string instead of a lone break.
        QTest::newRow("name and description") << "Heat" << "lost" << "Heat<br /><i>lost</i>";
        QTest::newRow("name only") << "Heat" << "" << "Heat<br />";
        QTest::newRow("description only") << "" << "lost" << "<br /><i>lost</i>";
        QTest::newRow("neither") << "" << "" << "";
    }

    void description()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, html);
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        flow->setName(name.toStdString());
        flow->setDescription(description.toStdString());
        flow->setDisplayText(true);
        QCOMPARE(flow->getDescriptionHtml(), html);
        scenetest::renderScene(&model);
        // The expected HTML goes through Qt's own conversion too, so both sides turn the break
        // into the same plain text.
        QCOMPARE(flow->getTextItem()->toPlainText(), QTextDocumentFragment::fromHtml(html).toPlainText());
        // The text's origin is the middle between the ends: (50 + 250) / 2 = 150 at y 100.
        QCOMPARE(flow->getTextItem()->scenePos(), QPointF(150, 100));
    }

    void aDescriptionNeverReadsTheFilesItNames()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        flow->setName("Heat");
        // Descriptions are taken as HTML, so a file could name any path here. /dev/zero has no
        // end: code that opened it would hang or fill the memory.
        flow->setDescription("<img src=\"/dev/zero\"/>");
        flow->setDisplayText(true);
        scenetest::renderScene(&model);
        // Asking the document for the image makes it resolve the name itself; it must answer with
        // the broken-image mark.
        const QVariant shown =
            flow->getTextItem()->document()->resource(QTextDocument::ImageResource, QUrl("/dev/zero"));
        QCOMPARE(shown.value<QImage>(), SafeTextDocument::brokenImageMark());
    }

    // The bounds are worked out without the outline: whatever the line's slant and the
    // description, they must still hold all of it, or repaints leave pieces behind.
    void theBoundsHoldTheWholeOutline_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("described");
        QTest::newRow("level") << Points{{50, 100}, {250, 100}} << false;
        QTest::newRow("bends") << Points{{50, 100}, {150, 100}, {150, 300}, {250, 300}} << false;
        QTest::newRow("slanted ends") << Points{{50, 100}, {120, 173}, {90, 260}, {260, 181}} << false;
        QTest::newRow("described") << Points{{50, 100}, {250, 100}} << true;
        // The line turns back almost onto itself at x 250, the sharpest corner of the rows.
        QTest::newRow("folded back") << Points{{50, 100}, {250, 100}, {60, 100.5}} << true;
    }

    void theBoundsHoldTheWholeOutline()
    {
        QFETCH(Points, points);
        QFETCH(bool, described);
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(400, 400));
        Flow* flow = manualFlow(model, points);
        if (described) {
            flow->setName("Heat");
            flow->setDescription("lost to the room");
            flow->setDisplayText(true);
        }
        // Drawn first, so the description, where there is one, has been through a paint before
        // outline and bounds are read.
        scenetest::renderScene(&model);
        // Outline and bounds are both in the item's own coordinates and can be compared without
        // mapping.
        const QRectF outline = flow->shape().boundingRect();
        // An outline without area would make the containment check below meaningless.
        QVERIFY(!outline.isEmpty());
        QVERIFY2(flow->boundingRect().contains(outline),
                 qPrintable(QStringLiteral("bounds %1,%2 %3x%4 miss the outline %5,%6 %7x%8")
                                .arg(flow->boundingRect().x()).arg(flow->boundingRect().y())
                                .arg(flow->boundingRect().width()).arg(flow->boundingRect().height())
                                .arg(outline.x()).arg(outline.y()).arg(outline.width()).arg(outline.height())));
    }

    // Measured from the library's points without building the polygon: the extremes may lie at
    // any corner, and a flow cut short falls back to its two ends.
    void theLineBoundsAreTheLinesOwn_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("kept");
        // -1 leaves the flow whole; 0 and 1 are the number of points kept.
        QTest::newRow("level") << Points{{50, 100}, {250, 100}} << -1;
        // Left 40, right 270 and bottom 310 lie at inner corners only. Bounds taken from the two
        // ends would span just x 200 to 220 and y 20 to 150.
        QTest::newRow("extremes at inner corners") << Points{{200, 150}, {40, 150}, {40, 310}, {270, 310}, {270, 20}, {220, 20}} << -1;
        QTest::newRow("coming back left and up") << Points{{300, 300}, {310, 300}, {310, 60}, {80, 60}, {80, 200}, {120, 200}} << -1;
        QTest::newRow("cut to one point") << Points{{50, 100}, {150, 100}, {150, 300}} << 1;
        QTest::newRow("cut to none") << Points{{50, 100}, {150, 100}, {150, 300}} << 0;
    }

    void theLineBoundsAreTheLinesOwn()
    {
        QFETCH(Points, points);
        QFETCH(int, kept);
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(400, 400));
        Flow* flow = manualFlow(model, points);
        // Built in all rows but used only for the cut ones. It has the same two ends as the given
        // points, and those are what remains to measure once its polyline is cut.
        TruncatableFlow cut(&model, points.first(), points.last());
        if (kept >= 0) {
            cut.keepPoints(std::size_t(kept));
            flow = &cut;
        }
        // The quick measurement must agree with the bounds of the line actually built, in the cut
        // cases too.
        QCOMPARE(flow->sceneLineBounds(), flow->sceneLine().boundingRect());
    }

    void aHiddenDescriptionIsNotPartOfTheFlow()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        flow->setName("Heat");
        flow->setDescription("lost to the room");
        // 10 right of and 20 below the text's origin at (150, 100): on the words, but too far
        // below the line for the line itself to be found.
        const QPointF onTheText(160, 120);
        flow->setDisplayText(true);
        scenetest::renderScene(&model);
        QVERIFY(flow->getTextItem()->isVisible());
        QCOMPARE(model.getFlow(onTheText), flow);

        flow->setDisplayText(false);
        scenetest::renderScene(&model);
        // The item is hidden, not deleted, so the search for a flow at a point has to respect its
        // visibility.
        QVERIFY(!flow->getTextItem()->isVisible());
        QCOMPARE(model.getFlow(onTheText), nullptr);
    }

    void aMovableDescriptionStaysWhereItWasPut()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* a = model.addFunction(libQuend::Point(20, 80));
        Flow* flow = model.addFlow(libQuend::Energy, a, QPointF(300, 100));
        flow->setName("Heat");
        flow->setDisplayText(true);
        flow->setTextMovable(true);
        scenetest::renderScene(&model);
        // The text is a child of the flow, so its position is in the flow's coordinates and the
        // scene point must be mapped first.
        flow->getTextItem()->setPos(flow->mapFromScene(QPointF(200, 300)));
        // What the scene does when the drag of the description ends.
        flow->keepTextWhereShown();
        scenetest::renderScene(&model);
        QCOMPARE(toQt(flow->getTextPosition()), QPointF(200, 300));

        // The flow follows its moved function; its description stays in the scene.
        QVERIFY(model.moveFunction(a, libQuend::Point(20, 200)));
        a->sync();
        QCOMPARE(flow->pos(), toQt(flow->getPosition()));
        scenetest::renderScene(&model);
        // A child moves along with its parent, so the text's own position has to be corrected for
        // it to stay at (200, 300).
        QCOMPARE(flow->getTextItem()->scenePos(), QPointF(200, 300));

        // Fixed again, the text gives up the place set by hand and returns to the middle of the
        // ends as they are now, after the move.
        flow->setTextMovable(false);
        scenetest::renderScene(&model);
        const QPointF middle = (toQt(flow->getStartPoint()) + toQt(flow->getEndPoint())) / 2;
        QCOMPARE(flow->getTextItem()->scenePos(), middle);
    }

    // A description is built when first shown: what was set while it had no item (its place
    // set by hand, its movable flag) must be what it shows with.
    void aDescriptionShownLateStandsWhereItWasPut()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        flow->setName("Heat");
        flow->setTextMovable(true);
        flow->setTextPosition(QPointF(120, 240));
        QVERIFY(!flow->getTextItem());

        flow->setDisplayText(true);
        scenetest::renderScene(&model);
        QGraphicsTextItem* text = flow->getTextItem();
        QVERIFY(text);
        QVERIFY(text->isVisible());
        // A name alone still yields a line break after it, which trimmed() takes off.
        QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("Heat"));
        QCOMPARE(text->scenePos(), QPointF(120, 240));
        // Compares the whole set of flags, so an extra one fails as well.
        QCOMPARE(text->flags(), QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
        QCOMPARE(toQt(flow->getTextPosition()), QPointF(120, 240));
    }

    // A description set free before it was ever shown starts where a hidden one stands: at the
    // flow's origin (a file's movable text without a place), or where it was put while fixed.
    void aDescriptionSetFreeBeforeItIsShownStartsWhereItStands_data()
    {
        QTest::addColumn<bool>("putFirst");
        QTest::newRow("never put anywhere: the flow's origin") << false;
        QTest::newRow("put while fixed: that place") << true;
    }

    void aDescriptionSetFreeBeforeItIsShownStartsWhereItStands()
    {
        QFETCH(bool, putFirst);
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        flow->setName("Heat");
        // The place is set while the text is still fixed; setting it free afterwards must keep
        // that place and not reset it to the origin.
        if (putFirst)
            flow->setTextPosition(QPointF(120, 240));
        const QPointF expected = putFirst ? QPointF(120, 240) : flow->pos();
        flow->setTextMovable(true);
        QVERIFY(!flow->getTextItem());
        // Setting the text free is enough to store a place, although no item exists yet; showing
        // it later must use that place.
        QVERIFY(flow->hasStoredTextPosition());
        QCOMPARE(toQt(flow->getTextPosition()), expected);

        flow->setDisplayText(true);
        scenetest::renderScene(&model);
        QCOMPARE(flow->getTextItem()->scenePos(), expected);
    }

    void keysReachingAFlowStopThere()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 100), QPointF(250, 100));
        model.setFocusItem(flow);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(&model, &press);
        // A key event starts out accepted and QGraphicsItem's default handler ignores it, so being
        // accepted here means the flow took the key and it goes no further.
        QVERIFY(press.isAccepted());
        QCOMPARE(flow->pos(), QPointF(50, 100));
    }
};

// Supplies main() with a QApplication, which the text items need for their fonts. The moc file has
// to be included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFlow)
#include "tst_flow.moc"
