// Open and save of large model files: times, peak memory and growth with the model's size.
//
//   bench_fileformat [--sizes 2500,5000,10000] [--keep DIR]
//       generates a model of each size (N functions, 1.5 N flows of 4 points each) and measures
//       it in a fresh process, then prints the table and whether the targets were met.
//   bench_fileformat --generate N FILE    writes the model of N functions into FILE
//   bench_fileformat --measure FILE       measures one file and prints one line of figures
//
// Every model is built from a fixed seed, so each run measures the same files.

#include "bench/measures.h"
#include "bench/generatedmodel.h"
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using measures::milliseconds;
using measures::peakMegabytes;

// The targets for the largest model, 10,000 functions and 15,000 flows.
constexpr double OpenTargetMs = 1000.0;
constexpr double SaveTargetMs = 200.0;
constexpr double PeakTargetMb = 300.0;
// Time per element may grow by this factor from the smallest to the largest model before the
// growth counts as worse than linear (allows for caches and allocator warm-up).
constexpr double LinearSlack = 1.5;
constexpr int Repeats = 3;

using generatedmodel::BoxHeight;
using generatedmodel::BoxWidth;

QPointF boxOrigin(int index)
{
    return QPointF(generatedmodel::boxX(index), generatedmodel::boxY(index));
}

// The port of the k-th of n flows on an edge, as the editor spreads them.
qreal portY(int index, int k, int n)
{
    return boxOrigin(index).y() + BoxHeight * (k + 1) / (n + 1);
}

// N functions on a grid; 1.5 N flows, each from a function to one in the next column (same row
// or a neighbouring one), drawn as the router would: right, then up or down in the gap between
// the columns, then right again.
int generate(int functionCount, const QString& fileName)
{
    FunctionalModel model(nullptr, nullptr);
    model.beginBatch();
    QVector<Function*> functions;
    functions.reserve(functionCount);
    for (int i = 0; i < functionCount; ++i) {
        const QPointF at = boxOrigin(i);
        Function* function = model.addFunction(libQuend::Point(float(at.x()), float(at.y())));
        if (!function) {
            std::fprintf(stderr, "function %d was refused\n", i);
            return 1;
        }
        function->setFunctionality(generatedmodel::verb(i));
        functions.append(function);
    }

    const std::vector<generatedmodel::Link> links = generatedmodel::links(functionCount);
    if (links.empty()) {
        std::fprintf(stderr, "cannot generate the flows of %d functions\n", functionCount);
        return 1;
    }

    // Ports are spread by the order in which flows join an edge, so count first.
    QVector<int> outCount(functionCount), inCount(functionCount);
    for (const generatedmodel::Link& link : links) {
        ++outCount[link.from];
        ++inCount[link.to];
    }
    QVector<int> outSeen(functionCount), inSeen(functionCount);
    for (int n = 0; n < int(links.size()); ++n) {
        const generatedmodel::Link& link = links.at(std::size_t(n));
        const QPointF start(boxOrigin(link.from).x() + BoxWidth,
                            portY(link.from, outSeen[link.from]++, outCount[link.from]));
        const QPointF end(boxOrigin(link.to).x(), portY(link.to, inSeen[link.to]++, inCount[link.to]));
        const qreal middle = (start.x() + end.x()) / 2;
        QVector<QPointF> points{start, QPointF(middle, start.y()), QPointF(middle, end.y()), end};
        Flow* flow = model.addFlow(libQuend::FlowType(generatedmodel::flowKind(n)), functions[link.from],
                                   functions[link.to], points);
        if (!flow) {
            std::fprintf(stderr, "flow %d was refused\n", n);
            return 1;
        }
        flow->setName(generatedmodel::flowName(n));
        if (n % 5 == 0)
            flow->setDescription("flow " + std::to_string(n));
    }
    model.endBatch();
    model.resize(QSizeF());

    QString error;
    if (!saveModelDocument(fileName, model, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(fileName), qPrintable(error));
        return 1;
    }
    return 0;
}

// Reads the file once with nothing but the XML reader: the floor any loader stands on.
double barePass(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    qint64 elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            elements += xml.attributes().size() + 1;
    }
    const double elapsed = milliseconds(timer);
    return xml.hasError() || elements == 0 ? -1 : elapsed;
}

// Prints: functions flows open_ms bare_ms save_ms peak_mb routes_during_open
int measure(const QString& fileName)
{
    double bare = 1e300;
    for (int i = 0; i < Repeats; ++i)
        bare = std::min(bare, barePass(fileName));

    double open = 1e300;
    double save = 1e300;
    qsizetype functions = 0, flows = 0;
    std::uint64_t routes = 0;
    QStringList messages;
    for (int i = 0; i < Repeats; ++i) {
        auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(fileName));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        VelmoraXmlHandler handler(nullptr, model.get());
        handler.setMessageSink([&messages](const QString& title, const QString& text) { messages << title + ": " + text; });
        const bool read = handler.parse(&file);
        model->resize(QSizeF());
        open = std::min(open, milliseconds(timer));
        if (!read || !messages.isEmpty()) {
            std::fprintf(stderr, "the model was not read whole: %s\n", qPrintable(messages.join('\n')));
            return 1;
        }
        functions = model->getFunctions().size();
        flows = model->getFlows().size();
        routes = model->getRouteCount();

        timer.restart();
        QSaveFile out(fileName + QStringLiteral(".saved"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || !writeModelDocument(&out, *model) || !out.commit()) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(out.fileName()));
            return 1;
        }
        save = std::min(save, milliseconds(timer));
    }
    std::printf("%lld %lld %.1f %.1f %.1f %.1f %llu\n", static_cast<long long>(functions),
                static_cast<long long>(flows), open, bare, save, peakMegabytes(), static_cast<unsigned long long>(routes));
    return 0;
}

struct Figures
{
    int size = 0;
    qint64 functions = 0;
    qint64 flows = 0;
    double open = 0;
    double bare = 0;
    double save = 0;
    double peak = 0;
    qint64 routes = 0;
    qint64 bytes = 0;
};

bool runChild(const QStringList& arguments, QByteArray* output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    if (output)
        *output = child.readAllStandardOutput();
    return true;
}

int runAll(const QList<int>& sizes, const QString& keep)
{
    QTemporaryDir temporary;
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(folder);
    QTextStream out(stdout);
    QList<Figures> table;
    for (int size : sizes) {
        const QString fileName = QDir(folder).filePath(QStringLiteral("generated-%1.velmora").arg(size));
        QByteArray line;
        if (!runChild({"--generate", QString::number(size), fileName}, nullptr)
            || !runChild({"--measure", fileName}, &line)) {
            std::fprintf(stderr, "the model of %d functions could not be generated or measured\n", size);
            return 1;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 7)
            return 1;
        Figures f;
        f.size = size;
        f.functions = fields[0].toLongLong();
        f.flows = fields[1].toLongLong();
        f.open = fields[2].toDouble();
        f.bare = fields[3].toDouble();
        f.save = fields[4].toDouble();
        f.peak = fields[5].toDouble();
        f.routes = fields[6].toLongLong();
        f.bytes = QFileInfo(fileName).size();
        table.append(f);
    }

    out << "functions  flows   file MB  open ms  bare XML ms  open/bare  save ms  peak MB  routes on open\n";
    for (const Figures& f : table) {
        out << QString("%1  %2  %3  %4  %5  %6  %7  %8  %9\n")
                   .arg(f.functions, 9)
                   .arg(f.flows, 5)
                   .arg(f.bytes / 1048576.0, 7, 'f', 1)
                   .arg(f.open, 7, 'f', 1)
                   .arg(f.bare, 11, 'f', 1)
                   .arg(f.open / f.bare, 9, 'f', 2)
                   .arg(f.save, 7, 'f', 1)
                   .arg(f.peak, 7, 'f', 1)
                   .arg(f.routes, 14);
    }

    bool met = true;
    const Figures& largest = table.last();
    const Figures& smallest = table.first();
    const auto check = [&](bool ok, const QString& what) {
        out << (ok ? "met     " : "MISSED  ") << what << '\n';
        met = met && ok;
    };
    if (largest.size == 10000) {
        check(largest.open < OpenTargetMs, QString("open under %1 ms").arg(OpenTargetMs));
        check(largest.save < SaveTargetMs, QString("save under %1 ms").arg(SaveTargetMs));
        check(largest.peak < PeakTargetMb, QString("peak memory under %1 MB").arg(PeakTargetMb));
    }
    if (table.size() > 1) {
        const double perElementGrowth =
            (largest.open / largest.functions) / (smallest.open / smallest.functions);
        const double saveGrowth = (largest.save / largest.functions) / (smallest.save / smallest.functions);
        check(perElementGrowth < LinearSlack,
              QString("open time per function grows by %1 from %2 to %3 functions (linear: about 1)")
                  .arg(perElementGrowth, 0, 'f', 2).arg(smallest.functions).arg(largest.functions));
        check(saveGrowth < LinearSlack,
              QString("save time per function grows by %1 from %2 to %3 functions (linear: about 1)")
                  .arg(saveGrowth, 0, 'f', 2).arg(smallest.functions).arg(largest.functions));
    }
    // Stored routes are routed on opening too (so that edits place channels with them); the
    // routes column shows how many, the open time what they cost.
    out.flush();
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    if (arguments.size() == 3 && arguments[0] == "--generate")
        return generate(arguments[1].toInt(), arguments[2]);
    if (arguments.size() == 2 && arguments[0] == "--measure")
        return measure(arguments[1]);

    QList<int> sizes{2500, 5000, 10000};
    QString keep;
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
        std::fprintf(stderr, "usage: bench_fileformat [--sizes 2500,5000,10000] [--keep DIR]\n"
                             "       bench_fileformat --generate N FILE | --measure FILE\n");
        return 2;
    }
    std::sort(sizes.begin(), sizes.end());
    return runAll(sizes, keep);
}
