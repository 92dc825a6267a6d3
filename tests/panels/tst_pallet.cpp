/*
 * Checks the palette panel of the main window: how it lists model files from a folder, starts
 * drags that the canvas turns into model items, and opens a double-clicked model in a second
 * window. The tests build a real window and reach the palette through it, so the wiring between
 * window, palette, canvas and model is exercised too. The folder to list travels through the
 * "modelDirectory" setting, which has to be stored before the window is built. Settings and the
 * current folder are shared by the whole process, so they are reset or restored around the tests
 * that touch them. Helpers at the top fill folders, read the list back and simulate a drop.
 */
#include "app/velmorawindow.h"
#include "panels/pallet.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include "support/filedialoganswerer.h"
#include "support/modalanswerer.h"
#include "support/velmorawindows.h"

#include <QDir>
#include <QDockWidget>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Fills a folder: names ending in "/" become sub-folders, the others empty files.
void populate(const QString& folder, const QStringList& entries)
{
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder).mkpath(entry));
        } else {
            QFile file(QDir(folder).filePath(entry));
            // Opening for writing is what creates the file. Nothing is written, and the destructor
            // closes it at the end of the pass.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

// A model file the window can read.
void copyModel(const QString& to)
{
    // Needs VELMORA_SOURCE_DIR in the environment. When it is unset the path shrinks to
    // "/models/default.velmora", the copy fails and the failure message shows that path.
    // QFile::copy does not overwrite, so the target must not exist yet.
    const QString from = qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/models/default.velmora");
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

// Returns the texts in row order, so comparing the result with a list checks the sorting as well
// as the content.
QStringList listed(const Pallet* pallet)
{
    QStringList names;
    for (int row = 0; row < pallet->listDirectory->count(); ++row)
        names << pallet->listDirectory->item(row)->text();
    return names;
}

// The search goes through all levels of children, which is needed because the palette sits inside
// a dock widget and not directly under the window. The result is null when there is none.
Pallet* palletOf(VelmoraWindow* window)
{
    return window->findChild<Pallet*>();
}

// Drags data over the canvas and drops it at a viewport point; true when the drop was taken.
bool dropOn(Canvas* canvas, const QPoint& at, const QMimeData* data)
{
    // Drop events start out ignored, so an accepted one means that a handler took it. sendEvent
    // delivers synchronously, which allows the flag to be read straight after. The events go to
    // the viewport because that is the widget of a scroll area that receives drags.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    // Sent only after an accepted enter, as the toolkit does: a widget that refuses the enter gets
    // no drop.
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas->viewport(), &drop);
    return drop.isAccepted();
}

// Restores the process's current folder when a test has moved it.
struct CurrentFolder
{
    // Initialised before the constructor body runs, so it holds the folder from before the move.
    // Declare the guard after the QTemporaryDir it enters: it is then destroyed first, and the
    // process has left the folder by the time it is removed.
    const QString saved = QDir::currentPath();
    explicit CurrentFolder(const QString& to) { QDir::setCurrent(to); }
    ~CurrentFolder() { QDir::setCurrent(saved); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around each row, so rows do not see each other's
// settings or windows.
class TestPallet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings finds its storage through these two names, so they must
        // be set before init() first clears it and before a window reads it.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // Without this a "modelDirectory" stored by one test would fill the list of the next, and the
    // tests that expect an empty start would fail.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        // Runs after the test function has returned, so windows on its stack are already gone and
        // this deals with those on the heap. Pending deleteLater calls are then flushed
        // explicitly, because no event loop is running to do it. Only after both steps does a
        // remaining top-level widget mean a leak.
        deleteAllVelmoraWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void theWindowDocksThePaletteOnTheLeft()
    {
        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);
        QVERIFY(pallet);
        // A dock widget becomes the parent of the widget it is given, so the palette's parent
        // leads to the dock.
        auto* dock = qobject_cast<QDockWidget*>(pallet->parentWidget());
        QVERIFY(dock);
        QCOMPARE(dock->windowTitle(), QStringLiteral("Pallet"));
        QCOMPARE(dock->widget(), pallet);
        QCOMPARE(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        QCOMPARE(pallet->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(pallet->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }

    void theModuleButtonIsShownDisabled()
    {
        VelmoraWindow window(nullptr, QString());
        window.show();
        // isVisible() is true only when the parents are shown as well, so the window has to be on
        // screen before the button is checked.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* module = palletOf(&window)->pushButton_5;
        QCOMPARE(module->text(), QStringLiteral("Module"));
        QVERIFY(module->isVisible());
        QVERIFY(!module->isEnabled());
        QCOMPARE(module->toolTip(), QStringLiteral("Module: not available yet"));
    }

    void listsTheModelFilesOfTheFolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");

        // "d.velmora/" creates a folder whose name matches the suffix, which shows that the name
        // alone is not enough to be listed.
        QTest::newRow("model files in any letter case, no other file, no folder")
            << QStringList{"a.velmora", "B.VELMORA", "c.txt", "d.velmora/"} << QStringList{"a.velmora", "B.VELMORA"};
        // A plain character comparison would put "C.velmora" first, as capitals sort before small
        // letters. Expecting a, b, C therefore proves that case is ignored.
        QTest::newRow("sorted by name regardless of letter case")
            << QStringList{"b.velmora", "C.velmora", "a.Velmora"}
            << QStringList{"a.Velmora", "b.velmora", "C.velmora"};
        QTest::newRow("hidden files are left out") << QStringList{".hidden.velmora", "shown.velmora"}
                                                   << QStringList{"shown.velmora"};
        // A match needs the name to end in a dot followed by the suffix: "x.velmora.bak" ends
        // differently, while "velmora" and "x-velmora" have no dot before it.
        QTest::newRow("velmora only inside or as the whole name")
            << QStringList{"x.velmora.bak", "velmora", "x-velmora"} << QStringList{};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }

    void listsTheModelFilesOfTheFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        populate(folder.path(), entries);
        // Stored before the window exists. Nothing below asks for a rebuild, so the list must have
        // been filled while the window was being built.
        QSettings().setValue("modelDirectory", folder.path());

        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);
        QCOMPARE(pallet->editDirectory->text(), folder.path());
        QCOMPARE(listed(pallet), expected);
    }

    void withoutAModelFolderSettingFieldAndListStartEmpty()
    {
        QTemporaryDir folder;
        populate(folder.path(), {"here.velmora"});
        // The current folder holds a model on purpose: an empty list then shows that a new window
        // does not fall back to it, unlike a later rebuildDirList() with an empty field.
        CurrentFolder current(folder.path());

        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);
        QVERIFY(pallet->editDirectory->text().isEmpty());
        QCOMPARE(pallet->listDirectory->count(), 0);
        // Building the window must not store a default folder either.
        QVERIFY(!QSettings().contains("modelDirectory"));
    }

    void rebuildingWithoutAFolderRereadsTheShownOne()
    {
        QTemporaryDir folder;
        populate(folder.path(), {"first.velmora"});
        QSettings().setValue("modelDirectory", folder.path());
        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);

        // Added after the list was filled, so it can only show up through the rebuild that
        // follows.
        populate(folder.path(), {"saved later.velmora"});
        pallet->rebuildDirList();
        QCOMPARE(listed(pallet), (QStringList{"first.velmora", "saved later.velmora"}));
        // An empty folder argument counts as no argument: the folder in the field is read again
        // and the list stays as it was.
        pallet->rebuildDirList(QString(""));
        QCOMPARE(listed(pallet), (QStringList{"first.velmora", "saved later.velmora"}));
    }

    void aModelSavedIntoTheListedFolderIsListed()
    {
        QTemporaryDir folder;
        populate(folder.path(), {"old.velmora"});
        QSettings().setValue("modelDirectory", folder.path());
        VelmoraWindow window(nullptr, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Pallet* pallet = palletOf(&window);
        window.getModel()->addTextBox(QPointF(40, 40));

        // Must exist before the trigger, since the action runs its handler, dialog included,
        // inside that call.
        FileDialogAnswerer answerer(folder.filePath("new"));
        QAction* save = findAction(&window, QStringLiteral("Save..."));
        QVERIFY(save);
        save->trigger();

        QCOMPARE(answerer.seen(), QStringList{"Save As|Velmora files (*.velmora)"});
        // The answer was "new" but the list shows "new.velmora", so saving adds the suffix. No
        // rebuild is requested here: the save itself refreshes the palette.
        QCOMPARE(listed(pallet), (QStringList{"new.velmora", "old.velmora"}));
    }

    void aMissingFolderListsNothing()
    {
        QTemporaryDir folder;
        populate(folder.path(), {"first.velmora"});
        QSettings().setValue("modelDirectory", folder.path());
        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);
        // Makes sure there is a row to lose, so that the zero below proves the old rows were
        // cleared.
        QCOMPARE(pallet->listDirectory->count(), 1);

        pallet->rebuildDirList(folder.filePath("no such folder"));
        QCOMPARE(pallet->listDirectory->count(), 0);
        QCOMPARE(pallet->editDirectory->text(), folder.path()); // only browsing changes the field
    }

    void anEmptyFolderFieldListsTheCurrentFolder()
    {
        QTemporaryDir folder;
        populate(folder.path(), {"here.velmora", "notes.txt"});
        VelmoraWindow window(nullptr, QString());
        Pallet* pallet = palletOf(&window);

        // Moved only after the window was built with an empty field, so the current folder is
        // looked up when the rebuild happens, not remembered from the start.
        CurrentFolder current(folder.path());
        pallet->rebuildDirList();
        QCOMPARE(listed(pallet), QStringList{"here.velmora"});
    }

    void browsingSetsTheFolderAndListsIt_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("a folder chosen") << true;
        QTest::newRow("cancelled: the current folder") << false;
    }

    void browsingSetsTheFolderAndListsIt()
    {
        QFETCH(bool, choose);
        // Each folder holds a file with a different name, so the list tells which of the three was
        // read.
        QTemporaryDir shown, chosen, current;
        populate(shown.path(), {"shown.velmora"});
        populate(chosen.path(), {"chosen.velmora"});
        populate(current.path(), {"current.velmora"});
        CurrentFolder inCurrent(current.path());
        QSettings().setValue("modelDirectory", shown.path());
        VelmoraWindow window(nullptr, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Pallet* pallet = palletOf(&window);

        FileDialogAnswerer answerer(choose ? chosen.path() : QString());
        QTest::mouseClick(pallet->btnDirectoryBrowse, Qt::LeftButton);

        QCOMPARE(answerer.seen(), QStringList{"Open Directory|"});
        // Cancelling empties the field instead of keeping the old folder, and the list then falls
        // back to the current one: "current.velmora" appears, not "shown.velmora".
        QCOMPARE(pallet->editDirectory->text(), choose ? chosen.path() : QString());
        QCOMPARE(listed(pallet), QStringList{choose ? "chosen.velmora" : "current.velmora"});
        // The dialog opens within the click, so the button is checked for being left pressed
        // afterwards.
        QVERIFY(!pallet->btnDirectoryBrowse->isDown());
        // Browsing changes only what is shown; the stored setting keeps the earlier folder.
        QCOMPARE(QSettings().value("modelDirectory").toString(), shown.path());
    }

    void eachButtonDragsItsWordAndTheCanvasCreatesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QSize>("imageSize");
        // One column carries the expected outcome for all rows. This relies on the flow kinds
        // being zero or greater, so that negative numbers are free for the other items.
        QTest::addColumn<int>("flowKind"); // -2: a function, -1: a text box

        QTest::newRow("function") << "btnFunction" << int(DragFunction) << "FUNCTION" << ":/drag/function.png"
                                  << QSize(82, 42) << -2;
        QTest::newRow("energy flow") << "btnFlowEnergy" << int(DragFlowEnergy) << "FLOW-ENERGY"
                                     << ":/drag/flow-energy.png" << QSize(70, 17) << int(libQuend::Energy);
        QTest::newRow("material flow") << "btnFlowMaterial" << int(DragFlowMaterial) << "FLOW-MATERIAL"
                                       << ":/drag/flow-material.png" << QSize(70, 17) << int(libQuend::Material);
        QTest::newRow("signal flow") << "btnFlowSignal" << int(DragFlowSignal) << "FLOW-SIGNAL"
                                     << ":/drag/flow-signal.png" << QSize(70, 17) << int(libQuend::Signal);
        QTest::newRow("text box") << "btnTextBox" << int(DragTextBox) << "TEXTBOX" << ":/drag/textbox.png"
                                  << QSize(164, 21) << -1;
    }

    void eachButtonDragsItsWordAndTheCanvasCreatesIt()
    {
        QFETCH(QString, button);
        QFETCH(int, type);
        QFETCH(QString, word);
        QFETCH(QString, image);
        QFETCH(QSize, imageSize);
        QFETCH(int, flowKind);
        VelmoraWindow window(nullptr, QString());
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Pallet* pallet = palletOf(&window);
        auto* source = pallet->findChild<QToolButton*>(button);
        QVERIFY(source);
        // The icon must offer exactly one size, the same as that of the drag image.
        QCOMPARE(source->icon().availableSizes(), QList<QSize>{imageSize});

        // makeDrag() only prepares the drag, so the test can inspect it without running it. The
        // drag is a child of the window, which would delete it too; being declared after the
        // window, this pointer releases it first.
        std::unique_ptr<QDrag> drag(pallet->makeDrag(DragableType(type)));
        QVERIFY(drag);
        QCOMPARE(drag->source(), &window);
        QCOMPARE(drag->mimeData()->formats(), QStringList{"text/plain"});
        QCOMPARE(drag->mimeData()->text(), word);
        QCOMPARE(drag->pixmap().size(), imageSize);
        // Images in different formats compare as unequal even when they look the same, so both
        // sides are brought to one format.
        QCOMPARE(drag->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(image).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(drag->hotSpot(), QDrag(&window).hotSpot()); // left as the toolkit has it

        Canvas* canvas = qobject_cast<Canvas*>(window.centralWidget());
        FunctionalModel* model = window.getModel();
        const QPoint at(120, 80);
        // Mapped before the drop, because a scene that grows with a new item can shift what the
        // view shows at that point.
        const QPointF p = canvas->mapToScene(at);
        QVERIFY(dropOn(canvas, at, drag->mimeData()));

        // Exactly one item of the right sort may appear. For the energy flow row, the three checks
        // expect 0 functions, 0 text boxes and 1 flow.
        QCOMPARE(int(model->functionItems().size()), flowKind == -2 ? 1 : 0);
        QCOMPARE(int(model->textBoxItems().size()), flowKind == -1 ? 1 : 0);
        QCOMPARE(int(model->flowItems().size()), flowKind >= 0 ? 1 : 0);
        if (flowKind >= 0) {
            const Flow* flow = model->flowItems().first();
            QCOMPARE(int(flow->getType()), flowKind);
            // A flow is placed by its start point, which must land on the drop point; a text box
            // is compared by its position instead.
            QCOMPARE(QPointF(flow->getStartPoint().getX(), flow->getStartPoint().getY()), p);
        }
        if (flowKind == -1)
            QCOMPARE(model->textBoxItems().first()->pos(), p);
        QVERIFY(window.isWindowModified());
    }

    void noDragForAFlowOfNoKindOrAnUnknownType_data()
    {
        QTest::addColumn<int>("type");
        // DragFlow is a named value of the type, yet without a kind there is no word to drag, so
        // it is refused like the two numbers outside the range.
        QTest::newRow("flow of no kind") << int(DragFlow);
        QTest::newRow("below the types") << -1;
        QTest::newRow("above the types") << 6;
    }

    void noDragForAFlowOfNoKindOrAnUnknownType()
    {
        QFETCH(int, type);
        VelmoraWindow window(nullptr, QString());
        QVERIFY(!palletOf(&window)->makeDrag(DragableType(type)));
        // A null result is not enough: a drag created and then abandoned would still hang on the
        // window as a child.
        QVERIFY(window.findChildren<QDrag*>().isEmpty());
    }

    // Where the platform runs the drag in an event loop of its own, the first event there cancels
    // it with Escape, as a user letting go of the button at once ends it with nothing dropped.
    // Where the drag returns at once (offscreen), the spent drag waits for its deferred deletion.
    void pressingAButtonRunsItsDragAndLeavesTheButtonUp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("tipStart");
        QTest::newRow("function") << "btnFunction" << "FUNCTION" << "Function:";
        QTest::newRow("energy flow") << "btnFlowEnergy" << "FLOW-ENERGY" << "Energy flow:";
        QTest::newRow("material flow") << "btnFlowMaterial" << "FLOW-MATERIAL" << "Material flow:";
        QTest::newRow("signal flow") << "btnFlowSignal" << "FLOW-SIGNAL" << "Signal flow:";
        QTest::newRow("text box") << "btnTextBox" << "TEXTBOX" << "Text box:";
    }

    void pressingAButtonRunsItsDragAndLeavesTheButtonUp()
    {
        QFETCH(QString, button);
        QFETCH(QString, word);
        QFETCH(QString, tipStart);
        VelmoraWindow window(nullptr, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* source = palletOf(&window)->findChild<QToolButton*>(button);
        QVERIFY(source);
        // The icons alone do not tell the three flows apart: the tooltip names what is dragged.
        QVERIFY2(source->toolTip().startsWith(tipStart), qPrintable(source->toolTip()));

        QStringList dragged;
        // Drags have the window as their parent, so they can be found there as long as they have
        // not been deleted.
        const auto recordDrags = [&] {
            for (QDrag* drag : window.findChildren<QDrag*>())
                dragged << drag->mimeData()->text();
        };
        // Queued before the press because a blocking drag keeps mousePress from returning, and
        // only its inner event loop can run this. With the window as context the call is dropped
        // when the window goes, so it cannot run later on the locals it captures.
        QTimer::singleShot(0, &window, [&] {
            recordDrags();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &escape);
        });
        QTest::mousePress(source, Qt::LeftButton);
        // Records here only when the queued call has not done so. A spent drag may still await
        // deletion, and recording it again would give the word twice.
        if (dragged.isEmpty())
            recordDrags();

        QCOMPARE(dragged, QStringList{word});
        // Checked before the release below, which would raise the button by itself and hide one
        // left down by the drag.
        QVERIFY(!source->isDown());
        QTest::mouseRelease(source, Qt::LeftButton);
        // Deferred deletions are sent by hand, since the test is not inside an event loop that
        // would carry them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<QDrag*>().isEmpty()); // disposed of by the toolkit
        QVERIFY(window.getModel()->getFunctions().empty());
        QVERIFY(window.getModel()->getFlows().empty());
        QVERIFY(window.getModel()->getTextBoxes().empty());
    }

    void doubleClickingAModelOpensItInASecondWindow_data()
    {
        QTest::addColumn<QString>("folder"); // "<tmp>" stands for the listed folder
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("folder without a closing slash") << "<tmp>" << "<tmp>/model.velmora";
        // Joining folder and file must not double the slash: "<tmp>/" still gives
        // "<tmp>/model.velmora".
        QTest::newRow("folder with a closing slash") << "<tmp>/" << "<tmp>/model.velmora";
        // With an empty folder the path is the bare file name, with no slash in front, which would
        // point to the root.
        QTest::newRow("no folder: the file in the current folder") << "" << "model.velmora";
    }

    void doubleClickingAModelOpensItInASecondWindow()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expectedPath);
        QTemporaryDir models;
        copyModel(models.filePath("model.velmora"));
        // Set for all rows, but the row without a folder depends on it: both the listing and the
        // relative path "model.velmora" are resolved against it.
        CurrentFolder current(models.path());
        if (!folder.isEmpty())
            QSettings().setValue("modelDirectory", QString(folder).replace("<tmp>", models.path()));
        expectedPath.replace("<tmp>", models.path());

        ModalAnswerer answerer(QMessageBox::Ok); // a reader complaint must not hang the test
        // On the heap, like the second window that the double click creates; cleanup() disposes of
        // both.
        auto* first = new VelmoraWindow(nullptr, QString());
        first->move(130, 90);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        Pallet* pallet = palletOf(first);
        // Needed for the row without a folder, where a new window lists nothing until it is asked
        // to rebuild. In the other rows it only reads the same folder again.
        pallet->rebuildDirList();
        QCOMPARE(listed(pallet), QStringList{"model.velmora"});

        QListWidgetItem* item = pallet->listDirectory->item(0);
        // Item rectangles are in viewport coordinates, so the clicks below go to the viewport and
        // not to the list widget.
        const QPoint at = pallet->listDirectory->visualItemRect(item).center();
        // A widget double click arrives as press, release, then the double-click event.
        QTest::mouseClick(pallet->listDirectory->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pallet->listDirectory->viewport(), Qt::LeftButton, {}, at);

        QList<VelmoraWindow*> windows = topLevelWidgetsOf<VelmoraWindow>();
        // Two windows in total: the double click opens one, and the single click before it opens
        // none.
        QCOMPARE(windows.size(), 2);
        windows.removeOne(first);
        VelmoraWindow* second = windows.first();
        QVERIFY(second->isVisible());
        QCOMPARE(second->currentFileName(), expectedPath);
        QCOMPARE(second->windowTitle(), QStringLiteral("Velmora - model.velmora[*]"));
        // The new window is set off by 40 pixels each way, for example (170, 130) when the first
        // is at (130, 90). It is compared with the actual position because a window manager may
        // have placed the first one elsewhere.
        QCOMPARE(second->pos(), first->pos() + QPoint(40, 40));
        // The first window keeps its untitled model, so opening did not replace what it held.
        QCOMPARE(first->currentFileName(), QStringLiteral("Untitled"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Velmora - Untitled[*]"));
        // No message box had to be answered, so the model was read without a complaint.
        QVERIFY(answerer.seen().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The generated moc code is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPallet)
#include "tst_pallet.moc"
