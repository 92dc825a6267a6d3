// Exports a large generated model as a PNG at one pixel per unit and draws the same boxes and
// routes with Graphviz (`neato -n2 -Tpng`, positions pinned, edges given as they are routed),
// then reports both times, their ratio and the export's peak memory against the picture's size.
//
//   bench_export [--functions N] [--flows N] [--scale S] [--keep FOLDER]

#include "app/workspaceimage.h"
#include "bench/benchapplication.h"
#include "bench/sequence.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

namespace {

// buildModel picks from these by index modulo 8, so the literal there has to change with the
// number of entries.
const char* const Verbs[] = {"Import", "Convert", "Store", "Channel", "Export", "Guide", "Supply", "Sense"};

// Lays the functions out row by row, 100 to a row, then links neighbours. With i = 250 the
// function lands in column 50 of row 2, at x = 40 + 50 * 130 = 6540 and y = 40 + 2 * 80 = 200.
void buildModel(FunctionalModel& model, int functionCount, int flowCount)
{
    const int columns = 100;
    QList<Function*> functions;
    for (int i = 0; i < functionCount; ++i) {
        Function* f = model.addFunction(libQuend::Point(float(40 + (i % columns) * 130), float(40 + (i / columns) * 80)));
        f->setFunctionality(Verbs[i % 8]);
        functions.append(f);
    }
    // The seed is fixed, so equal counts give the same links on every run and timings can be
    // compared.
    Sequence random(20240611u);
    for (int i = 0; i < flowCount; ++i) {
        const int from = int(random.next(std::uint32_t(functions.size())));
        // The target is the next function or the one a row below, wrapped round at the end, which
        // keeps most flows short. With exactly 100 functions a step of 100 leads back to the
        // start, and the next line moves such a flow on by one.
        int to = (from + (random.next(2) ? 1 : columns)) % int(functions.size());
        if (to == from)
            to = (to + 1) % int(functions.size());
        model.addFlow(libQuend::FlowType(i % 3), functions[from], functions[to]);
    }
    // This runs while the model is being built, so its cost counts towards the build time and not
    // the export's.
    for (Flow* flow : model.flowItems())
        flow->updateLines(false);
    model.resize();
}

// A high-water mark that never falls, in kilobytes on Linux. The difference between two readings
// is therefore only the growth beyond the earlier peak, and is zero when the work in between fits
// under it.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same geometry for Graphviz: boxes pinned at their places, each flow an edge whose
// spline runs straight along the routed polyline; y grows upward there.
bool writeDot(FunctionalModel& model, const QRectF& area, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Declared after the file so that it is destroyed first and flushes its buffer while the file
    // is still open.
    QTextStream out(&file);
    const auto point = [&](const QPointF& p) {
        // With an area whose left is 40 and bottom 800, the scene point (140, 200) becomes
        // "100,600".
        return QString::number(p.x() - area.left()) + ',' + QString::number(area.bottom() - p.y());
    };
    // At 72 dpi one point is one pixel, so scene units can be written as points and the picture
    // matches an export at scale 1.
    out << "digraph G {\n  graph [dpi=72, bb=\"0,0," << area.width() << ',' << area.height() << "\"];\n"
        << "  node [shape=box, fixedsize=true, fontsize=10, fontname=\"DejaVu Sans\"];\n"
        << "  edge [arrowsize=0.5];\n";
    QHash<const Function*, int> ids;
    for (Function* f : model.functionItems()) {
        const int id = int(ids.size());
        ids.insert(f, id);
        const QRectF box = f->sceneBoundingRect();
        // Positions are in points but node sizes are in inches, hence the division by 72. The
        // exclamation mark pins the node.
        out << "  n" << id << " [pos=\"" << point(box.center()) << "!\", width=" << box.width() / 72
            << ", height=" << box.height() / 72 << ", label=\"" << QString::fromStdString(f->getFunctionality())
            << "\"];\n";
    }
    for (Flow* flow : model.flowItems()) {
        const QPolygonF line = flow->sceneLine();
        const auto* from = dynamic_cast<const Function*>(flow->getPreviousFunction());
        const auto* to = dynamic_cast<const Function*>(flow->getNextFunction());
        // An end that is not a Function casts to null, which is never among the ids, so flows with
        // a free end are left out.
        if (line.size() < 2 || !ids.contains(from) || !ids.contains(to))
            continue;
        QString spline = point(line.first());
        // A spline is a start point followed by three points per cubic piece. Putting the control
        // points on the piece's own ends keeps it straight: A, B, C becomes A, A B B, B C C.
        for (int i = 1; i < line.size(); ++i)
            spline += ' ' + point(line.at(i - 1)) + ' ' + point(line.at(i)) + ' ' + point(line.at(i));
        out << "  n" << ids.value(from) << " -> n" << ids.value(to) << " [pos=\"" << spline << "\"];\n";
    }
    out << "}\n";
    return out.status() == QTextStream::Ok;
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption functions(QStringLiteral("functions"), QStringLiteral("Functions."), QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption flows(QStringLiteral("flows"), QStringLiteral("Flows."), QStringLiteral("n"), QStringLiteral("15000"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Pixels per unit."), QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Folder for the pictures."), QStringLiteral("folder"));
    parser.addOptions({functions, flows, scale, keep});
    parser.process(app);

    QTextStream out(stdout);
    QTemporaryDir temporary;
    // Without --keep the pictures and the dot file vanish with the temporary folder when main
    // returns.
    const QString folder = parser.isSet(keep) ? parser.value(keep) : temporary.path();

    QElapsedTimer timer;
    timer.start();
    FunctionalModel model(nullptr, nullptr);
    model.showGrid(false);
    buildModel(model, parser.value(functions).toInt(), parser.value(flows).toInt());
    const QRectF area = WorkspaceImage::area(&model);
    out << "model: " << model.getFunctions().size() << " functions, " << model.getFlows().size() << " flows, "
        << area.width() << " x " << area.height() << " units, built in " << timer.elapsed() << " ms\n";
    out.flush();

    WorkspaceImage::Options options;
    options.scale = parser.value(scale).toDouble();
    options.grid = false;
    // Read after the model is built, so that its memory is not counted as growth caused by the
    // export.
    const long before = peakKilobytes();
    timer.restart();
    QString error;
    QString notice;
    if (!WorkspaceImage::write(&model, folder + "/velmora.png", "png", options, &error, &notice)) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    const double ours = timer.nsecsElapsed() / 1.0e9;
    const long after = peakKilobytes();
    // Uses the scale that was really applied: a 13,000 unit wide area at scale 10 would exceed
    // MaximumSide, so the picture is smaller than asked.
    const QSize picture = WorkspaceImage::size(area, WorkspaceImage::fittingScale(area, options.scale));
    // The cast makes the whole product floating point; four bytes for each of up to 1024 * 1024 *
    // 1024 pixels would overflow an int.
    const double pictureMb = double(picture.width()) * picture.height() * 4 / 1.0e6;
    out << "velmora: " << picture.width() << " x " << picture.height() << " px in " << QString::number(ours, 'f', 2)
        << " s; peak memory grew " << (after - before) / 1000 << " MB (process peak " << after / 1000
        << " MB) against " << QString::number(pictureMb, 'f', 0) << " MB for the picture at 4 bytes a pixel\n";
    if (!notice.isEmpty())
        out << "  " << notice << '\n';
    out.flush();

    const QString neato = QStandardPaths::findExecutable(QStringLiteral("neato"));
    // The dot file is fixed at one pixel per unit, so the times compare only at scale 1. Skipping
    // still counts as success.
    if (neato.isEmpty() || options.scale != 1) {
        out << "graphviz: skipped (" << (neato.isEmpty() ? "neato not installed" : "only at scale 1") << ")\n";
        return 0;
    }
    const QString dot = folder + "/model.dot";
    if (!writeDot(model, area, dot)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(dot));
        return 1;
    }
    // Restarted after the dot file is written, so the time covers starting neato, reading the file
    // and drawing, but not writing the input.
    timer.restart();
    QProcess process;
    process.start(neato, {"-n2", "-Tpng", "-o", folder + "/graphviz.png", dot});
    // No time limit, since the default of 30 seconds could cut a large graph short.
    process.waitForFinished(-1);
    const double theirs = timer.nsecsElapsed() / 1.0e9;
    // A ratio below 1 means the export was faster; 0.50 is half of neato's time.
    out << "graphviz neato -n2 -Tpng: " << QString::number(theirs, 'f', 2) << " s (exit " << process.exitCode()
        << ")\nratio velmora / graphviz: " << QString::number(ours / theirs, 'f', 2) << '\n';
    return 0;
}
