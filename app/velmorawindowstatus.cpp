// What the window tells its user: the status bar with the tool's hint, the zoom and every
// refusal in words; the view's Fit Model entry; the Help menu's key guide and dictionary.
#include "app/velmorawindow.h"

#include "panels/dictionary.h"
#include "scene/canvas.h"

#include <libQuend/pluginmanager.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <cmath>

namespace {

// Long enough to read a sentence, short enough not to stand for the present state.
const int statusMessageTimeoutMs = 8000;

} // namespace

// Call this once the canvas, the model and the View and Help menus exist, since it uses them all
// directly.
void VelmoraWindow::setupStatus()
{
    m_toolHint = new QLabel(toolHint(getDrawingMode()), this);
    m_toolHint->setObjectName(QStringLiteral("labelToolHint"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("labelZoom"));
    m_zoomLabel->setToolTip(tr("Zoom"));
    // A passing message covers this hint until it times out; the zoom label is a permanent widget
    // and stays visible beside it.
    statusBar()->addWidget(m_toolHint, 1);
    statusBar()->addPermanentWidget(m_zoomLabel);
    // The first value is set by hand, because the signal connected below only tells of later
    // changes.
    showZoom(m_canvas->zoom());

    connect(m_canvas, &Canvas::zoomChanged, this, &VelmoraWindow::showZoom);
    connect(m_canvas, &Canvas::contextMenuRequested, this, &VelmoraWindow::showContextMenu);
    connect(m_model, &FunctionalModel::statusMessage, this, &VelmoraWindow::showStatusMessage);

    m_fitModelAction = createAction(tr("Fit Model"), QStringLiteral("Ctrl+9"), &VelmoraWindow::viewFitModel);
    // Beside Actual Size, ahead of whatever else the menu holds by now.
    const QList<QAction*> viewEntries = m_viewMenu->actions();
    // If Actual Size is entry 1 of 4, after is 2 and Fit Model goes in front of entry 2. If it is
    // last, or not found (-1 + 1 = 0), the null passed below appends Fit Model at the end.
    const qsizetype after = viewEntries.indexOf(m_resetZoomAction) + 1;
    m_viewMenu->insertAction(after > 0 && after < viewEntries.size() ? viewEntries.at(after) : nullptr, m_fitModelAction);

    m_keyGuideAction = createAction(tr("Key Guide"), QString(), &VelmoraWindow::helpKeyGuide);
    m_dictionaryAction = createAction(tr("Dictionary"), QStringLiteral("F1"), &VelmoraWindow::helpDictionary);
    const QList<QAction*> about = m_helpMenu->actions();
    // All three insertions go before this same action, so they keep their order: Key Guide,
    // Dictionary, separator, then the old entries. In an empty menu the null appends them in that
    // order too.
    QAction* first = about.isEmpty() ? nullptr : about.first();
    m_helpMenu->insertAction(first, m_keyGuideAction);
    m_helpMenu->insertAction(first, m_dictionaryAction);
    m_helpMenu->insertSeparator(first);
}

QString VelmoraWindow::toolHint(DrawingMode mode)
{
    switch (mode) {
    case SelectMode:
        return tr("Click an element to select it and drag to move it; double-click to edit it, "
                  "Shift+right-click for its menu");
    case FunctionMode:
        return tr("Click a free place to put a function there");
    case FlowMode:
        return tr("Click a function, then another, to draw a flow (or a free place for a loose end)");
    case RemoveMode:
        return tr("Click an element to remove it");
    }
    // Reached only by a value outside the modes above. With no default label, compilers can warn
    // when a new mode has no hint.
    return QString();
}

void VelmoraWindow::showStatusMessage(const QString& message)
{
    statusBar()->showMessage(message, statusMessageTimeoutMs);
}

void VelmoraWindow::showZoom(qreal zoom)
{
    // Rounded, not cut: 0.29 * 100 is slightly below 29 in floating point and would otherwise show
    // as 28.
    m_zoomLabel->setText(QString::number(std::lround(zoom * 100)) + QStringLiteral(" %"));
}

void VelmoraWindow::viewFitModel()
{
    m_canvas->fitModel();
}

Dictionary* VelmoraWindow::dictionary() const
{
    // Null if there is no dock yet or it holds some other widget, so callers check the result.
    return m_dictionaryDock ? qobject_cast<Dictionary*>(m_dictionaryDock->widget()) : nullptr;
}

void VelmoraWindow::helpDictionary()
{
    // Showing reopens a closed dock; raising brings it to the front when it shares its place with
    // others as tabs.
    m_dictionaryDock->show();
    m_dictionaryDock->raise();
}

void VelmoraWindow::helpKeyGuide()
{
    helpDictionary();
    if (Dictionary* panel = dictionary())
        panel->displayTopic(QStringLiteral("KeyGuide"));
}
