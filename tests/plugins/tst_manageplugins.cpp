// The plugin manager dialog and the plugin menus of real editor windows, with the sample
// plugin and the fixture plugins loaded through the real loader.
#include "plugins/manageplugins.h"

#include "app/velmorawindow.h"
#include "scene/functionalmodel.h"

#include "plugintestsupport.h"
#include "support/velmorawindows.h"

#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>

#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <dlfcn.h>

namespace {

const QString StatisticsPath = QStringLiteral(VELMORA_STATISTICS_PLUGIN);
const QString FixtureDir = QStringLiteral(FIXTURE_PLUGIN_DIR);
// Built from FixtureDir, so it must stay below it: constants of one source file are initialised in
// the order they are written.
const QString RecorderPath = FixtureDir + "/libvelmora_recorder.so";

// What the recorder fixture has seen, read from the loaded library itself.
std::vector<std::string> recorderLog()
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so asking for
    // the log cannot load the recorder by accident. When it is not loaded, the log counts as
    // empty.
    void* handle = dlopen(RecorderPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return {};
    using LogFunction = const std::vector<std::string>* (*)();
    auto log = reinterpret_cast<LogFunction>(dlsym(handle, "velmora_recorder_log"));
    // The log belongs to the library, so it is copied before dlclose gives up the handle that
    // keeps the library loaded.
    std::vector<std::string> copy = log ? *log() : std::vector<std::string>();
    dlclose(handle);
    return copy;
}

long countOf(const std::vector<std::string>& log, const std::string& entry)
{
    return std::count(log.begin(), log.end(), entry);
}

// Answers the next file dialog with a path, or cancels it for an empty one.
void answerFileDialog(const QString& path, QString* directorySeen = nullptr, QString* captionSeen = nullptr)
{
    // Captures by value because the lambda runs later from the event loop, when this function has
    // returned. The two output pointers must therefore stay valid until the dialog has been
    // answered.
    PluginTest::answerNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        if (directorySeen)
            *directorySeen = dialog->directory().absolutePath();
        if (captionSeen)
            *captionSeen = dialog->windowTitle();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Callers pass full paths, so the folder in which the dialog opened does not affect which
        // file is chosen.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
    });
}

libQuend::PluginManager* pluginsOf(VelmoraWindow* window)
{
    return window->getModel()->getPluginManager();
}

QMenu* pluginsMenu(VelmoraWindow* window)
{
    // The & that marks a keyboard shortcut is removed before comparing. text() returns a copy, so
    // the action keeps its own label.
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->text().remove('&') == "Plugins")
            return action->menu();
    return nullptr;
}

// The Plugins menu as text: submenus as "Name: entry, entry".
QStringList pluginMenuShape(VelmoraWindow* window)
{
    // Lets a test compare a whole menu at once. With only the recorder loaded the result is
    // "Manage Plugins...", "--", "Recorder: Mark", so a wrong order or a doubled submenu shows up
    // as a plain difference in the list.
    QStringList shape;
    for (QAction* action : pluginsMenu(window)->actions()) {
        if (action->isSeparator()) {
            shape << "--";
        } else if (QMenu* submenu = action->menu()) {
            QStringList entries;
            for (QAction* entry : submenu->actions())
                entries << entry->text();
            shape << submenu->title() + ": " + entries.join(", ");
        } else {
            shape << action->text();
        }
    }
    return shape;
}

// Compares titles and texts exactly, with no & removed, and returns the first match. It gives null
// when the menu or the entry does not exist, which callers can use to check that a plugin added
// its menu.
QAction* pluginEntry(VelmoraWindow* window, const QString& menu, const QString& entry)
{
    for (QAction* action : pluginsMenu(window)->actions())
        if (action->menu() && action->menu()->title() == menu)
            for (QAction* item : action->menu()->actions())
                if (item->text() == entry)
                    return item;
    return nullptr;
}

// Joins both columns of each top-level row as "name @ location". Detail rows below a plugin are
// left out.
QStringList topRows(const QTreeWidget* tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0) + " @ " + tree->topLevelItem(i)->text(1);
    return rows;
}

} // namespace

// Every test starts with a fresh editor window from init(). Plugins come in either directly
// through addPlugin or through the dialog's load button, and the results are read from the tree,
// the plugin manager and the Plugins menu, which have to agree.
class TestManagePlugins : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formShowsItsControls();
    void loadPlugin_data();
    void loadPlugin();
    void loadStartsInThePluginFolder();
    void twoPluginsWithTheirDetails();
    void detailRowsCannotBeSelected();
    void unloadSelectedPlugin();
    void unloadWithNothingSelectedOnlyRefreshes();
    void menusRebuiltWithoutDuplicates();
    void manageCommandOpensTheDialog();
    void pluginWindowDocksIntoItsEditorWindow();
    void toolChangesReachThePluginWindow();
    void twoWindowsKeepTheirPluginsApart();
    void modelFileLoadsItsPluginIntoItsWindowOnly();
    void editorWindowClosedWithPluginWindowOpen();

private:
    ManagePlugins* openDialog(VelmoraWindow* window);
    QTreeWidget* tree(ManagePlugins* dialog) const { return dialog->findChild<QTreeWidget*>("treePlugins"); }
    QPushButton* button(ManagePlugins* dialog, const char* name) const
    {
        return dialog->findChild<QPushButton*>(name);
    }

    // A QPointer, because a test may close the window itself; it then reads as null and the delete
    // in cleanup() does nothing.
    QPointer<VelmoraWindow> m_window;
    // Further widgets that cleanup() has to delete, in the order they were added. Entries whose
    // widget has already gone are null and do no harm.
    QList<QPointer<QWidget>> m_owned;
};

void TestManagePlugins::init()
{
    m_window = new VelmoraWindow(nullptr, QString());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestManagePlugins::cleanup()
{
    for (const QPointer<QWidget>& widget : m_owned)
        delete widget.data();
    m_owned.clear();
    delete m_window.data();
    // Waits with the event loop running, so widgets that delete themselves later can go before a
    // leftover one is reported as a failure.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The dialog gets no Qt parent, so nothing else would delete it and it is recorded in m_owned.
// show() is used instead of exec(), so the call returns and the test can go on driving the dialog.
ManagePlugins* TestManagePlugins::openDialog(VelmoraWindow* window)
{
    auto* dialog = new ManagePlugins(window);
    m_owned << dialog;
    dialog->show();
    return dialog;
}

void TestManagePlugins::formShowsItsControls()
{
    ManagePlugins* dialog = openDialog(m_window);
    QCOMPARE(dialog->objectName(), QStringLiteral("dialogManagePlugins"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Manage Plugins"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->parent(), nullptr);
    QCOMPARE(button(dialog, "buttonLoadPlugin")->text(), QStringLiteral("Load Plugin..."));
    QCOMPARE(button(dialog, "buttonUnloadPlugin")->text(), QStringLiteral("Unload Plugin"));
    QCOMPARE(button(dialog, "buttonClose")->text(), QStringLiteral("Close"));
    QTreeWidget* plugins = tree(dialog);
    QCOMPARE(plugins->columnCount(), 2);
    QCOMPARE(plugins->headerItem()->text(0), QString());
    QCOMPARE(plugins->headerItem()->text(1), QString());

    // Left to right: load, unload, close.
    QVERIFY(button(dialog, "buttonLoadPlugin")->x() < button(dialog, "buttonUnloadPlugin")->x());
    QVERIFY(button(dialog, "buttonUnloadPlugin")->x() < button(dialog, "buttonClose")->x());

    QTest::mouseClick(button(dialog, "buttonClose"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TestManagePlugins::loadPlugin_data()
{
    QTest::addColumn<bool>("statisticsLoadedBefore");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("warning");

    const QString statisticsRow = "Model Statistics @ " + StatisticsPath;
    const QString refused = "Load Plugin|A plugin with that location has already been loaded!";

    QTest::newRow("a plugin file is loaded and listed")
        << false << StatisticsPath << QStringList{statisticsRow} << QStringList{} << QString();
    // An empty answer makes answerFileDialog cancel. The plugin loaded beforehand must still be
    // listed, and no box may appear.
    QTest::newRow("cancel changes nothing") << true << QString() << QStringList{statisticsRow} << QStringList{} << QString();
    QTest::newRow("the same path again is refused")
        << true << StatisticsPath << QStringList{statisticsRow} << QStringList{refused} << QString();
    // "link" is a marker and not a path. The test replaces it with a symbolic link in its
    // temporary folder, so the refusal has to recognise the same file under another name.
    QTest::newRow("the same file through a link is refused")
        << true << "link" << QStringList{statisticsRow} << QStringList{refused} << QString();
    QTest::newRow("a library that is no plugin: silent, reason on the diagnostics")
        << false << FixtureDir + "/libvelmora_notaplugin.so" << QStringList{} << QStringList{}
        << "is not a Velmora plugin";
    QTest::newRow("a plugin of another interface version: silent, reason on the diagnostics")
        << false << FixtureDir + "/libvelmora_wrongabi.so" << QStringList{} << QStringList{}
        << "was built for plugin interface 42";
}

void TestManagePlugins::loadPlugin()
{
    QFETCH(bool, statisticsLoadedBefore);
    QFETCH(QString, answer);
    QFETCH(QString, warning);

    if (statisticsLoadedBefore)
        m_window->addPlugin(StatisticsPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (answer == "link") {
        answer = dir.filePath("statistics-link.so");
        QVERIFY(QFile::link(StatisticsPath, answer));
    }
    // ignoreMessage also fails the test when the expected warning does not arrive, so this line
    // checks the reason as well as keeping it out of the output. The text is escaped because it is
    // meant literally and not as a pattern.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));

    ManagePlugins* dialog = openDialog(m_window);
    // Must exist before the click so that it sees every box the load opens. It reacts to message
    // boxes only, which leaves the file dialog to answerFileDialog.
    PluginTest::MessageBoxWatcher boxes;
    QString caption;
    // Set up first, because the click does not return until the file dialog is closed.
    answerFileDialog(answer, nullptr, &caption);
    QTest::mouseClick(button(dialog, "buttonLoadPlugin"), Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("Load plugin"));
    QTEST(boxes.seen(), "boxes");
    QTEST(topRows(tree(dialog)), "rows");
    // The tree has to show as many plugins as the manager holds, also after a cancelled or refused
    // load.
    QCOMPARE(int(pluginsOf(m_window)->getPlugins().size()), tree(dialog)->topLevelItemCount());
}

void TestManagePlugins::loadStartsInThePluginFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings().setValue("pluginDirectory", dir.path());
    ManagePlugins* dialog = openDialog(m_window);
    QString folder;
    // The empty path cancels the dialog, so only the folder it opened in is recorded and no plugin
    // is loaded.
    answerFileDialog(QString(), &folder);
    dialog->loadPlugin();
    // Removed before the comparison: a failing check returns at once and would otherwise leave the
    // setting behind for later tests.
    QSettings().remove("pluginDirectory");
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
}

void TestManagePlugins::twoPluginsWithTheirDetails()
{
    m_window->addPlugin(RecorderPath);
    m_window->addPlugin(StatisticsPath);
    ManagePlugins* dialog = openDialog(m_window);

    QTreeWidget* plugins = tree(dialog);
    // Rows follow the order of loading. Sorted by name, Model Statistics would come before
    // Recorder.
    QCOMPARE(topRows(plugins), QStringList({"Recorder @ " + RecorderPath, "Model Statistics @ " + StatisticsPath}));
    const QList<QStringList> details[] = {
        {{"Name", "Recorder"},
         {"Description", "Records events"},
         {"Author", "Velmora tests"},
         {"Version", "1.0"},
         {"Location", RecorderPath}},
        {{"Name", "Model Statistics"},
         {"Description", "Counts functions and flows by kind and writes an HTML report of the model"},
         {"Author", "Velmora"},
         {"Version", "1.0"},
         {"Location", StatisticsPath}},
    };
    for (int top = 0; top < 2; ++top) {
        QTreeWidgetItem* plugin = plugins->topLevelItem(top);
        QCOMPARE(plugin->childCount(), 5);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(QStringList({plugin->child(row)->text(0), plugin->child(row)->text(1)}), details[top][row]);
    }
}

void TestManagePlugins::detailRowsCannotBeSelected()
{
    m_window->addPlugin(StatisticsPath);
    ManagePlugins* dialog = openDialog(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTreeWidget* plugins = tree(dialog);
    QTreeWidgetItem* top = plugins->topLevelItem(0);
    // A row inside a collapsed item has no place on screen, so without this the click below would
    // have no rectangle to aim at.
    top->setExpanded(true);
    QTreeWidgetItem* detail = top->child(2);
    // Being enabled is the only flag, so the row looks normal but is neither selectable nor
    // editable.
    QCOMPARE(detail->flags(), Qt::ItemIsEnabled);

    QTest::mouseClick(plugins->viewport(), Qt::LeftButton, {}, plugins->visualItemRect(detail).center());
    QVERIFY(plugins->selectedItems().isEmpty());
    // Shows that clicks reach the tree at all; without this second click, the empty selection
    // above could simply mean that the first one missed.
    QTest::mouseClick(plugins->viewport(), Qt::LeftButton, {}, plugins->visualItemRect(top).center());
    QCOMPARE(plugins->selectedItems(), QList<QTreeWidgetItem*>{top});
}

void TestManagePlugins::unloadSelectedPlugin()
{
    m_window->addPlugin(RecorderPath);
    m_window->addPlugin(StatisticsPath);
    ManagePlugins* dialog = openDialog(m_window);
    QTreeWidget* plugins = tree(dialog);
    // Row 1 is Statistics, the second plugin loaded. Picking the last of two rows also shows that
    // unloading goes by the selection and not just by the first row.
    plugins->topLevelItem(1)->setSelected(true);

    QTest::mouseClick(button(dialog, "buttonUnloadPlugin"), Qt::LeftButton);

    QCOMPARE(topRows(plugins), QStringList{"Recorder @ " + RecorderPath});
    // The plugin has to leave the manager and not only the list, and its submenu must go while the
    // recorder's stays.
    QCOMPARE(pluginsOf(m_window)->getPlugin(StatisticsPath.toStdString()), nullptr);
    QCOMPARE(pluginMenuShape(m_window), QStringList({"Manage Plugins...", "--", "Recorder: Mark"}));
}

void TestManagePlugins::unloadWithNothingSelectedOnlyRefreshes()
{
    ManagePlugins* dialog = openDialog(m_window);
    // Loaded behind the dialog's back: the list catches up, nothing is unloaded.
    m_window->addPlugin(StatisticsPath);
    // The dialog does not follow changes made elsewhere, so its list is still empty here. The
    // unload button then refreshes it even though nothing is selected.
    QCOMPARE(tree(dialog)->topLevelItemCount(), 0);
    QTest::mouseClick(button(dialog, "buttonUnloadPlugin"), Qt::LeftButton);
    QCOMPARE(topRows(tree(dialog)), QStringList{"Model Statistics @ " + StatisticsPath});
    QVERIFY(pluginsOf(m_window)->getPlugin(StatisticsPath.toStdString()));
}

void TestManagePlugins::menusRebuiltWithoutDuplicates()
{
    // The menu of a window without plugins ends in the separator, and plugin submenus are added
    // after it.
    QCOMPARE(pluginMenuShape(m_window), QStringList({"Manage Plugins...", "--"}));

    ManagePlugins* dialog = openDialog(m_window);
    answerFileDialog(StatisticsPath);
    dialog->loadPlugin();
    answerFileDialog(RecorderPath);
    dialog->loadPlugin();
    const QStringList both{"Manage Plugins...", "--", "Statistics: Show Statistics, Summary..., Save Report...",
                           "Recorder: Mark"};
    QCOMPARE(pluginMenuShape(m_window), both);

    // Unloading and loading again gives the same menu, not a second copy of it.
    tree(dialog)->topLevelItem(1)->setSelected(true);
    dialog->unloadPlugin();
    answerFileDialog(RecorderPath);
    dialog->loadPlugin();
    QCOMPARE(pluginMenuShape(m_window), both);

    // The log lives in the loaded library and may already hold marks, so the test compares the
    // count before and after instead of expecting a fixed number.
    const long marksBefore = countOf(recorderLog(), "Mark");
    QAction* mark = pluginEntry(m_window, "Recorder", "Mark");
    QVERIFY(mark);
    mark->trigger();
    QCOMPARE(countOf(recorderLog(), "Mark"), marksBefore + 1);
}

void TestManagePlugins::manageCommandOpensTheDialog()
{
    QAction* manage = pluginsMenu(m_window)->actions().value(0);
    QVERIFY(manage);
    QCOMPARE(manage->text(), QStringLiteral("Manage Plugins..."));
    manage->trigger();

    QPointer<ManagePlugins> dialog;
    // The assignment is repeated on every try until a modal ManagePlugins appears. The inner
    // brackets keep the macro argument together and show that an assignment is meant.
    QTRY_VERIFY((dialog = qobject_cast<ManagePlugins*>(QApplication::activeModalWidget())));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), nullptr);
    QTest::mouseClick(button(dialog, "buttonClose"), Qt::LeftButton);
    // Made afresh for every command, it goes when closed.
    QTRY_VERIFY(dialog.isNull());
}

void TestManagePlugins::pluginWindowDocksIntoItsEditorWindow()
{
    m_window->addPlugin(StatisticsPath);
    QAction* show = pluginEntry(m_window, "Statistics", "Show Statistics");
    QVERIFY(show);
    const QList<QDockWidget*> before = m_window->findChildren<QDockWidget*>();
    show->trigger();

    QList<QDockWidget*> docks = m_window->findChildren<QDockWidget*>();
    // The editor window has docks of its own, so those present before the command are taken away
    // and what remains must be the plugin's single window.
    for (QDockWidget* existing : before)
        docks.removeAll(existing);
    QCOMPARE(docks.size(), 1);
    QDockWidget* dock = docks.first();
    QCOMPARE(dock->windowTitle(), QStringLiteral("Model Statistics"));
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
}

void TestManagePlugins::toolChangesReachThePluginWindow()
{
    m_window->addPlugin(StatisticsPath);
    pluginEntry(m_window, "Statistics", "Show Statistics")->trigger();
    QListWidget* log = nullptr;
    for (QDockWidget* dock : m_window->findChildren<QDockWidget*>())
        if (dock->windowTitle() == "Model Statistics")
            log = dock->findChild<QListWidget*>();
    QVERIFY(log);
    // The log may already hold rows, so the checks below look only at those added after this
    // point.
    const int rowsBefore = log->count();

    QAction* drawFunctions = findAction(m_window, QStringLiteral("Draw Functions"));
    QVERIFY(drawFunctions);
    drawFunctions->trigger();

    // The window announces the change (once per tool action that changed state); every
    // announcement is logged, in order.
    QVERIFY(log->count() > rowsBefore);
    // Numbers are expected to start at 1 with the first new row: with rowsBefore at 2, row 2 must
    // read "Event 1" and row 3 "Event 2". The number of new rows is left open, but there must be
    // at least one.
    for (int row = rowsBefore; row < log->count(); ++row)
        QCOMPARE(log->item(row)->text(), QString("Event %1: Drawing Mode Changed").arg(row - rowsBefore + 1));
}

void TestManagePlugins::twoWindowsKeepTheirPluginsApart()
{
    QPointer<VelmoraWindow> second = new VelmoraWindow(nullptr, QString());
    // Recorded before its dialog, so cleanup() deletes this window first and the dialog has to
    // outlive it for a moment.
    m_owned << second.data();
    second->show();

    ManagePlugins* dialog = openDialog(second);
    answerFileDialog(StatisticsPath);
    dialog->loadPlugin();
    pluginEntry(second, "Statistics", "Show Statistics")->trigger();

    QCOMPARE(pluginsOf(m_window)->getPlugins().size(), std::size_t(0));
    QCOMPARE(pluginMenuShape(m_window), QStringList({"Manage Plugins...", "--"}));
    QCOMPARE(pluginsOf(second)->getPlugins().size(), std::size_t(1));
    // Three entries: the manage command, the separator and the Statistics submenu. The first
    // window's menu must still have just the first two.
    QCOMPARE(pluginMenuShape(second).size(), 3);
    const auto isStatistics = [](QDockWidget* dock) { return dock->windowTitle() == "Model Statistics"; };
    const QList<QDockWidget*> firstDocks = m_window->findChildren<QDockWidget*>();
    const QList<QDockWidget*> secondDocks = second->findChildren<QDockWidget*>();
    QVERIFY(std::none_of(firstDocks.begin(), firstDocks.end(), isStatistics));
    QCOMPARE(std::count_if(secondDocks.begin(), secondDocks.end(), isStatistics), 1);
}

void TestManagePlugins::modelFileLoadsItsPluginIntoItsWindowOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString modelPath = dir.filePath("with-statistics.velmora");
    QFile model(modelPath);
    QVERIFY(model.open(QIODevice::WriteOnly));
    // The file names its plugin without a folder or suffix, so the loader has to find the library
    // through the pluginDirectory setting stored below.
    model.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<velmora version=\"5\">\n"
                "    <plugin name=\"velmora_statistics\"/>\n"
                "    <functionmodel width=\"500\" height=\"500\">\n"
                "        <function x=\"20\" y=\"40\" functionality=\"Import\"/>\n"
                "    </functionmodel>\n"
                "</velmora>\n");
    model.close();
    // Has to be stored before the window is constructed, because the model file and the plugin it
    // names are loaded during construction. That is also why the setting can be removed right
    // after.
    QSettings().setValue("pluginDirectory", QFileInfo(StatisticsPath).absolutePath());

    // Watches before the file is opened, so a complaint about the model or its plugin is recorded
    // and fails the check below instead of blocking the test.
    PluginTest::MessageBoxWatcher boxes;
    QPointer<VelmoraWindow> opened = new VelmoraWindow(nullptr, modelPath);
    m_owned << opened.data();
    QSettings().remove("pluginDirectory");

    QVERIFY(boxes.seen().isEmpty());
    const std::list<libQuend::ManagedPlugin*> loaded = pluginsOf(opened)->getPlugins();
    QCOMPARE(loaded.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(loaded.front()->getName()), QStringLiteral("Model Statistics"));
    // Index 2 is the first place after the separator. value() gives an empty string when the
    // submenu is missing, so the test fails with a readable difference.
    QCOMPARE(pluginMenuShape(opened).value(2), QStringLiteral("Statistics: Show Statistics, Summary..., Save Report..."));
    // The window that was already open is left alone.
    QVERIFY(pluginsOf(m_window)->getPlugins().empty());
    QCOMPARE(pluginMenuShape(m_window), QStringList({"Manage Plugins...", "--"}));
}

void TestManagePlugins::editorWindowClosedWithPluginWindowOpen()
{
    m_window->addPlugin(StatisticsPath);
    pluginEntry(m_window, "Statistics", "Show Statistics")->trigger();
    ManagePlugins* dialog = openDialog(m_window);
    QPointer<QDockWidget> dock;
    for (QDockWidget* candidate : m_window->findChildren<QDockWidget*>())
        if (candidate->windowTitle() == "Model Statistics")
            dock = candidate;
    QVERIFY(dock);

    PluginTest::MessageBoxWatcher boxes;
    // close() returning true means that the window accepted the close. Its deletion may come later
    // from the event loop, so the next line waits for it.
    QVERIFY(m_window->close());
    QTRY_VERIFY(m_window.isNull());
    // The dock lives inside the editor window and has to be destroyed with it, even though it was
    // floating and opened by a plugin.
    QVERIFY(dock.isNull());
    // The dialog of a window that is gone closes rather than reach into it.
    QVERIFY(!dialog->isVisible());
    // Called by hand on a dialog whose window has gone: it must end with an empty list instead of
    // asking the deleted window for its plugins.
    dialog->refreshPluginList();
    QCOMPARE(tree(dialog)->topLevelItemCount(), 0);
    QVERIFY(boxes.seen().isEmpty());
}

VELMORA_PLUGINS_TEST_MAIN(TestManagePlugins)
#include "tst_manageplugins.moc"
