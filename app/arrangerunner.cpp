#include "app/arrangerunner.h"

#include "layout/modelarranger.h"
#include "scene/functionalmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// Workers of every runner, running or about to be deleted; touched on the GUI thread only.
QList<QPointer<QThread>>& workers()
{
    static QList<QPointer<QThread>> list;
    return list;
}

} // namespace

ArrangeRunner::ArrangeRunner(FunctionalModel* model, const QList<libQuend::Function*>& scope, QWidget* window)
    : QObject(window)
    , m_model(model)
    , m_window(window)
    , m_arranger(std::make_shared<ModelArranger>(*model, scope))
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
    , m_succeeded(std::make_shared<std::atomic<bool>>(false))
{
}

ArrangeRunner::~ArrangeRunner()
{
    // A worker still running keeps its own share of the copy and the flag, and its result is
    // thrown away.
    m_cancelled->store(true);
    delete m_dialog;
}

void ArrangeRunner::start()
{
    if (m_running)
        return;
    m_running = true;
    std::shared_ptr<ModelArranger> arranger = m_arranger;
    std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    std::shared_ptr<std::atomic<bool>> succeeded = m_succeeded;
    QThread* worker = QThread::create([arranger, cancelled, succeeded] {
        succeeded->store(arranger->compute(cancelled.get()));
    });
    // The thread object belongs to no one but itself, so that it outlives this runner and
    // its window when they go first.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, &ArrangeRunner::workerDone);
    workers().removeAll(QPointer<QThread>());
    workers().append(worker);
    QTimer::singleShot(DialogDelayMs, this, &ArrangeRunner::showDialog);
    worker->start(QThread::LowPriority);
}

void ArrangeRunner::waitForWorkers()
{
    for (const QPointer<QThread>& worker : workers())
        if (worker)
            worker->wait();
}

void ArrangeRunner::cancel()
{
    if (!m_running || m_cancelled->load())
        return;
    m_cancelled->store(true);
    // The receiver of arranged() is in the middle of changing the model: it takes it back
    // when it is done, and this runner ends after that.
    if (m_applying) {
        // The dialog hides itself on Cancel; it stays up, without the button, until the
        // model is back as it was.
        if (m_dialog) {
            m_dialog->setLabelText(tr("Cancelling..."));
            if (auto* button = m_dialog->findChild<QPushButton*>())
                button->setEnabled(false);
            m_dialog->show();
        }
        return;
    }
    // The worker cannot be stopped inside Graphviz; we stop waiting for it.
    m_running = false;
    if (m_dialog)
        m_dialog->hide();
    emit finished(false);
    deleteLater();
}

void ArrangeRunner::showDialog()
{
    if (!m_running || m_dialog)
        return;
    const int count = m_arranger->functionCount();
    m_dialog = new QProgressDialog(count == 1 ? tr("Arranging 1 function...") : tr("Arranging %1 functions...").arg(count),
                                   tr("Cancel"), 0, 0, m_window);
    m_dialog->setWindowTitle(tr("Arrange"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &ArrangeRunner::cancel);
    m_dialog->show();
}

bool ArrangeRunner::isCancelled() const
{
    return m_cancelled->load();
}

void ArrangeRunner::workerDone()
{
    if (!m_running)
        return;
    const bool usable = !m_cancelled->load() && m_succeeded->load() && m_model
        && m_arranger->after().refersOnlyTo(*m_model) && m_arranger->after() != m_arranger->before();
    if (usable)
        apply();
    const bool applied = usable && !m_cancelled->load();
    m_running = false;
    if (m_dialog)
        m_dialog->hide();
    emit finished(applied);
    deleteLater();
}

void ArrangeRunner::apply()
{
    const int count = m_arranger->functionCount();
    if (m_dialog)
        m_dialog->setLabelText(count == 1 ? tr("Placing 1 function...") : tr("Placing %1 functions...").arg(count));
    QElapsedTimer applying;
    applying.start();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool handlingEvents = false;
    // The window stays blocked by the dialog (or disabled before it shows): what its events do
    // meanwhile is let the dialog paint and be cancelled. An event handled here may itself
    // report progress (flows settling): it runs to its end.
    m_model->setProgressCallback([this, &applying, &sinceEvents, &handlingEvents] {
        if (handlingEvents || sinceEvents.elapsed() < m_eventIntervalMs)
            return;
        handlingEvents = true;
        if (!m_dialog && applying.elapsed() >= DialogDelayMs)
            showDialog();
        QCoreApplication::processEvents();
        sinceEvents.restart();
        handlingEvents = false;
    });
    m_applying = true;
    emit arranged(m_arranger->before(), m_arranger->after());
    m_applying = false;
    if (m_model)
        m_model->setProgressCallback({});
}
