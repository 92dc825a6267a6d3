// Renders a large generated model offscreen several times and reports how long each render
// took and how many flow routes the library computed during it: once the first render has
// settled the model, later renders must add none.
//
//   bench_render [--functions N] [--flows N] [--renders N]
//   bench_render --png FILE      draws a small showcase model into FILE instead
//   bench_render --canvas FILE   grabs that model as a canvas window shows it

#include "bench/benchapplication.h"
#include "bench/sequence.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>

#include <cstdint>
#include <cstdio>

namespace {

// Handed out by index modulo 8, so function 8 is named "Import" again.
const char* const Verbs[] = {"Import", "Convert", "Store", "Channel", "Export", "Guide", "Supply", "Sense"};

// The grid and the seed are fixed and each verb and flow kind follows from its index, so equal
// counts give the same model. At least two functions are needed for a flow to have two different
// ends.
void buildLargeModel(FunctionalModel& model, int functionCount, int flowCount)
{
    const int columns = 50;
    const qreal stepX = 130;
    const qreal stepY = 80;
    QList<Function*> functions;
    // Functions fill the grid row by row: function 57 lands in column 7 of row 1, at x = 40 + 7 *
    // 130 = 950 and y = 40 + 80 = 120.
    for (int i = 0; i < functionCount; ++i) {
        const float x = float(40 + (i % columns) * stepX);
        const float y = float(40 + (i / columns) * stepY);
        Function* f = model.addFunction(libQuend::Point(x, y));
        f->setFunctionality(Verbs[i % 8]);
        functions.append(f);
    }
    Sequence random(20240611u);
    for (int i = 0; i < flowCount; ++i) {
        const int from = int(random.next(std::uint32_t(functions.size())));
        // Mostly to a near neighbour, as in a drawn model; now and then far away.
        int to = 0;
        // Three of the four cases stay close: the next function, the one below, and the one
        // diagonally below.
        switch (random.next(4)) {
        case 0: to = from + 1; break;
        case 1: to = from + columns; break;
        case 2: to = from + columns + 1; break;
        default: to = int(random.next(std::uint32_t(functions.size()))); break;
        }
        // A step past the last function wraps to the top of the grid: with 2000 functions, 1990 +
        // 50 becomes 40.
        to %= functions.size();
        // Both a far draw and the wrap can hit the source itself; moving on by one keeps the flow
        // between two functions.
        if (to == from)
            to = (to + 1) % functions.size();
        // No points are passed here, unlike the bent flow of the showcase.
        Flow* flow = model.addFlow(libQuend::FlowType(i % 4), functions[from], functions[to]);
        flow->setName("Flow " + std::to_string(i));
    }
    // Comes after the last item, because the caller takes its picture area from sceneRect() next.
    model.resize();
}

// Fails with 1 when the route count moves during the second or a later render. With no renders
// asked for, only the model's line is printed and the result is 0.
int runBenchmark(int functionCount, int flowCount, int renders)
{
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    FunctionalModel model(nullptr, nullptr);
    buildLargeModel(model, functionCount, flowCount);
    out << "model: " << model.getFunctions().size() << " functions, " << model.getFlows().size()
        << " flows, workspace " << model.sceneRect().width() << " x " << model.sceneRect().height() << ", built in "
        << timer.elapsed() << " ms, " << model.getRouteCount() << " routes\n";

    const QRectF area = model.sceneRect();
    // Target and source rectangles have the same size, so the scene is drawn at one pixel per
    // unit.
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    bool laterRendersRouted = false;
    for (int i = 1; i <= renders; ++i) {
        image.fill(Qt::white);
        // The counter runs on over the model's life, so only the difference across a render tells
        // what that render computed.
        const std::uint64_t before = model.getRouteCount();
        // Restarted after the fill, which keeps clearing the image out of the figure.
        timer.restart();
        {
            // The inner block ends the painter before the time is read, so finishing the painting
            // is timed as well.
            QPainter painter(&image);
            model.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        }
        const qint64 elapsed = timer.nsecsElapsed();
        const std::uint64_t after = model.getRouteCount();
        out << "render " << i << ": " << QString::number(elapsed / 1.0e6, 'f', 1) << " ms, routes before " << before
            << " after " << after << " (+" << (after - before) << ")\n";
        // The first render may still compute routes and is exempt; 3000 before and 3001 after
        // would fail only from render 2 on.
        if (i > 1 && after != before)
            laterRendersRouted = true;
    }
    // Pushes the buffered figures out before the error message goes to the other stream.
    out.flush();
    if (laterRendersRouted) {
        std::fprintf(stderr, "a render after the first computed routes: painting is doing routing work\n");
        return 1;
    }
    return 0;
}

// The scene's hover handling, as a pointer resting at p would trigger it.
void hoverAt(FunctionalModel& model, const QPointF& p)
{
    // With no button held and no item grabbing the mouse, QGraphicsScene turns a move into hover
    // events for the items under the point.
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(p);
    move.setLastScenePos(p);
    move.setButtons(Qt::NoButton);
    // Sent directly rather than posted, so the hover has been handled on return and no event loop
    // is needed.
    QApplication::sendEvent(&model, &move);
}

// Gathers the different looks in one small model: flows tied at both ends, at one end or at
// neither, a selected one, a described one, one with given bends, a hovered point and a text box.
void buildShowcase(FunctionalModel& model)
{
    Function* store = model.addFunction(libQuend::Point(40, 40));
    store->setFunctionality("Store");

    Function* import = model.addFunction(libQuend::Point(40, 160));
    import->setFunctionality("Import");
    Function* convert = model.addFunction(libQuend::Point(260, 160));
    convert->setFunctionality("Convert");
    Function* channel = model.addFunction(libQuend::Point(520, 160));
    channel->setFunctionality("Channel");

    Flow* electrical = model.addFlow(libQuend::Energy, import, convert);
    electrical->setName("Electrical Energy");
    // The flow has to exist first, so each primary input is set after addFlow() and not with the
    // function.
    convert->setPrimaryInputFlow(electrical);
    Flow* mechanical = model.addFlow(libQuend::Material, convert, channel);
    mechanical->setName("Mechanical Energy");
    channel->setPrimaryInputFlow(mechanical);

    Flow* signal = model.addFlow(libQuend::Signal, QPointF(60, 330), channel);
    signal->setName("Status");
    Flow* untyped = model.addFlow(libQuend::Untyped, store, QPointF(300, 60));
    untyped->setSelected(true);

    Flow* described = model.addFlow(libQuend::Energy, QPointF(420, 380), QPointF(640, 380));
    described->setName("Heat");
    described->setDescription("lost to the room");
    described->setDisplayText(true);

    Flow* water = model.addFlow(libQuend::Material, import, QPointF(220, 320));
    water->setName("Water");
    // Right, down, right, then up: every segment is horizontal or vertical.
    QVector<QPointF> bends{{100, 420}, {160, 420}, {160, 470}, {240, 470}, {240, 440}};
    Flow* manual = model.addFlow(libQuend::Signal, nullptr, nullptr, bends);
    manual->setName("Level");
    manual->setManualAdjust(true);

    TextBox* note = model.addTextBox(QPointF(420, 40));
    note->setHtmlText("<b>Coffee maker</b><br/>first draft");

    model.resize();
    // The point lies on the bent flow, halfway down its segment from (160, 420) to (160, 470).
    hoverAt(model, QPointF(160, 445));
}

int drawShowcase(const QString& file)
{
    FunctionalModel model(nullptr, nullptr);
    buildShowcase(model);
    const qreal scale = 2;
    const QRectF area = model.sceneRect();
    // Image and target rectangle grow by the same factor, so an area of 700 x 500 is drawn afresh
    // at 1400 x 1000 instead of being enlarged from pixels.
    QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32);
    // The second pass starts from white again and is the one saved, so anything the first render
    // still had to settle is already in place.
    for (int pass = 0; pass < 2; ++pass) {
        image.fill(Qt::white);
        QPainter painter(&image);
        model.render(&painter, QRectF(QPointF(0, 0), area.size() * scale), area);
    }
    // Qt picks the image format from the file name's suffix.
    if (!image.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

// The showcase as a window shows it: in a canvas, zoomed in once, scrolled to the top left.
int grabCanvas(const QString& file)
{
    QWidget window;
    window.resize(700, 480);
    // The window is the parent and deletes the canvas when it leaves scope.
    auto* canvas = new Canvas(&window);
    canvas->resize(window.size());
    auto* model = new FunctionalModel(canvas, nullptr);
    // The model is attached while still empty, so the showcase is built in a scene the canvas
    // already shows.
    canvas->setUp(model);
    buildShowcase(*model);
    canvas->zoomIn();
    window.show();
    // Lets the pending show and layout events run, so that the scroll bars have their ranges
    // before they are moved.
    QCoreApplication::processEvents();
    // The range follows the scene and need not start at 0, hence minimum().
    canvas->horizontalScrollBar()->setValue(canvas->horizontalScrollBar()->minimum());
    canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->minimum());
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before any widget, pixmap or text is made, and before the parser reads the
    // arguments from it.
    BenchApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Draw the showcase model into <file>."), QStringLiteral("file"));
    QCommandLineOption functions(QStringLiteral("functions"), QStringLiteral("Functions to generate."), QStringLiteral("n"), QStringLiteral("2000"));
    QCommandLineOption flows(QStringLiteral("flows"), QStringLiteral("Flows to generate."), QStringLiteral("n"), QStringLiteral("3000"));
    QCommandLineOption renders(QStringLiteral("renders"), QStringLiteral("Renders to time."), QStringLiteral("n"), QStringLiteral("4"));
    QCommandLineOption canvas(QStringLiteral("canvas"), QStringLiteral("Grab the showcase in a canvas into <file>."), QStringLiteral("file"));
    parser.addOptions({png, canvas, functions, flows, renders});
    // Ends the program itself after --help or on an unknown option.
    parser.process(app);

    // The canvas picture wins when both picture options are given, and either one skips the
    // timing.
    if (parser.isSet(canvas))
        return grabCanvas(parser.value(canvas));
    if (parser.isSet(png))
        return drawShowcase(parser.value(png));
    // Text that is not a number becomes 0, so "--renders x" times nothing.
    return runBenchmark(parser.value(functions).toInt(), parser.value(flows).toInt(), parser.value(renders).toInt());
}
