#pragma once

#include <libQuend/checkfinding.h>

#include <QAbstractItemModel>

#include <array>
#include <memory>
#include <vector>

/// The check's findings as a tree for a view: one row per severity ("Errors (2)"), the findings
/// of that severity under it, in the checker's order, with their element in a second column.
/// Rows are read from the findings when the view asks for them: a model with tens of thousands
/// of findings costs no item per finding and no time to fill.
class FindingsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// Item data of a finding: the key of its element (0 for the model as a whole).
    static constexpr int ElementKeyRole = Qt::UserRole;

    explicit FindingsModel(QObject* parent = nullptr);

    /// Shows these findings instead of the ones before.
    void setFindings(std::shared_ptr<const std::vector<libQuend::CheckFinding>> findings);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr int GroupCount = 3;
    // A group's row has no parent; a finding's internal id is its group's row plus one.
    static bool isGroup(const QModelIndex& index) { return index.internalId() == 0; }
    const libQuend::CheckFinding& findingAt(const QModelIndex& index) const;

    std::shared_ptr<const std::vector<libQuend::CheckFinding>> m_findings;
    // Positions in m_findings of each severity's findings, in order.
    std::array<std::vector<int>, GroupCount> m_groups;
};
