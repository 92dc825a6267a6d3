#include "app/velmorawindow.h"

#include "app/arrangerunner.h"
#include "layout/modelgeometry.h"
#include "scene/canvas.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <utility>

void VelmoraWindow::setupArrangeMenu()
{
    m_arrangeModelAction = createAction(tr("Arrange Model"), QString(), &VelmoraWindow::arrangeModel);
    m_arrangeModelAction->setStatusTip(tr("Lays every function out from left to right along its flows"));
    m_arrangeSelectionAction = createAction(tr("Arrange Selection"), QString(), &VelmoraWindow::arrangeSelection);
    m_arrangeSelectionAction->setStatusTip(tr("Lays the selected functions out from left to right"));
    m_arrangeMenu->addAction(m_arrangeModelAction);
    m_arrangeMenu->addAction(m_arrangeSelectionAction);
    // Removing or selecting thousands of elements changes the selection once per element:
    // the actions follow once the change is over, not at each step.
    connect(m_model, &QGraphicsScene::selectionChanged, this, [this] {
        if (std::exchange(m_arrangeActionsQueued, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            m_arrangeActionsQueued = false;
            updateArrangeActions();
        }, Qt::QueuedConnection);
    });
    updateArrangeActions();
}

namespace {

QList<libQuend::Function*> selectedFunctions(const FunctionalModel* model)
{
    QList<libQuend::Function*> functions;
    for (QGraphicsItem* item : model->selectedItems())
        if (auto* function = dynamic_cast<Function*>(item))
            functions.append(function);
    return functions;
}

} // namespace

void VelmoraWindow::updateArrangeActions()
{
    m_arrangeModelAction->setEnabled(!m_arranging);
    m_arrangeSelectionAction->setEnabled(!m_arranging && selectedFunctions(m_model).size() >= 2);
}

void VelmoraWindow::arrangeModel()
{
    startArrange({});
}

void VelmoraWindow::arrangeSelection()
{
    const QList<libQuend::Function*> scope = selectedFunctions(m_model);
    if (scope.size() >= 2)
        startArrange(scope);
}

void VelmoraWindow::startArrange(const QList<libQuend::Function*>& scope)
{
    if (m_arranging || m_model->getFunctions().empty())
        return;
    m_arranging = true;
    updateArrangeActions();
    // Nothing may change the model while its copy is being laid out.
    m_canvas->setEnabled(false);
    m_toolBar->setEnabled(false);
    menuBar()->setEnabled(false);

    auto* runner = new ArrangeRunner(m_model, scope, this);
    connect(runner, &ArrangeRunner::arranged, this, &VelmoraWindow::applyArrangement);
    connect(runner, &ArrangeRunner::finished, this, [this] {
        m_arranging = false;
        m_canvas->setEnabled(true);
        m_toolBar->setEnabled(true);
        menuBar()->setEnabled(true);
        updateArrangeActions();
    });
    runner->start();
}

void VelmoraWindow::applyArrangement(const ModelGeometry& before, const ModelGeometry& after)
{
    Q_UNUSED(before);
    {
        // Everything the arrangement moves, routes included, is one step of the history.
        FunctionalModel::EditScope edit(m_model, EditKind::Arrange);
        after.applyTo(m_model);
    }
    // Show where the flows start: the leftmost function, the topmost of those.
    libQuend::Function* first = nullptr;
    QPointF firstAt;
    for (auto it = after.functions.cbegin(); it != after.functions.cend(); ++it) {
        const QPointF p = it.value();
        if (!first || std::make_pair(p.x(), p.y()) < std::make_pair(firstAt.x(), firstAt.y())) {
            first = it.key();
            firstAt = p;
        }
    }
    if (auto* item = dynamic_cast<Function*>(first))
        m_canvas->ensureVisible(item);
}
