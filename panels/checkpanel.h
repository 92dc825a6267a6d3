#pragma once

#include <libQuend/checkfinding.h>

#include <QTimer>
#include <QWidget>

#include <vector>

class FunctionalModel;
class QTreeWidget;
class QTreeWidgetItem;

/// The content of the Check dock: the model checker's findings for one model scene, grouped by
/// severity. A change of the scene starts one single-shot timer, so a burst of changes (a drag)
/// costs one check when it settles and the check never runs inside the edit itself. Clicking a
/// finding selects its element and centres the view on it. The scene is not owned.
class CheckPanel : public QWidget
{
    Q_OBJECT

public:
    /// Time from a change of the scene to the check.
    static constexpr int CheckDelayMs = 150;

    explicit CheckPanel(FunctionalModel* model, QWidget* parent = nullptr);

    const std::vector<libQuend::CheckFinding>& findings() const { return m_findings; }
    /// Changes the time from a change to its check (CheckDelayMs at first).
    void setCheckDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    /// True while a change waits for its check.
    bool isCheckPending() const { return m_timer.isActive(); }
    /// "2 errors, 1 warning, 1 info".
    QString summary() const;

    QTreeWidget* tree() const { return m_tree; }

public slots:
    /// Checks the model at once and shows the result.
    void checkNow();

signals:
    /// After every check whose result differs from the one before.
    void summaryChanged(const QString& summary);

private slots:
    void scheduleCheck();
    void showElement(QTreeWidgetItem* item);

private:
    void fillTree();

    FunctionalModel* m_model;
    QTreeWidget* m_tree;
    QTimer m_timer;
    std::vector<libQuend::CheckFinding> m_findings;
    bool m_checked = false;
};
