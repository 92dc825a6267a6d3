/*
 * Drives the canvas as a user would, with keys, wheel turns, clicks and drops sent to the widget
 * or its viewport, and checks the zoom, the signals and the model that result. The helpers build
 * the events by hand, so wheel steps and drop payloads are exact. Tests that depend on scrolling,
 * fitting or mapped clicks first show the window and wait until it is exposed. The others work on
 * a hidden window.
 */
#include "scenetest.h"

#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

using scenetest::RecordingWindow;

namespace {

void sendWheel(Canvas* canvas, const QPoint& at, int delta, Qt::KeyboardModifiers modifiers)
{
    // The turn goes in as the angle delta, in eighths of a degree, where 120 is one notch; the
    // pixel delta stays null. The viewport is the target because a scroll area receives its wheel
    // events there.
    QWheelEvent wheel(at, canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas->viewport(), &wheel);
}

// Drags data over the canvas and drops it at a viewport point; true when the drop was taken.
bool drop(Canvas* canvas, const QPoint& at, QMimeData* data)
{
    // A drop follows only an accepted enter event, as in a real drag. A refusal at this stage
    // returns false and no drop event is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &dropEvent);
    return dropEvent.isAccepted();
}

// The caller owns the result: drag and drop events merely point to their data. The tests hold it
// in a unique_ptr that outlives the drop.
QMimeData* plainText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so that QSettings objects created later without arguments find
    // the names they need.
    void initTestCase() { scenetest::nameApplication(); }

    void constructionAcceptsDropsWithARubberBand()
    {
        Canvas canvas;
        QVERIFY(canvas.acceptDrops());
        QCOMPARE(canvas.dragMode(), QGraphicsView::RubberBandDrag);
        QVERIFY(!canvas.isCtrlHeld());
    }

    void zoomKeys()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Plus);
        // Three steps of 1.2 make 1.728. Minus and underscore each divide by 1.2, so three of them
        // lead back to 1. The comparison is fuzzy because repeated multiplying and dividing leaves
        // rounding errors.
        QVERIFY(qFuzzyCompare(canvas->transform().m11(), 1.728));
        QVERIFY(qFuzzyCompare(canvas->transform().m22(), 1.728));
        QTest::keyClick(canvas, Qt::Key_Minus);
        QTest::keyClick(canvas, Qt::Key_Underscore);
        QTest::keyClick(canvas, Qt::Key_Minus);
        QVERIFY(qFuzzyCompare(canvas->transform().m11(), 1.0));
        QTest::keyClick(canvas, Qt::Key_Equal);
        QVERIFY(qFuzzyCompare(canvas->transform().m11(), 1.2));
        canvas->resetZoom();
        QVERIFY(canvas->transform().isIdentity());
    }

    // The canvas keeps its own record of the Control key, fed by the press and release events it
    // receives.
    void controlKeyIsFollowed()
    {
        Canvas canvas;
        QTest::keyPress(&canvas, Qt::Key_Control);
        QVERIFY(canvas.isCtrlHeld());
        QTest::keyRelease(&canvas, Qt::Key_Control);
        QVERIFY(!canvas.isCtrlHeld());
    }

    void wheelFactor_data()
    {
        // The factor is 1.15 to the power delta / 120. Half a notch therefore gives the square
        // root, and two half notches zoom as far as a whole one.
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("factor");
        QTest::newRow("one notch away from the user") << 120 << 1.15;
        QTest::newRow("one notch towards the user") << -120 << 1 / 1.15;
        QTest::newRow("half a notch of a fine wheel") << 60 << std::sqrt(1.15);
        QTest::newRow("two notches at once") << 240 << 1.15 * 1.15;
        QTest::newRow("no turn") << 0 << 1.0;
    }

    void wheelFactor()
    {
        QFETCH(int, delta);
        QFETCH(double, factor);
        QVERIFY(qFuzzyCompare(Canvas::wheelFactor(delta), factor));
    }

    void theWheelZoomsOnlyWithControlAroundThePointer()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        // A workspace far larger than the 640 by 480 window leaves the view room to scroll, which
        // both halves of this test rely on.
        window.model->resize(QSizeF(3000, 3000));
        canvas->setUp(window.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy zoomed(canvas, &Canvas::zoomChanged);

        // Without Control a turn towards the user scrolls down: the bar leaves 0 while the zoom
        // and its signal stay untouched.
        sendWheel(canvas, QPoint(100, 100), -120, Qt::NoModifier);
        QVERIFY(canvas->transform().isIdentity());
        QVERIFY(canvas->verticalScrollBar()->value() > 0);
        QCOMPARE(zoomed.count(), 0);

        // Starting from the middle keeps the view away from the scroll limits, where it could not
        // shift far enough to hold the scene point under the pointer.
        canvas->centerOn(1500, 1500);
        const QPoint at(200, 150);
        const QPointF under = canvas->mapToScene(at);
        sendWheel(canvas, at, 120, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(canvas->zoom(), 1.15));
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(qFuzzyCompare(zoomed.last().first().toReal(), 1.15));
        // The scene point under the pointer stays there, to the pixel.
        QVERIFY(QLineF(canvas->mapFromScene(under), at).length() <= 1.5);

        // Two notches back from 1.15 give 1.15 / (1.15 * 1.15), which is 1 / 1.15.
        sendWheel(canvas, at, -240, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(canvas->zoom(), 1 / 1.15));
        // Scroll bars and mapFromScene work in whole pixels. One pixel off on both axes is a
        // distance of about 1.41, which passes; two pixels on one axis fail.
        QVERIFY(QLineF(canvas->mapFromScene(under), at).length() <= 1.5);
    }

    // Regression: zooming out had no end, and far out one repaint took seconds.
    void theZoomStaysWithinItsBounds_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("bound");
        QTest::newRow("wheel out far") << -120 << Canvas::MinimumZoom;
        QTest::newRow("wheel in far") << 120 << Canvas::MaximumZoom;
        // This row asks for 200 notches in a single event, so the bound must hold for one large
        // step as well as for many small ones.
        QTest::newRow("one huge turn out") << -120 * 200 << Canvas::MinimumZoom;
    }

    void theZoomStaysWithinItsBounds()
    {
        QFETCH(int, delta);
        QFETCH(double, bound);
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        // A hundred notches multiply to a factor of about 1.2 million, enough to run into the
        // bound from a zoom of 1.
        for (int i = 0; i < 100; ++i)
            sendWheel(canvas, QPoint(50, 50), delta, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(canvas->zoom(), bound));
        // The spy starts once the bound is reached, so it shows that further wheel turns and zoom
        // steps in the same direction emit no change signal.
        QSignalSpy zoomed(canvas, &Canvas::zoomChanged);
        sendWheel(canvas, QPoint(50, 50), delta, Qt::ControlModifier);
        delta < 0 ? canvas->zoomOut() : canvas->zoomIn();
        QVERIFY(qFuzzyCompare(canvas->zoom(), bound));
        QCOMPARE(zoomed.count(), 0);
        // Ordering comparisons with NaN are false, so a plain clamp may let it through. The zoom
        // has to stay as it was.
        canvas->setZoom(qQNaN());
        QVERIFY(qFuzzyCompare(canvas->zoom(), bound));
    }

    void fitModelShowsEveryElementAndActualSizeReturns()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        window.model->resize(QSizeF(6000, 4000));
        window.model->addFunction(libQuend::Point(100, 80));
        window.model->addFunction(libQuend::Point(5200, 3500));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        canvas->fitModel();
        // The two functions start 5100 units apart. A view as wide as the 640-pixel window needs a
        // zoom of about 0.125 for that, hence the limit of 0.2.
        QVERIFY(canvas->zoom() < 0.2);
        const QRect shown = canvas->viewport()->rect();
        for (const Function* function : window.model->functionItems()) {
            // Each box is taken through the view's transform into viewport pixels, so this checks
            // both the zoom and the scroll position that fitModel leaves.
            const QRect box = canvas->mapFromScene(function->sceneBoundingRect()).boundingRect();
            QVERIFY2(shown.contains(box), qPrintable(QStringLiteral("%1,%2").arg(box.x()).arg(box.y())));
        }
        canvas->resetZoom();
        QVERIFY(canvas->transform().isIdentity());

        // An empty model fits at actual size.
        RecordingWindow empty;
        // Zooming in first makes the result telling: fitModel has to bring the zoom back to 1, not
        // just leave it.
        empty.canvas->zoomIn();
        empty.canvas->fitModel();
        QCOMPARE(empty.canvas->zoom(), 1.0);
    }

    void shiftRightClickAsksForTheMenuAndOpensNoEditor()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        window.model->addFunction(libQuend::Point(40, 40));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The two counters keep the outcomes of a right click apart: with Shift the menu signal
        // fires and no edit is requested, without it the reverse. The signal carries the position
        // in viewport coordinates.
        QSignalSpy asked(canvas, &Canvas::contextMenuRequested);
        int editsAsked = 0;
        connect(window.model, &FunctionalModel::editRequested, canvas, [&] { ++editsAsked; });
        const QPoint at = canvas->mapFromScene(QPointF(50, 50));
        QTest::mousePress(canvas->viewport(), Qt::RightButton, Qt::ShiftModifier, at);
        QTest::mouseRelease(canvas->viewport(), Qt::RightButton, Qt::ShiftModifier, at);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toPoint(), at);
        QCOMPARE(editsAsked, 0);
        QTest::mouseClick(canvas->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(editsAsked, 1);

        // The menu key has no pointer position, and its event goes to the canvas itself. The
        // reported point must still lie inside the viewport, where a menu can open.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(canvas, &key);
        QCOMPARE(asked.count(), 2);
        QVERIFY(canvas->viewport()->rect().contains(asked.last().first().toPoint()));
    }

    void controlWithAMiddleClickResetsTheZoom()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        canvas->zoomIn();
        // A middle click alone must leave the zoom at 1.2; otherwise the second click would prove
        // nothing about Control.
        QTest::mouseClick(canvas->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(qFuzzyCompare(canvas->zoom(), 1.2));
        QTest::mouseClick(canvas->viewport(), Qt::MiddleButton, Qt::ControlModifier, QPoint(50, 50));
        QVERIFY(canvas->transform().isIdentity());
    }

    void drops_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("accepted");
        // The count includes the function that the test places beforehand, so 2 means the drop
        // created one and 1 means it did not.
        QTest::addColumn<int>("functions");
        QTest::addColumn<int>("flowKind"); // -1: no flow
        QTest::addColumn<int>("textBoxes");
        QTest::newRow("FUNCTION") << "FUNCTION" << true << 2 << -1 << 0;
        QTest::newRow("FLOW") << "FLOW" << true << 1 << int(libQuend::Untyped) << 0;
        QTest::newRow("FLOW-ENERGY") << "FLOW-ENERGY" << true << 1 << int(libQuend::Energy) << 0;
        QTest::newRow("FLOW-MATERIAL") << "FLOW-MATERIAL" << true << 1 << int(libQuend::Material) << 0;
        QTest::newRow("FLOW-SIGNAL") << "FLOW-SIGNAL" << true << 1 << int(libQuend::Signal) << 0;
        QTest::newRow("TEXTBOX") << "TEXTBOX" << true << 1 << -1 << 1;
        // Payloads must match the whole word exactly: other case, a trailing space or empty text
        // creates nothing.
        QTest::newRow("lower case is no payload") << "function" << false << 1 << -1 << 0;
        QTest::newRow("a word with more text") << "FUNCTION " << false << 1 << -1 << 0;
        QTest::newRow("empty text") << "" << false << 1 << -1 << 0;
    }

    void drops()
    {
        QFETCH(QString, payload);
        QFETCH(bool, accepted);
        QFETCH(int, functions);
        QFETCH(int, flowKind);
        QFETCH(int, textBoxes);
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        canvas->setUp(window.model);
        window.model->addFunction(libQuend::Point(400, 300));
        const QPoint at(100, 50);
        // The expected scene position is taken before the drop, so a change of the view caused by
        // the drop cannot alter it.
        const QPointF p = canvas->mapToScene(at);
        std::unique_ptr<QMimeData> data(plainText(payload));

        const bool taken = drop(canvas, at, data.get());
        if (accepted)
            QVERIFY(taken); // what the standard handling does with other text is Qt's affair

        // The counts are checked for refused payloads too, whatever the drop itself returned.
        QCOMPARE(int(window.model->getFunctions().size()), functions);
        QCOMPARE(int(window.model->getTextBoxes().size()), textBoxes);
        QCOMPARE(int(window.model->getFlows().size()), flowKind < 0 ? 0 : 1);
        if (functions == 2)
            QCOMPARE(window.model->functionItems().last()->pos(), p);
        if (textBoxes)
            QCOMPARE(window.model->textBoxItems().first()->pos(), p);
        if (flowKind >= 0) {
            const Flow* flow = window.model->flowItems().first();
            QCOMPARE(int(flow->getType()), flowKind);
            QCOMPARE(QPointF(flow->getStartPoint().getX(), flow->getStartPoint().getY()), p);
            // A dropped flow starts at the drop point and runs 30 units to the right, with both
            // ends free.
            QCOMPARE(QPointF(flow->getEndPoint().getX(), flow->getEndPoint().getY()), p + QPointF(30, 0));
        }
    }

    void aFunctionDroppedOnAFunctionIsRefusedYetTheDropIsTaken()
    {
        RecordingWindow window;
        window.canvas->setUp(window.model);
        window.model->addFunction(libQuend::Point(80, 30));
        std::unique_ptr<QMimeData> data(plainText("FUNCTION"));
        // Scene point (100, 50) lies on the function placed at (80, 30). The payload is
        // recognised, so the event is accepted although the model keeps one function.
        QVERIFY(drop(window.canvas, window.canvas->mapFromScene(QPointF(100, 50)), data.get()));
        QCOMPARE(int(window.model->getFunctions().size()), 1);
    }

    void aUrlDropCreatesNothing()
    {
        RecordingWindow window;
        window.canvas->setUp(window.model);
        std::unique_ptr<QMimeData> data(new QMimeData);
        data->setUrls({QUrl("file:///tmp/model.velmora")});
        // The result is ignored here: Qt's own handling may accept or refuse a URL, and what
        // counts is that the model stays empty.
        drop(window.canvas, QPoint(100, 50), data.get());
        QVERIFY(window.model->getFunctions().empty());
        QVERIFY(window.model->getTextBoxes().empty());
        QVERIFY(window.model->getFlows().empty());
    }

    // The workspace is the model's own: the view's size never changes what is saved.
    void resizingTheViewLeavesTheWorkspaceAlone()
    {
        RecordingWindow window;
        Canvas* canvas = window.canvas;
        canvas->setUp(window.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        canvas->zoomIn();
        canvas->resize(360, 240);
        // Delivers what the resize may have posted, so that a delayed change of the workspace
        // would show up in the checks below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.model->getWidth(), 500.0f);
        QCOMPARE(window.model->getHeight(), 500.0f);
        QCOMPARE(window.model->sceneRect(), QRectF(0, 0, 500, 500));

        QGraphicsScene plain;
        canvas->setScene(&plain); // not a model: nothing to tell
        canvas->resize(200, 200);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.model->getWidth(), 500.0f);
        // Locals are destroyed in reverse order, so the plain scene goes before the window and its
        // canvas. The view lets go of it first.
        canvas->setScene(nullptr);
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
