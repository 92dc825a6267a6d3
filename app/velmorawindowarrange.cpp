#include "app/velmorawindow.h"

#include "app/arrangerunner.h"
#include "layout/modelgeometry.h"
#include "scene/canvas.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <utility>

namespace {

// Small drawings of what each action does: the line the boxes meet, the boxes as bars.
QIcon alignIcon(AlignEdge edge)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const bool vertical = edge == AlignEdge::Left || edge == AlignEdge::Centre || edge == AlignEdge::Right;
    QRectF bars[] = {QRectF(0, 3, 10, 4), QRectF(0, 9, 6, 4)};
    for (QRectF& bar : bars) {
        switch (edge) {
        case AlignEdge::Left: bar.moveLeft(2); break;
        // 8 is the middle of the 16 pixel icon: the bar 10 wide runs from 3 to 13, the one 6 wide
        // from 5 to 11.
        case AlignEdge::Centre: bar.moveLeft(8 - bar.width() / 2); break;
        case AlignEdge::Right: bar.moveRight(14); break;
        // For the top, middle and bottom edges the bar is stood upright by swapping its axes: (0,
        // 3, 10, 4) becomes (3, 0, 4, 10). The vertical placing below works on the turned bar.
        default: bar = QRectF(bar.y(), bar.x(), bar.height(), bar.width()); break;
        }
        if (!vertical) {
            if (edge == AlignEdge::Top) bar.moveTop(2);
            if (edge == AlignEdge::Middle) bar.moveTop(8 - bar.height() / 2);
            if (edge == AlignEdge::Bottom) bar.moveBottom(14);
        }
        painter.fillRect(bar, QColor(70, 110, 170));
    }
    painter.setPen(QPen(Qt::black, 1));
    switch (edge) {
    // The outer lines lie at 1.5 and 14.5, just beyond the bar edges at 2 and 14.
    case AlignEdge::Left: painter.drawLine(QPointF(1.5, 0), QPointF(1.5, 16)); break;
    case AlignEdge::Centre: painter.drawLine(QPointF(8, 0), QPointF(8, 16)); break;
    case AlignEdge::Right: painter.drawLine(QPointF(14.5, 0), QPointF(14.5, 16)); break;
    case AlignEdge::Top: painter.drawLine(QPointF(0, 1.5), QPointF(16, 1.5)); break;
    case AlignEdge::Middle: painter.drawLine(QPointF(0, 8), QPointF(16, 8)); break;
    case AlignEdge::Bottom: painter.drawLine(QPointF(0, 14.5), QPointF(16, 14.5)); break;
    }
    return QIcon(pixmap);
}

QIcon distributeIcon(Qt::Orientation orientation)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int i = 0; i < 3; ++i) {
        // The bars start at 1, 6.5 and 12, which leaves equal gaps of 2.5 and ends the last one at
        // 15.
        const QRectF bar = orientation == Qt::Horizontal ? QRectF(1 + 5.5 * i, 3, 3, 10) : QRectF(3, 1 + 5.5 * i, 10, 3);
        painter.fillRect(bar, QColor(70, 110, 170));
    }
    return QIcon(pixmap);
}

} // namespace

void VelmoraWindow::setupArrangeMenu()
{
    m_arrangeModelAction = createAction(tr("Arrange Model"), QString(), &VelmoraWindow::arrangeModel);
    m_arrangeModelAction->setStatusTip(tr("Lays every function out from left to right along its flows"));
    m_arrangeSelectionAction = createAction(tr("Arrange Selection"), QString(), &VelmoraWindow::arrangeSelection);
    m_arrangeSelectionAction->setStatusTip(tr("Lays the selected functions out from left to right"));
    m_arrangeMenu->addAction(m_arrangeModelAction);
    m_arrangeMenu->addAction(m_arrangeSelectionAction);
    m_arrangeMenu->addSeparator();

    const struct {
        QString text;
        AlignEdge edge;
    } aligns[] = {{tr("Align Left"), AlignEdge::Left},   {tr("Align Centre"), AlignEdge::Centre},
                  {tr("Align Right"), AlignEdge::Right}, {tr("Align Top"), AlignEdge::Top},
                  {tr("Align Middle"), AlignEdge::Middle}, {tr("Align Bottom"), AlignEdge::Bottom}};
    for (const auto& align : aligns) {
        QAction* action = m_arrangeMenu->addAction(alignIcon(align.edge), align.text);
        // Copied so that the lambda holds the value itself: the array is gone when this method
        // returns, long before the action is triggered.
        const AlignEdge edge = align.edge;
        connect(action, &QAction::triggered, this, [this, edge] { alignSelection(edge); });
        m_alignActions.append(action);
    }
    m_arrangeMenu->addSeparator();
    const struct {
        QString text;
        Qt::Orientation orientation;
    } distributes[] = {{tr("Distribute Horizontally"), Qt::Horizontal}, {tr("Distribute Vertically"), Qt::Vertical}};
    for (const auto& distribute : distributes) {
        QAction* action = m_arrangeMenu->addAction(distributeIcon(distribute.orientation), distribute.text);
        const Qt::Orientation orientation = distribute.orientation;
        connect(action, &QAction::triggered, this, [this, orientation] { distributeSelection(orientation); });
        m_alignActions.append(action);
    }
    // The list now holds the align and the distribute actions, so one loop gives both kinds their
    // tip.
    for (QAction* action : std::as_const(m_alignActions))
        action->setStatusTip(tr("%1: the selected functions").arg(action->text()));
    // Removing or selecting thousands of elements changes the selection once per element:
    // the actions follow once the change is over, not at each step.
    connect(m_model, &QGraphicsScene::selectionChanged, this, [this] {
        // The exchange returns the old flag: the first change of a burst finds false and queues
        // one update, later ones find true and leave.
        if (std::exchange(m_arrangeActionsQueued, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the update, so a selection change from here on queues a new one
            // instead of being lost.
            m_arrangeActionsQueued = false;
            updateArrangeActions();
        }, Qt::QueuedConnection);
    });
    updateArrangeActions();
}

namespace {

// Keeps just the functions of a mixed selection; flows and text boxes fail the cast and drop out.
QList<libQuend::Function*> selectedFunctions(const FunctionalModel* model)
{
    QList<libQuend::Function*> functions;
    for (QGraphicsItem* item : model->selection())
        if (auto* function = dynamic_cast<Function*>(item))
            functions.append(function);
    return functions;
}

} // namespace

void VelmoraWindow::setupArrangeToolBar()
{
    m_arrangeToolBar = addToolBar(tr("Arrange"));
    // QMainWindow saves and restores tool bars by object name, so this one stays untranslated and
    // should not change.
    m_arrangeToolBar->setObjectName(QStringLiteral("arrangeToolBar"));
    m_arrangeToolBar->setIconSize(QSize(16, 16));
    // These are the same QAction objects as in the menu, so enabling or disabling one shows in
    // both places.
    m_arrangeToolBar->addActions(m_alignActions);
}

void VelmoraWindow::updateArrangeActions()
{
    m_arrangeModelAction->setEnabled(!m_arranging);
    // Two selected functions are enough to know; a selection of thousands is not walked whole.
    int functions = 0;
    for (QGraphicsItem* item : m_model->selection())
        if (dynamic_cast<Function*>(item) && ++functions == 2)
            break;
    const bool several = functions >= 2;
    m_arrangeSelectionAction->setEnabled(!m_arranging && several);
    for (QAction* action : std::as_const(m_alignActions))
        action->setEnabled(!m_arranging && several);
}

void VelmoraWindow::arrangeModel()
{
    startArrange({});
}

void VelmoraWindow::arrangeSelection()
{
    const QList<libQuend::Function*> scope = selectedFunctions(m_model);
    // This check also keeps an empty selection out of startArrange, where an empty scope stands
    // for the whole model.
    if (scope.size() >= 2)
        startArrange(scope);
}

void VelmoraWindow::startArrange(const QList<libQuend::Function*>& scope)
{
    // Leaves before anything is locked, since without a runner no finished signal would come to
    // unlock it.
    if (m_arranging || m_model->getFunctions().empty())
        return;
    m_arranging = true;
    updateArrangeActions();
    // Nothing may change the model while its copy is being laid out.
    m_canvas->setEnabled(false);
    m_toolBar->setEnabled(false);
    m_arrangeToolBar->setEnabled(false);
    menuBar()->setEnabled(false);

    auto* runner = new ArrangeRunner(m_model, scope, this);
    connect(runner, &ArrangeRunner::arranged, this,
            [this, runner](const ModelGeometry&, const ModelGeometry& after) { applyArrangement(after, runner); });
    // The unlocking mirrors the locking above: whatever startArrange disables has to be enabled
    // again here. m_arranging is reset before updateArrangeActions reads it.
    connect(runner, &ArrangeRunner::finished, this, [this] {
        m_arranging = false;
        m_canvas->setEnabled(true);
        m_toolBar->setEnabled(true);
        m_arrangeToolBar->setEnabled(true);
        menuBar()->setEnabled(true);
        updateArrangeActions();
    });
    // Started last, when both signals are connected, so neither can be missed.
    runner->start();
}

void VelmoraWindow::applyArrangement(const ModelGeometry& after, ArrangeRunner* runner)
{
    m_applyingRunner = runner;
    // The canvas shows the model as it was until the arrangement is in place: painting it
    // halfway would also make Qt index every moved item again at each turn of events.
    m_canvas->setUpdatesEnabled(false);
    {
        // Everything the arrangement moves, routes included, is one step of the history.
        FunctionalModel::EditScope edit(m_model, EditKind::Arrange);
        after.applyTo(m_model);
    }
    m_canvas->setUpdatesEnabled(true);
    m_applyingRunner = nullptr;
    // After a cancel the view stays where it is, as there is no new layout to show.
    if (runner->isCancelled())
        return;
    // Show where the flows start: the leftmost function, the topmost of those.
    libQuend::Function* first = nullptr;
    QPointF firstAt;
    for (auto it = after.functions.cbegin(); it != after.functions.cend(); ++it) {
        const QPointF p = it.value();
        // Pairs compare x first and y only on a tie: of (40, 200), (120, 0) and (40, 80), the last
        // one wins.
        if (!first || std::make_pair(p.x(), p.y()) < std::make_pair(firstAt.x(), firstAt.y())) {
            first = it.key();
            firstAt = p;
        }
    }
    // With no functions in the arrangement, first is still null, the cast gives null and the view
    // does not scroll.
    if (auto* item = dynamic_cast<Function*>(first))
        m_canvas->ensureVisible(item);
}

namespace {

// Keeps the order of the list: box i belongs to function i, and moveFunctionsTo later pairs
// corners with functions by the same index.
QVector<QRectF> boxesOf(const QList<libQuend::Function*>& functions)
{
    QVector<QRectF> boxes;
    boxes.reserve(functions.size());
    for (const libQuend::Function* function : functions) {
        const libQuend::Rect r = function->getRect();
        boxes.append(QRectF(r.x, r.y, r.width, r.height));
    }
    return boxes;
}

} // namespace

void VelmoraWindow::alignSelection(AlignEdge edge)
{
    const QList<libQuend::Function*> functions = selectedFunctions(m_model);
    if (functions.size() >= 2)
        moveFunctionsTo(functions, alignedCorners(boxesOf(functions), edge), EditKind::Align);
}

void VelmoraWindow::distributeSelection(Qt::Orientation orientation)
{
    const QList<libQuend::Function*> functions = selectedFunctions(m_model);
    if (functions.size() >= 2)
        moveFunctionsTo(functions, distributedCorners(boxesOf(functions), orientation), EditKind::Distribute);
}

// corners must hold one entry for each function, in the same order.
void VelmoraWindow::moveFunctionsTo(const QList<libQuend::Function*>& functions, const QVector<QPointF>& corners,
                                    EditKind kind)
{
    m_model->finishEdits();
    // Lives until the method returns, so the syncing, flow settling and resizing below belong to
    // the same edit as the moves.
    FunctionalModel::EditScope edit(m_model, kind);
    m_model->beginBatch();
    // A box may wait for another of the selection to make room: each round tries those not
    // yet in place, until a round moves nothing. A box that still meets another stays.
    QList<int> waiting;
    for (int i = 0; i < functions.size(); ++i)
        waiting.append(i);
    // Say A wants B's place and B wants a free one: in the first round A fails and B moves, in the
    // second A follows. Each round shortens the list or ends the loop, so it cannot run forever.
    while (!waiting.isEmpty()) {
        QList<int> still;
        for (int i : std::as_const(waiting)) {
            libQuend::Function* function = functions[i];
            const libQuend::Point target(float(corners[i].x()), float(corners[i].y()));
            // A function already at its snapped target counts as done and is not moved. The target
            // is snapped for this comparison because positions may be held to the grid, where the
            // raw corner would not match.
            if (m_model->getSnapPoint(target) != function->getPosition() && !m_model->moveFunction(function, target))
                still.append(i);
        }
        // Nothing got into place in this round, so another would fail the same way. Two functions
        // that want each other's places end here, for example.
        if (still.size() == waiting.size())
            break;
        waiting = still;
    }
    m_model->endBatch();
    for (libQuend::Function* function : functions)
        if (auto* item = dynamic_cast<Function*>(function))
            item->sync();
    m_model->settleFlows();
    m_model->resize();
    // Not empty only when the loop gave up; the indices left are the functions that could not be
    // moved.
    if (!waiting.isEmpty())
        showStatusMessage(tr("%n function(s) stayed where they were: their new place was taken.", nullptr,
                             int(waiting.size())));
}
