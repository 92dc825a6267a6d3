/*
 * Drives a whole application window through its menus, status bar, help dock and context menu, and
 * checks the words a user would read there. Tests build their window with newWindow() and reach
 * actions, labels and docks by title, object name or widget type, so a changed title can break a
 * lookup as well as a comparison. Settings are emptied before each test and windows destroyed
 * after it, which keeps the tests independent of their order.
 */
#include "app/velmorawindow.h"
#include "panels/dictionary.h"
#include "scene/canvas.h"
#include "scenetest.h"
#include "support/velmorawindows.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Flattens a menu into its texts with "-" for a separator, so one list comparison checks wording,
// order and grouping together.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Searches just the menu bar's own entries, not submenus, for an exact title; null when none
// matches.
QMenu* findMenu(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// A missing label yields a marker text, so the comparison fails with a readable message instead of
// dereferencing null.
QString labelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

} // namespace

class TestWindowStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { scenetest::nameApplication(); }
    // A default QSettings finds its store through the organisation and application names, so the
    // naming in initTestCase() must come first.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        deleteAllVelmoraWindows();
        // Widgets released with deleteLater() are still alive at this point; they must be
        // destroyed before the count below, which would otherwise include them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void theStatusBarShowsTheToolsHintAndTheZoom()
    {
        VelmoraWindow* window = newWindow();
        QCOMPARE(labelText(window, "labelToolHint"), VelmoraWindow::toolHint(SelectMode));
        QCOMPARE(labelText(window, "labelZoom"), QStringLiteral("100 %"));

        findAction(window, "Draw Flows")->trigger();
        QVERIFY(labelText(window, "labelToolHint").startsWith(QStringLiteral("Click a function, then another, to draw a flow")));
        findAction(window, "Zoom In")->trigger();
        QCOMPARE(labelText(window, "labelZoom"), QStringLiteral("120 %"));
        // Far more steps than the range needs: the label must stop at the lower limit of 5 %
        // instead of shrinking further.
        for (int i = 0; i < 40; ++i)
            findAction(window, "Zoom Out")->trigger();
        QCOMPARE(labelText(window, "labelZoom"), QStringLiteral("5 %"));
        findAction(window, "Actual Size")->trigger();
        QCOMPARE(labelText(window, "labelZoom"), QStringLiteral("100 %"));
    }

    void refusalsAreSaidInWords_data()
    {
        // The first column picks the gesture in the test body; the second is a fragment the status
        // message must contain.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("said");
        QTest::newRow("a function on top of another") << "overlap" << "on top of another";
        QTest::newRow("a flow from a function to itself") << "loop" << "from a function to itself";
        QTest::newRow("a flow of one point") << "point" << "start and end at the same point";
        QTest::newRow("a plugin that is no file") << "plugin" << "did not load: No plugin file at /nowhere/libnone.so";
    }

    void refusalsAreSaidInWords()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, said);
        VelmoraWindow* window = newWindow();
        FunctionalModel* model = window->getModel();
        Function* function = model->addFunction(libQuend::Point(100, 100));
        QVERIFY(function);
        // An empty message here proves that the text checked at the end comes from the refused
        // action.
        QVERIFY(window->statusBar()->currentMessage().isEmpty());
        scenetest::ScenePointer pointer(model);
        if (refusal == QLatin1String("overlap")) {
            findAction(window, "Draw Functions")->trigger();
            pointer.click(QPointF(110, 110));
            QCOMPARE(int(model->getFunctions().size()), 1);
        } else if (refusal == QLatin1String("loop") || refusal == QLatin1String("point")) {
            findAction(window, "Draw Flows")->trigger();
            // (110, 110) lies on the function added at (100, 100), so both clicks hit it and ask
            // for a loop; (400, 400) is empty canvas, so the flow would have no length.
            const QPointF at = refusal == QLatin1String("loop") ? QPointF(110, 110) : QPointF(400, 400);
            pointer.click(at);
            pointer.click(at);
            QVERIFY(model->getFlows().empty());
        } else {
            window->addPlugin(QStringLiteral("/nowhere/libnone.so"));
        }
        QVERIFY2(window->statusBar()->currentMessage().contains(said), qPrintable(window->statusBar()->currentMessage()));
    }

    void helpOpensTheKeyGuideAndTheDictionary()
    {
        VelmoraWindow* window = newWindow();
        QCOMPARE(entries(findMenu(window, "Help")), (QStringList{"Key Guide", "Dictionary", "-", "About Velmora"}));
        QCOMPARE(entries(findMenu(window, "View")).mid(0, 4), (QStringList{"Zoom In", "Zoom Out", "Actual Size", "Fit Model"}));
        QDockWidget* dock = nullptr;
        // The dock is recognised by the type of the widget it holds, independent of its title.
        for (QDockWidget* each : window->findChildren<QDockWidget*>())
            if (qobject_cast<Dictionary*>(each->widget()))
                dock = each;
        QVERIFY(dock);
        // Closed first, so that its being visible later can only be the work of the Help entry.
        dock->close();
        QVERIFY(!dock->isVisible());

        findMenu(window, "Help")->actions().at(0)->trigger();
        QVERIFY(dock->isVisible());
        auto* browser = dock->findChild<QTextBrowser*>(QStringLiteral("browser"));
        QCOMPARE(browser->documentTitle(), QStringLiteral("KeyGuide"));

        dock->close();
        findMenu(window, "Help")->actions().at(1)->trigger();
        QVERIFY(dock->isVisible());
    }

    void theContextMenuOffersWhatApplies()
    {
        VelmoraWindow* window = newWindow();
        FunctionalModel* model = window->getModel();
        Function* function = model->addFunction(libQuend::Point(100, 100));
        function->setFunctionality("Convert");
        Function* odd = model->addFunction(libQuend::Point(400, 100));
        odd->setFunctionality("Frobnicate");

        // The test owns the menu it gets; each reset() below destroys the previous one.
        std::unique_ptr<QMenu> menu(window->createContextMenu(QPointF(110, 110)));
        QCOMPARE(entries(menu.get()),
                 (QStringList{"Edit...", "Delete", "Copy", "-", "Look Up \"Convert\" in the Dictionary"}));
        // Building the menu already selects the function under the point, before any entry is
        // triggered.
        QVERIFY(function->isSelected());
        menu->actions().last()->trigger();
        auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("browser"));
        QCOMPARE(browser->documentTitle(), QStringLiteral("Function - Convert"));
        // Entry 1 is Delete, as the list above fixed; it removes "Convert" and leaves "Frobnicate"
        // for the next menu.
        menu->actions().at(1)->trigger();
        QCOMPARE(int(model->getFunctions().size()), 1);

        // A functionality the dictionary lacks keeps its entry, disabled and with a text that
        // gives the reason.
        menu.reset(window->createContextMenu(QPointF(410, 110)));
        QVERIFY(!menu->actions().last()->isEnabled());
        QVERIFY(menu->actions().last()->text().contains(QStringLiteral("not in the Dictionary")));

        menu.reset(window->createContextMenu(QPointF(50, 400)));
        QVERIFY(entries(menu.get()).contains(QStringLiteral("Fit Model")));
        QVERIFY(!entries(menu.get()).contains(QStringLiteral("Delete")));
    }

private:
    // The window has no parent and the tests never delete it; that is left to cleanup(). A window
    // that is not exposed in time gives just a warning, and the test goes on.
    VelmoraWindow* newWindow()
    {
        auto* window = new VelmoraWindow(nullptr, QString());
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("window was not shown");
        return window;
    }
};

QTEST_MAIN(TestWindowStatus)
#include "tst_windowstatus.moc"
