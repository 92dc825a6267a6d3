#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class FunctionalModel;
class ModelArranger;
class ModelGeometry;
class QProgressDialog;
class QWidget;

namespace libQuend {
class Function;
}

// Arranges a model without holding up its window: the layout is computed on a worker thread
// from a copy of the geometry, and only the finished result touches the model. A progress
// dialog with Cancel appears when the work takes longer than DialogDelayMs; cancelling leaves
// the model as it was. Applying a large arrangement (routing thousands of flows) takes long
// too: meanwhile the window handles its events every EventIntervalMs, the dialog stays up, and
// a Cancel then is seen by the receiver of arranged() in isCancelled(), which takes the change
// back. Emits finished() once, after which it deletes itself.
class ArrangeRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int DialogDelayMs = 100;
    static constexpr int EventIntervalMs = 40;

    // Copies what the arrangement needs from the model now. An empty scope arranges every
    // function. The dialog, when shown, is window-modal over `window`.
    ArrangeRunner(FunctionalModel* model, const QList<libQuend::Function*>& scope, QWidget* window);
    ~ArrangeRunner() override;

    void start();
    // Blocks until every worker thread still computing (also of cancelled runs) has ended;
    // for shutting down and for tests.
    static void waitForWorkers();
    // Drops the result, whenever it comes; the model stays as it was. While the result is
    // being applied, only notes the wish (see isCancelled).
    void cancel();
    bool isCancelled() const;
    // How often the window handles its events while the arrangement is applied; 0: at every
    // step the model reports.
    void setEventInterval(int milliseconds) { m_eventIntervalMs = milliseconds; }

signals:
    // The arrangement is ready; the receiver applies it (`after`) to the model and may keep
    // `before` to take it back. Not emitted when cancelled, when the layout failed or when the
    // arrangement would change nothing. While the receiver applies it, the model reports its
    // progress to this runner, which lets the window handle its events now and then.
    void arranged(const ModelGeometry& before, const ModelGeometry& after);
    // Always emitted once at the end; `applied` says whether arranged() was.
    void finished(bool applied);

private:
    void workerDone();
    void showDialog();
    // Emits arranged() with the model's progress keeping the window alive.
    void apply();

    QPointer<FunctionalModel> m_model;
    QPointer<QWidget> m_window;
    std::shared_ptr<ModelArranger> m_arranger;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<std::atomic<bool>> m_succeeded;
    QProgressDialog* m_dialog = nullptr;
    bool m_running = false;
    bool m_applying = false;
    int m_eventIntervalMs = EventIntervalMs;
};
