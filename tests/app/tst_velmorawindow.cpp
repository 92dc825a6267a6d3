/*
 * Drives the application's main window from the outside, through its menus, buttons, shortcuts and
 * events, and checks what it shows and what state the window and its scene report. Settings are
 * emptied before a test row runs, and afterwards the windows are destroyed and no top-level widget
 * may be left, so rows do not depend on one another. The helpers look widgets and actions up by
 * visible text or tooltip, which makes those strings part of what is tested. Tests that open a
 * modal dialog or popup must set up the answer beforehand, because the triggering call does not
 * return until it is closed.
 */
#include "app/velmorawindow.h"
#include "scene/canvas.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "support/modalanswerer.h"
#include "support/velmorawindows.h"

#include <libQuend/functionpointer.h>
#include <libQuend/gui/menu.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Searches the whole widget tree below the window and returns the first button whose tooltip
// matches exactly, or null. Several callers dereference the result directly, so changing a tooltip
// in the window means changing it here too.
QAbstractButton* findToolButton(QWidget* window, const QString& toolTip)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->toolTip() == toolTip)
            return button;
    return nullptr;
}

// Compares the exact action text, so a title with a mnemonic ampersand, such as "&File", would not
// be found. Menu bar actions that open no menu are skipped.
QMenu* findMenu(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Entry texts of a menu; separators read as "-".
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Gathers the texts of the checked tools in the fixed order of the list below. Comparing the
// result with a one-element list therefore proves two things at once: that tool is checked and the
// other three are not. A tool whose action cannot be found is left out, as if it were unchecked.
QStringList checkedToolModes(QWidget* window)
{
    QStringList checked;
    for (const char* text : {"Selection Tool", "Draw Functions", "Draw Flows", "Remove"})
        if (QAction* action = findAction(window, QString::fromLatin1(text)); action && action->isChecked())
            checked << QString::fromLatin1(text);
    return checked;
}

// A callable that counts its runs.
libQuend::FunctionPointer0<bool>* counting(int* runs)
{
    // The lambda copies the pointer, not the counter, so the counter must outlive any run of the
    // callable.
    return new libQuend::CallableFunctionPointer0<bool>([runs] {
        ++*runs;
        return true;
    });
}

// Receives the folders the window asks the desktop to open.
class FolderOpener : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    // QDesktopServices calls this slot by name through the meta-object system, so it must stay a
    // slot of a Q_OBJECT class and keep its QUrl parameter.
    void openFolder(const QUrl& url) { opened << url.toLocalFile(); }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row; init() and cleanup() surround every such run.
class TestVelmoraWindow : public QObject
{
    Q_OBJECT

private slots:
    // A default-constructed QSettings takes its storage location from these two names. Qt Test
    // runs this slot ahead of the first init(), which already uses QSettings.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // Tests that write settings, such as the grid rows, would otherwise change the starting state
    // of those that follow.
    void init() { QSettings().clear(); }

    // Runs after a failed test as well, which matters because a failing QCOMPARE or QVERIFY
    // returns at once and leaves its windows open.
    void cleanup()
    {
        deleteAllVelmoraWindows();
        // Objects released with deleteLater() are still alive at this point, as no event loop is
        // running to remove them. Delivering the deferred deletions here keeps them from being
        // counted as leftovers below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void newWindowStartsUntitledInSelectMode_data()
    {
        QTest::addColumn<QVariant>("showGrid");
        QTest::addColumn<QVariant>("snapGrid");
        QTest::addColumn<bool>("gridShown");
        QTest::addColumn<bool>("gridSnapped");

        // An invalid QVariant means that the key is not written at all, so this row pins down the
        // defaults: grid shown, snapping off. The second row reverses both values, so a window
        // that ignored the settings would fail it.
        QTest::newRow("settings not yet written") << QVariant() << QVariant() << true << false;
        QTest::newRow("grid hidden and snapping on in the settings") << QVariant(false) << QVariant(true) << false
                                                                     << true;
    }

    // The settings are written before the window is created, because a new window takes its grid
    // state from them. The state is then checked on the buttons and on the model, which must
    // agree.
    void newWindowStartsUntitledInSelectMode()
    {
        QFETCH(QVariant, showGrid);
        QFETCH(QVariant, snapGrid);
        QFETCH(bool, gridShown);
        QFETCH(bool, gridSnapped);
        if (showGrid.isValid())
            QSettings().setValue("modelShowGrid", showGrid);
        if (snapGrid.isValid())
            QSettings().setValue("modelGridSnap", snapGrid);

        auto* window = showNewWindow();
        // The widget's own title keeps the "[*]" placeholder, while the native window's title has
        // it resolved: to nothing when unmodified and to "*" when modified. The tests read the
        // native title to see what the user sees.
        QCOMPARE(window->windowTitle(), QString("Velmora - Untitled[*]"));
        QCOMPARE(window->windowHandle()->title(), QString("Velmora - Untitled"));
        QVERIFY(!window->isWindowModified());
        QCOMPARE(window->currentFileName(), QString("Untitled"));
        QCOMPARE(checkedToolModes(window), QStringList{"Selection Tool"});
        QCOMPARE(window->getDrawingMode(), SelectMode);
        QCOMPARE(window->getModel()->getDrawingMode(), SelectMode);
        // With this attribute, closing the window also deletes it, which the closing and quitting
        // tests observe through QPointer.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));

        QCOMPARE(findToolButton(window, "Show/Hide the grid")->isChecked(), gridShown);
        QCOMPARE(findToolButton(window, "Turn on/off snap to grid")->isChecked(), gridSnapped);
        QCOMPARE(window->getModel()->gridShown(), gridShown);
        QCOMPARE(window->getModel()->gridSnapped(), gridSnapped);
    }

    void titleShowsTheFileNameAndTheModifiedMarker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");

        QTest::newRow("untitled") << "Untitled" << "Velmora - Untitled";
        QTest::newRow("full path shows the file name only") << "/home/me/models/pump.velmora"
                                                            << "Velmora - pump.velmora";
        QTest::newRow("bare file name") << "pump.velmora" << "Velmora - pump.velmora";
        QTest::newRow("name with spaces and accents") << "/m/Kaffee Mühle.velmora"
                                                      << "Velmora - Kaffee Mühle.velmora";
    }

    // currentFileName() must return the name exactly as given, path included, while the title
    // shows just the last part. For "/home/me/models/pump.velmora" that is "Velmora -
    // pump.velmora", and "Velmora - pump.velmora*" once modified.
    void titleShowsTheFileNameAndTheModifiedMarker()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);

        auto* window = showNewWindow();
        window->setupWindow(name);
        QCOMPARE(window->currentFileName(), name);
        QCOMPARE(window->windowHandle()->title(), title);

        window->setModified(true);
        QCOMPARE(window->windowHandle()->title(), title + "*");
        QVERIFY(!window->windowIcon().isNull());

        // Clearing the flag must remove the marker again, so the title is compared with its first
        // form.
        window->setModified(false);
        QCOMPARE(window->windowHandle()->title(), title);
    }

    void addingAnElementMarksTheWindowModified()
    {
        auto* window = showNewWindow();
        QVERIFY(window->getModel()->addFunction(libQuend::Point(100, 100)));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->windowHandle()->title(), QString("Velmora - Untitled*"));
    }

    // The scene is made active before the model is read, so that the window's first activation
    // has no item to tell; from then on it must follow the window, both ways.
    void theSceneOfAnOpenedModelIsActiveWhileItsWindowIs()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("pair.velmora");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<velmora version=\"5\"><functionmodel>"
                   "<function x=\"40\" y=\"40\" functionality=\"Import\"/>"
                   "<function x=\"240\" y=\"40\" functionality=\"Store\"/>"
                   "</functionmodel></velmora>");
        // Closing flushes the text to disk; the window constructed next opens the same path and
        // must find the complete file.
        file.close();
        auto* window = new VelmoraWindow(nullptr, path);
        FunctionalModel* model = window->getModel();
        // Makes sure that both functions were read before first() is called, which may not be used
        // on an empty list.
        QCOMPARE(model->functionItems().size(), 2);
        const Function* function = model->functionItems().first();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A scene counts as active while a view showing it is in the active window, and an item
        // outside any panel follows its scene. Checking the model and a function separately
        // catches a scene that changes state without telling its items.
        QVERIFY(model->isActive());
        QVERIFY(function->isActive());

        // A second window takes the activation away, which must make the first scene inactive;
        // activating the first window again must reverse both.
        VelmoraWindow* other = showNewWindow();
        QVERIFY(other->isActiveWindow());
        QVERIFY(!model->isActive());
        QVERIFY(!function->isActive());

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(model->isActive());
        QVERIFY(function->isActive());
        QVERIFY(!other->getModel()->isActive());
    }

    // Whole lists are compared, so an added, removed or moved entry fails the test even if the
    // rest is intact. Other tests pick entries by position and rely on this order, for example
    // index 2 of "Tools" for "Draw Flows".
    void menusHoldTheirEntriesInOrder()
    {
        auto* window = showNewWindow();
        QStringList titles;
        for (QAction* action : window->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Tools", "Arrange", "Window", "Plugins", "Help"}));

        QCOMPARE(entries(findMenu(window, "File")),
                 (QStringList{"New", "Open...", "Open Recent File", "Save...", "Save As...", "Export...", "-",
                              "Configure...", "-", "Close", "Quit"}));
        QCOMPARE(entries(findMenu(window, "Edit")),
                 (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Duplicate", "-", "Select All"}));
        QCOMPARE(entries(findMenu(window, "View")),
                 (QStringList{"Zoom In", "Zoom Out", "Actual Size", "Fit Model", "-", "Show Problems"}));
        QCOMPARE(entries(findMenu(window, "Tools")),
                 (QStringList{"Selection Tool", "Draw Functions", "Draw Flows", "Remove"}));
        QCOMPARE(entries(findMenu(window, "Arrange")),
                 (QStringList{"Arrange Model", "Arrange Selection", "-", "Align Left", "Align Centre", "Align Right",
                              "Align Top", "Align Middle", "Align Bottom", "-", "Distribute Horizontally",
                              "Distribute Vertically"}));
        QCOMPARE(entries(findMenu(window, "Window")),
                 (QStringList{"Resize Workspace...", "Undo History", "-", "Pallet", "Dictionary", "Check"}));
        QCOMPARE(entries(findMenu(window, "Plugins")), (QStringList{"Manage Plugins...", "-"}));
        QCOMPARE(entries(findMenu(window, "Help")), (QStringList{"Key Guide", "Dictionary", "-", "About Velmora"}));
    }

    void actionsCarryTheirShortcuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");

        const QList<QPair<const char*, const char*>> table = {
            {"New", "Ctrl+N"},           {"Open...", "Ctrl+O"},      {"Save...", "Ctrl+S"},
            {"Save As...", "Ctrl+Alt+S"}, {"Export...", "Ctrl+E"},    {"Configure...", ""},
            {"Close", "Ctrl+W"},         {"Quit", "Ctrl+Q"},         {"Cut", "Ctrl+X"},
            {"Copy", "Ctrl+C"},          {"Paste", "Ctrl+V"},        {"Zoom In", "Ctrl++"},
            {"Zoom Out", "Ctrl+-"},      {"Actual Size", "Ctrl+0"},
            {"Selection Tool", "Ctrl+T"}, {"Draw Functions", "Ctrl+D"}, {"Draw Flows", "Ctrl+F"},
            {"Remove", "Ctrl+R"},
        };
        for (const auto& [text, shortcut] : table)
            QTest::newRow(text) << QString::fromLatin1(text) << QString::fromLatin1(shortcut);
    }

    void actionsCarryTheirShortcuts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        auto* window = showNewWindow();
        QAction* action = findAction(window, text);
        QVERIFY(action);
        // PortableText gives the same spelling on every platform and in every language, so the
        // table can hold plain strings such as "Ctrl+Alt+S".
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    }

    // The window is new and nothing has been copied or selected in it, so this covers the state of
    // the three actions at start only.
    void pasteIsGreyedOutWhileCutAndCopyAreEnabled()
    {
        auto* window = showNewWindow();
        QVERIFY(!findAction(window, "Paste")->isEnabled());
        QVERIFY(findAction(window, "Cut")->isEnabled());
        QVERIFY(findAction(window, "Copy")->isEnabled());
    }

    void toolBarHoldsTheToolModesAndButtons()
    {
        auto* window = showNewWindow();
        auto* toolBar = window->findChild<QToolBar*>();
        QVERIFY(toolBar);
        QCOMPARE(toolBar->windowTitle(), QString("Tools"));
        QCOMPARE(toolBar->iconSize(), QSize(16, 16));

        // The four tool modes are actions; the six buttons are widgets with their own tooltips.
        QStringList toolTips;
        for (QAction* action : toolBar->actions()) {
            // A tool bar creates a QToolButton for a plain action, but for an added widget the
            // action is a mere wrapper and this call returns the widget itself.
            QWidget* widget = toolBar->widgetForAction(action);
            auto* toolButton = qobject_cast<QToolButton*>(widget);
            // Being a QToolButton is not enough to tell the two kinds apart, since an added widget
            // may be one too. Only a button created for the action has that action as its default
            // action; for the others the tooltip is read from the widget.
            const bool showsAction = toolButton && toolButton->defaultAction() == action;
            toolTips << (showsAction ? action->toolTip() : widget->toolTip());
        }
        QCOMPARE(toolTips, (QStringList{"Selection Tool (Ctrl+T)", "Draw Functions (Ctrl+D)", "Draw Flows (Ctrl+F)",
                                        "Remove (Ctrl+R)", "Show/Hide the grid", "Turn on/off snap to grid",
                                        "Zooms in the view", "Zooms out the view", "Resets the view",
                                        "Redraws the current model"}));

        // An icon with no available sizes has no image to draw, as happens when its file was not
        // found. The redraw button is left out of the list because it carries text, which is
        // checked after the loop.
        for (const char* tip : {"Show/Hide the grid", "Turn on/off snap to grid", "Zooms in the view",
                                "Zooms out the view", "Resets the view"}) {
            QAbstractButton* button = findToolButton(window, QString::fromLatin1(tip));
            QVERIFY2(!button->icon().availableSizes().isEmpty(), tip);
        }
        QCOMPARE(findToolButton(window, "Redraws the current model")->text(), QString("Redraw"));
    }

    void toolModeShortcutsSwitchTheScene_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("mode");

        QTest::newRow("Ctrl+D draws functions") << int(Qt::Key_D) << "Draw Functions" << int(FunctionMode);
        QTest::newRow("Ctrl+F draws flows") << int(Qt::Key_F) << "Draw Flows" << int(FlowMode);
        QTest::newRow("Ctrl+R removes") << int(Qt::Key_R) << "Remove" << int(RemoveMode);
        QTest::newRow("Ctrl+T selects") << int(Qt::Key_T) << "Selection Tool" << int(SelectMode);
    }

    // The shortcuts need an active window, which showNewWindow() waits for. The mode is compared
    // in three places, the checked action, the window and its model, so a switch that reaches just
    // one of them is caught.
    void toolModeShortcutsSwitchTheScene()
    {
        QFETCH(int, key);
        QFETCH(QString, tool);
        QFETCH(int, mode);

        auto* window = showNewWindow();
        // Start from another tool so that every row is a real switch.
        QTest::keyClick(window, key == Qt::Key_T ? Qt::Key_F : Qt::Key_T, Qt::ControlModifier);

        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(checkedToolModes(window), QStringList{tool});
        QCOMPARE(int(window->getDrawingMode()), mode);
        QCOMPARE(int(window->getModel()->getDrawingMode()), mode);
    }

    void resetDrawingModeReturnsToTheSelectionTool()
    {
        auto* window = showNewWindow();
        // Leaves the selection tool first, and the next line confirms it; without this the reset
        // would have nothing to change and the test would pass for a reset that does nothing.
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(window->getModel()->getDrawingMode(), RemoveMode);
        window->resetDrawingMode();
        QCOMPARE(checkedToolModes(window), QStringList{"Selection Tool"});
        QCOMPARE(window->getModel()->getDrawingMode(), SelectMode);
    }

    void toolSwitchSendsThePluginEvent()
    {
        auto* window = showNewWindow();
        const std::vector<std::string>* log = loadRecorder(window);
        QVERIFY(log);
        // Events recorded while the plugin was being loaded are counted first and subtracted, so
        // the result covers the key press alone.
        const auto eventsBefore = std::count(log->begin(), log->end(), "1:Drawing Mode Changed");

        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        const auto events = std::count(log->begin(), log->end(), "1:Drawing Mode Changed") - eventsBefore;
        // One switch changes two actions (one checked, one unchecked); each change is announced.
        QCOMPARE(events, 2);
        window->removePlugin(recorderPath());
    }

    void gridButtonsToggleTheSceneWithoutTouchingTheSettings_data()
    {
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("settingsKey");
        QTest::newRow("grid display") << "Show/Hide the grid" << "modelShowGrid";
        QTest::newRow("grid snap") << "Turn on/off snap to grid" << "modelGridSnap";
    }

    // Clicks twice, so the check does not depend on the starting state. With the grid shown at
    // first, the flag goes from true to false and back to true, and the button's checked state
    // must match it after both clicks.
    void gridButtonsToggleTheSceneWithoutTouchingTheSettings()
    {
        QFETCH(QString, toolTip);
        QFETCH(QString, settingsKey);

        auto* window = showNewWindow();
        FunctionalModel* model = window->getModel();
        // Reads the model anew on every call, which is why it is a lambda and not a stored value.
        auto flag = [&] { return settingsKey == "modelShowGrid" ? model->gridShown() : model->gridSnapped(); };
        // Read after the window exists, so the comparison at the end is limited to what the clicks
        // do and would not notice anything written at start-up.
        const QVariant stored = QSettings().value(settingsKey);
        QAbstractButton* button = findToolButton(window, toolTip);
        const bool before = flag();

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(flag(), !before);
        QCOMPARE(button->isChecked(), !before);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(flag(), before);
        QCOMPARE(button->isChecked(), before);
        QCOMPARE(QSettings().value(settingsKey), stored);
    }

    // One step scales by 1.2, so two steps in give 1.2 × 1.2 = 1.44 and one step out returns to
    // 1.2. Floating-point rounding may leave a tiny difference, hence the fuzzy comparisons. The
    // menu actions must take the same steps as the buttons.
    void zoomButtonsZoomTheCanvas()
    {
        auto* window = showNewWindow();
        auto* canvas = window->findChild<Canvas*>();
        QTest::mouseClick(findToolButton(window, "Zooms in the view"), Qt::LeftButton);
        QTest::mouseClick(findToolButton(window, "Zooms in the view"), Qt::LeftButton);
        QCOMPARE(canvas->transform().m11(), 1.44);
        QTest::mouseClick(findToolButton(window, "Zooms out the view"), Qt::LeftButton);
        QVERIFY(qFuzzyCompare(canvas->transform().m22(), 1.2));
        QTest::mouseClick(findToolButton(window, "Resets the view"), Qt::LeftButton);
        QVERIFY(canvas->transform().isIdentity());

        findAction(window, "Zoom In")->trigger();
        QCOMPARE(canvas->transform().m11(), 1.2);
        findAction(window, "Actual Size")->trigger();
        QVERIFY(canvas->transform().isIdentity());
    }

    // Once with the canvas holding the focus, which zooms on "+" of its own: still one step.
    void zoomShortcutsZoomTheCanvasOneStep()
    {
        auto* window = showNewWindow();
        auto* canvas = window->findChild<Canvas*>();
        canvas->setFocus();
        // If the window's shortcut and the canvas both acted on this key, the scale would be 1.44
        // here instead of 1.2.
        QTest::keyClick(canvas, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(canvas->transform().m11(), 1.2);
        // The equals key must zoom in as well, so that the shortcut also works where "+" needs
        // Shift.
        QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(canvas->transform().m11(), 1.44);
        QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(canvas->transform().m11(), 1.2));
        QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(canvas->transform().isIdentity());
    }

    void toolsMenuSwitchesTheTool()
    {
        auto* window = showNewWindow();
        QMenu* tools = findMenu(window, "Tools");
        // Index 2 is "Draw Flows", after "Selection Tool" and "Draw Functions".
        tools->actions().at(2)->trigger();
        QCOMPARE(checkedToolModes(window), QStringList{"Draw Flows"});
        QCOMPARE(int(window->getModel()->getDrawingMode()), int(FlowMode));
        // The same actions as the tool bar's, so both always show the same tool.
        QVERIFY(window->findChild<QToolBar*>()->actions().contains(tools->actions().at(2)));
    }

    void closingAsksOnlyWhenModified_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stays");

        // Cancel is the telling answer for this row: if the window did ask, the question would be
        // recorded and the window would also stay open, failing both checks.
        QTest::newRow("unmodified closes without asking") << false << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("modified, answered Cancel, stays open") << true << int(QMessageBox::Cancel) << true << true;
        QTest::newRow("modified, answered Discard, closes") << true << int(QMessageBox::Discard) << true << false;
    }

    void closingAsksOnlyWhenModified()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, stays);

        // A QPointer turns null when its object is destroyed, so it can still be tested after the
        // close; a plain pointer would dangle.
        QPointer<VelmoraWindow> window = showNewWindow();
        window->getModel()->addFunction(libQuend::Point(50, 50));
        // Comes after adding the function, which marks the window modified by itself. The
        // unmodified row needs the flag cleared again, even though the model has content.
        window->setModified(modified);

        // Must exist before the key press, since the question is modal and the key press does not
        // return until it has been answered.
        ModalAnswerer answerer{QMessageBox::StandardButton(answer)};
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        // Closing merely schedules the deletion, so it has to be carried out before the QPointer
        // can show whether the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QString question = "File modified|Save the changes to \"Untitled\" before closing?";
        QCOMPARE(answerer.seen(), asked ? QStringList{question} : QStringList{});
        QCOMPARE(!window.isNull(), stays);
        // A cancelled close must lose nothing: the window is still visible, still marked as
        // modified and still holds the one function added above.
        if (stays) {
            QVERIFY(window->isVisible());
            QVERIFY(window->isWindowModified());
            QCOMPARE(window->getModel()->functionItems().size(), 1);
        }
    }

    void quitAsksEachModifiedWindowAndStopsAtTheFirstCancel()
    {
        QPointer<VelmoraWindow> plain = showNewWindow();
        QPointer<VelmoraWindow> first = showNewWindow();
        QPointer<VelmoraWindow> second = showNewWindow();
        first->setModified(true);
        second->setModified(true);

        {
            // Each answerer lives in its own block, so it is gone before the next one starts and
            // its record holds the questions of one quit attempt only. The state of the unmodified
            // window is not checked here, as it may or may not have been closed before the
            // refusal.
            ModalAnswerer answerer(QMessageBox::Cancel);
            findAction(plain, "Quit")->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Whichever modified window came first refused; the other was never reached.
            QCOMPARE(answerer.seen().size(), 1);
            QVERIFY(first && first->isVisible());
            QVERIFY(second && second->isVisible());
        }
        {
            ModalAnswerer answerer(QMessageBox::Discard);
            // Triggered from a modified window, which is known to have survived the cancelled
            // attempt; the unmodified one may already be gone.
            findAction(first, "Quit")->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Two questions for three windows: the unmodified one closes without asking.
            QCOMPARE(answerer.seen().size(), 2);
            QVERIFY(!plain);
            QVERIFY(!first);
            QVERIFY(!second);
        }
    }

    void floatingThePaletteShrinksIt()
    {
        auto* window = showNewWindow();
        QDockWidget* dock = nullptr;
        for (QDockWidget* candidate : window->findChildren<QDockWidget*>())
            if (candidate->windowTitle() == "Pallet")
                dock = candidate;
        QVERIFY(dock);
        QCOMPARE(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        // Well above the palette's own minimum, so the shrink shows in both directions.
        const QSize large = dock->minimumSizeHint() + QSize(400, 400);
        // The size is set while the palette is still docked, so that floating it has something to
        // shrink.
        dock->resize(large);

        dock->setFloating(true);
        QVERIFY(dock->width() < large.width());
        QVERIFY(dock->height() < large.height());
        // Floating asks for one by one pixel, and the minimum size hint limits that. With a hint
        // of 120 by 80 the dock starts from 520 by 480 and must end at exactly 120 by 80.
        QCOMPARE(dock->size(), QSize(1, 1).expandedTo(dock->minimumSizeHint()));
    }

    void dictionaryDocksOnTheRight()
    {
        auto* window = showNewWindow();
        QDockWidget* dock = nullptr;
        for (QDockWidget* candidate : window->findChildren<QDockWidget*>())
            if (candidate->windowTitle() == "Dictionary")
                dock = candidate;
        QVERIFY(dock);
        QVERIFY(dock->widget());
        QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        // Top and bottom are excluded, so the dictionary can be moved to the left side but not
        // above or below the canvas.
        QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    }

    void pluginMenusFollowTheDescriptions()
    {
        auto* window = showNewWindow();
        // One counter per callable, so that triggering an entry shows which callable ran and that
        // the others did not.
        int runs[4] = {0, 0, 0, 0};
        libQuend::Gui::Menu first("Analysis");
        first.addItem("Count", counting(&runs[0]));
        first.addItem("Check", counting(&runs[1]));
        libQuend::Gui::Menu second("Export");
        second.addItem("Report", counting(&runs[2]));
        second.addItem("Nothing", nullptr);
        std::vector<libQuend::Gui::Menu*> menus{&first, &second};

        window->recreatePluginMenu(&menus);
        // The repeated call must replace the entries of the first; if it appended, the list below
        // would hold "Analysis" and "Export" twice.
        window->recreatePluginMenu(&menus);
        QMenu* plugins = findMenu(window, "Plugins");
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-", "Analysis", "Export"}));
        // The fixed entry and the separator take positions 0 and 1, so the plugin menus start at
        // 2. This pointer is not used after the next rebuild, which may replace the submenu,
        // whereas the "Plugins" menu itself must remain the same object throughout.
        QMenu* analysis = plugins->actions().at(2)->menu();
        QCOMPARE(entries(analysis), (QStringList{"Count", "Check"}));

        analysis->actions().at(1)->trigger();
        QCOMPARE(runs[0], 0);
        QCOMPARE(runs[1], 1);
        QCOMPARE(runs[2], 0);
        // An entry without a callable does nothing.
        plugins->actions().at(3)->menu()->actions().at(1)->trigger();

        std::vector<libQuend::Gui::Menu*> shorter{&second};
        window->recreatePluginMenu(&shorter);
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-", "Export"}));

        // A null list is valid input and means no plugin menus; the fixed entry and the separator
        // stay.
        window->recreatePluginMenu(nullptr);
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-"}));
    }

    // The entry rebuilds the menu that contains it while its own action is still being triggered.
    // Destroying that action on the spot would pull it away beneath the running call, so the test
    // checks that the call returns normally and the new menu works.
    void pluginEntryMayRebuildThePluginMenu()
    {
        auto* window = showNewWindow();
        auto menus = std::make_shared<std::vector<libQuend::Gui::Menu*>>();
        libQuend::Gui::Menu menu("Tools");
        int runs = 0;
        menu.addItem("Rebuild", new libQuend::CallableFunctionPointer0<bool>([&] {
                         ++runs;
                         window->recreatePluginMenu(menus.get());
                         return true;
                     }));
        menus->push_back(&menu);
        window->recreatePluginMenu(menus.get());

        QMenu* plugins = findMenu(window, "Plugins");
        plugins->actions().at(2)->menu()->actions().at(0)->trigger();
        // Carries out any deletion that the rebuild postponed, so that the second trigger runs
        // against what is really left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(runs, 1);
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-", "Tools"}));
        // Looks the entry up again from the "Plugins" menu instead of keeping the earlier action,
        // because the rebuild may have replaced it. This run rebuilds the menu once more.
        plugins->actions().at(2)->menu()->actions().at(0)->trigger();
        QCOMPARE(runs, 2);
    }

    void loadedPluginShowsItsMenuAndTakesItAway()
    {
        auto* window = showNewWindow();
        const std::vector<std::string>* log = loadRecorder(window);
        QVERIFY(log);
        QMenu* plugins = findMenu(window, "Plugins");
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-", "Recorder"}));

        plugins->actions().at(2)->menu()->actions().at(0)->trigger();
        // The callable behind the menu entry lives in the plugin, so a "Mark" in its log shows
        // that the click passed from the window into the library. The log is read before the
        // plugin is removed.
        QCOMPARE(std::count(log->begin(), log->end(), "Mark"), 1);

        window->removePlugin(recorderPath());
        QCOMPARE(entries(plugins), (QStringList{"Manage Plugins...", "-"}));
    }

    void pathMenuOpensTheChosenFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("the file's own entry does nothing") << "/srv/ab/b/pump.velmora" << "pump.velmora"
                                                           << QStringList{};
        // The letter "b" also occurs at the end of "ab", so cutting the path at the first match
        // would open "/srv/ab". The expected "/srv/ab/b" requires the folder to be found by the
        // entry's place in the path.
        QTest::newRow("innermost folder") << "/srv/ab/b/pump.velmora" << "b" << QStringList{"/srv/ab/b"};
        QTest::newRow("folder whose name occurs earlier in the path")
            << "/srv/b/ab/b/pump.velmora" << "ab" << QStringList{"/srv/b/ab"};
        QTest::newRow("outermost folder") << "/srv/ab/b/pump.velmora" << "srv" << QStringList{"/srv"};
        QTest::newRow("root entry opens the root") << "/srv/ab/b/pump.velmora" << "/" << QStringList{"/"};
    }

    void pathMenuOpensTheChosenFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(QStringList, opened);

        auto* window = showNewWindow();
        window->setupWindow(file);
        FolderOpener opener;
        // Diverts file URLs from the desktop to the local receiver, so no file manager opens and
        // the requested folder can be compared.
        QDesktopServices::setUrlHandler("file", &opener, "openFolder");

        QStringList shownEntries;
        QTimer chooser;
        // The popup keeps the event call below from returning, so the choice has to come from a
        // timer that fires inside the popup's own event loop. It polls every 10 ms and does
        // nothing until a menu is showing.
        connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the key press, so that the choice is made once even if the key press
            // lets further timer events through.
            chooser.stop();
            shownEntries = entries(menu);
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    menu->setActiveAction(action);
            // Return triggers the active entry and closes the menu, which lets the waiting event
            // call finish.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        chooser.start(10);

        // Control is held down while the drag event is delivered and released afterwards, so the
        // modifier does not carry over into later input.
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        QEvent iconDrag(QEvent::IconDrag);
        QVERIFY(QCoreApplication::sendEvent(window, &iconDrag));
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
        // Removed ahead of the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler tied to a receiver that is going out of scope.
        QDesktopServices::unsetUrlHandler("file");

        QCOMPARE(shownEntries.first(), QString("pump.velmora"));
        QCOMPARE(shownEntries.last(), QString("/"));
        QCOMPARE(opener.opened, opened);
    }

private:
    // Creates an untitled window from an empty file name, shows it and waits for activation, which
    // shortcuts and focus depend on. The caller must not delete it: it goes away when closed or in
    // cleanup(). A failed activation gives a warning only, since QVERIFY contains a bare return
    // and cannot be used in a function that returns a value.
    VelmoraWindow* showNewWindow()
    {
        auto* window = new VelmoraWindow(nullptr, QString());
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("window did not become active");
        return window;
    }

    // The directory macro must expand to a string literal, as it is joined with the file name at
    // compile time. Loading, removing and symbol lookup all use this one path, so they refer to
    // the same plugin.
    static QString recorderPath()
    {
        return QStringLiteral(VELMORA_FIXTURE_PLUGIN_DIR "/libvelmora_recorder.so");
    }

    // Loads the recording fixture plugin into the window; its log of what it received.
    static const std::vector<std::string>* loadRecorder(VelmoraWindow* window)
    {
        window->addPlugin(recorderPath());
        using LogFunction = const std::vector<std::string>* (*)();
        // Looked up after addPlugin(), so the library is already loaded and its log function
        // returns the log that the window's plugin instance writes to. If the symbol cannot be
        // resolved the result is null, which the callers check before reading.
        auto logFunction = reinterpret_cast<LogFunction>(QLibrary::resolve(recorderPath(), "velmora_recorder_log"));
        return logFunction ? logFunction() : nullptr;
    }
};

// Supplies main() with the application object that the widgets need. The moc output has to be
// included below, because the Q_OBJECT classes are defined in this source file and not in a
// header, and it needs their full definitions.
QTEST_MAIN(TestVelmoraWindow)
#include "tst_velmorawindow.moc"
