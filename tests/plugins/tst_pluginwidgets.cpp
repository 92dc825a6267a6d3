// The widgets plugins build their windows from, on a plain main window.
#include "plugins/button.h"
#include "plugins/listbox.h"
#include "plugins/webbrowser.h"
#include "plugins/window.h"

#include "plugintestsupport.h"

#include <libQuend/functionpointer.h>

#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

namespace {

// A widget of the library's kind that this host did not make.
class ForeignWidget : public libQuend::Gui::Widget
{
};

// Allocates a callable that adds one to the given count. The tests pass it straight to setOnClick
// and never delete it, so the button has to take ownership. Only the pointer is captured, so the
// counted variable must live as long as the button can still run the callable.
libQuend::FunctionPointer0<bool>* counter(int* count)
{
    return new libQuend::CallableFunctionPointer0<bool>([count] {
        ++*count;
        return true;
    });
}

// Gives the layout that addWidget fills, so a test can count and order what a window took in. It
// needs a window whose dock still exists: once the main window is destroyed, getDock returns null
// and this chain would dereference it.
QLayout* contentLayout(const Gui::Window& window)
{
    return window.getDock()->widget()->layout();
}

} // namespace

class TestPluginWidgets : public QObject
{
    Q_OBJECT

private slots:
    void listBoxScrolling_data();
    void listBoxScrolling();
    void listBoxFilledBeforeShownEndsAtLastRow();
    void listBoxClear();

    void buttonClick_data();
    void buttonClick();
    void buttonCaption();
    void buttonClickGivesBackItsOwnWidgets_data();
    void buttonClickGivesBackItsOwnWidgets();
    void buttonCallableReplacesItself_data();
    void buttonCallableReplacesItself();

    void webBrowserLoads_data();
    void webBrowserLoads();

    void newWindowFloatsUntitled();
    void windowDocksOnlyLeftRightBottom_data();
    void windowDocksOnlyLeftRightBottom();
    void windowStacksWidgetsInOrder();
    void windowIgnoresWidgetsNotItsOwn();
    void windowResize();

    void widgetOutlivesItsWindow();
    void widgetGivenBackLeavesItsWindow();
    void mainWindowClosedBeforePluginObjects();

    void cleanup();
};

// Qt Test runs this after each test function and each of its data rows. A test that leaves a
// top-level widget alive therefore fails here instead of disturbing the next one. The retrying
// check also runs the event loop, which is what lets deferred deletions happen.
void TestPluginWidgets::cleanup()
{
    // Web views hand their render widget to deleteLater.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestPluginWidgets::listBoxScrolling_data()
{
    QTest::addColumn<bool>("autoScrollBeforeAdding");
    QTest::addColumn<bool>("autoScrollAfterAdding");
    QTest::addColumn<bool>("expectLastRowInView");

    QTest::newRow("auto scrolling on follows every new row") << true << true << true;
    QTest::newRow("auto scrolling off stays at the top") << false << false << false;
    // Switching on may only change what later rows do. The 40 rows go in while scrolling is off,
    // so the view is still at row 0 when the switch comes and has to stay there.
    QTest::newRow("switching on does not scroll by itself") << false << true << false;
}

void TestPluginWidgets::listBoxScrolling()
{
    QFETCH(bool, autoScrollBeforeAdding);
    QFETCH(bool, autoScrollAfterAdding);
    QFETCH(bool, expectLastRowInView);

    Gui::ListBox box;
    auto* list = qobject_cast<QListWidget*>(box.getQtWidget());
    QVERIFY(list);
    // At 120 pixels high the list is far too short for 40 rows, so a view resting at the top can't
    // show row 39 by accident.
    list->resize(200, 120);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));

    box.setAutoScrolling(autoScrollBeforeAdding);
    for (int row = 0; row < 40; ++row) {
        box.addItem("row " + std::to_string(row));
        if (autoScrollBeforeAdding) {
            QScrollBar* bar = list->verticalScrollBar();
            // For the first rows, which still fit, value and maximum are both 0 and the comparison
            // holds trivially. It starts to mean something once the rows overflow the view.
            QCOMPARE(bar->value(), bar->maximum());
        }
    }
    box.setAutoScrolling(autoScrollAfterAdding);

    QCOMPARE(list->count(), 40);
    QCOMPARE(list->item(39)->text(), QStringLiteral("row 39"));
    // The view lays its rows out later; wait until there is something to scroll.
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Both rectangles are in viewport coordinates. Intersecting is enough, so a last row that is
    // cut off at the edge still counts as in view.
    const bool lastInView = list->viewport()->rect().intersects(list->visualItemRect(list->item(39)));
    QCOMPARE(lastInView, expectLastRowInView);

    if (autoScrollAfterAdding && !autoScrollBeforeAdding) {
        // From the next row on it follows.
        box.addItem("row 40");
        // There is no waiting here: the scroll must already have happened when addItem returns.
        QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(40))));
    }
}

// The rows go in before the event loop has had a chance to expose the dock, when the scroll range
// may not be final. The list must remember that it belongs at the end and get there once the sizes
// are known, not just scroll at the moment of each addItem.
void TestPluginWidgets::listBoxFilledBeforeShownEndsAtLastRow()
{
    QMainWindow main;
    main.show();
    Gui::Window window(&main);
    Gui::ListBox box;
    box.setAutoScrolling(true);
    window.addWidget(&box);
    for (int row = 0; row < 60; ++row)
        box.addItem("row " + std::to_string(row));
    // 60 rows can't fit into a window 200 high, so there is a range to scroll through and the end
    // differs from the top.
    window.resize(250, 200);

    auto* list = qobject_cast<QListWidget*>(box.getQtWidget());
    QVERIFY(QTest::qWaitForWindowExposed(window.getDock()));
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(59))));

    // Once the user scrolls away, a resize leaves the list where the user put it.
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    window.resize(250, 400);
    // A floating dock is a window of its own and may get its new size late, so the height is
    // awaited before the scroll position is judged.
    QTRY_COMPARE(window.getDock()->height(), 400);
    // If all rows fitted into the taller window, the value would be 0 whatever the list did. A
    // remaining range is what makes the next check meaningful.
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

void TestPluginWidgets::listBoxClear()
{
    Gui::ListBox box;
    auto* list = qobject_cast<QListWidget*>(box.getQtWidget());
    box.addItem("Functions: 3");
    box.addItem("Flows: 2");
    box.clearList();
    QCOMPARE(list->count(), 0);
    // The umlauts are two bytes each in the std::string, so this row only compares equal if the
    // list reads its input as UTF-8. It also shows that filling starts again at index 0 after
    // clearing.
    box.addItem("Ünïcode row");
    QCOMPARE(list->item(0)->text(), QStringLiteral("Ünïcode row"));
}

void TestPluginWidgets::buttonClick_data()
{
    QTest::addColumn<bool>("setFirst");
    QTest::addColumn<bool>("setSecond");
    QTest::addColumn<int>("firstCount");
    QTest::addColumn<int>("secondCount");

    QTest::newRow("callable runs once per click") << true << false << 2 << 0;
    // Both callables are set before the first click. The second takes the place of the first
    // instead of joining it, so two clicks give 0 and 2, not 2 and 2.
    QTest::newRow("a replaced callable no longer runs") << true << true << 0 << 2;
    QTest::newRow("no callable: a click does nothing") << false << false << 0 << 0;
}

void TestPluginWidgets::buttonClick()
{
    QFETCH(bool, setFirst);
    QFETCH(bool, setSecond);

    // The counters are declared before the button and so are destroyed after it, which keeps the
    // pointers inside the callables valid for the button's whole life.
    int first = 0;
    int second = 0;
    Gui::Button button;
    if (setFirst)
        button.setOnClick(counter(&first));
    if (setSecond)
        button.setOnClick(counter(&second));

    auto* push = qobject_cast<QPushButton*>(button.getQtWidget());
    QVERIFY(push);
    push->show();
    QVERIFY(QTest::qWaitForWindowExposed(push));
    // Two clicks tell a callable that runs per click from one that is used up by its first run.
    QTest::mouseClick(push, Qt::LeftButton);
    QTest::mouseClick(push, Qt::LeftButton);
    push->hide();

    QTEST(first, "firstCount");
    QTEST(second, "secondCount");
}

void TestPluginWidgets::buttonCaption()
{
    Gui::Button button;
    button.setCaption("Refresh");
    QCOMPARE(qobject_cast<QPushButton*>(button.getQtWidget())->text(), QStringLiteral("Refresh"));
    // The host's classes answer for themselves through the meta-object.
    QCOMPARE(button.qt_metacast("Gui::Widget"), static_cast<void*>(static_cast<Gui::Widget*>(&button)));
    // The cast goes to the base class first and to void* second, because a base part can sit at
    // another address than the whole object. The caller turns the void* back into the named class,
    // so an address belonging to a different part would give it a broken pointer.
    QCOMPARE(button.qt_metacast("libQuend::Gui::Button"),
             static_cast<void*>(static_cast<libQuend::Gui::Button*>(&button)));
}

void TestPluginWidgets::buttonClickGivesBackItsOwnWidgets_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("button");

    QTest::newRow("a close button gives back its window") << true << false;
    QTest::newRow("a button gives back itself") << false << true;
    QTest::newRow("a button gives back itself, then its window") << true << true;
}

void TestPluginWidgets::buttonClickGivesBackItsOwnWidgets()
{
    QFETCH(bool, window);
    QFETCH(bool, button);

    QMainWindow main;
    main.show();
    auto* pluginWindow = new Gui::Window(&main);
    // Window and button are on the heap because the click callable deletes them, in a combination
    // that depends on the data row.
    auto* close = new Gui::Button;
    pluginWindow->addWidget(close);
    // These pointers turn null when the Qt objects are destroyed, so the test can observe the
    // deletions without touching freed memory.
    QPointer<QDockWidget> dock = pluginWindow->getDock();
    QPointer<QWidget> push = close->getQtWidget();
    int runs = 0;
    // What a plugin's "Close" button does: the click callable frees the widgets it belongs to.
    close->setOnClick(new libQuend::CallableFunctionPointer0<bool>([&] {
        ++runs;
        // When both flags are set, the lambda still reads window and pluginWindow after its own
        // button is gone. The button must therefore keep a running callable alive until the call
        // has returned, even though deleting the button normally ends the callable too.
        if (button)
            delete close;
        if (window)
            delete pluginWindow;
        return true;
    }));

    QVERIFY(QTest::qWaitForWindowExposed(dock));
    QTRY_VERIFY(push->isVisible());
    QTest::mouseClick(push, Qt::LeftButton);
    QCOMPARE(runs, 1);
    // The push button goes in all three rows: with its Gui::Button, or as a child of the dock when
    // only the window is deleted. The dock goes only with the window, so for a button that deletes
    // just itself the next check expects it to be still there.
    QTRY_VERIFY(push.isNull());
    QCOMPARE(dock.isNull(), window);
    // Frees what the callable left. In the first row this deletes a Gui::Button whose Qt widget
    // has already gone with its window.
    if (!button)
        delete close;
    if (!window)
        delete pluginWindow;
}

void TestPluginWidgets::buttonCallableReplacesItself_data()
{
    QTest::addColumn<bool>("thenGivesBackButton");

    QTest::newRow("replaced, the button stays") << false;
    QTest::newRow("replaced, then the button is given back") << true;
}

// A callable that installs its successor while it runs finishes its own call first and is
// deleted only afterwards; the successor runs at the next click.
void TestPluginWidgets::buttonCallableReplacesItself()
{
    QFETCH(bool, thenGivesBackButton);

    struct Step : libQuend::FunctionPointer0<bool>
    {
        QStringList* log = nullptr;
        std::function<void()> during;
        QString name;
        // The log line is written from the step's own members after during has run. A step deleted
        // in the middle of its call would read freed memory here, so the order of the log entries
        // shows whether the button waited.
        bool call() override
        {
            if (during)
                during();
            *log << name + " returned";
            return true;
        }
        // Records the moment of deletion. The log outlives both steps because the test has them
        // deleted before it returns.
        ~Step() override { *log << name + " deleted"; }
    };

    QStringList log;
    QPointer<QPushButton> push;
    auto* button = new Gui::Button;
    push = qobject_cast<QPushButton*>(button->getQtWidget());
    auto* second = new Step;
    second->log = &log;
    second->name = "second";
    auto* first = new Step;
    first->log = &log;
    first->name = "first";
    first->during = [&] {
        button->setOnClick(second);
        log << "first replaced itself";
        // Here the second step is installed but not running, so deleting the button deletes it at
        // once. The first step is still on the call stack and has to survive until it returns,
        // which gives the order: second deleted, first returned, first deleted.
        if (thenGivesBackButton) {
            delete button;
            button = nullptr;
        }
    };
    button->setOnClick(first);

    push->show();
    QVERIFY(QTest::qWaitForWindowExposed(push));
    QTest::mouseClick(push, Qt::LeftButton);
    if (thenGivesBackButton) {
        QCOMPARE(log, (QStringList{"first replaced itself", "second deleted", "first returned", "first deleted"}));
        QTRY_VERIFY(push.isNull());
        return;
    }
    QCOMPARE(log, (QStringList{"first replaced itself", "first returned", "first deleted"}));
    QTest::mouseClick(push, Qt::LeftButton);
    // The first three entries belong to the first click. After them there is just one more, so the
    // second step ran once and the button kept it for further clicks.
    QCOMPARE(log.mid(3), QStringList{"second returned"});
    delete button;
    // With no call in progress, deleting the button deletes the callable it holds immediately, so
    // no waiting is needed.
    QCOMPARE(log.last(), QStringLiteral("second deleted"));
}

void TestPluginWidgets::webBrowserLoads_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("data URL") << "data";
    QTest::newRow("file URL") << "file";
    QTest::newRow("absolute path without scheme") << "path";
}

void TestPluginWidgets::webBrowserLoads()
{
    QFETCH(QString, kind);

    const QByteArray html = "<html><head><title>Model report</title></head><body>3 functions</body></html>";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("report.html");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(html);
    // Closing flushes the page to disk before the browser is asked to read it.
    file.close();

    // The third kind is a bare path, which is not a valid URL by itself, so setSite has to
    // recognise it and turn it into a file URL. Base64 in the first kind spares the markup from
    // being escaped inside the URL.
    QString site;
    if (kind == "data")
        site = "data:text/html;base64," + QString::fromLatin1(html.toBase64());
    else if (kind == "file")
        site = QUrl::fromLocalFile(path).toString();
    else
        site = path;

    Gui::WebBrowser browser;
    auto* view = qobject_cast<QWebEngineView*>(browser.getQtWidget());
    QVERIFY(view);
    // The spy is connected before setSite, so even a very quick load can't finish unnoticed.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    browser.setSite(site.toStdString());
    // The limit is generous because the first view also has to start the web engine's own
    // processes.
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);
    // The title is reported separately from the end of loading, so it gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Model report"), 30000);
}

void TestPluginWidgets::newWindowFloatsUntitled()
{
    QMainWindow main;
    main.show();
    Gui::Window window(&main);

    QDockWidget* dock = window.getDock();
    QVERIFY(dock);
    QCOMPARE(dock->parentWidget(), &main);
    QVERIFY(dock->isFloating());
    QVERIFY(dock->isVisible());
    // A floating dock still has an area in the main window, which is where it goes when it is
    // docked. The parent checked above matters as well: it is why the dock is destroyed together
    // with the main window.
    QCOMPARE(main.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->windowTitle(), QString());

    window.setTitle("Statistics – Model");
    QCOMPARE(dock->windowTitle(), QStringLiteral("Statistics – Model"));
}

void TestPluginWidgets::windowDocksOnlyLeftRightBottom_data()
{
    QTest::addColumn<Qt::DockWidgetArea>("area");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("left") << Qt::LeftDockWidgetArea << true;
    QTest::newRow("right") << Qt::RightDockWidgetArea << true;
    QTest::newRow("bottom") << Qt::BottomDockWidgetArea << true;
    QTest::newRow("top refused") << Qt::TopDockWidgetArea << false;
}

void TestPluginWidgets::windowDocksOnlyLeftRightBottom()
{
    QFETCH(Qt::DockWidgetArea, area);

    QMainWindow main;
    Gui::Window window(&main);
    QTEST(window.getDock()->isAreaAllowed(area), "allowed");
}

void TestPluginWidgets::windowStacksWidgetsInOrder()
{
    QMainWindow main;
    main.show();
    Gui::Window window(&main);
    Gui::ListBox list;
    Gui::Button button;
    Gui::WebBrowser browser;

    // The widgets are added in another order than they were declared, so the positions below can
    // only come from the sequence of addWidget calls.
    window.addWidget(&button);
    window.addWidget(&list);
    window.addWidget(&browser);

    QLayout* layout = contentLayout(window);
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), button.getQtWidget());
    QCOMPARE(layout->itemAt(1)->widget(), list.getQtWidget());
    QCOMPARE(layout->itemAt(2)->widget(), browser.getQtWidget());
    QVERIFY(QTest::qWaitForWindowExposed(window.getDock()));
    QTRY_VERIFY(button.getQtWidget()->isVisible());
    // The widgets share one parent, so their geometries can be compared directly. The layout must
    // have been applied first, hence the waits above.
    QVERIFY(button.getQtWidget()->geometry().bottom() < list.getQtWidget()->geometry().top());
    QVERIFY(list.getQtWidget()->geometry().bottom() < browser.getQtWidget()->geometry().top());
}

void TestPluginWidgets::windowIgnoresWidgetsNotItsOwn()
{
    QMainWindow main;
    Gui::Window window(&main);
    ForeignWidget foreign;

    // Null and a widget of a foreign class are both ignored. The foreign one satisfies the
    // parameter type but has no Qt widget of this host behind it, so addWidget has to find out the
    // real class before using it.
    window.addWidget(nullptr);
    window.addWidget(&foreign);
    QCOMPARE(contentLayout(window)->count(), 0);
}

void TestPluginWidgets::windowResize()
{
    QMainWindow main;
    main.show();
    Gui::Window window(&main);
    Gui::ListBox list;
    Gui::Button button;
    Gui::WebBrowser browser;
    window.addWidget(&list);
    window.addWidget(&button);
    window.addWidget(&browser);
    window.resize(320, 480);
    QCOMPARE(window.getDock()->size(), QSize(320, 480));

    // The content may not grow beyond what the plugin asked for, even once the view shows a page.
    auto* view = qobject_cast<QWebEngineView*>(browser.getQtWidget());
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    browser.setSite("data:text/html,<p>report</p>");
    QVERIFY(loaded.wait(30000));
    // The size hint is checked rather than the current size, because a hint above 320 x 480 would
    // show content that wants more room than the plugin asked for. It is taken after loading, when
    // the page can influence it.
    const QSize least = window.getDock()->widget()->sizeHint();
    QVERIFY2(least.width() <= 320 && least.height() <= 480,
             qPrintable(QString("content needs %1 x %2").arg(least.width()).arg(least.height())));
}

void TestPluginWidgets::widgetOutlivesItsWindow()
{
    QMainWindow main;
    auto window = std::make_unique<Gui::Window>(&main);
    Gui::ListBox list;
    Gui::Button button;
    int clicks = 0;
    button.setOnClick(counter(&clicks));
    window->addWidget(&list);
    window->addWidget(&button);

    // Destroying the window destroys its dock and the Qt widgets inside, while the plugin's own
    // objects live on. They must notice this and return null instead of a dangling pointer.
    window.reset();
    QCOMPARE(list.getQtWidget(), nullptr);
    QCOMPARE(button.getQtWidget(), nullptr);

    // Still usable, and a second window refuses them rather than showing nothing.
    list.addItem("after its window");
    list.clearList();
    button.setCaption("after its window");
    Gui::Window second(&main);
    second.addWidget(&list);
    QCOMPARE(contentLayout(second)->count(), 0);
    // None of the calls on the orphaned button may have run its callable.
    QCOMPARE(clicks, 0);
}

void TestPluginWidgets::widgetGivenBackLeavesItsWindow()
{
    QMainWindow main;
    Gui::Window window(&main);
    auto list = std::make_unique<Gui::ListBox>();
    Gui::Button button;
    window.addWidget(list.get());
    window.addWidget(&button);

    // Deleting the list must take its Qt widget out of the layout at once, leaving the button to
    // move from index 1 to index 0.
    list.reset();
    QLayout* layout = contentLayout(window);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), button.getQtWidget());
}

void TestPluginWidgets::mainWindowClosedBeforePluginObjects()
{
    auto main = std::make_unique<QMainWindow>();
    main->show();
    Gui::Window window(main.get());
    Gui::WebBrowser browser;
    Gui::ListBox list;
    window.addWidget(&browser);
    window.addWidget(&list);

    main.reset();
    QCOMPARE(window.getDock(), nullptr);
    QCOMPARE(browser.getQtWidget(), nullptr);
    QCOMPARE(list.getQtWidget(), nullptr);

    // A plugin giving them back late must not touch what the main window already freed.
    window.setTitle("late");
    // Nothing is compared after these calls; the test passes by getting through them and through
    // the destructors at the end of the scope, which also run without their Qt widgets.
    window.resize(10, 10);
    window.addWidget(&list);
    browser.setSite("data:text/html,late");
}

VELMORA_PLUGINS_TEST_MAIN(TestPluginWidgets)
#include "tst_pluginwidgets.moc"
