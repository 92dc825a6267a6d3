// Arrange of generated models: time to lay out, time to apply and route, and the total.
//
//   bench_arrange [--sizes 100,1000,10000] [--keep DIR]
//       builds a model of each size (N functions scattered over the workspace, 1.5 N flows
//       along chains with cross links and a few returning ones, free ends where flows enter
//       and leave), arranges it and prints one line per size, then whether the targets
//       (100 functions < 100 ms, 1,000 < 2 s) were met. --keep writes each model before and
//       after arranging into DIR.
//   bench_arrange --window N
//       opens the model of N functions in a shown window and chooses Arrange > Arrange Model
//       as a user would; prints how long the whole arrange took and the longest time the
//       window handled no events, with the progress dialog shown and without it (the
//       window must never stand still for more than 100 ms without the dialog).
//
// Every model is built from a fixed seed, so each run measures the same models.

#include "app/velmorawindow.h"
#include "bench/openingcheck.h"
#include "bench/sequence.h"
#include "fileformat/modeldocument.h"
#include "layout/modelarranger.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>

namespace {

struct Target
{
    int functions;
    double milliseconds;
};
constexpr Target Targets[] = {{100, 100.0}, {1000, 2000.0}};
// Small models are timed a few times and the best kept; the largest once.
constexpr int Repeats = 3;
constexpr int RepeatBelow = 5000;

const char* const Verbs[] = {"Import", "Convert", "Store", "Channel", "Export", "Guide", "Supply", "Sense"};
const char* const FlowNames[] = {"Electrical Energy", "Liquid", "Status Signal", "Mechanical Energy", "Solid",
                                 "Thermal Energy", "Control Signal", "Gas"};

std::unique_ptr<FunctionalModel> generate(int count)
{
    auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
    Sequence random(20261213u + std::uint32_t(count));
    // Scattered: each function in its own cell of a grid twice as wide and high as needed,
    // cells taken in a shuffled order.
    const int side = int(std::ceil(std::sqrt(double(count)))) * 2;
    QVector<int> cells(side * side);
    std::iota(cells.begin(), cells.end(), 0);
    for (int i = int(cells.size()) - 1; i > 0; --i)
        std::swap(cells[i], cells[int(random.next(std::uint32_t(i + 1)))]);
    model->resizeModel(float(side * 140 + 200), float(side * 80 + 200));
    model->beginBatch();
    QVector<Function*> functions;
    for (int i = 0; i < count; ++i) {
        const int cell = cells[i];
        Function* f = model->addFunction(libQuend::Point(float(100 + (cell % side) * 140), float(100 + (cell / side) * 80)));
        if (!f)
            return nullptr;
        f->setFunctionality(Verbs[random.next(8)]);
        functions.append(f);
    }
    // Chains: each function fed by one a little before it; then cross links, and one in
    // twenty links running back (closing a cycle).
    QVector<int> inputs(count), outputs(count);
    auto link = [&](int from, int to, int n) {
        Flow* flow = model->addFlow(libQuend::FlowType(n % 3 + 1), functions[from], functions[to]);
        if (flow) {
            flow->setName(FlowNames[n % 8]);
            ++outputs[from];
            ++inputs[to];
        }
    };
    int n = 0;
    for (int i = 1; i < count; ++i)
        if (random.next(10) != 0)
            link(i - 1 - int(random.next(std::uint32_t(std::min(i, 12)))), i, n++);
    while (n < count * 3 / 2) {
        const int a = int(random.next(std::uint32_t(count)));
        const int b = std::min(count - 1, a + 1 + int(random.next(15)));
        if (a == b)
            continue;
        if (random.next(20) == 0)
            link(b, a, n++);
        else
            link(a, b, n++);
    }
    for (int i = 0; i < count; ++i) {
        const libQuend::Rect r = functions[i]->getRect();
        if (inputs[i] == 0) {
            Flow* flow = model->addFlow(libQuend::Energy, QPointF(r.x - 50, r.y + 20), functions[i]);
            if (flow) {
                flow->setName("Human Energy");
                flow->setDescription("in " + std::to_string(i));
                flow->setDisplayText(true);
            }
        }
        if (outputs[i] == 0)
            model->addFlow(libQuend::Material, functions[i], QPointF(r.right() + 50, r.y + 20));
    }
    model->endBatch();
    model->resize(QSizeF());
    return model;
}

bool keepModel(const FunctionalModel& model, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Text) && writeModelDocument(&file, model) && file.commit();
}

double ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

// Processor time of this process: on a shared machine the wall clock also counts the time
// other programs had the processor, so both are shown.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1.0e3 + now.tv_nsec / 1.0e6;
}

// Arranges the model of `count` functions in a shown window through its menu action and
// watches the event loop meanwhile: a zero timer fires whenever the window handles events,
// so the gaps between its firings are the times the window stood still.
int arrangeInWindow(int count)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/arrange-%1.velmora").arg(count);
    std::unique_ptr<FunctionalModel> model = generate(count);
    if (!folder.isValid() || !model || !keepModel(*model, file)) {
        std::fprintf(stderr, "could not write the model of %d functions\n", count);
        return 1;
    }
    model.reset();
    auto* window = new VelmoraWindow(nullptr, file);
    window->resize(1400, 900);
    window->show();
    // Only the arrange is measured, not what opening set off.
    QApplication::processEvents();
    letOpeningCheckFinish(window);
    QAction* arrange = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Arrange Model"))
            arrange = action;
    if (!arrange) {
        std::fprintf(stderr, "the window has no Arrange Model action\n");
        return 1;
    }

    double longestWithDialog = 0, longestWithout = 0;
    QElapsedTimer sinceLastTurn;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const double gap = ms(sinceLastTurn);
        sinceLastTurn.start();
        const auto* dialog = window->findChild<QProgressDialog*>();
        double& longest = dialog && dialog->isVisible() ? longestWithDialog : longestWithout;
        longest = std::max(longest, gap);
    });
    QElapsedTimer total;
    total.start();
    sinceLastTurn.start();
    watcher.start();
    arrange->trigger();
    // The action is enabled again once the arrangement has been applied (or refused).
    while (!arrange->isEnabled())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watcher.stop();
    const double totalMs = ms(total);
    std::printf("arrange of %d functions in a window: %.0f ms in all; the window stood still for at most "
                "%.0f ms with the progress dialog shown and %.0f ms without it (limit 100 ms): %s\n",
                count, totalMs, longestWithDialog, longestWithout, longestWithout <= 100 ? "met" : "NOT met");
    window->setWindowModified(false);
    delete window;
    return longestWithout <= 100 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QList<int> sizes{100, 1000};
    QString keep;
    if (arguments.size() == 2 && arguments[0] == "--window" && arguments[1].toInt() > 0)
        return arrangeInWindow(arguments[1].toInt());
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--sizes") {
            sizes.clear();
            for (const QString& size : arguments[i + 1].split(','))
                if (size.toInt() > 0)
                    sizes.append(size.toInt());
        } else if (arguments[i] == "--keep") {
            keep = arguments[i + 1];
        }
    }
    if (sizes.isEmpty() || arguments.size() % 2 != 0) {
        std::fprintf(stderr, "usage: bench_arrange [--sizes 100,1000,10000] [--keep DIR] | --window N\n");
        return 2;
    }

    std::printf("%9s %7s %11s %11s %11s %11s %11s %9s\n", "functions", "flows", "layout_ms", "apply_ms", "total_ms",
                "layout_cpu", "total_cpu", "routes");
    bool met = true;
    bool metCpu = true;
    for (int size : sizes) {
        double best = 1e300, bestLayout = 0, bestApply = 0, bestLayoutCpu = 0, bestCpu = 0;
        qsizetype flows = 0;
        std::uint64_t routes = 0;
        const int repeats = size < RepeatBelow ? Repeats : 1;
        for (int r = 0; r < repeats; ++r) {
            std::unique_ptr<FunctionalModel> model = generate(size);
            if (!model) {
                std::fprintf(stderr, "could not build the model of %d functions\n", size);
                return 1;
            }
            flows = qsizetype(model->getFlows().size());
            if (!keep.isEmpty() && r == 0)
                keepModel(*model, QDir(keep).filePath(QStringLiteral("arrange-%1-before.velmora").arg(size)));
            const std::uint64_t routesBefore = model->getRouteCount();

            QElapsedTimer timer;
            const double cpuStart = cpuMs();
            timer.start();
            ModelArranger arranger(*model, {});
            if (!arranger.compute()) {
                std::fprintf(stderr, "arranging %d functions failed\n", size);
                return 1;
            }
            const double layout = ms(timer);
            const double layoutCpu = cpuMs() - cpuStart;
            arranger.after().applyTo(model.get());
            const double total = ms(timer);
            const double totalCpu = cpuMs() - cpuStart;
            if (total < best) {
                best = total;
                bestLayout = layout;
                bestApply = total - layout;
                bestLayoutCpu = layoutCpu;
                bestCpu = totalCpu;
            }
            routes = model->getRouteCount() - routesBefore;
            if (!keep.isEmpty() && r == 0)
                keepModel(*model, QDir(keep).filePath(QStringLiteral("arrange-%1-after.velmora").arg(size)));
        }
        std::printf("%9d %7lld %11.1f %11.1f %11.1f %11.1f %11.1f %9llu\n", size, static_cast<long long>(flows),
                    bestLayout, bestApply, best, bestLayoutCpu, bestCpu, static_cast<unsigned long long>(routes));
        for (const Target& target : Targets)
            if (target.functions == size) {
                met = met && best < target.milliseconds;
                metCpu = metCpu && bestCpu < target.milliseconds;
            }
    }
    std::printf("targets (100 functions < 100 ms, 1,000 < 2 s): %s by the wall clock, %s by processor time\n",
                met ? "met" : "NOT met", metCpu ? "met" : "NOT met");
    return 0;
}
