/*
 * Tests how the main window shows the results of a model check: in the dock, in the status bar's
 * count and as marks in the scene. A check runs on the global thread pool and reports back later,
 * so the tests wait for the panel's checked signal through checkAndWait or poll the visible result
 * with QTRY macros. Some tests ask for a check outright; the ones that edit by keys or mouse leave
 * it to the panel to notice the change.
 */
#include "app/velmorawindow.h"
#include "panels/checkpanel.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/problemmarks.h"
#include "support/poolblocker.h"
#include "support/velmorawindows.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// Entries of the menu bar without a menu are passed over. The texts must match exactly, and null
// is returned when no entry does.
QAction* menuEntry(QMainWindow* window, const QString& menu, const QString& text)
{
    for (QAction* title : window->menuBar()->actions()) {
        if (!title->menu() || title->text() != menu)
            continue;
        for (QAction* action : title->menu()->actions())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

// Takes the bare name: "clean" stands for clean.velmora in the fixture folder.
QString fixture(const char* name)
{
    return QStringLiteral(VELMORA_CHECK_FIXTURES "/") + QLatin1String(name) + QStringLiteral(".velmora");
}

// Checks the window's model as it is now and waits until that result is shown.
bool checkAndWait(QMainWindow* window)
{
    auto* panel = window->findChild<CheckPanel*>();
    if (!panel)
        return false;
    // Waiting changes are handled before the spy exists, so that a check ending in that turn is
    // not taken for the one asked for next.
    QCoreApplication::processEvents();
    QSignalSpy checked(panel, &CheckPanel::checked);
    panel->checkNow();
    return checked.wait();
}

} // namespace

class TestCheckDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings without arguments finds its store by these two names, so they are set before
        // init clears it for the first time.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // Settings saved during one test would otherwise shape the windows of the next.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        deleteAllVelmoraWindows();
        // Deletions requested with deleteLater are carried out here, so that the count below sees
        // only widgets a test really left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void windowMenuShowsAndHidesTheDock()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
        // A child widget counts as visible only while its window is shown; without this the dock
        // would be hidden whatever its menu entry does.
        window->show();
        auto* dock = window->findChild<QDockWidget*>(QStringLiteral("checkDock"));
        QVERIFY(dock);
        QVERIFY(qobject_cast<CheckPanel*>(dock->widget()));
        QAction* entry = menuEntry(window, "Window", "Check");
        QVERIFY(entry);
        QVERIFY(dock->isVisible());
        entry->trigger();
        QVERIFY(!dock->isVisible());
        entry->trigger();
        QVERIFY(dock->isVisible());
    }

    void statusBarCountsTheOpenedModelsFindings()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
        // Opening is a burst of changes; its check is due, run it now.
        QVERIFY(checkAndWait(window));
        auto* count = window->findChild<QLabel*>(QStringLiteral("checkCount"));
        QVERIFY(count);
        // The text covers both forms of the count: "1 error" in the singular and "0 warnings" in
        // the plural.
        QCOMPARE(count->text(), QStringLiteral("Check: 1 error, 0 warnings, 1 info"));
    }

    void showProblemsSwitchesTheMarks()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
        QVERIFY(checkAndWait(window));
        QAction* show = menuEntry(window, "View", "Show Problems");
        QVERIFY(show);
        QVERIFY(show->isCheckable());
        QVERIFY(show->isChecked());
        // The second flow is the one whose kind does not fit its name; it is the fixture's only
        // error.
        Flow* faulty = window->getModel()->flowItems().at(1);
        QVERIFY(ProblemMarks::of(window->getModel())->isMarked(faulty));
        show->trigger();
        QVERIFY(!ProblemMarks::of(window->getModel())->isShown());
        // isMarked asks for both, membership and shown marks. The set itself stays, which is why
        // the mark is back below without another check.
        QVERIFY(!ProblemMarks::of(window->getModel())->isMarked(faulty));
        show->trigger();
        QVERIFY(ProblemMarks::of(window->getModel())->isMarked(faulty));
    }

    void anEditByKeysIsCheckedAndMarkedWithoutACall()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("clean"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* canvas = window->findChild<Canvas*>();
        auto* count = window->findChild<QLabel*>(QStringLiteral("checkCount"));
        QVERIFY(canvas && count);
        FunctionalModel* model = window->getModel();
        const ProblemMarks* marks = ProblemMarks::of(model);
        Function* convert = model->functionItems().at(2);
        Flow* feed = model->flowItems().at(4);
        // The function and the flow are picked by their index in the fixture; this confirms that
        // the flow really leads into the function. The cast gives both sides the same pointer
        // type, as QCOMPARE needs.
        QCOMPARE(feed->getNextFunction(), static_cast<libQuend::Function*>(convert));
        // No check is asked for here: the count has to appear by itself within the time the macro
        // polls.
        QTRY_COMPARE(count->text(), QStringLiteral("Check: 0 errors, 0 warnings, 1 info"));

        // Take the conversion's only input away: a click on the flow, then Delete.
        canvas->centerOn(feed);
        // The click needs a point inside the viewport, hence the centring before the position is
        // mapped.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(feed->getEditWidgetOrigin()));
        QCOMPARE(model->selectedItems(), QList<QGraphicsItem*>{feed});
        QTest::keyClick(canvas, Qt::Key_Delete);
        // Only the pointer's value is compared, so it does not matter whether the deleted flow
        // still exists.
        QVERIFY(!model->flowItems().contains(feed));
        // Against the count before, one error and one warning are new, and the mark belongs to the
        // function that lost its input.
        QTRY_COMPARE(count->text(), QStringLiteral("Check: 1 error, 1 warning, 1 info"));
        QTRY_VERIFY(marks->isMarked(convert));

        // Undone, the finding and its mark go again.
        window->undoStack()->undo();
        QTRY_COMPARE(count->text(), QStringLiteral("Check: 0 errors, 0 warnings, 1 info"));
        QTRY_VERIFY(!marks->isMarked(convert));
    }

    void aDragIsCheckedOnceWhenTheButtonIsLetGo()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("clean"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(checkAndWait(window));
        auto* canvas = window->findChild<Canvas*>();
        auto* panel = window->findChild<CheckPanel*>();
        // Without a delay a check that may start does so soon, so the statements below that none
        // is running carry weight.
        panel->setCheckDelay(0);
        Function* convert = window->getModel()->functionItems().at(2);
        canvas->centerOn(convert);
        const QPoint grabbed = canvas->mapFromScene(convert->sceneBoundingRect().center());
        QSignalSpy checked(panel, &CheckPanel::checked);

        // A click that only selects changes nothing the check reads: no check.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, grabbed);
        QCoreApplication::processEvents();
        QVERIFY(convert->isSelected());
        QVERIFY(!panel->isChecking());
        QVERIFY(!panel->isCheckPending());
        QCOMPARE(checked.count(), 0);

        QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, grabbed);
        QTest::mouseMove(canvas->viewport(), grabbed + QPoint(40, 0));
        // The button is still down. Turns of the event loop would let a due check start, yet it
        // must stay pending until the release.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!panel->isChecking());
        QVERIFY(panel->isCheckPending());
        QCOMPARE(checked.count(), 0);

        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, grabbed + QPoint(40, 0));
        // Asked straight after the release, so the check has to begin with it and not at some
        // later time.
        QVERIFY(panel->isChecking());
        QVERIFY(checked.wait());
        QVERIFY(!panel->isCheckPending());
        window->setModified(false);
        delete window;
    }

    void closingTheWindowWhileItsCheckWaitsIsClean()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
        window->show();
        QVERIFY(checkAndWait(window));
        // A QPointer becomes null when its object is destroyed; that is how the test learns below
        // that the panel went with its window.
        QPointer<CheckPanel> panel = window->findChild<CheckPanel*>();
        {
            // Keeps the pool busy, so the check stays queued while the window closes; the end of
            // the block lets it run.
            PoolBlocker blocker;
            panel->checkNow();
            QVERIFY(panel->isChecking());
            window->setModified(false);
            window->setAttribute(Qt::WA_DeleteOnClose);
            QVERIFY(window->close());
            // Closing only schedules the deletion, and with no event loop running here it has to
            // be carried out by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!panel);
            // The check runs now, on its copy of a model that is gone, and comes back to no one.
        }
        // By now the queued check must have run to its end; the turn of events that follows would
        // deliver anything it still sent to the destroyed panel.
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestCheckDock)
#include "tst_checkdock.moc"
