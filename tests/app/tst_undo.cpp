// Every edit of a model is one step of the window's undo history: undo gives back the
// document as it was, redo the document as the edit left it, byte for byte.
#include "app/velmorawindow.h"
#include "fileformat/modeldocument.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/textbox.h"
#include "support/filedialoganswerer.h"
#include "support/modalanswerer.h"
#include "support/modeldocumentbytes.h"
#include "support/repaintrecorder.h"
#include "support/velmorawindows.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(FunctionalModel*)>;

// The path hangs on VELMORA_SOURCE_DIR. With the variable unset it shrinks to
// /models/coffee-maker.velmora, so the test run has to set it to the folder that holds models.
QString exampleModel()
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/models/coffee-maker.velmora");
}

// Wraps the index round the list instead of running past its end: index 6 in a list of four gives
// item 2. An empty list gives null, so callers that dereference the result count on a model with
// items.
template <typename T>
T* nth(const QList<T*>& items, int index)
{
    return items.isEmpty() ? nullptr : items.at(index % items.size());
}

} // namespace

// Lets a std::function travel through a test data column, which addColumn and QFETCH both need. It
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings objects made without arguments find their store by these two names, so they
        // are set before init() makes the first one.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // QtTest runs this before each test and each data row, so every edit starts from a freshly
    // loaded model and an empty history.
    void init()
    {
        QSettings().clear();
        m_window = new VelmoraWindow(nullptr, exampleModel());
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_model = m_window->getModel();
        // The edits pick functions by index and nth() wraps, so in a small model two picks could
        // be the same function: with four, the indexes 1 and 5 of the mixed selection would both
        // give function 1.
        QVERIFY(m_model->getFunctions().size() > 5);
        // The tests read the modified flag as a sign of their own edits, so it has to be clear at
        // the start.
        QVERIFY(!m_window->isWindowModified());
    }

    // The pointer is null here when a test has closed the window itself. Otherwise the flag is
    // cleared first, because a modified window asks a question on closing and no answerer is left
    // to reply.
    void cleanup()
    {
        if (m_window)
            m_window->setModified(false);
        deleteAllVelmoraWindows();
    }

    // QtTest calls this before init() has made the window, so a row can't touch m_model. Each row
    // stores a function that gets the model as its argument when the test runs.
    void everyEditUndoesAndRedoesToTheSameDocument_data()
    {
        QTest::addColumn<Edit>("edit");
        // The rows capture these two helpers by value, since the stored edits run after this
        // method has returned.
        const auto fn = [](FunctionalModel* m, int i) { return nth(m->functionItems(), i); };
        const auto flow = [](FunctionalModel* m, int i) { return nth(m->flowItems(), i); };
        QTest::newRow("add function") << Edit([](FunctionalModel* m) { m->addFunction(libQuend::Point(300, 500)); });
        QTest::newRow("add flow between functions") << Edit([fn](FunctionalModel* m) {
            m->addFlow(libQuend::Energy, fn(m, 0), fn(m, 3));
        });
        QTest::newRow("add free flow") << Edit([](FunctionalModel* m) {
            m->addFlow(libQuend::Signal, QPointF(40, 560), QPointF(140, 580));
        });
        QTest::newRow("add text box") << Edit([](FunctionalModel* m) { m->addTextBox(QPointF(500, 560)); });
        QTest::newRow("remove function and free its flows") << Edit([fn](FunctionalModel* m) {
            m->removeFunction(fn(m, 2));
        });
        QTest::newRow("remove flow") << Edit([flow](FunctionalModel* m) { m->removeFlow(flow(m, 1)); });
        QTest::newRow("remove text box") << Edit([](FunctionalModel* m) {
            m->removeTextBox(m->textBoxItems().first());
        });
        QTest::newRow("move function") << Edit([fn](FunctionalModel* m) {
            // QVERIFY returns from the lambda only. A failure is recorded, but the test method
            // goes on to its own checks.
            QVERIFY(m->moveFunction(fn(m, 1), libQuend::Point(400, 520)));
        });
        QTest::newRow("resize function") << Edit([fn](FunctionalModel* m) { m->resizeFunction(fn(m, 1), 150, 70); });
        QTest::newRow("rename function") << Edit([fn](FunctionalModel* m) { fn(m, 0)->setFunctionality("Convert"); });
        QTest::newRow("primary input") << Edit([fn](FunctionalModel* m) {
            Function* f = fn(m, 4);
            QVERIFY(!f->getInputFlows().empty());
            // Picks whichever value differs from the present one: null if the last input flow is
            // already primary, that flow if not. The test needs an edit that changes the document.
            f->setPrimaryInputFlow(f->getPrimaryInputFlow() == f->getInputFlows().back() ? nullptr
                                                                                         : f->getInputFlows().back());
        });
        // Six setters in one row check that the enclosing scope joins them into a single step. The
        // two flags are flipped rather than set, so they change whatever the example holds, and
        // the description has characters that XML must escape.
        QTest::newRow("flow properties") << Edit([flow](FunctionalModel* m) {
            Flow* f = flow(m, 0);
            f->setName("Thermal Energy");
            f->setType(libQuend::Energy);
            f->setDescription("heat & <steam>");
            f->setDisplayText(!f->getDisplayText());
            f->setTextMovable(!f->getTextMovable());
            f->setAttribute("mass:double", "2.5");
        });
        // Adds the box and fills it in one edit, so a single undo has to take away both the text
        // and the box.
        QTest::newRow("text box html") << Edit([](FunctionalModel* m) {
            m->addTextBox(QPointF(500, 560))->setHtmlText("<b>notes</b>");
        });
        QTest::newRow("reattach flow end") << Edit([fn, flow](FunctionalModel* m) {
            Flow* f = flow(m, 0);
            f->connectTo(static_cast<libQuend::Function*>(fn(m, 6)));
        });
        QTest::newRow("manual flow points") << Edit([flow](FunctionalModel* m) {
            Flow* f = flow(m, 2);
            f->setManualAdjust(true);
            m->noteGeometry(static_cast<libQuend::Flow*>(f));
            f->setTextPosition(QPointF(333, 444));
        });
        QTest::newRow("workspace size") << Edit([](FunctionalModel* m) { m->resize(QSizeF(2000, 1500)); });
        QTest::newRow("delete a mixed selection") << Edit([fn, flow](FunctionalModel* m) {
            fn(m, 1)->setSelected(true);
            fn(m, 5)->setSelected(true);
            flow(m, 3)->setSelected(true);
            // The event goes straight to the model, so the row doesn't depend on keyboard focus.
            // sendEvent returns after the event is handled, which keeps the removal inside the
            // caller's edit scope. Only a release is sent, so the removal must hang on the release
            // and not on the press.
            QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(m, &del);
        });
    }

    void everyEditUndoesAndRedoesToTheSameDocument()
    {
        QFETCH(Edit, edit);
        QUndoStack* stack = m_window->undoStack();
        const QByteArray before = documentOf(*m_model);
        {
            // The scope must end before the stack is looked at: everything the edit does inside
            // these braces counts as one step, however many calls it makes.
            FunctionalModel::EditScope scope(m_model, EditKind::Edit);
            edit(m_model);
        }
        const QByteArray after = documentOf(*m_model);
        // Without this check an edit that did nothing would pass the undo comparisons below.
        QVERIFY(after != before);
        QCOMPARE(stack->count(), 1);
        QVERIFY(m_window->isWindowModified());

        stack->undo();
        QCOMPARE(documentOf(*m_model), before);
        // Undoing the only step leads back to the state the file was loaded in, so the window
        // counts as unmodified again.
        QVERIFY(!m_window->isWindowModified());
        stack->redo();
        QCOMPARE(documentOf(*m_model), after);
        // A second undo shows that redo left the step in a state from which it can be taken back
        // once more.
        stack->undo();
        QCOMPARE(documentOf(*m_model), before);
    }

    void aRandomRunOfEditsUndoesToTheStartAndRedoesToTheEnd()
    {
        QUndoStack* stack = m_window->undoStack();
        // The fixed seed makes each run draw the same numbers, so a failure can be repeated.
        QRandomGenerator random(20261213);
        const QByteArray start = documentOf(*m_model);
        for (int i = 0; i < 300; ++i) {
            // Made anew in each pass, so a pass adds at most one step, and the step is complete
            // before the next pass begins.
            FunctionalModel::EditScope scope(m_model, EditKind::Edit);
            // Both lists are fetched again in each pass, because earlier passes add and remove
            // items and a kept list could hold pointers to removed ones.
            const QList<Function*> functions = m_model->functionItems();
            const QList<Flow*> flows = m_model->flowItems();
            // Draws 0 to 8. The value 8 has no case of its own and lands in the default branch,
            // which adds a free flow.
            const int pick = int(random.bounded(9u));
            // Gives null for an empty list, so callers either test the result or check the list's
            // size first.
            const auto anyFunction = [&] { return functions.isEmpty() ? nullptr : functions.at(random.bounded(functions.size())); };
            const float x = float(random.bounded(1500)), y = float(random.bounded(600));
            switch (pick) {
            case 0: m_model->addFunction(libQuend::Point(x, y)); break;
            case 1: if (Function* f = anyFunction()) m_model->moveFunction(f, libQuend::Point(x, y)); break;
            // Widths run from 80 to 139 and heights from 40 to 79, as bounded() excludes its upper
            // limit.
            case 2: if (Function* f = anyFunction()) m_model->resizeFunction(f, 80 + random.bounded(60), 40 + random.bounded(40)); break;
            // Removes only while there are more than three functions, so this case never takes the
            // model below three and the other cases keep something to work on.
            case 3: if (functions.size() > 3) m_model->removeFunction(anyFunction()); break;
            // The two ends are drawn independently, so a flow may start and end at the same
            // function.
            case 4: if (functions.size() > 1) m_model->addFlow(libQuend::Material, anyFunction(), anyFunction()); break;
            case 5: if (!flows.isEmpty()) m_model->removeFlow(flows.at(random.bounded(flows.size()))); break;
            case 6: if (!flows.isEmpty()) flows.at(random.bounded(flows.size()))->setName("Water"); break;
            case 7: if (Function* f = anyFunction()) f->setFunctionality(random.bounded(2) ? "Store" : "Guide"); break;
            default: m_model->addFlow(libQuend::Signal, QPointF(x, y), QPointF(x + 40, y + 10)); break;
            }
        }
        const QByteArray end = documentOf(*m_model);
        // A pass can leave the document as it was, for instance by naming a flow Water twice, so
        // the bound stays well below the 300 passes. It still makes sure that the history is long
        // enough to be worth unwinding.
        QVERIFY(stack->count() > 200);
        while (stack->canUndo())
            stack->undo();
        QCOMPARE(documentOf(*m_model), start);
        while (stack->canRedo())
            stack->redo();
        QCOMPARE(documentOf(*m_model), end);
    }

    // Finds the menu action by its text, triggers it, and then compares the document at both ends
    // of the history.
    void arrangingTheModelIsOneStepOfTheHistory()
    {
        const QByteArray before = documentOf(*m_model);
        QAction* arrange = nullptr;
        for (QAction* menu : m_window->menuBar()->actions())
            if (menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == "Arrange Model")
                        arrange = action;
        QVERIFY(arrange);
        arrange->trigger();
        // The step may arrive some time after trigger() returns. The macro runs the event loop
        // until the step is there, for at most 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->undoStack()->count() >= 1, 60000);
        QCOMPARE(m_window->undoStack()->text(0), QStringLiteral("Arrange"));
        // Lets events still queued by the arranging run before the document is taken as the final
        // state.
        QCoreApplication::processEvents();
        const QByteArray arranged = documentOf(*m_model);
        QVERIFY(arranged != before);
        // Goes back to the very start rather than one step, as the check above accepts a count
        // greater than one.
        while (m_window->undoStack()->canUndo())
            m_window->undoStack()->undo();
        QCOMPARE(documentOf(*m_model), before);
        while (m_window->undoStack()->canRedo())
            m_window->undoStack()->redo();
        QCOMPARE(documentOf(*m_model), arranged);
    }

    void undoMenuNamesTheEditAndIsOffWhenThereIsNothingToUndo()
    {
        QAction* undo = nullptr;
        for (QAction* action : m_window->menuBar()->actions())
            if (action->text() == "Edit")
                undo = action->menu()->actions().value(0);
        QVERIFY(undo);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        // No edit scope surrounds this move, so the step may be recorded only after the call
        // returns. That is why the next check polls.
        m_model->moveFunction(m_model->functionItems().first(), libQuend::Point(400, 520));
        QTRY_VERIFY(undo->isEnabled());
        // The menu text is made of the word Undo and the name of the step, here Edit.
        QCOMPARE(undo->text(), QStringLiteral("Undo Edit"));
        undo->trigger();
        QVERIFY(!undo->isEnabled());
        QVERIFY(!m_window->isWindowModified());
    }

    void anArrowKeyMovesTheFunctionInTheModelAndTheSaveKeepsIt()
    {
        Canvas* canvas = m_window->findChild<Canvas*>();
        canvas->setFocus();
        Function* f = m_model->functionItems().at(2);
        const libQuend::Point before = f->getPosition();
        // The start points are copied before the keys are pressed, so there is something to
        // measure the attached flow against.
        std::vector<libQuend::Point> flowStarts;
        for (libQuend::Flow* out : f->getOutputFlows())
            flowStarts.push_back(out->getStartPoint());
        QVERIFY(!flowStarts.empty());
        f->setSelected(true);
        // A scroll view that gets an arrow key scrolls by default. The unchanged value later shows
        // that the selected function took the key instead.
        const int scrolled = canvas->verticalScrollBar()->value();

        QTest::keyClick(canvas, Qt::Key_Down);
        QTest::keyClick(canvas, Qt::Key_Down);

        // Each key press moves the function by one unit, so two presses add 2 to y and leave x
        // alone. The position in the model and that of the drawn item are checked separately,
        // since either could lag behind the other.
        QCOMPARE(f->getPosition(), before + libQuend::Point(0, 2));
        QCOMPARE(f->pos(), QPointF(before.getX(), before.getY() + 2));
        QCOMPARE(f->getOutputFlows().front()->getStartPoint(), flowStarts.front() + libQuend::Point(0, 2));
        QCOMPARE(canvas->verticalScrollBar()->value(), scrolled);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(m_window->undoStack()->count(), 1); // consecutive nudges are one step

        QTemporaryDir dir;
        const QString path = dir.filePath("nudged.velmora");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(writeModelDocument(&file, *m_model));
        // Closing writes out the buffered bytes, so the window opened next reads the whole
        // document.
        file.close();
        auto* reopened = new VelmoraWindow(nullptr, path);
        // Looks the function up by the same index, which also relies on the order of functions
        // surviving the save and load.
        QCOMPARE(reopened->getModel()->functionItems().at(2)->getPosition(), before + libQuend::Point(0, 2));
    }

    // Undo shrinks a workspace that grew for a box moved past its edge; the canvas repaints
    // where the box stood out there too, so no picture of it stays behind.
    void undoingAMovePastTheEdgeRepaintsWhereTheBoxStood()
    {
        Canvas* canvas = m_window->findChild<Canvas*>();
        // Zoomed out so that the place beyond the workspace edge fits in the viewport, as is
        // checked further down.
        canvas->setZoom(0.3);
        Function* f = m_model->functionItems().at(2);
        const QRectF workspace = m_model->sceneRect();
        {
            FunctionalModel::EditScope scope(m_model, EditKind::Edit);
            // Puts the function 100 units past the right and bottom edges: with an edge at 1600,
            // its x becomes 1700. The workspace has to grow to hold it.
            QVERIFY(m_model->moveFunction(f, libQuend::Point(float(workspace.right()) + 100, float(workspace.bottom()) + 100)));
            f->sync();
        }
        QVERIFY(m_model->sceneRect().contains(f->sceneBoundingRect()));
        canvas->ensureVisible(f);
        // Worked out before the undo, while the function still stands there. Afterwards both the
        // function and the scene rectangle have changed, and the place could no longer be derived
        // from them.
        const QRect outThere = canvas->mapFromScene(f->sceneBoundingRect()).boundingRect();
        QVERIFY(canvas->viewport()->rect().contains(outThere));
        // Handles outstanding repaints before the recorder is installed, so that it sees those
        // that follow the undo.
        QCoreApplication::processEvents();

        RepaintRecorder recorder;
        // Paint events of a scroll view go to its viewport, so the filter sits there and not on
        // the canvas.
        canvas->viewport()->installEventFilter(&recorder);
        m_window->undoStack()->undo();
        QCOMPARE(m_model->sceneRect(), workspace);
        QTRY_VERIFY(recorder.painted.contains(outThere));
    }

    void aFileThatFailsToLoadOpensUntitledAndASaveAsksForAName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.velmora");
        QFile source(exampleModel());
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        // Keeps the first two thirds, 6000 of 9000 bytes for example. The document breaks off in
        // the middle, yet enough comes before the break for some functions to be read.
        const QByteArray broken = whole.left(whole.size() * 2 / 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
        file.close();

        VelmoraWindow* window = nullptr;
        {
            // Must exist before the window is made, because the constructor loads the file and the
            // message about the failure would otherwise wait for a click.
            ModalAnswerer answerer(QMessageBox::Ok);
            window = new VelmoraWindow(nullptr, path);
            window->show();
            QVERIFY(!answerer.seen().isEmpty());
        }
        QVERIFY(!window->getModel()->getFunctions().empty()); // what was read stays
        // The window doesn't take on the file's name, so a plain save can't replace the file with
        // the part that was read.
        QVERIFY(window->windowTitle().contains("Untitled"));
        QVERIFY(window->isWindowModified());
        QVERIFY(QSettings().value("recentfiles.1").toString() != path);

        {
            FileDialogAnswerer cancel;
            // Calls the slot by its name, whatever its access, and returns false if there is none.
            // The answerer without a path cancels the dialog.
            QVERIFY(QMetaObject::invokeMethod(window, "fileSave"));
            QCOMPARE(cancel.seen().size(), 1);
        }
        QVERIFY(source.seek(0));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The cancelled save has left the file on disk as it was.
        QCOMPARE(after.readAll(), broken);
        // cleanup() clears the flag for m_window only, so this second window has to be cleared
        // here.
        window->setModified(false);
    }

    void theSavedWorkspaceIsTheWorkspaceWhateverTheWindowSize()
    {
        m_model->resize(QSizeF(2000, 1500));
        m_window->resize(500, 400);
        QCoreApplication::processEvents();
        m_window->resize(1300, 900);
        QCoreApplication::processEvents();
        const QByteArray document = documentOf(*m_model);
        QVERIFY2(document.contains("<functionmodel width=\"2000\" height=\"1500\">"), document.left(300));
        // One undo brings back the example's own 1600 by 620, so the two window resizes in between
        // have put no step on the history.
        m_window->undoStack()->undo();
        QVERIFY(documentOf(*m_model).contains("<functionmodel width=\"1600\" height=\"620\">"));
    }

    void openingAndSavingWithoutAnEditKeepsTheFileByteForByte()
    {
        // A workspace smaller than what a large, zoomed-out window shows: the view's size once
        // leaked into the saved file.
        QTemporaryDir dir;
        const QString path = dir.filePath("small.velmora");
        {
            // Saves under a new name first, so the bytes compared later come from the program's
            // own writer and not from the example file, whose layout may differ.
            FileDialogAnswerer answer(path);
            QVERIFY(QMetaObject::invokeMethod(m_window, "fileSaveAs"));
        }
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray before = written.readAll();
        written.close();
        QVERIFY(before.contains("<functionmodel width=\"1600\" height=\"620\">"));

        auto* reopened = new VelmoraWindow(nullptr, path);
        reopened->resize(1300, 900);
        reopened->show();
        QVERIFY(QTest::qWaitForWindowExposed(reopened));
        // At half scale a window of 1300 by 900 spans up to 2600 by 1800 scene units, well beyond
        // the 1600 by 620 workspace.
        reopened->findChild<Canvas*>()->scale(0.5, 0.5);
        QCoreApplication::processEvents();
        QVERIFY(!reopened->isWindowModified());
        QVERIFY(QMetaObject::invokeMethod(reopened, "fileSave"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), before);
    }

    void saveAsAddsTheFileToTheRecentFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.velmora");
        FileDialogAnswerer answer(path);
        QVERIFY(QMetaObject::invokeMethod(m_window, "fileSaveAs"));
        // Entry 1 has to hold the new path, ahead of whatever else the list contains.
        QCOMPARE(QSettings().value("recentfiles.1").toString(), path);
        QVERIFY(!m_window->isWindowModified());
    }

    void closingAModifiedWindowOffersSaveDiscardAndCancel()
    {
        m_model->moveFunction(m_model->functionItems().first(), libQuend::Point(400, 520));
        QTRY_VERIFY(m_window->isWindowModified());
        {
            ModalAnswerer cancel(QMessageBox::Cancel);
            QVERIFY(!m_window->close());
            QCOMPARE(cancel.seen().size(), 1);
            QVERIFY(cancel.seen().first().contains("coffee-maker.velmora"));
        }
        QVERIFY(m_window->isVisible());
        ModalAnswerer discard(QMessageBox::Discard);
        // Deletion may follow the close with a delay, so the guard is polled. m_window turns null
        // at the same time, which cleanup() allows for.
        QPointer<VelmoraWindow> guard(m_window);
        QVERIFY(m_window->close());
        QTRY_VERIFY(guard.isNull());
    }

private:
    // A guarded pointer, as one test closes the window and has it deleted while the test object
    // lives on.
    QPointer<VelmoraWindow> m_window;
    // Fetched from the window in init() and not guarded, so it may be used only as long as that
    // window exists.
    FunctionalModel* m_model = nullptr;
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
