#include "app/velmorawindow.h"
#include "panels/checkpanel.h"
#include "scene/problemmarks.h"
#include "support/velmorawindows.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QtTest>

namespace {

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

QString fixture(const char* name)
{
    return QStringLiteral(VELMORA_CHECK_FIXTURES "/") + QLatin1String(name) + QStringLiteral(".velmora");
}

} // namespace

class TestCheckDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    void init() { QSettings().clear(); }

    void cleanup()
    {
        deleteAllVelmoraWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void windowMenuShowsAndHidesTheDock()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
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
        auto* panel = window->findChild<CheckPanel*>();
        QVERIFY(panel);
        // Opening is a burst of changes; its check is due, run it now.
        panel->checkNow();
        auto* count = window->findChild<QLabel*>(QStringLiteral("checkCount"));
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("Check: 1 error, 0 warnings, 1 info"));
    }

    void showProblemsSwitchesTheMarks()
    {
        auto* window = new VelmoraWindow(nullptr, fixture("flow-kind-mismatch"));
        window->findChild<CheckPanel*>()->checkNow();
        QAction* show = menuEntry(window, "View", "Show Problems");
        QVERIFY(show);
        QVERIFY(show->isCheckable());
        QVERIFY(show->isChecked());
        Flow* faulty = window->getModel()->flowItems().at(1);
        QVERIFY(ProblemMarks::of(window->getModel())->isMarked(faulty));
        show->trigger();
        QVERIFY(!ProblemMarks::of(window->getModel())->isShown());
        QVERIFY(!ProblemMarks::of(window->getModel())->isMarked(faulty));
        show->trigger();
        QVERIFY(ProblemMarks::of(window->getModel())->isMarked(faulty));
    }
};

QTEST_MAIN(TestCheckDock)
#include "tst_checkdock.moc"
