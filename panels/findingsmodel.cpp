/*
 * Presents a flat list of findings as a two-level tree without copying them. setFindings() sorts
 * positions in the list into one group per severity; rowCount(), index() and parent() derive the
 * tree from those groups, and data() follows a row back to its finding. The list is shared with
 * the caller and only read here.
 */
#include "panels/findingsmodel.h"

#include <QFont>

using libQuend::CheckFinding;
using libQuend::CheckSeverity;

namespace {

// Order of the group rows: a position here is both the row in the view and the index into
// m_groups, so there must be GroupCount entries.
constexpr CheckSeverity groupSeverities[] = {CheckSeverity::Error, CheckSeverity::Warning, CheckSeverity::Info};

QString groupTitle(CheckSeverity severity, int count)
{
    switch (severity) {
    case CheckSeverity::Error:
        return FindingsModel::tr("Errors (%1)").arg(count);
    case CheckSeverity::Warning:
        return FindingsModel::tr("Warnings (%1)").arg(count);
    case CheckSeverity::Info:
        break;
    }
    return FindingsModel::tr("Infos (%1)").arg(count);
}

} // namespace

FindingsModel::FindingsModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_findings(std::make_shared<const std::vector<CheckFinding>>())
{
}

void FindingsModel::setFindings(std::shared_ptr<const std::vector<CheckFinding>> findings)
{
    // The reset has to enclose the change of both m_findings and m_groups: an index a view kept
    // from before could point past the end of a new group. Views also forget which rows were
    // expanded.
    beginResetModel();
    // Null is taken as no findings, so the other methods can dereference m_findings without a
    // test.
    m_findings = findings ? std::move(findings) : std::make_shared<const std::vector<CheckFinding>>();
    for (auto& group : m_groups)
        group.clear();
    // Severities Warning, Error, Warning give the groups {1}, {0, 2} and {}. Walking the list
    // front to back keeps the checker's order within each group.
    for (int i = 0; i < int(m_findings->size()); ++i) {
        for (int group = 0; group < GroupCount; ++group) {
            if ((*m_findings)[std::size_t(i)].rule->severity == groupSeverities[group])
                m_groups[std::size_t(group)].push_back(i);
        }
    }
    endResetModel();
}

QModelIndex FindingsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The third finding under Warnings, which is group row 1, gets row 2 and id 2; parent() turns
    // that id back into row 1 with id 0.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex FindingsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || isGroup(child))
        return QModelIndex();
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int FindingsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return GroupCount;
    // Children hang on column 0 of a group row; findings are leaves.
    if (isGroup(parent) && parent.column() == 0)
        return int(m_groups[std::size_t(parent.row())].size());
    return 0;
}

int FindingsModel::columnCount(const QModelIndex&) const
{
    return 2;
}

// Needs a valid index of a finding: the id 0 of a group row would wrap around in the subtraction.
const CheckFinding& FindingsModel::findingAt(const QModelIndex& index) const
{
    const auto& group = m_groups[std::size_t(index.internalId() - 1)];
    return (*m_findings)[std::size_t(group[std::size_t(index.row())])];
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (isGroup(index)) {
        if (index.column() != 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return groupTitle(groupSeverities[index.row()], int(m_groups[std::size_t(index.row())].size()));
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    const CheckFinding& finding = findingAt(index);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1)
            return QString::fromStdString(finding.elementLabel());
        return QStringLiteral("%1: %2").arg(QLatin1String(finding.rule->id), QString::fromStdString(finding.message));
    case Qt::ToolTipRole:
        // Long findings are cut at the column's edge; the tip has the whole text and the reason.
        if (index.column() == 0)
            return QString::fromStdString(finding.message) + QStringLiteral("\n\n") + QString::fromUtf8(finding.rule->reason);
        return QVariant();
    // CheckPanel reads this key when a row is clicked and does nothing for 0. Group rows return no
    // value for this role, which reads as 0 as well.
    case ElementKeyRole:
        return QVariant::fromValue(qulonglong(finding.elementKey));
    default:
        return QVariant();
    }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? tr("Finding") : tr("Element");
}
