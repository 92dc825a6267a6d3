#include "panels/checkpanel.h"

#include "panels/findingsmodel.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/problemmarks.h"

#include <libQuend/checkinput.h>
#include <libQuend/modelchecker.h>

#include <QGraphicsView>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using libQuend::CheckFinding;
using libQuend::CheckSeverity;

namespace {

const CheckSeverity severities[] = {CheckSeverity::Error, CheckSeverity::Warning, CheckSeverity::Info};

bool sameFindings(const std::vector<CheckFinding>& a, const std::vector<CheckFinding>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CheckFinding& x, const CheckFinding& y) {
        return x.rule == y.rule && x.message == y.message && x.element == y.element && x.elementKey == y.elementKey
            && x.elementNumber == y.elementNumber && x.elementName == y.elementName;
    });
}

int countOf(const std::vector<CheckFinding>& findings, CheckSeverity severity)
{
    return int(std::count_if(findings.begin(), findings.end(),
                             [&](const CheckFinding& finding) { return finding.rule->severity == severity; }));
}

} // namespace

CheckPanel::CheckPanel(FunctionalModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new FindingsModel(this))
    , m_tree(new QTreeView(this))
    , m_findings(std::make_shared<const std::vector<CheckFinding>>())
{
    m_tree->setModel(m_rows);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setWordWrap(true);
    m_tree->setUniformRowHeights(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);

    m_timer.setSingleShot(true);
    m_timer.setInterval(CheckDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CheckPanel::checkUnlessDragging);
    connect(m_model, &FunctionalModel::contentChanged, this, &CheckPanel::scheduleCheck);
    connect(m_model, &FunctionalModel::pointerEditEnded, this, &CheckPanel::checkHeldCheck);
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &CheckPanel::takeResult);
    connect(m_tree, &QTreeView::clicked, this, &CheckPanel::showElement);
    connect(m_tree, &QTreeView::activated, this, &CheckPanel::showElement);
    checkNow();
}

QString CheckPanel::summary() const
{
    QStringList parts;
    for (CheckSeverity severity : severities) {
        const int count = countOf(*m_findings, severity);
        parts.append(QStringLiteral("%1 %2%3")
                         .arg(count)
                         .arg(QLatin1String(libQuend::severityName(severity)), count == 1 ? QString() : QStringLiteral("s")));
    }
    return parts.join(QStringLiteral(", "));
}

void CheckPanel::scheduleCheck()
{
    ++m_changes;
    if (m_heldByPointer)
        return;
    // A model built in one batch (a file being read) is whole only at its end: the delay runs
    // from when the event loop turns after it, so that the window shows a model just opened
    // before it is copied and checked. A batch changes the model thousands of times; the timer
    // is not restarted for each.
    if (m_model->currentBatch() != 0) {
        if (!m_batchChanged) {
            m_batchChanged = true;
            m_timer.stop();
            QMetaObject::invokeMethod(this, &CheckPanel::scheduleAfterBatch, Qt::QueuedConnection);
        }
        return;
    }
    // Not restarted by later changes: a stream of edits is checked every CheckDelayMs.
    if (!m_timer.isActive())
        m_timer.start();
}

void CheckPanel::scheduleAfterBatch()
{
    m_batchChanged = false;
    if (!m_heldByPointer)
        m_timer.start();
}

void CheckPanel::checkUnlessDragging()
{
    // Copying a large model for the check costs the window's thread time a drag needs for
    // its steps; the findings of a half-done gesture are of no use either.
    if (m_model->isPointerEditInProgress()) {
        m_heldByPointer = true;
        return;
    }
    // A long run that hands events over halfway (an arrangement being applied) is looked at
    // again later, when the model is whole.
    if (m_model->hasProgressCallback()) {
        m_timer.start();
        return;
    }
    checkNow();
}

void CheckPanel::checkHeldCheck()
{
    if (!m_heldByPointer)
        return;
    checkNow();
}

void CheckPanel::checkNow()
{
    m_timer.stop();
    m_heldByPointer = false;
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    m_again = false;
    m_changesChecked = m_changes;
    // The copy is all the worker touches; the scene and its items stay on this thread. A panel
    // closed meanwhile only drops its watcher: the task owns everything it reads.
    m_watcher.setFuture(QtConcurrent::run(
        [input = libQuend::CheckInput::of(*m_model), shown = m_checked ? m_findings : nullptr] {
            auto findings = std::make_shared<std::vector<CheckFinding>>(libQuend::ModelChecker::check(input));
            Result result;
            result.errors = libQuend::ModelChecker::elementsWithErrors(*findings);
            result.unchanged = shown && sameFindings(*findings, *shown);
            // Findings equal to those shown are let go here, not on the window's thread.
            if (!result.unchanged)
                result.findings = std::move(findings);
            return result;
        }));
}

void CheckPanel::takeResult()
{
    m_running = false;
    Result result = m_watcher.future().takeResult();
    if (m_again || m_changes != m_changesChecked) {
        // The model changed after the copy was taken: the result may name what is no longer so.
        // A check is due already, by the timer or by the call that found this one running.
        if (m_again)
            checkNow();
        else if (!m_timer.isActive() && !m_batchChanged)
            checkUnlessDragging();
        return;
    }
    ProblemMarks::of(m_model)->setElements(std::move(result.errors));
    if (result.unchanged) {
        emit checked();
        return;
    }
    m_findings = std::move(result.findings);
    m_checked = true;
    fillTree();
    emit summaryChanged(summary());
    emit checked();
}

void CheckPanel::fillTree()
{
    // The rows are read from the findings as the view shows them: no item per finding.
    m_rows->setFindings(m_findings);
    for (int group = 0; group < m_rows->rowCount(); ++group) {
        m_tree->setFirstColumnSpanned(group, QModelIndex(), true);
        m_tree->expand(m_rows->index(group, 0));
    }
    m_tree->resizeColumnToContents(1);
}

void CheckPanel::showElement(const QModelIndex& index)
{
    const std::uint64_t key = index.data(FindingsModel::ElementKeyRole).value<qulonglong>();
    if (!key)
        return;
    // The element may have gone since the last check: look it up among the living ones.
    QGraphicsItem* shown = nullptr;
    for (Function* function : m_model->functionItems()) {
        if (function->getKey() == key)
            shown = function;
    }
    for (Flow* flow : m_model->flowItems()) {
        if (flow->getKey() == key)
            shown = flow;
    }
    if (!shown)
        return;
    m_model->clearSelection();
    shown->setSelected(true);
    for (QGraphicsView* view : m_model->views())
        view->centerOn(shown);
}
