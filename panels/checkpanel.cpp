#include "panels/checkpanel.h"

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/problemmarks.h"

#include <libQuend/modelchecker.h>

#include <QGraphicsView>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using libQuend::CheckFinding;
using libQuend::CheckSeverity;

namespace {

// Item data: the finding's element, to be looked up again before use.
constexpr int ElementRole = Qt::UserRole;

const CheckSeverity severities[] = {CheckSeverity::Error, CheckSeverity::Warning, CheckSeverity::Info};

QString groupTitle(CheckSeverity severity, int count)
{
    switch (severity) {
    case CheckSeverity::Error:
        return CheckPanel::tr("Errors (%1)").arg(count);
    case CheckSeverity::Warning:
        return CheckPanel::tr("Warnings (%1)").arg(count);
    case CheckSeverity::Info:
        break;
    }
    return CheckPanel::tr("Infos (%1)").arg(count);
}

bool sameFindings(const std::vector<CheckFinding>& a, const std::vector<CheckFinding>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CheckFinding& x, const CheckFinding& y) {
        return x.rule == y.rule && x.message == y.message && x.element() == y.element()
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
    , m_tree(new QTreeWidget(this))
{
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Finding"), tr("Element")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setWordWrap(true);
    m_tree->setUniformRowHeights(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);

    m_timer.setSingleShot(true);
    m_timer.setInterval(CheckDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CheckPanel::checkNow);
    connect(m_model, &QGraphicsScene::changed, this, &CheckPanel::scheduleCheck);
    connect(m_tree, &QTreeWidget::itemClicked, this, &CheckPanel::showElement);
    connect(m_tree, &QTreeWidget::itemActivated, this, &CheckPanel::showElement);
    checkNow();
}

QString CheckPanel::summary() const
{
    QStringList parts;
    for (CheckSeverity severity : severities) {
        const int count = countOf(m_findings, severity);
        parts.append(QStringLiteral("%1 %2%3")
                         .arg(count)
                         .arg(QLatin1String(libQuend::severityName(severity)), count == 1 ? QString() : QStringLiteral("s")));
    }
    return parts.join(QStringLiteral(", "));
}

void CheckPanel::scheduleCheck()
{
    // Not restarted by later changes: a long drag is checked every CheckDelayMs, never later.
    if (!m_timer.isActive())
        m_timer.start();
}

void CheckPanel::checkNow()
{
    m_timer.stop();
    std::vector<CheckFinding> findings = libQuend::ModelChecker::check(*m_model);
    ProblemMarks::of(m_model)->setElements(libQuend::ModelChecker::elementsWithErrors(findings));
    if (m_checked && sameFindings(findings, m_findings)) {
        // The same findings about the same elements; only refresh what the pointers say.
        m_findings = std::move(findings);
        return;
    }
    m_findings = std::move(findings);
    m_checked = true;
    fillTree();
    emit summaryChanged(summary());
}

void CheckPanel::fillTree()
{
    // Each group is filled before it joins the view: thousands of findings added one by one
    // to a shown tree lay the view out again for each of them.
    m_tree->clear();
    for (CheckSeverity severity : severities) {
        auto* group = new QTreeWidgetItem({groupTitle(severity, countOf(m_findings, severity))});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        QList<QTreeWidgetItem*> items;
        for (const CheckFinding& finding : m_findings) {
            if (finding.rule->severity != severity)
                continue;
            auto* item = new QTreeWidgetItem({QStringLiteral("%1: %2").arg(QLatin1String(finding.rule->id),
                                                                           QString::fromStdString(finding.message)),
                                              QString::fromStdString(finding.elementLabel())});
            // Long findings are cut at the column's edge; the tip has the whole text and the reason.
            item->setToolTip(0, QString::fromStdString(finding.message) + QStringLiteral("\n\n")
                                    + QString::fromUtf8(finding.rule->reason));
            item->setData(0, ElementRole, QVariant::fromValue(quintptr(finding.element())));
            items.append(item);
        }
        group->addChildren(items);
        m_tree->addTopLevelItem(group);
        group->setFirstColumnSpanned(true);
        group->setExpanded(true);
    }
    m_tree->resizeColumnToContents(1);
}

void CheckPanel::showElement(QTreeWidgetItem* item)
{
    const auto element = reinterpret_cast<const libQuend::FunctionalModelItem*>(item->data(0, ElementRole).value<quintptr>());
    if (!element)
        return;
    // The element may have gone since the last check: look it up among the living ones.
    QGraphicsItem* shown = nullptr;
    for (Function* function : m_model->functionItems()) {
        if (static_cast<const libQuend::FunctionalModelItem*>(function) == element)
            shown = function;
    }
    for (Flow* flow : m_model->flowItems()) {
        if (static_cast<const libQuend::FunctionalModelItem*>(flow) == element)
            shown = flow;
    }
    if (!shown)
        return;
    m_model->clearSelection();
    shown->setSelected(true);
    for (QGraphicsView* view : m_model->views())
        view->centerOn(shown);
}
