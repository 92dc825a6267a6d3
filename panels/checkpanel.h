#pragma once

#include <libQuend/checkfinding.h>

#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class FindingsModel;
class FunctionalModel;
class QModelIndex;
class QTreeView;

/// The content of the Check dock: the model checker's findings for one model scene, grouped by
/// severity. A change of the model starts one single-shot timer, so a burst of changes is checked
/// at most once per delay; for changes within a batch (a file being read) it starts when the
/// event loop turns after them, so that such a model is checked a delay after it is whole; a
/// drag is checked once, when the button is let go. When it is time,
/// what the checker reads is copied out of the model here and checked on a worker thread, so
/// the scene never waits for a check. A result is taken only when the model has not changed
/// since its copy was taken; otherwise it is dropped and the model is checked again. Clicking a
/// finding selects its element and centres the view on it. The scene is not owned.
class CheckPanel : public QWidget
{
    Q_OBJECT

public:
    /// Time from a change of the model to the check.
    static constexpr int CheckDelayMs = 150;

    explicit CheckPanel(FunctionalModel* model, QWidget* parent = nullptr);

    /// The findings of the last check taken in; empty before the first.
    const std::vector<libQuend::CheckFinding>& findings() const { return *m_findings; }
    /// Changes the time from a change to its check (CheckDelayMs at first).
    void setCheckDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    /// True while a change waits for its check (also while a drag holds it back).
    bool isCheckPending() const { return m_timer.isActive() || m_heldByPointer || m_batchChanged; }
    /// True while a copy of the model is being checked on a worker thread.
    bool isChecking() const { return m_running; }
    /// "2 errors, 1 warning, 1 info".
    QString summary() const;

    QTreeView* tree() const { return m_tree; }

public slots:
    /// Copies the model now and checks the copy on a worker thread; checked() tells when its
    /// result is shown. While a check runs, the next one starts as soon as that one ends.
    void checkNow();

signals:
    /// After every check taken in whose result differs from the one before.
    void summaryChanged(const QString& summary);
    /// After every check taken in, changed or not; never after a dropped one.
    void checked();

private slots:
    void scheduleCheck();
    void scheduleAfterBatch();
    void checkUnlessDragging();
    void checkHeldCheck();
    void takeResult();
    void showElement(const QModelIndex& index);

private:
    // What a worker hands back: the findings, the keys of the elements to mark and whether the
    // findings are those already shown.
    struct Result
    {
        std::shared_ptr<const std::vector<libQuend::CheckFinding>> findings;
        std::unordered_set<std::uint64_t> errors;
        bool unchanged = false;
    };

    void fillTree();

    FunctionalModel* m_model;
    FindingsModel* m_rows;
    QTreeView* m_tree;
    QTimer m_timer;
    QFutureWatcher<Result> m_watcher;
    // Shared with the worker that compares a new result with it; never changed once made.
    std::shared_ptr<const std::vector<libQuend::CheckFinding>> m_findings;
    bool m_checked = false;
    // Changes of the model seen so far, and their number when the running check's copy was taken.
    std::uint64_t m_changes = 0;
    std::uint64_t m_changesChecked = 0;
    // From the start of a check until its result, taken in or dropped, is back here.
    bool m_running = false;
    // checkNow() was called while a check ran.
    bool m_again = false;
    // The delay ran out while a pointer edit was open; the check follows its release.
    bool m_heldByPointer = false;
    // A change within a batch waits for the event loop to start the delay.
    bool m_batchChanged = false;
};
