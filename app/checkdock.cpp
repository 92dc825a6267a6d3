/*
 * Builds the dock around a CheckPanel and ties it to the window's menus and status bar. The
 * panel's summary feeds a permanent label, while a checkable action switches the ProblemMarks of
 * the same model. All that is created here has the window or the dock as parent, so the caller has
 * nothing to keep or delete.
 */
#include "app/checkdock.h"

#include "panels/checkpanel.h"
#include "scene/functionalmodel.h"
#include "scene/problemmarks.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

void addCheckDock(QMainWindow* window, FunctionalModel* model, QMenu* windowMenu, QMenu* viewMenu)
{
    auto* dock = new QDockWidget(QMainWindow::tr("Check"), window);
    // QMainWindow::saveState() and restoreState() know a dock by its object name.
    dock->setObjectName(QStringLiteral("checkDock"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    auto* panel = new CheckPanel(model, dock);
    dock->setWidget(panel);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    windowMenu->addAction(dock->toggleViewAction());

    ProblemMarks* marks = ProblemMarks::of(model);
    auto* showProblems = new QAction(QMainWindow::tr("Show Problems"), window);
    showProblems->setCheckable(true);
    // Set before toggled() is connected, so that taking over the present state does not call
    // setShown().
    showProblems->setChecked(marks->isShown());
    showProblems->setToolTip(QMainWindow::tr("Marks each element that has an error with a small red dot"));
    QObject::connect(showProblems, &QAction::toggled, marks, &ProblemMarks::setShown);
    viewMenu->addSeparator();
    viewMenu->addAction(showProblems);

    auto* count = new QLabel(window);
    count->setObjectName(QStringLiteral("checkCount"));
    const auto showCount = [count](const QString& summary) { count->setText(QMainWindow::tr("Check: %1").arg(summary)); };
    // Filled once by hand, as the signal reports later changes.
    showCount(panel->summary());
    QObject::connect(panel, &CheckPanel::summaryChanged, count, showCount);
    window->statusBar()->addPermanentWidget(count);
}
