// Painting a large model in a real main window, offscreen: the time of one paint at every zoom
// the wheel reaches, of a wheel step with its repaint, of opening a file to its first painted
// frame, and the peak memory once every element has been painted (with the findings of the
// model check that opening starts taken in, as in use).
//
//   bench_view [--functions N] [--width W --height H] [--keep FILE]
//
// The model file comes from bench_fileformat --generate (N functions, 1.5 N flows), built beside
// this program, so both benchmarks measure the same model.

#include "app/velmorawindow.h"
#include "bench/benchapplication.h"
#include "bench/openingcheck.h"
#include "panels/checkpanel.h"
#include "scene/canvas.h"
#include "bench/measures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using measures::milliseconds;
using measures::peakMegabytes;

// Upper limits, compared with a strict less-than: a worst paint of exactly 16.0 ms misses its
// target.
constexpr double FrameTargetMs = 16.0;
constexpr double OpenTargetMs = 500.0;
constexpr double PeakTargetMb = 200.0;

// Notes the first paint the viewport receives.
class FirstPaint : public QObject
{
public:
    // Set at the first paint and never cleared, so one object serves one wait.
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // The base class answers false, so the event still goes on to the viewport and the frame
        // is really painted.
        return QObject::eventFilter(watched, event);
    }
};

// Times one repaint. repaint() paints before it returns, where update() would only queue the work
// and leave the timer with next to nothing to measure.
double paintOnce(Canvas* canvas)
{
    QElapsedTimer timer;
    timer.start();
    canvas->viewport()->repaint();
    return milliseconds(timer);
}

// Times one zoom step as the user feels it: sendEvent returns only once the event is handled, and
// the repaint draws the new view inside the timed span. Wheel deltas count eighths of a degree, so
// 120 is one 15 degree notch of a common mouse.
double wheelStep(Canvas* canvas, int delta)
{
    const QPointF at = QRectF(canvas->viewport()->rect()).center();
    QWheelEvent wheel(at, canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::sendEvent(canvas->viewport(), &wheel);
    canvas->viewport()->repaint();
    return milliseconds(timer);
}

// Collects timings and remembers the zoom of the slowest one only.
struct Figures
{
    double worst = 0;
    double worstZoom = 0;
    std::vector<double> all;

    void add(double ms, double zoom)
    {
        all.push_back(ms);
        // Strictly greater, so of two equal times the one measured first stays the worst.
        if (ms > worst) {
            worst = ms;
            worstZoom = zoom;
        }
    }
    double median() const
    {
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives index 2
        // and so 3. No samples give 0.
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// Blocks until the generator ends. QProcess::execute also answers with a negative status when the
// program cannot be started or crashes, so a caller must treat everything but 0 as failure.
int generate(int functions, const QString& file)
{
    const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_fileformat");
    const int status = QProcess::execute(generator, {QStringLiteral("--generate"), QString::number(functions), file});
    if (status != 0)
        std::fprintf(stderr, "%s --generate failed (%d)\n", qPrintable(generator), status);
    return status;
}

int measure(const QString& file, QSize windowSize)
{
    QTextStream out(stdout);
    const double startMb = peakMegabytes();

    QElapsedTimer timer;
    // Started before the window is constructed, so building it from the file counts as part of
    // opening.
    timer.start();
    auto* window = new VelmoraWindow(nullptr, file);
    window->resize(windowSize);
    Canvas* canvas = window->findChild<Canvas*>();
    FirstPaint first;
    // Installed before show(), so the first paint cannot slip past. A scroll area draws its
    // contents on the viewport, which is why the filter sits there and not on the canvas.
    canvas->viewport()->installEventFilter(&first);
    window->show();
    while (!first.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The filter sees the paint before the viewport handles it, but the loop tests the flag only
    // after processEvents returns, so the frame is finished when the time is read.
    const double openMs = milliseconds(timer);
    canvas->viewport()->removeEventFilter(&first);
    const QRectF workspace = window->getModel()->sceneRect();
    out << "model: " << window->getModel()->getFunctions().size() << " functions, "
        << window->getModel()->getFlows().size() << " flows, workspace " << workspace.width() << " x "
        << workspace.height() << "; window " << windowSize.width() << " x " << windowSize.height() << ", viewport "
        << canvas->viewport()->width() << " x " << canvas->viewport()->height() << "\n";
    out << "open to first painted frame: " << QString::number(openMs, 'f', 1) << " ms\n";
    // The check's findings are part of the memory measured below.
    letOpeningCheckFinish(window);
    if (const CheckPanel* panel = window->findChild<CheckPanel*>())
        out << "model check: " << panel->summary() << "\n";

    // Every zoom the wheel reaches, from the smallest up, about the model's middle.
    canvas->centerOn(workspace.center());
    canvas->setZoom(Canvas::MinimumZoom);
    Figures paints;
    Figures wheels;
    // The time of this paint is dropped, so one-off work after the jump to the smallest zoom does
    // not fall on the first recorded figure.
    paintOnce(canvas);
    // A pass records a paint at the current zoom, then a wheel step filed under the zoom it
    // started from. The largest zoom is painted but not stepped from, so three zooms give three
    // paints and two wheel steps. The loop relies on a positive delta raising the zoom until it
    // reaches the maximum.
    while (true) {
        paints.add(paintOnce(canvas), canvas->zoom());
        if (canvas->zoom() >= Canvas::MaximumZoom)
            break;
        const double before = canvas->zoom();
        wheels.add(wheelStep(canvas, 120), before);
    }
    out << "single paint over " << paints.all.size() << " zooms: median " << QString::number(paints.median(), 'f', 1)
        << " ms, worst " << QString::number(paints.worst, 'f', 1) << " ms at "
        << QString::number(paints.worstZoom * 100, 'f', 1) << " %\n";
    out << "wheel step with its repaint: median " << QString::number(wheels.median(), 'f', 1) << " ms, worst "
        << QString::number(wheels.worst, 'f', 1) << " ms from " << QString::number(wheels.worstZoom * 100, 'f', 1)
        << " %\n";

    canvas->fitModel();
    // Printed for information only; it does not count towards the targets.
    const double fitMs = paintOnce(canvas);
    out << "paint with the whole model in view (" << QString::number(canvas->zoom() * 100, 'f', 1)
        << " %): " << QString::number(fitMs, 'f', 1) << " ms\n";

    // At actual size, walk the whole workspace so that every element is painted with its text.
    canvas->resetZoom();
    int tiles = 0;
    QScrollBar* horizontal = canvas->horizontalScrollBar();
    QScrollBar* vertical = canvas->verticalScrollBar();
    // The bound lies one page past the maximum so that a partial last page is covered too, and
    // setValue clamps what overshoots. With a range of 0 to 250 and a page of 100, y takes 0, 100,
    // 200 and 300, and the last shows 250. A range of 0 to 0 still gives one pass.
    for (int y = vertical->minimum(); y <= vertical->maximum() + vertical->pageStep() - 1; y += vertical->pageStep()) {
        vertical->setValue(y);
        for (int x = horizontal->minimum(); x <= horizontal->maximum() + horizontal->pageStep() - 1;
             x += horizontal->pageStep()) {
            horizontal->setValue(x);
            paintOnce(canvas);
            ++tiles;
        }
    }
    const double peakMb = peakMegabytes();
    out << "peak memory: " << QString::number(startMb, 'f', 0) << " MB at start, "
        << QString::number(peakMb, 'f', 0) << " MB after painting all of it at 100 % (" << tiles << " views)\n";

    // Judged by the worst times, not the medians, so a single slow zoom is enough to miss.
    const bool met = paints.worst < FrameTargetMs && wheels.worst < FrameTargetMs && openMs < OpenTargetMs
        && peakMb < PeakTargetMb;
    out << "targets (paint and wheel < " << FrameTargetMs << " ms, open < " << OpenTargetMs << " ms, peak < "
        << PeakTargetMb << " MB): " << (met ? "met" : "NOT met") << "\n";
    out.flush();
    window->setWindowModified(false);
    delete window;
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption functions(QStringLiteral("functions"), QStringLiteral("Functions in the model."),
                                       QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                                   QStringLiteral("1400"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height."),
                                    QStringLiteral("px"), QStringLiteral("900"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Use (or write) the model in <file>."),
                                  QStringLiteral("file"));
    parser.addOptions({functions, width, height, keep});
    // Ends the program itself on --help or an unknown option, so nothing is generated or measured
    // then.
    parser.process(app);

    // Removed with its contents when main returns, so a generated model outlasts the run only if
    // --keep names a place for it.
    QTemporaryDir folder;
    QString file = parser.value(keep);
    if (file.isEmpty())
        file = folder.filePath(QStringLiteral("large.velmora"));
    // An existing file is measured as it is, and --functions then has no effect.
    if (!QFile::exists(file) && generate(parser.value(functions).toInt(), file) != 0)
        return 2;
    return measure(file, QSize(parser.value(width).toInt(), parser.value(height).toInt()));
}
