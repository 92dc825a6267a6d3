// The host services as a plugin reaches them, with plain main windows standing in for the
// editor's window.
#include "plugins/guiinterface.h"
#include "plugins/window.h"

#include "plugintestsupport.h"

#include <libQuend/gui/button.h>
#include <libQuend/gui/listbox.h>
#include <libQuend/gui/menu.h>
#include <libQuend/gui/webbrowser.h>
#include <libQuend/gui/window.h>

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

// Records what reaches the window's plugin-menu rebuild.
class MenuWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Borrowed from the GuiInterface that called the rebuild. The tests use it to compare
    // addresses, while the names are copied into lastNames and stay readable after the menus
    // change.
    std::vector<libQuend::Gui::Menu*>* lastMenus = nullptr;
    QStringList lastNames;
    int rebuilds = 0;

    // The returned function holds a bare pointer to this window, so it may be called only while
    // the window lives. servicesOutliveTheirMainWindow relies on GuiInterface keeping to that
    // rule.
    GuiInterface::MenuRebuild menuRebuild()
    {
        return [this](std::vector<libQuend::Gui::Menu*>* menus) { recreatePluginMenu(menus); };
    }

    // A null list still counts as a rebuild and leaves lastNames empty. The names are cleared
    // first, so they describe the latest call and not a sum of several.
    void recreatePluginMenu(std::vector<libQuend::Gui::Menu*>* menus)
    {
        ++rebuilds;
        lastMenus = menus;
        lastNames.clear();
        if (menus)
            for (const libQuend::Gui::Menu* menu : *menus)
                lastNames << QString::fromStdString(menu->getName());
    }
};

// The tests call GuiInterface through the library's types, as a plugin would, and cast back to
// Gui::Window where they need the Qt dock behind it.
class TestGuiInterface : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxShowsTitleAndText();
    void saveDialog_data();
    void saveDialog();
    void createdWindowDocksIntoItsMainWindow();
    void createdWidgetsAreTheHostKinds();
    void destroyOperationsIgnoreNull();
    void syncMenusRebuildsOnlyItsWindow();
    void servicesOutliveTheirMainWindow();

    void cleanup();
};

// QTRY_VERIFY keeps the event loop running while it waits, which gives pending deletions the
// chance to happen before the check gives up.
void TestGuiInterface::cleanup()
{
    // Web views hand their render widget to deleteLater.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestGuiInterface::messageBoxShowsTitleAndText()
{
    QMainWindow main;
    GuiInterface gui(&main);
    QString title;
    QString text;
    int buttons = 0;
    // Set up before the call because messageBox blocks until the box is closed. The lambda may
    // capture locals by reference, since it runs while this function is still waiting inside that
    // call.
    PluginTest::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The & and <2> must arrive unchanged, so a title or text that was escaped or stripped on the
    // way would fail the comparison.
    gui.messageBox("Statistics", "3 functions & <2> flows");
    QCOMPARE(title, QStringLiteral("Statistics"));
    QCOMPARE(text, QStringLiteral("3 functions & <2> flows"));
    QCOMPARE(buttons, 1);
}

void TestGuiInterface::saveDialog_data()
{
    QTest::addColumn<bool>("accept");

    QTest::newRow("a typed name comes back as a path in the start folder") << true;
    QTest::newRow("cancel gives an empty path") << false;
}

void TestGuiInterface::saveDialog()
{
    QFETCH(bool, accept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMainWindow main;
    GuiInterface gui(&main);
    QString caption;
    QString startFolder;
    PluginTest::answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        if (accept) {
            // This is the object name Qt gives the name field of its own file dialog, so the test
            // depends on the dialog being Qt's widget and not the platform's.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            // A bare file name is enough: the dialog resolves it against its start folder, and the
            // absolute path built from that folder is expected back.
            name->setText("report.html");
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
        } else {
            dialog->reject();
        }
    });
    const std::string chosen = gui.saveDialog("Save report", dir.path().toStdString());

    QCOMPARE(caption, QStringLiteral("Save report"));
    QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
    if (accept)
        QCOMPARE(QString::fromStdString(chosen), QDir(dir.path()).absoluteFilePath("report.html"));
    else
        QVERIFY(chosen.empty());
}

// Two main windows are open so that a dock placed in the wrong one is noticed. The window comes
// from secondGui, so second must be the parent and first must stay without docks.
void TestGuiInterface::createdWindowDocksIntoItsMainWindow()
{
    QMainWindow first;
    QMainWindow second;
    first.show();
    second.show();
    GuiInterface firstGui(&first);
    GuiInterface secondGui(&second);

    // The caller owns what createWindow returns. Declared after the main windows, the pointer is
    // released before them, while the dock's parent still exists.
    std::unique_ptr<libQuend::Gui::Window> window(secondGui.createWindow());
    auto* hostWindow = dynamic_cast<Gui::Window*>(window.get());
    QVERIFY(hostWindow);
    QDockWidget* dock = hostWindow->getDock();
    QCOMPARE(dock->parentWidget(), &second);
    QVERIFY(first.findChildren<QDockWidget*>().isEmpty());
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
}

void TestGuiInterface::createdWidgetsAreTheHostKinds()
{
    QMainWindow main;
    GuiInterface gui(&main);
    std::unique_ptr<libQuend::Gui::Window> window(gui.createWindow());
    libQuend::Gui::ListBox* list = gui.createListBox();
    libQuend::Gui::Button* button = gui.createButton();
    libQuend::Gui::WebBrowser* browser = gui.createWebBrowser();

    window->addWidget(list);
    window->addWidget(button);
    window->addWidget(browser);
    QDockWidget* dock = dynamic_cast<Gui::Window*>(window.get())->getDock();
    QCOMPARE(dock->widget()->layout()->count(), 3);

    // Given back through the library's operation while still in the window.
    gui.destroyWidget(list);
    gui.destroyWidget(button);
    gui.destroyWidget(browser);
    QCOMPARE(dock->widget()->layout()->count(), 0);
}

void TestGuiInterface::destroyOperationsIgnoreNull()
{
    QMainWindow main;
    GuiInterface gui(&main);
    gui.destroyWindow(nullptr);
    gui.destroyWidget(nullptr);

    libQuend::Gui::Window* window = gui.createWindow();
    // The QPointer turns null when the dock is deleted. No event loop runs before the check, so
    // destroyWindow has to delete the dock at once.
    QPointer<QDockWidget> dock = dynamic_cast<Gui::Window*>(window)->getDock();
    QVERIFY(dock);
    gui.destroyWindow(window);
    QVERIFY(dock.isNull());
}

void TestGuiInterface::syncMenusRebuildsOnlyItsWindow()
{
    MenuWindow first;
    MenuWindow second;
    GuiInterface firstGui(&first, first.menuRebuild());
    GuiInterface secondGui(&second, second.menuRebuild());

    firstGui.createMenu("Statistics");
    firstGui.createMenu("Export");
    firstGui.syncMenus();

    // Two menus were created but one rebuild is counted, so creating a menu does not touch the
    // window until syncMenus is called.
    QCOMPARE(first.rebuilds, 1);
    // Compares addresses: the callback receives the interface's own list and not a copy of it.
    QCOMPARE(first.lastMenus, &firstGui.getMenus());
    QCOMPARE(first.lastNames, QStringList({"Statistics", "Export"}));
    QCOMPARE(second.rebuilds, 0);

    firstGui.destroyMenu("Statistics");
    firstGui.syncMenus();
    QCOMPARE(first.lastNames, QStringList({"Export"}));
    QCOMPARE(second.rebuilds, 0);
}

void TestGuiInterface::servicesOutliveTheirMainWindow()
{
    auto main = std::make_unique<MenuWindow>();
    GuiInterface gui(main.get(), main->menuRebuild());
    main->show();
    libQuend::Gui::Window* early = gui.createWindow();
    libQuend::Gui::ListBox* list = gui.createListBox();
    early->addWidget(list);

    // Deletes the main window while the plugin side still holds early and list. From here on,
    // every service has to work without a window.
    main.reset();
    QCOMPARE(gui.getWindow(), nullptr);
    gui.createMenu("Statistics");
    // The stored rebuild function still points at the deleted window, so syncMenus has to notice
    // that the window is gone and not call it.
    gui.syncMenus();

    // Made after the window went: kept away from the screen, still safe to fill and free.
    libQuend::Gui::Window* late = gui.createWindow();
    QDockWidget* lateDock = dynamic_cast<Gui::Window*>(late)->getDock();
    QVERIFY(lateDock);
    QVERIFY(!lateDock->isVisible());
    late->setTitle("late");

    // The list is given back before the window it was added to, although the main window has
    // already gone. Both calls must cope with Qt objects that may have been deleted with it.
    gui.destroyWidget(list);
    gui.destroyWindow(early);
    gui.destroyWindow(late);
}

VELMORA_PLUGINS_TEST_MAIN(TestGuiInterface)
#include "tst_guiinterface.moc"
