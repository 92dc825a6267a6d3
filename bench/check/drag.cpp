// bench_check_drag [--functions N] [--steps S] [--without-check]
//   Generates a model of N functions (10,000 by default, 1.5 N flows) with bench_fileformat,
//   opens it in a window offscreen, presses on a function and drags it in S steps (20 by
//   default). After each step the event loop runs for longer than the Check panel's delay, so a
//   check would be due after every step; the panel holds it until the button is let go. Prints,
//   per step, the processor time the GUI thread spent on the step and on everything the event
//   loop did after it (the move, the repaint, any share of a check), and their median and worst;
//   then, from the release, the GUI thread's time and the wall time until the check's findings
//   are shown. Time spent on other threads is not counted: that is what a drag does not wait for.
#include "bench/benchapplication.h"
#include "bench/generatedmodel.h"
#include "bench/generatedwindow.h"
#include "panels/checkpanel.h"
#include "scene/canvas.h"
#include "scene/function.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Processor time of the calling thread, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// Runs the event loop until nothing is left to do for the check: its delay is over and, where
// the check runs elsewhere, its result is in.
void settle(const CheckPanel* panel, bool withCheck = true)
{
    QTest::qWait(CheckPanel::CheckDelayMs + 50);
    for (int i = 0; withCheck && i < 500 && (panel->isCheckPending() || panel->isChecking()); ++i)
        QTest::qWait(10);
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
    int functions = 10000;
    int steps = 20;
    bool withCheck = true;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--without-check"))
            withCheck = false;
        else if (i + 1 == arguments.size())
            break;
        else if (arguments[i] == QLatin1String("--functions"))
            functions = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--steps"))
            steps = std::max(1, arguments[++i].toInt());
    }

    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    VelmoraWindow* window = openGeneratedModel(folder.path(), functions);
    if (!window)
        return 1;
    auto* canvas = window->findChild<Canvas*>();
    auto* panel = window->findChild<CheckPanel*>();
    if (!canvas || !panel) {
        std::fprintf(stderr, "the window has no canvas or no Check panel\n");
        return 1;
    }
    FunctionalModel* model = window->getModel();
    std::printf("model: %d functions, %d flows\n", int(model->getFunctions().size()), int(model->getFlows().size()));
    settle(panel);
    std::printf("findings: %d\n", int(panel->findings().size()));
    // The same drag with no check at all, for comparison: the delay never runs out.
    if (!withCheck)
        panel->setCheckDelay(24 * 3600 * 1000);

    // A function in the middle of the model, in the middle of the view.
    const QList<Function*> items = model->functionItems();
    Function* dragged = items.at(items.size() / 2 + generatedmodel::Columns / 2);
    canvas->centerOn(dragged);
    settle(panel);
    const QPoint grabbed = canvas->mapFromScene(dragged->sceneBoundingRect().center());
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, grabbed);
    QPoint at = grabbed;
    settle(panel);

    std::vector<double> perStep;
    std::vector<double> moves;
    for (int i = 0; i < steps; ++i) {
        // To and fro, so that every step moves the function and none is refused for an overlap
        // with a neighbour.
        at = grabbed + QPoint(i % 2 == 0 ? -20 : 0, 0);
        const double start = threadMilliseconds();
        QTest::mouseMove(canvas->viewport(), at);
        moves.push_back(threadMilliseconds() - start);
        settle(panel, false);
        perStep.push_back(threadMilliseconds() - start);
        std::printf("step %2d: %7.1f ms, of which the move event %5.1f ms\n", i + 1, perStep.back(), moves.back());
    }
    QSignalSpy checked(panel, &CheckPanel::checked);
    QElapsedTimer wall;
    wall.start();
    const double released = threadMilliseconds();
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, at);
    if (withCheck)
        checked.wait(10000);
    const double afterRelease = threadMilliseconds() - released;
    const qint64 shownAfter = wall.elapsed();

    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("GUI thread per drag step %s: median %.1f ms, worst %.1f ms over %d steps\n",
                withCheck ? "with the check held to the release" : "without a check", median(perStep), *std::max_element(perStep.begin(), perStep.end()), int(perStep.size()));
    std::printf("of which the move event alone: median %.1f ms\n", median(moves));
    if (withCheck)
        std::printf("from the release until the findings are shown: %lld ms, of which the GUI thread %.1f ms (%s)\n",
                    shownAfter, afterRelease, checked.isEmpty() ? "no check came" : "checked");

    window->setModified(false);
    delete window;
    return 0;
}
