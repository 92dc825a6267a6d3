// Many elements at once through real events: group moves, the clipboard between windows,
// alignment, select all.
#include "app/velmorawindow.h"
#include "fileformat/modeldocument.h"
#include "fileformat/modelfragment.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/textbox.h"
#include "support/modeldocumentbytes.h"
#include "support/velmorawindows.h"

#include <QAction>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QUndoStack>
#include <QtTest>

namespace {

// Converts a library point to QPointF, so that stored positions and flow points can be compared
// with, and added to, the scene coordinates the cases are written in.
QPointF toScene(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}

} // namespace

// Each case starts from the window, canvas, model and three functions that init() builds, and
// sends its events through view() and drag(). Where a case needs a second window it calls
// openWindow() again. Undo is mostly checked by comparing documentOf() from before the edit with
// the one after the undo, which covers the whole model and not just the elements a case names.
class TestSelectionEdits : public QObject
{
    Q_OBJECT

private slots:
    // The names decide which settings a default QSettings opens, so they must be set before init()
    // clears those settings and creates a window.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // Builds the same start for each case. Settings and clipboard outlive a window, so both are
    // emptied before the new one opens; otherwise a copy or an option from the case before could
    // reach this one.
    void init()
    {
        QSettings().clear();
        QGuiApplication::clipboard()->clear();
        m_window = openWindow();
        m_canvas = m_window->findChild<Canvas*>();
        m_model = m_window->getModel();
        // A at (50, 50), B at (250, 50), C at (50, 250), each 80 x 40.
        m_a = m_model->addFunction(libQuend::Point(50, 50));
        m_b = m_model->addFunction(libQuend::Point(250, 50));
        m_c = m_model->addFunction(libQuend::Point(50, 250));
        QVERIFY(m_a && m_b && m_c);
        // Adding the functions was an edit as well. The mark is cleared so that a later
        // isWindowModified() tells about the case's own actions.
        m_window->setModified(false);
    }

    // Goes over all open main windows, not just m_window, because some cases open a second one.
    // The modified marks are cleared first, then the windows are deleted, and with them the model
    // and the items the members point to.
    void cleanup()
    {
        for (VelmoraWindow* window : topLevelWidgetsOf<VelmoraWindow>())
            window->setModified(false);
        deleteAllVelmoraWindows();
    }

    void draggingOneSelectedFunctionMovesTheWholeSelectionAsOneEdit()
    {
        const auto [manual, free, box] = addElementsWithPlacesOfTheirOwn();
        // Joins a function that is dragged to one that stays, so only one of its ends moves with
        // the selection.
        Flow* toC = m_model->addFlow(libQuend::Untyped, m_b, m_c);
        QCOMPARE(manual->getPoints().size(), std::size_t(3));
        m_window->setModified(false);
        QUndoStack* history = m_window->findChild<QUndoStack*>();
        // The setup left steps of its own. The stack must be empty here for the count of 1 after
        // the drag to mean that the whole gesture became one step.
        history->clear();
        const QByteArray before = documentOf(*m_model);

        // The polyline between A and B is not selected: it keeps its shape and its placed
        // description because both its ends move.
        for (QGraphicsItem* item : QList<QGraphicsItem*>{m_a, m_b, box, free})
            item->setSelected(true);
        // Pressed at the centre of A and released 100 right and 150 down. Each expected place
        // below is the old one plus (100, 150): the box goes from (400, 300) to (500, 450), the
        // inner point of the polyline from (190, 130) to (290, 280).
        drag(QPointF(90, 70), QPointF(190, 220));

        QCOMPARE(toScene(m_a->getPosition()), QPointF(150, 200));
        QCOMPARE(toScene(m_b->getPosition()), QPointF(350, 200));
        QCOMPARE(toScene(m_c->getPosition()), QPointF(50, 250));
        QCOMPARE(box->pos(), QPointF(500, 450));
        // The item and the library each hold a position for the text box; both must have followed
        // the drag.
        QCOMPARE(toScene(box->getPosition()), QPointF(500, 450));
        QCOMPARE(toScene(free->getStartPoint()), QPointF(600, 550));
        QCOMPARE(toScene(free->getEndPoint()), QPointF(700, 600));
        QCOMPARE(toScene(manual->getPoints()[1]), QPointF(290, 280));
        QCOMPARE(toScene(manual->getTextPosition()), QPointF(280, 300));
        QCOMPARE(manual->getTextItem()->scenePos(), QPointF(280, 300));
        // The flow to the function left behind still reaches it.
        QCOMPARE(toC->getNextFunction(), static_cast<libQuend::Function*>(m_c));
        QVERIFY(m_window->isWindowModified());

        QCOMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), tr("Move Selection"));
        history->undo();
        QCOMPARE(documentOf(*m_model), before);
        QCOMPARE(box->pos(), QPointF(400, 300));
        // Looks the function up by place: after the undo the lookup must find A at its old centre
        // again, and as the same object, since m_a is still used after the redo.
        QCOMPARE(m_model->getFunction(QPointF(90, 70)), m_a);
        history->redo();
        QCOMPARE(toScene(m_a->getPosition()), QPointF(150, 200));
        QCOMPARE(toScene(manual->getPoints()[1]), QPointF(290, 280));
    }

    void aMoveBlockedForOneFunctionLeavesItWhereItWas()
    {
        // B, dragged right with A, would land on D: B stays, A moves.
        Function* d = m_model->addFunction(libQuend::Point(350, 50));
        QVERIFY(d);
        m_a->setSelected(true);
        m_b->setSelected(true);
        // A move of 50 would put B at x 300 to 380, over D, which begins at 350. A comes to 100 to
        // 180 and stays clear of B at 250, so the block on one function must not hold back the
        // other.
        drag(QPointF(90, 70), QPointF(140, 70));
        QCOMPARE(toScene(m_a->getPosition()), QPointF(100, 50));
        QCOMPARE(toScene(m_b->getPosition()), QPointF(250, 50));
        QCOMPARE(toScene(d->getPosition()), QPointF(350, 50));
    }

    void aDraggedFunctionKeepsWhereItWasGrabbed()
    {
        // The expected corner (55, 55) is off the grid, so snapping has to be off for it to be
        // reached.
        m_model->snapGrid(false);
        // Grabbed at its centre and moved 5 by 5 in small steps: it moves 5 by 5, no more.
        const QPointF grab(90, 70);
        // Five moves, each one unit further than the last. Adding the distance from the press at
        // every event would give 1 + 2 + 3 + 4 + 5 = 15 instead of 5, and putting the corner under
        // the pointer would make the function jump by half its size.
        QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, {}, view(grab));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(m_canvas->viewport(), view(grab + QPointF(step, step)));
        QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, {}, view(grab + QPointF(5, 5)));
        QCOMPARE(toScene(m_a->getPosition()), QPointF(55, 55));
        QCOMPARE(m_model->getFunction(grab + QPointF(5, 5)), m_a);
    }

    void twoRightClicksDrawAFlow()
    {
        // Ctrl+F switches to the flow tool. The clicks then fall on the centres of A and B: the
        // first sets where the flow starts, the second where it ends.
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, {}, view(QPointF(90, 70)));
        QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, {}, view(QPointF(290, 70)));
        QCOMPARE(m_model->flowItems().size(), 1);
        QCOMPARE(m_model->flowItems().first()->getPreviousFunction(), static_cast<libQuend::Function*>(m_a));
        QCOMPARE(m_model->flowItems().first()->getNextFunction(), static_cast<libQuend::Function*>(m_b));
    }

    void copiedFunctionsPasteIntoAnotherWindowWithTheirFlows()
    {
        Flow* ab = m_model->addFlow(libQuend::Untyped, m_a, m_b);
        ab->setName("water");
        Flow* bc = m_model->addFlow(libQuend::Untyped, m_b, m_c);
        m_a->setSelected(true);
        m_b->setSelected(true);
        // Selected, but its end function is not: pasted with a free end where C was.
        bc->setSelected(true);
        // Taken from the source flow while it is still attached to C; the free end of the pasted
        // flow is expected at this point plus the offset of the paste.
        const QPointF cInput = toScene(bc->getEndPoint());
        QAction* paste = findAction(m_window, tr("Paste"));
        QVERIFY(paste);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(ModelFragment::MimeType));
        // The fragment is on the clipboard twice, under its own type and as plain text that holds
        // the XML.
        QVERIFY(QGuiApplication::clipboard()->text().contains("<functionmodel"));
        QVERIFY(paste->isEnabled());

        VelmoraWindow* other = openWindow();
        FunctionalModel* target = other->getModel();
        auto* otherCanvas = other->findChild<Canvas*>();
        // A key event carries no position, so the paste takes the place of the real pointer. The
        // point is mapped through the other window's canvas, because view() works on m_canvas
        // alone.
        QCursor::setPos(otherCanvas->viewport()->mapToGlobal(otherCanvas->mapFromScene(QPointF(300, 300))));
        QTest::keyClick(otherCanvas->viewport(), Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(target->functionItems().size(), 2);
        QCOMPARE(target->flowItems().size(), 2);
        Function* a = target->functionItems().at(0);
        Function* b = target->functionItems().at(1);
        // The corner of all that was copied, routes included, lands under the pointer.
        ModelFragment fragment;
        QVERIFY(fragment.read(QGuiApplication::clipboard()->mimeData()->data(ModelFragment::MimeType), nullptr));
        // Subtracting the corner of the fragment's bounds gives the offset for all that was
        // copied. With bounds starting at (50, 50) it would be (250, 250) and A would land on
        // (300, 300); a route reaching further left or up shifts A away from the pointer by as
        // much.
        const QPointF moved = QPointF(300, 300) - fragment.bounds().topLeft();
        QCOMPARE(toScene(a->getPosition()), QPointF(50, 50) + moved);
        QCOMPARE(toScene(b->getPosition()), QPointF(250, 50) + moved);
        const QList<Flow*> flows = target->flowItems();
        QCOMPARE(flows.at(0)->getPreviousFunction(), static_cast<libQuend::Function*>(a));
        QCOMPARE(flows.at(0)->getNextFunction(), static_cast<libQuend::Function*>(b));
        QCOMPARE(flows.at(0)->getName(), std::string("water"));
        QCOMPARE(flows.at(1)->getPreviousFunction(), static_cast<libQuend::Function*>(b));
        // The second flow keeps B as its start, but C was not copied, so there is nothing for its
        // end to attach to.
        QVERIFY(!flows.at(1)->getNextFunction());
        QCOMPARE(toScene(flows.at(1)->getEndPoint()), cInput + moved);
        // What was pasted is the selection, and one step of that window's history.
        QVERIFY(a->isSelected() && b->isSelected() && flows.at(0)->isSelected());
        QVERIFY(other->isWindowModified());
        QCOMPARE(other->findChild<QUndoStack*>()->undoText(), tr("Paste"));

        // Again at the same place: a step further down and right, never on the first copy.
        QTest::keyClick(otherCanvas->viewport(), Qt::Key_V, Qt::ControlModifier);
        // Items are listed in the order they were added, so index 2 is the first function of the
        // second paste and mid(0, 2) holds the two functions of the first.
        QCOMPARE(target->functionItems().size(), 4);
        const QPointF second = toScene(target->functionItems().at(2)->getPosition());
        QVERIFY(second.x() > a->getPosition().getX() && second.y() > a->getPosition().getY());
        const QRectF secondBox(second, QSizeF(a->getWidth(), a->getHeight()));
        for (Function* function : target->functionItems().mid(0, 2))
            QVERIFY(!secondBox.intersects(function->sceneBoundingRect().adjusted(1, 1, -1, -1)));

        // Two pastes, two steps: each undo takes away the functions of one paste together with
        // their flows.
        other->findChild<QUndoStack*>()->undo();
        other->findChild<QUndoStack*>()->undo();
        QCOMPARE(target->functionItems().size(), 0);
        QCOMPARE(target->flowItems().size(), 0);
    }

    // Compares each kind of stored coordinate in the pasted copy with its source: corners, inner
    // route points, the place of a description, free ends and text boxes. All must differ by one
    // and the same offset.
    void everyPlaceInAPastedFragmentMovesWithItButTheWorkspaceOnlyGrows()
    {
        const auto [manual, free, box] = addElementsWithPlacesOfTheirOwn();
        // The copied model's workspace is far larger than the one pasted into.
        m_model->resize(QSizeF(6000, 5000));
        m_a->setSelected(true);
        m_b->setSelected(true);
        manual->setSelected(true);
        free->setSelected(true);
        box->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_C, Qt::ControlModifier);

        VelmoraWindow* other = openWindow();
        FunctionalModel* target = other->getModel();
        const QSizeF workspace = target->sceneRect().size();
        // Makes sure the target starts smaller than the source; otherwise the size checks at the
        // end could not tell growing from taking over the copied size.
        QVERIFY(workspace.width() < 6000 && workspace.height() < 5000);
        auto* otherCanvas = other->findChild<Canvas*>();
        QCursor::setPos(otherCanvas->viewport()->mapToGlobal(otherCanvas->mapFromScene(QPointF(300, 300))));
        QTest::keyClick(otherCanvas->viewport(), Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(target->functionItems().size(), 2);
        QCOMPARE(target->flowItems().size(), 2);
        QCOMPARE(target->textBoxItems().size(), 1);
        // The offset is read from the pasted A, which was copied from (50, 50), and then expected
        // of every other element.
        const QPointF moved = toScene(target->functionItems().at(0)->getPosition()) - QPointF(50, 50);
        // With an offset of zero the comparisons below would also pass for coordinates that were
        // never moved.
        QVERIFY(!moved.isNull());
        Flow* pastedBend = target->flowItems().at(0);
        QVERIFY(pastedBend->getManualAdjust());
        QCOMPARE(pastedBend->getPoints().size(), std::size_t(3));
        QCOMPARE(toScene(pastedBend->getPoints()[1]), QPointF(190, 130) + moved);
        QCOMPARE(toScene(pastedBend->getTextPosition()), QPointF(180, 150) + moved);
        Flow* pastedFree = target->flowItems().at(1);
        QCOMPARE(toScene(pastedFree->getStartPoint()), QPointF(500, 400) + moved);
        QCOMPARE(toScene(pastedFree->getEndPoint()), QPointF(600, 450) + moved);
        QCOMPARE(toScene(target->textBoxItems().at(0)->getPosition()), QPointF(400, 300) + moved);
        // Grown to hold the paste, never to the copied model's size.
        QVERIFY(target->sceneRect().width() >= workspace.width() && target->sceneRect().width() < 6000);
        QVERIFY(target->sceneRect().height() >= workspace.height() && target->sceneRect().height() < 5000);
        // The free flow's end is the copied point furthest to the right and, apart from the text
        // box's extent, the lowest, so it shows that the workspace covers the paste.
        QVERIFY(target->sceneRect().contains(toScene(pastedFree->getEndPoint())));
    }

    void pasteNeverLandsOnAFunctionAndDuplicateCopiesInPlace()
    {
        m_a->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_C, Qt::ControlModifier);
        // Pointer over B: the copy moves on until it is clear of B.
        QCursor::setPos(m_canvas->viewport()->mapToGlobal(view(QPointF(260, 60))));
        // The pointer is inside B, which spans 250 to 330 by 50 to 90, so the copy cannot stay
        // where it is first put.
        QTest::keyClick(m_canvas->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_model->functionItems().size(), 4);
        Function* pasted = m_model->functionItems().last();
        const QRectF box(toScene(pasted->getPosition()), QSizeF(pasted->getWidth(), pasted->getHeight()));
        for (Function* other : m_model->functionItems().mid(0, 3)) {
            const QRectF taken(toScene(other->getPosition()), QSizeF(other->getWidth(), other->getHeight()));
            // The other box is shrunk by one unit on each side, so touching edges are allowed here
            // and a real overlap is not.
            QVERIFY2(!box.intersects(taken.adjusted(1, 1, -1, -1)), "pasted on top of a function");
        }
        // Another copy replaces the clipboard: the next paste is of C, not A once more.
        m_c->setFunctionality("cool");
        // The paste left its copy selected. Without clearing, the next copy would take that
        // function along with C.
        m_model->clearSelection();
        m_c->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_model->functionItems().size(), 5);
        QCOMPARE(m_model->functionItems().last()->getFunctionality(), std::string("cool"));
        // One undo takes back the last paste only: A, B, C and the first pasted copy remain.
        m_window->findChild<QUndoStack*>()->undo();
        QCOMPARE(m_model->functionItems().size(), 4);

        m_model->clearSelection();
        m_c->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_model->functionItems().size(), 5);
        // 20, 20 further would still cover C, twice that would touch it: three steps clear it.
        QCOMPARE(toScene(m_model->functionItems().last()->getPosition()), QPointF(110, 310));
        // The duplicate takes over the selection from its source, as a paste does.
        QVERIFY(m_model->functionItems().last()->isSelected());
        QVERIFY(!m_c->isSelected());
    }

    // The expected places follow from steps of (20, 20) that go on until at least 10 units
    // separate the copy from every function.
    void aPasteAgainstAFunctionMovesOnUntilAGridStepClearOfIt_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("expected");
        // A copy of A (80 x 40) with its corner under the pointer, beside B at (250, 50).
        QTest::newRow("against its left side") << QPointF(170, 50) << QPointF(230, 110);
        // The copy passes diagonally across B: (270, 30), (290, 50) and (310, 70) overlap, (330,
        // 90) touches the corner, and (350, 110) is clear after five steps.
        QTest::newRow("against its top") << QPointF(250, 10) << QPointF(350, 110);
        QTest::newRow("against its bottom") << QPointF(250, 90) << QPointF(270, 110);
        QTest::newRow("against its corner") << QPointF(330, 90) << QPointF(350, 110);
        // B ends at y 90, so the gap is already 10 and the copy stays where the pointer put it.
        QTest::newRow("a grid step away") << QPointF(250, 100) << QPointF(250, 100);
    }

    void aPasteAgainstAFunctionMovesOnUntilAGridStepClearOfIt()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, expected);
        m_a->setSelected(true);
        findAction(m_window, tr("Copy"))->trigger();
        QCursor::setPos(m_canvas->viewport()->mapToGlobal(view(pointer)));
        findAction(m_window, tr("Paste"))->trigger();

        QCOMPARE(m_model->functionItems().size(), 4);
        Function* pasted = m_model->functionItems().last();
        QCOMPARE(toScene(pasted->getPosition()), expected);
        const auto boxOf = [](const Function* f) {
            return QRectF(toScene(f->getPosition()), QSizeF(f->getWidth(), f->getHeight()));
        };
        // Grown by 9, the box still misses a neighbour 10 units away, while one that touches it or
        // stands closer than 9 is caught. Growing by more than 10 would fail the row where the gap
        // is exactly one grid step.
        const QRectF near = boxOf(pasted).adjusted(-9, -9, 9, 9);
        for (Function* other : m_model->functionItems().mid(0, 3))
            QVERIFY2(!near.intersects(boxOf(other)), "pasted against a function");
    }

    // The enabled state of Paste follows from the type on the clipboard and not from its content.
    // A broken fragment is therefore found only when it is read, and must then leave the model and
    // the modified mark alone.
    void aFragmentThatDoesNotReadPastesNothingAndSaysWhy()
    {
        auto* data = new QMimeData;
        // XML that breaks off inside a tag, stored under the fragment's own type.
        data->setData(ModelFragment::MimeType, "<functionmodel><function x=\"10\"");
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        QAction* paste = findAction(m_window, tr("Paste"));
        QVERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(m_model->functionItems().size(), 3);
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(m_window->statusBar()->currentMessage().startsWith(tr("Nothing was pasted")));

        // Replaces the whole clipboard content. With no fragment type left, the action has to turn
        // itself off without being triggered.
        QGuiApplication::clipboard()->setText("plain words");
        QVERIFY(!paste->isEnabled());
    }

    // Removing two functions and the flow between them must be a single step: one undo brings back
    // the whole document, and C is all that is left before it.
    void cutTakesTheSelectionAwayAsOneEdit()
    {
        m_model->addFlow(libQuend::Untyped, m_a, m_b);
        const QByteArray before = documentOf(*m_model);
        m_a->setSelected(true);
        m_b->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_model->functionItems().size(), 1);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(ModelFragment::MimeType));
        QUndoStack* history = m_window->findChild<QUndoStack*>();
        QCOMPARE(history->undoText(), tr("Cut"));
        history->undo();
        QCOMPARE(documentOf(*m_model), before);
    }

    void alignAndDistribute_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<QPointF>>("expected");
        // A (50, 50), B (250, 50), C (50, 250) and D (120, 130), each 80 x 40; the grid is off.
        const QPointF a(50, 50), b(250, 50), c(50, 250), d(120, 130);
        // The numbers in the selected column index A, B, C and D as 0 to 3. C begins at 50 and D
        // at 120, so the left edge to align to is 50 and only D moves.
        QTest::newRow("left") << "Align Left" << QList<int>{2, 3} << QList<QPointF>{a, b, c, {50, 130}};
        // Together C and D span x 50 to 200. The centre is 125, and half a width of 40 less gives
        // 85.
        QTest::newRow("centre") << "Align Centre" << QList<int>{2, 3} << QList<QPointF>{a, b, {85, 250}, {85, 130}};
        QTest::newRow("right") << "Align Right" << QList<int>{2, 3} << QList<QPointF>{a, b, {120, 250}, d};
        // D would go to (120, 50) and cover x 120 to 200, while A reaches to 130. The move is
        // blocked, so nothing changes at all.
        QTest::newRow("top, where D's place is taken by A") << "Align Top" << QList<int>{1, 3}
                                                            << QList<QPointF>{a, b, c, d};
        // The lowest bottom edge is D's at 170, so B, 40 high, goes to y 130.
        QTest::newRow("bottom") << "Align Bottom" << QList<int>{1, 3} << QList<QPointF>{a, {250, 130}, c, d};
        // The outer two, A and B, stay. D goes midway between 50 and 250, to 150, which leaves
        // gaps of 20 on both sides.
        QTest::newRow("distribute horizontally") << "Distribute Horizontally" << QList<int>{0, 1, 3}
                                                 << QList<QPointF>{a, b, c, {150, 130}};
        // A and C stay at y 50 and 250, and D goes midway between them to 150.
        QTest::newRow("distribute vertically") << "Distribute Vertically" << QList<int>{0, 2, 3}
                                               << QList<QPointF>{a, b, c, {120, 150}};
    }

    void alignAndDistribute()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, selected);
        QFETCH(QList<QPointF>, expected);
        // Snapping would not allow the 85 that centring gives.
        m_model->snapGrid(false);
        Function* d = m_model->addFunction(libQuend::Point(120, 130));
        QVERIFY(d);
        const QList<Function*> functions = {m_a, m_b, m_c, d};
        QAction* command = findAction(m_window, action);
        QVERIFY(command);
        m_model->clearSelection();
        m_a->setSelected(true);
        // One selected function is too few for any of these commands. The state is waited for,
        // since it need not be updated at once when the selection changes.
        QTRY_VERIFY(!command->isEnabled());
        m_model->clearSelection();
        for (int index : selected)
            functions[index]->setSelected(true);
        QTRY_VERIFY(command->isEnabled());
        const QByteArray before = documentOf(*m_model);

        command->trigger();
        for (int i = 0; i < functions.size(); ++i)
            QCOMPARE(toScene(functions[i]->getPosition()), expected[i]);
        QUndoStack* history = m_window->findChild<QUndoStack*>();
        // The blocked row changes nothing and must not leave a step. Earlier steps from adding the
        // functions may still be on the stack, so canUndo() alone does not tell; the first word of
        // the step's text, "Align" or "Distribute", does.
        const bool moved = documentOf(*m_model) != before;
        QCOMPARE(history->canUndo() && history->undoText().startsWith(action.section(' ', 0, 0)), moved);
        if (moved) {
            history->undo();
            QCOMPARE(documentOf(*m_model), before);
        }
    }

    void deletingAFunctionWithOneOfItsFlowsFreesTheOthersAtItsCorner()
    {
        // B's flows: from A (selected with B, goes), to C and from a free start (stay).
        Flow* fromA = m_model->addFlow(libQuend::Untyped, m_a, m_b);
        Flow* toC = m_model->addFlow(libQuend::Untyped, m_b, m_c);
        Flow* intoB = m_model->addFlow(libQuend::Untyped, QPointF(150, 200), m_b);
        QVERIFY(fromA && toC && intoB);
        // Empties the history of the setup, so that the count of 1 below stands for the deletion
        // alone.
        m_window->findChild<QUndoStack*>()->clear();
        const QByteArray before = documentOf(*m_model);
        m_b->setSelected(true);
        fromA->setSelected(true);
        QTest::keyClick(m_canvas->viewport(), Qt::Key_Delete);

        QCOMPARE(m_model->flowItems(), (QList<Flow*>{toC, intoB}));
        // The flow that was deleted must also be gone from the list of outputs kept by A, which
        // itself stays.
        QCOMPARE(m_a->getOutputFlows().size(), std::size_t(0));
        const qreal offset = FunctionalModel::RemovedFunctionEndOffset;
        QCOMPARE(toC->getPreviousFunction(), nullptr);
        // A flow that left B now starts to the right of B's old corner (250, 50), and one that
        // entered B ends to the left of it, both by the same offset, so the two freed ends do not
        // fall on one point.
        QCOMPARE(toScene(toC->getStartPoint()), QPointF(250 + offset, 50));
        QCOMPARE(toC->getNextFunction(), static_cast<libQuend::Function*>(m_c));
        QCOMPARE(intoB->getNextFunction(), nullptr);
        QCOMPARE(toScene(intoB->getEndPoint()), QPointF(250 - offset, 50));
        const QByteArray after = documentOf(*m_model);

        QUndoStack* history = m_window->findChild<QUndoStack*>();
        QCOMPARE(history->count(), 1);
        history->undo();
        QCOMPARE(documentOf(*m_model), before);
        // Undo has to bring back the same flow object with both ends attached again: the pointer
        // taken before the deletion is used here.
        QCOMPARE(fromA->getPreviousFunction(), static_cast<libQuend::Function*>(m_a));
        QCOMPARE(fromA->getNextFunction(), static_cast<libQuend::Function*>(m_b));
        history->redo();
        QCOMPARE(documentOf(*m_model), after);
    }

    void selectAllDeleteAndUndoGiveBackTheSameDocument()
    {
        // The model is found through an environment variable, which must be set when the test
        // runs.
        VelmoraWindow* window = openWindow(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/models/coffee-maker.velmora");
        FunctionalModel* model = window->getModel();
        QWidget* viewport = window->findChild<Canvas*>()->viewport();
        const QByteArray before = documentOf(*model);
        // Guards against a file that did not load, since an empty model would pass all the checks
        // that follow.
        QVERIFY(model->getFunctions().size() > 5);
        QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(viewport, Qt::Key_Delete);
        QCOMPARE(model->functionItems().size(), 0);
        QCOMPARE(model->flowItems().size(), 0);
        QCOMPARE(model->textBoxItems().size(), 0);
        QTest::keyClick(viewport, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(documentOf(*model), before);
    }

    void undoingAGroupDragOfEverythingKeepsItsRedo()
    {
        // Routes that the move made the router look at again come back from undo as they
        // were, so painting the restored model changes nothing and Redo stays.
        VelmoraWindow* window = openWindow(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/models/coffee-maker.velmora");
        FunctionalModel* model = window->getModel();
        Canvas* canvas = window->findChild<Canvas*>();
        QUndoStack* history = window->findChild<QUndoStack*>();
        QTest::keyClick(canvas->viewport(), Qt::Key_A, Qt::ControlModifier);
        // Unlike in drag(), the points here are in view coordinates, so the offsets added below
        // are pixels of the viewport.
        const QPoint at = canvas->mapFromScene(model->functionItems().front()->sceneBoundingRect().center());
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(canvas->viewport(), at + QPoint(30, 20));
        QTest::mouseMove(canvas->viewport(), at + QPoint(60, 40));
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, at + QPoint(60, 40));
        // Painting happens before the document is taken, so what it may still change in the routes
        // is part of the state that redo must reach.
        canvas->viewport()->grab();
        QCOMPARE(history->count(), 1);
        const QByteArray moved = documentOf(*model);

        QTest::keyClick(canvas->viewport(), Qt::Key_Z, Qt::ControlModifier);
        // Paints the restored model. If that recorded an edit, the undo stack would drop the steps
        // after its current index, and the redo would be lost.
        canvas->viewport()->grab();
        QCoreApplication::processEvents();
        // Index 0 with a redo available means that the drag was undone and nothing was pushed
        // after it.
        QCOMPARE(history->index(), 0);
        QVERIFY(history->canRedo());
        history->redo();
        QCOMPARE(documentOf(*model), moved);
    }

private:
    // Opens a window on a file, or on a new model if no name is given, and returns it active with
    // the focus in its canvas, as shortcuts need. The caller does not delete it; cleanup() does.
    VelmoraWindow* openWindow(const QString& file = QString())
    {
        auto* window = new VelmoraWindow(nullptr, file);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // On failure QVERIFY returns without a value, which a function returning a pointer cannot
        // do, so it stands in a lambda. The failure is recorded, but the function goes on and
        // still returns the window.
        [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
        window->findChild<Canvas*>()->setFocus();
        return window;
    }

    // The cases unpack this by position as manual, free and box, so the order of the fields
    // matters. The model holds the elements.
    struct PlacedElements
    {
        Flow* manual;
        Flow* free;
        TextBox* box;
    };

    // Elements that hold coordinates of their own besides the functions' corners: a manual
    // polyline from A to B with an inner point below the boxes and its label set where it
    // stands, a free flow and a text box.
    PlacedElements addElementsWithPlacesOfTheirOwn()
    {
        // The ends lie in the middle of A's right edge and of B's left edge. The inner point is
        // halfway between them and 40 below the boxes, which end at y 90.
        QVector<QPointF> bend = {QPointF(130, 70), QPointF(190, 130), QPointF(250, 70)};
        Flow* manual = m_model->addFlow(libQuend::Untyped, m_a, m_b, bend);
        manual->setManualAdjust(true);
        manual->setDisplayText(true);
        manual->setTextMovable(true);
        manual->setTextPosition(QPointF(180, 150));
        Flow* free = m_model->addFlow(libQuend::Untyped, QPointF(500, 400), QPointF(600, 450));
        TextBox* box = m_model->addTextBox(QPointF(400, 300));
        return {manual, free, box};
    }

    // Maps through the canvas of the first window; points in another window need that window's own
    // canvas.
    QPoint view(const QPointF& scenePoint) const { return m_canvas->mapFromScene(scenePoint); }

    // Sends a move to the halfway point before the one to the end, so a gesture that must count as
    // one edit consists of more than one move.
    void drag(const QPointF& from, const QPointF& to)
    {
        QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, {}, view(from));
        QTest::mouseMove(m_canvas->viewport(), view((from + to) / 2));
        QTest::mouseMove(m_canvas->viewport(), view(to));
        QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, {}, view(to));
    }

    // Becomes null when cleanup() deletes the window. The plain pointers below do not; they hold
    // only until then, and init() sets them again for the next case.
    QPointer<VelmoraWindow> m_window;
    Canvas* m_canvas = nullptr;
    FunctionalModel* m_model = nullptr;
    Function* m_a = nullptr;
    Function* m_b = nullptr;
    Function* m_c = nullptr;
};

QTEST_MAIN(TestSelectionEdits)
#include "tst_selectionedits.moc"
