// The model scene driven by real pointer and key events on a main window's canvas.
#include "app/velmorawindow.h"
#include "editors/editorwidget.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/flowpreview.h"
#include "scene/function.h"
#include "support/repaintrecorder.h"

#include <QGraphicsTextItem>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// Lets the library's points be compared with Qt's scene points in QCOMPARE, which wants the same
// type on both sides.
QPointF toScene(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}

// Exposes the background painting, which the view otherwise calls with its own areas.
class GridProbe : public FunctionalModel
{
public:
    using FunctionalModel::FunctionalModel;
    using FunctionalModel::drawBackground;
};

} // namespace

// Each test gets a new window with two functions on its canvas. Points are written in scene
// coordinates and turned into viewport pixels by view(); tools are chosen with their Ctrl
// shortcuts, as a user would do.
class TestSceneInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // The order matters: settings are cleared before the window is built, and the window must be
    // active and the canvas focused before keys are sent.
    void init()
    {
        QSettings().clear();
        m_window = new VelmoraWindow(nullptr, QString());
        m_window->resize(1000, 700);
        m_window->show();
        m_window->activateWindow();
        // Shortcuts and key events need the active window, and activation takes a while on some
        // platforms.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_canvas = m_window->findChild<Canvas*>();
        m_model = m_window->getModel();
        QVERIFY(m_canvas && m_model);
        m_canvas->setFocus();
        // Two functions to draw between: A at (50, 50) and B at (250, 50), each 80 x 40.
        m_a = m_model->addFunction(libQuend::Point(50, 50));
        m_b = m_model->addFunction(libQuend::Point(250, 50));
        QVERIFY(m_a && m_b);
        // Removes the mark left by adding the two functions, so that a test sees just its own
        // edits.
        m_window->setModified(false);
    }

    void cleanup()
    {
        // The guarded pointer gives null if the window has already gone, and deleting null does
        // nothing. The plain pointers are set afresh by the next init().
        delete m_window.data();
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void clickOnAThenOnBDrawsAnUntypedFlow()
    {
        useTool(Qt::Key_F);
        // The middle of A: its corner is at (50, 50) and it is 80 x 40, so 50 + 40 and 50 + 20.
        // The point (290, 70) is the middle of B in the same way.
        click(QPointF(90, 70));
        // After one click the flow is still being drawn; the preview stands for it until the
        // second click.
        QVERIFY(m_model->getFlowPreview());
        click(QPointF(290, 70));

        QCOMPARE(m_model->flowItems().size(), 1);
        Flow* flow = m_model->flowItems().first();
        // The casts turn the scene's function into the library type that the flow returns, since
        // QCOMPARE doesn't compare different pointer types.
        QCOMPARE(flow->getPreviousFunction(), static_cast<libQuend::Function*>(m_a));
        QCOMPARE(flow->getNextFunction(), static_cast<libQuend::Function*>(m_b));
        QCOMPARE(flow->getType(), libQuend::Untyped);
        QVERIFY(!m_model->getFlowPreview());
        // Starting a flow on A must not leave A selected.
        QVERIFY(!m_a->isSelected());
        QVERIFY(m_window->isWindowModified());
    }

    void refusedFlowsCreateNothingAndLeaveTheSceneIdle_data()
    {
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        // Both points lie inside A, which spans x 50 to 130 and y 50 to 90, although they differ.
        QTest::newRow("same function twice") << QPointF(90, 70) << QPointF(100, 75);
        QTest::newRow("same empty point twice") << QPointF(200, 300) << QPointF(200, 300);
    }

    void refusedFlowsCreateNothingAndLeaveTheSceneIdle()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        useTool(Qt::Key_F);
        click(first);
        click(second);
        QCOMPARE(m_model->flowItems().size(), 0);
        QVERIFY(!m_model->getFlowPreview());
        // A refused flow is no edit, so closing the window must not ask about saving.
        QVERIFY(!m_window->isWindowModified());

        // Idle again: the next two clicks draw a flow.
        click(QPointF(90, 70));
        click(QPointF(290, 70));
        QCOMPARE(m_model->flowItems().size(), 1);
    }

    // The limit lies between 5 and 6 and is judged for each axis by itself, whatever the sign: 5
    // both ways is about 7.07 in a straight line and still doesn't draw, while 6 along one axis
    // does.
    void dragBeyondTheThresholdDrawsInOneGesture_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("6 across draws") << QPoint(6, 0) << true;
        QTest::newRow("6 down draws") << QPoint(0, 6) << true;
        QTest::newRow("6 left and up draws") << QPoint(-6, -6) << true;
        QTest::newRow("5 across waits for a second click") << QPoint(5, 0) << false;
        QTest::newRow("5 both ways waits for a second click") << QPoint(5, -5) << false;
    }

    void dragBeyondTheThresholdDrawsInOneGesture()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, drawn);
        useTool(Qt::Key_F);
        // Empty canvas away from A and B, so both ends stay free and can be compared as exact
        // points.
        const QPointF start(200, 300);
        const QPointF end = start + offset;

        QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, {}, view(start));
        QTest::mouseMove(m_canvas->viewport(), view(end));
        QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, {}, view(end));

        QCOMPARE(m_model->flowItems().size(), drawn ? 1 : 0);
        // A preview is left exactly when the gesture was too short: the release then counts as the
        // first of two clicks.
        QCOMPARE(m_model->getFlowPreview() != nullptr, !drawn);
        if (drawn) {
            Flow* flow = m_model->flowItems().first();
            QCOMPARE(toScene(flow->getStartPoint()), start);
            QCOMPARE(toScene(flow->getEndPoint()), end);
        } else {
            // Still in progress: a second click ends the flow there.
            click(QPointF(400, 350));
            QCOMPARE(m_model->flowItems().size(), 1);
            QCOMPARE(toScene(m_model->flowItems().first()->getEndPoint()), QPointF(400, 350));
        }
    }

    void flowStartedAtTheSceneOriginStaysInProgress()
    {
        useTool(Qt::Key_F);
        // Brings the origin into view, as the event has to land on a visible part of the viewport.
        m_canvas->centerOn(0, 0);
        const QPoint origin = view(QPointF(0, 0));
        // Scene points are rounded to whole pixels on the way to the view; this makes sure that
        // the pixel maps back to exactly (0, 0).
        QCOMPARE(m_canvas->mapToScene(origin), QPointF(0, 0));
        // QTest reads a null point as the widget's centre, so this click is sent by hand.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The left button causes both events, but the set of buttons held down is already
            // empty at the release.
            QMouseEvent event(type, origin, m_canvas->viewport()->mapToGlobal(origin), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_canvas->viewport(), &event);
        }
        // The point (0, 0) must count as a real start and not as "no start yet".
        QVERIFY(m_model->getFlowPreview());
        click(QPointF(200, 300));

        QCOMPARE(m_model->flowItems().size(), 1);
        Flow* flow = m_model->flowItems().first();
        QCOMPARE(toScene(flow->getStartPoint()), QPointF(0, 0));
        QCOMPARE(toScene(flow->getEndPoint()), QPointF(200, 300));
        QVERIFY(!m_model->getFlowPreview());
    }

    void previewFollowsThePointer()
    {
        useTool(Qt::Key_F);
        click(QPointF(90, 70));
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(180, 200)));
        FlowPreview* preview = m_model->getFlowPreview();
        QVERIFY(preview);
        // Over empty canvas the free end is exactly where the pointer is.
        QCOMPARE(toScene(preview->getEndPoint()), QPointF(180, 200));
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(290, 70)));
        // Over B the preview already names B as its next function, before any click.
        QCOMPARE(preview->getNextFunction(), static_cast<libQuend::Function*>(m_b));
    }

    void switchingToolsMidFlowStartsAfresh()
    {
        useTool(Qt::Key_F);
        click(QPointF(200, 300));
        // Changing to another tool drops the flow begun at (200, 300); coming back must not pick
        // it up again.
        useTool(Qt::Key_R);
        useTool(Qt::Key_F);
        QVERIFY(!m_model->getFlowPreview());
        click(QPointF(90, 70));
        click(QPointF(290, 70));
        QCOMPARE(m_model->flowItems().size(), 1);
        // The flow starts at A, the first click after the change. With the old start kept, the
        // click on A would have ended a flow instead.
        QCOMPARE(m_model->flowItems().first()->getPreviousFunction(), static_cast<libQuend::Function*>(m_a));
    }

    void endPointDrag_data()
    {
        QTest::addColumn<QPointF>("grabOffset");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<bool>("endsOnB");
        QTest::addColumn<QPointF>("expectedEnd");

        const QPointF freeEnd(400, 300);
        // The last column is left empty here, because the test doesn't read it when the end lands
        // on B.
        QTest::newRow("onto a function connects the end") << QPointF(3, 0) << QPointF(290, 70) << true << QPointF();
        QTest::newRow("onto empty canvas leaves a free end") << QPointF(0, 4) << QPointF(420, 200) << false
                                                             << QPointF(420, 200);
        // Together with the row above this fixes the reach of an end point: 4 away still grabs it,
        // 5 away doesn't. The press then falls on empty canvas and the end stays at (400, 300).
        QTest::newRow("a press 5 away picks nothing up") << QPointF(5, 0) << QPointF(420, 200) << false << freeEnd;
    }

    void endPointDrag()
    {
        QFETCH(QPointF, grabOffset);
        QFETCH(QPointF, target);
        QFETCH(bool, endsOnB);
        QFETCH(QPointF, expectedEnd);

        Flow* flow = m_model->addFlow(libQuend::Untyped, m_a, QPointF(400, 300));
        QVERIFY(flow);
        // Adding the flow was an edit too; without this reset the check of the modified mark would
        // prove nothing.
        m_window->setModified(false);

        drag(QPointF(400, 300) + grabOffset, target);

        QCOMPARE(flow->getPreviousFunction(), static_cast<libQuend::Function*>(m_a));
        if (endsOnB) {
            QCOMPARE(flow->getNextFunction(), static_cast<libQuend::Function*>(m_b));
            // The connection is checked from B's side as well: it must list the flow once.
            QCOMPARE(m_b->getInputFlows().size(), std::size_t(1));
        } else {
            QVERIFY(!flow->getNextFunction());
            QCOMPARE(toScene(flow->getEndPoint()), expectedEnd);
        }
        // Moving an end is an edit like any other: closing must not drop it.
        QCOMPARE(m_window->isWindowModified(), toScene(flow->getEndPoint()) != QPointF(400, 300) || endsOnB);

        // The release ended the drag: moving on changes nothing.
        const QPointF endAfterRelease = toScene(flow->getEndPoint());
        // No button is down any more, so a move that still shifted the end would mean that the
        // drag had not been let go.
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(450, 400)));
        QCOMPARE(toScene(flow->getEndPoint()), endAfterRelease);
    }

    void removeToolRemovesWhatIsClicked()
    {
        // One flow joined to both functions and one with two free ends, so that removing B and
        // removing a flow can be told apart.
        Flow* fromA = m_model->addFlow(libQuend::Energy, m_a, m_b);
        Flow* loose = m_model->addFlow(libQuend::Signal, QPointF(100, 300), QPointF(200, 300));
        QVERIFY(fromA && loose);
        m_window->setModified(false);
        useTool(Qt::Key_R);

        // A click on empty canvas removes nothing and is no edit.
        click(QPointF(400, 400));
        QCOMPARE(m_model->functionItems().size(), 2);
        QCOMPARE(m_model->flowItems().size(), 2);
        QVERIFY(!m_window->isWindowModified());

        click(QPointF(290, 70));
        QCOMPARE(m_model->functionItems(), QList<Function*>{m_a});
        QCOMPARE(m_model->flowItems().size(), 2);
        // Removing B leaves the flow from A in the model with a free end instead of taking it away
        // as well.
        QVERIFY(!fromA->getNextFunction());
        QVERIFY(m_window->isWindowModified());

        // The middle of the loose flow, which runs from (100, 300) to (200, 300).
        click(QPointF(150, 300));
        QCOMPARE(m_model->flowItems(), QList<Flow*>{fromA});
    }

    void removeToolMarksWhatThePointerPasses()
    {
        useTool(Qt::Key_R);
        // A move without any button pressed: hovering is enough to mark an element.
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(90, 70)));
        QVERIFY(m_a->isSelected());
        // The item keeps its mark colour under data key 0; the alpha of 150 makes the red
        // see-through.
        QCOMPARE(m_a->data(0).value<QColor>(), QColor(255, 0, 0, 150));
        QVERIFY(!m_b->isSelected());

        QTest::mouseMove(m_canvas->viewport(), view(QPointF(290, 70)));
        QVERIFY(!m_a->isSelected());
        QVERIFY(m_b->isSelected());
        // The mark stays after the pointer has left.
        QCOMPARE(m_a->data(0).value<QColor>(), QColor(255, 0, 0, 150));
    }

    void functionToolPlacesFunctionsAndAGhost()
    {
        useTool(Qt::Key_D);
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(300, 300)));
        QVERIFY(m_model->getFunctionGhost());
        // The ghost's position is the pointer's, and a click puts the new function at the same
        // point, so the pointer holds the corner of the box and not its middle.
        QCOMPARE(m_model->getFunctionGhost()->pos(), QPointF(300, 300));

        click(QPointF(300, 300));
        QCOMPARE(m_model->functionItems().size(), 3);
        QCOMPARE(toScene(m_model->functionItems().last()->getPosition()), QPointF(300, 300));
        // On top of an existing function: refused.
        click(QPointF(60, 60));
        // A box placed at (60, 60) would lie over A, which reaches to (130, 90), so the count
        // stays at 3.
        QCOMPARE(m_model->functionItems().size(), 3);
        useTool(Qt::Key_T);
        // The ghost belongs to the function tool and goes as soon as another tool is chosen.
        QVERIFY(!m_model->getFunctionGhost());
    }

    void keysRemoveTheSelection_data()
    {
        QTest::addColumn<int>("key");
        // Key and modifiers travel as plain integers through the data table and are cast back when
        // the key is sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("removes");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << true;
        QTest::newRow("Backspace alone") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
    }

    void keysRemoveTheSelection()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, removes);
        Flow* flow = m_model->addFlow(libQuend::Material, m_a, m_b);
        // A and the flow are selected, B is not: one function and no flow must be left, and the
        // function must be B.
        m_a->setSelected(true);
        flow->setSelected(true);

        QTest::keyClick(m_canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_model->functionItems().size(), removes ? 1 : 2);
        QCOMPARE(m_model->flowItems().size(), removes ? 0 : 1);
        QCOMPARE(m_model->functionItems().contains(m_b), true);
    }

    // A flow and its own description text selected together: removing the flow takes the
    // text out of the scene with it (the flow is kept for undo), and nothing is touched twice.
    void deleteOfAFlowWithItsSelectedDescriptionText()
    {
        Flow* flow = m_model->addFlow(libQuend::Energy, m_a, m_b);
        flow->setName("Electrical Energy");
        flow->setDisplayText(true);
        flow->setTextMovable(true);
        flow->createText();
        QGraphicsTextItem* text = flow->getTextItem();
        QVERIFY(text);
        // The text may be deleted or just taken out of the scene. The guarded pointer lets the
        // check after the key press accept either without touching a dead object.
        QPointer<QGraphicsTextItem> textGuard(text);
        // setSelected() has no effect on an item that isn't selectable, so the flag is set by hand
        // first.
        text->setFlag(QGraphicsItem::ItemIsSelectable);
        text->setSelected(true);
        flow->setSelected(true);
        m_b->setSelected(true);
        // The flow, its text and B. Removing the flow affects the text too, although the text is
        // in the selection by itself.
        QCOMPARE(m_model->selectedItems().size(), 3);

        QTest::keyClick(m_canvas, Qt::Key_Delete);
        QVERIFY(m_model->flowItems().isEmpty());
        QCOMPARE(m_model->functionItems(), QList<Function*>{m_a});
        QVERIFY(textGuard.isNull() || !textGuard->scene());
        m_window->undoStack()->undo();
        // Compares pointers: undo brings back the same flow object and not a new one like it.
        QCOMPARE(m_model->flowItems(), QList<Flow*>{flow});
        QCOMPARE(text->scene(), m_model);
    }

    // A band selects a flow it holds whole, or any part of whose line it meets; one that only
    // meets the corner of the flow's bounds, away from the line, does not.
    void aRubberBandSelectsTheFlowsItMeets_data()
    {
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<bool>("selected");
        QTest::newRow("the whole flow") << QRectF(20, 20, 500, 400) << true;
        // The band covers y 290 to 310 around the last leg at y = 300 and x 250 to 270 of it, so
        // it crosses the line without holding either end.
        QTest::newRow("a piece of its last leg") << QRectF(250, 290, 20, 20) << true;
        QTest::newRow("the empty corner of its bounds") << QRectF(360, 110, 20, 20) << false;
    }

    void aRubberBandSelectsTheFlowsItMeets()
    {
        QFETCH(QRectF, band);
        QFETCH(bool, selected);
        // Out of A's right side, down, then along to a free end: the line leaves the top right
        // of its bounds empty.
        Flow* flow = m_model->addFlow(libQuend::Untyped, m_a, QPointF(400, 300));
        QVERIFY(flow);
        // The two checks here guard the setup: the route ends where it should, and the band
        // touches the flow's bounds in each row, so the corner row really tells line and bounds
        // apart.
        QCOMPARE(flow->sceneLine().last(), QPointF(400, 300));
        QVERIFY(flow->sceneBoundingRect().intersects(band));
        m_b->setSelected(false);

        // Dragged from the bottom right so that the press lands on empty canvas.
        drag(band.bottomRight(), band.topLeft());
        QCOMPARE(flow->isSelected(), selected);
    }

    // A description set free and selected with other elements drags them all, once each, as
    // one edit; its flow carries it too where both ends move, and it still moves only once.
    void aSelectedDescriptionDragsTheSelection_data()
    {
        QTest::addColumn<bool>("bothEnds");
        QTest::newRow("with the function at one end") << false;
        QTest::newRow("with the functions at both ends") << true;
    }

    void aSelectedDescriptionDragsTheSelection()
    {
        QFETCH(bool, bothEnds);
        Flow* flow = flowWithDescriptionSetFree();
        QGraphicsTextItem* text = flow->getTextItem();
        // Closes any edit still open from the setup, so that the drag below is an edit of its own.
        m_model->finishEdits();
        m_window->setModified(false);
        m_a->setSelected(true);
        m_b->setSelected(bothEnds);
        text->setSelected(true);
        // Taken after the setup; the checks compare against these positions both after the drag
        // and after the undo.
        const QPointF a = m_a->pos(), b = m_b->pos(), label = text->scenePos();

        // The drag starts on the text itself, and the functions have to follow it because they are
        // selected.
        const QPointF grab = text->sceneBoundingRect().center();
        const QPointF by(0, 60);
        drag(grab, grab + by);

        QCOMPARE(m_a->pos(), a + by);
        QCOMPARE(m_b->pos(), bothEnds ? b + by : b);
        // With both functions moving, the label could be shifted twice, once as a selected item
        // and once by its flow. It must end 60 lower, not 120.
        QCOMPARE(text->scenePos(), label + by);
        // The position stored in the flow must follow the item on screen.
        QCOMPARE(toScene(flow->getTextPosition()), label + by);
        QVERIFY(m_window->isWindowModified());

        // A single undo has to put back the functions and the label together.
        m_window->undoStack()->undo();
        QCOMPARE(m_a->pos(), a);
        QCOMPARE(m_b->pos(), b);
        QCOMPARE(text->scenePos(), label);
    }

    // A description is drawn only where its text can be read; where it is not drawn, a press on
    // its place must not pick it up (the drag becomes a rubber band instead).
    void aDescriptionIsGrabbedOnlyWhereItIsDrawn_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<bool>("moves");
        QTest::newRow("actual size") << qreal(1.0) << true;
        QTest::newRow("too far out to draw text") << qreal(0.1) << false;
    }

    void aDescriptionIsGrabbedOnlyWhereItIsDrawn()
    {
        QFETCH(qreal, zoom);
        QFETCH(bool, moves);
        Flow* flow = flowWithDescriptionSetFree();
        QGraphicsTextItem* text = flow->getTextItem();
        QVERIFY(text && text->isVisible());
        m_canvas->setZoom(zoom);
        // Keeps the label inside the viewport at either zoom, so that the press can reach its
        // place.
        m_canvas->centerOn(QPointF(150, 250));
        m_model->finishEdits();
        m_window->setModified(false);

        const QPointF grab = text->sceneBoundingRect().center();
        // Divided by the zoom to give the same 40 pixels on screen: at 0.1 this is 400 scene
        // units. A fixed distance in the scene would shrink to 4 pixels there.
        const QPointF by(0, 40 / zoom);
        drag(grab, grab + by);

        // (150, 250) is where flowWithDescriptionSetFree() put the text.
        const QPointF moved = text->scenePos() - QPointF(150, 250);
        // Where the label may move, more than half the way is enough; where it may not, the shift
        // must be exactly zero.
        QVERIFY2(moves ? moved.y() > by.y() / 2 : moved.isNull(),
                 qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
        // The drag that becomes a rubber band is not an edit.
        QCOMPARE(m_window->isWindowModified(), moves);
    }

    void arrowKeysNudgeTheSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("step");
        QTest::newRow("left") << int(Qt::Key_Left) << QPointF(-1, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << QPointF(1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << QPointF(0, -1);
        QTest::newRow("down") << int(Qt::Key_Down) << QPointF(0, 1);
    }

    void arrowKeysNudgeTheSelection()
    {
        QFETCH(int, key);
        QFETCH(QPointF, step);
        // B alone is selected, so A, which must stay put, shows that the key moves the selection
        // and not the whole model.
        m_b->setSelected(true);
        const QPointF before = m_b->pos();
        const QPointF unselected = m_a->pos();
        QTest::keyClick(m_canvas, Qt::Key(key));
        QCOMPARE(m_b->pos(), before + step);
        QCOMPARE(m_a->pos(), unselected);
    }

    void escapeReturnsToTheSelectionTool()
    {
        useTool(Qt::Key_F);
        click(QPointF(200, 300));
        QVERIFY(m_model->getFlowPreview());
        QSignalSpy closeEditors(m_model, &FunctionalModel::closeEditWidget);

        QTest::keyClick(m_canvas, Qt::Key_Escape);
        // At least one signal is asked for; how often it comes is left open.
        QVERIFY(closeEditors.count() >= 1);
        // The window and the model each report a drawing mode, and Escape has to bring both back.
        QCOMPARE(m_window->getDrawingMode(), SelectMode);
        QCOMPARE(m_model->getDrawingMode(), SelectMode);
        QVERIFY(!m_model->getFlowPreview());
    }

    // Regression: leaving Draw Functions with Escape left the ghost's tool tip standing on the
    // canvas: the ghost took hover like a real function.
    void escapeLeavesNoGhostBehind()
    {
        useTool(Qt::Key_D);
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(300, 300)));
        // A second move, so that the pointer passes over a ghost that is already there and could
        // react to it.
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(310, 305)));
        Function* ghost = m_model->getFunctionGhost();
        QVERIFY(ghost);
        QVERIFY(!ghost->isHovered());
        QVERIFY(ghost->toolTip().isEmpty());

        QTest::keyClick(m_canvas, Qt::Key_Escape);
        QVERIFY(!m_model->getFunctionGhost());
        QCOMPARE(m_model->getDrawingMode(), SelectMode);
    }

    // Regression: a ghost past the workspace's edge stayed on screen after Escape (when an item
    // goes, Qt repaints the workspace only).
    void escapeRepaintsAGhostPastTheWorkspace()
    {
        // Shrinks the workspace so that a ghost at (300, 220) lies wholly outside it and yet
        // inside the visible canvas.
        m_model->resize(QSizeF(200, 150));
        useTool(Qt::Key_D);
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(290, 215)));
        QTest::mouseMove(m_canvas->viewport(), view(QPointF(300, 220)));
        Function* ghost = m_model->getFunctionGhost();
        QVERIFY(ghost);
        // Guards the setup: if ghost and workspace overlapped, the ordinary repaint of the
        // workspace could hide a failure.
        QVERIFY(!m_model->sceneRect().intersects(ghost->sceneBoundingRect()));
        const QRect shown = m_canvas->mapFromScene(ghost->sceneBoundingRect()).boundingRect();
        // The area must be fully visible, since the viewport doesn't paint beyond its own edges
        // and the last check could then not succeed.
        QVERIFY(m_canvas->viewport()->rect().contains(shown));
        // Lets earlier repaints finish before recording starts, so that they are not counted as
        // the result of Escape.
        QCoreApplication::processEvents();

        RepaintRecorder recorder;
        m_canvas->viewport()->installEventFilter(&recorder);
        QTest::keyClick(m_canvas, Qt::Key_Escape);
        QVERIFY(!m_model->getFunctionGhost());
        // Repaints are delivered through the event loop after the key press has returned, hence
        // the retry.
        QTRY_VERIFY(recorder.painted.contains(shown));
    }

    void pointerOpensEditorsOnElementsOnly_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("editor");

        // Stands for "no editor" in the data rows; the test takes any negative value that way.
        const int none = -1;
        QTest::newRow("right click on a function") << QPointF(90, 70) << false << int(Qt::RightButton)
                                                   << int(EditorFunction);
        // The middle of the flow that the test adds from (150, 300) to (250, 300).
        QTest::newRow("right click on a flow") << QPointF(200, 300) << false << int(Qt::RightButton)
                                               << int(EditorFlow);
        QTest::newRow("right click on empty canvas") << QPointF(400, 400) << false << int(Qt::RightButton) << none;
        QTest::newRow("double click on a function") << QPointF(290, 70) << true << int(Qt::LeftButton)
                                                    << int(EditorFunction);
        QTest::newRow("double click on empty canvas") << QPointF(400, 400) << true << int(Qt::LeftButton) << none;
        QTest::newRow("left click on a function") << QPointF(90, 70) << false << int(Qt::LeftButton) << none;
    }

    void pointerOpensEditorsOnElementsOnly()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, doubleClick);
        QFETCH(int, button);
        QFETCH(int, editor);
        // Added for all rows, though just one clicks on it, so that the rows share the same scene.
        QVERIFY(m_model->addFlow(libQuend::Signal, QPointF(150, 300), QPointF(250, 300)));

        if (doubleClick)
            QTest::mouseDClick(m_canvas->viewport(), Qt::MouseButton(button), {}, view(point));
        else
            QTest::mouseClick(m_canvas->viewport(), Qt::MouseButton(button), {}, view(point));

        // Editors are looked up as children of the canvas, and just the visible ones count as
        // open.
        QList<EditorWidget*> open;
        for (EditorWidget* widget : m_canvas->findChildren<EditorWidget*>())
            if (widget->isVisible())
                open << widget;
        QCOMPARE(open.size(), editor < 0 ? 0 : 1);
        if (editor >= 0)
            QCOMPARE(int(open.first()->getEditorType()), editor);
    }

    void pressClosesTheOpenEditor()
    {
        QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, {}, view(QPointF(90, 70)));
        QPointer<EditorWidget> editor = m_canvas->findChild<EditorWidget*>();
        QVERIFY(editor && editor->isVisible());
        click(QPointF(400, 400));
        // If the press closed the editor through deleteLater(), this carries out the deletion now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting the editor and hiding it both count as closing it.
        QVERIFY(editor.isNull() || !editor->isVisible());
    }

    void gridLinesCoverTheExposedArea_data()
    {
        QTest::addColumn<QRectF>("exposed");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");
        // The area runs from 3.5 to 47 across and from 2 to 32 down, so the first line is the next
        // multiple of 10 and not the edge of the area.
        QTest::newRow("from 3.5 to 47") << QRectF(3.5, 2, 43.5, 30) << QList<int>{10, 20, 30, 40}
                                        << QList<int>{10, 20, 30};
        // The area starts on a line at 10, and that line belongs to it. It ends at 35, so the last
        // one is at 30.
        QTest::newRow("starting on a grid line") << QRectF(10, 10, 25, 25) << QList<int>{10, 20, 30}
                                                 << QList<int>{10, 20, 30};
    }

    void gridLinesCoverTheExposedArea()
    {
        QFETCH(QRectF, exposed);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);

        // Declared before the model that uses it, so the canvas is also destroyed after it.
        Canvas canvas;
        GridProbe probe(&canvas, nullptr);
        // Larger than either exposed area, so pixels outside the expected lines are checked too,
        // up to 59.
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        probe.drawBackground(&painter, exposed);
        painter.end();

        const QRgb grid = QColor(200, 200, 200).rgb();
        // Setting the lowest bit makes the number odd, so the sampled row never lies on a multiple
        // of 10, where all of it would be grid. In the second data row the centre is 22.5, which
        // gives 22 and then 23; in the first it is 17 already.
        const int middleRow = int(exposed.center().y()) | 1;
        const int middleColumn = int(exposed.center().x()) | 1;
        // Checks both directions at once: grid colour where a line is expected and no grid colour
        // anywhere else in the row.
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, middleRow) == grid, columns.contains(x));
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(image.pixel(middleColumn, y) == grid, rows.contains(y));

        // Hidden grid: nothing is drawn.
        probe.showGrid(false);
        image.fill(Qt::white);
        painter.begin(&image);
        probe.drawBackground(&painter, exposed);
        painter.end();
        // One pixel is enough here: it was on a grid line a moment ago and must now be white.
        QCOMPARE(image.pixel(columns.first(), middleRow), QColor(Qt::white).rgb());
    }

private:
    // The result is in whole viewport pixels, so a scene point can be rounded when the canvas is
    // zoomed.
    QPoint view(const QPointF& scenePoint) const { return m_canvas->mapFromScene(scenePoint); }

    // A left-button drag in scene points, through the middle of the way.
    void drag(const QPointF& from, const QPointF& to)
    {
        QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, {}, view(from));
        // The stop halfway gives the scene more than one move to handle, as a real drag would.
        QTest::mouseMove(m_canvas->viewport(), view((from + to) / 2));
        QTest::mouseMove(m_canvas->viewport(), view(to));
        QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, {}, view(to));
    }

    // A flow from A to B whose description is shown and set free at (150, 250).
    Flow* flowWithDescriptionSetFree()
    {
        Flow* flow = m_model->addFlow(libQuend::Energy, m_a, m_b);
        flow->setName("Electrical Energy");
        flow->setDisplayText(true);
        flow->setTextMovable(true);
        // Comes after the text has been set free, and the tests take this point as the label's
        // starting place.
        flow->setTextPosition(QPointF(150, 250));
        return flow;
    }

    void click(const QPointF& scenePoint)
    {
        QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, {}, view(scenePoint));
    }

    // Sent to the window and not to the canvas, as the tools are chosen by Ctrl shortcuts: D for
    // functions, F for flows, R for removing.
    void useTool(Qt::Key key) { QTest::keyClick(m_window, key, Qt::ControlModifier); }

    // Guarded so that cleanup() can cope with a window that has already been deleted.
    QPointer<VelmoraWindow> m_window;
    Canvas* m_canvas = nullptr;
    FunctionalModel* m_model = nullptr;
    Function* m_a = nullptr;
    Function* m_b = nullptr;
};

QTEST_MAIN(TestSceneInput)
#include "tst_sceneinput.moc"
