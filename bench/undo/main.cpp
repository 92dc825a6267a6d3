// bench_undo [--functions N]
//   Generates a model of N functions (10,000 by default, 1.5 N flows) with bench_fileformat,
//   opens it in a window offscreen and measures, each step as a user would cause it:
//   the memory that 1,000 single function moves hold on the undo stack, one autosave, and the
//   undo of deleting every element with its repaint (median of five rounds of deleting and
//   undoing). Prints each figure beside its target and exits 1 when one is missed.
#include "app/recoverystore.h"
#include "bench/benchapplication.h"
#include "bench/generatedwindow.h"
#include "bench/measures.h"
#include "fileformat/modeldocument.h"
#include "scene/function.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

using measures::milliseconds;

// Heap in use, not the resident size: what the allocator keeps for reuse is not held by anyone.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

bool report(const char* what, double value, const char* unit, double target)
{
    const bool met = value < target;
    std::printf("%-44s %10.1f %s  (target < %.0f %s) %s\n", what, value, unit, target, unit, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
    int functions = 10000;
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--functions"))
        functions = arguments[2].toInt();

    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    VelmoraWindow* window = openGeneratedModel(folder.path(), functions);
    if (!window)
        return 1;
    FunctionalModel* model = window->getModel();
    QUndoStack* stack = window->undoStack();
    std::printf("model: %d functions, %d flows\n", int(model->getFunctions().size()), int(model->getFlows().size()));

    bool met = true;

    // 1,000 single moves, each its own entry of the history.
    const QList<Function*> items = model->functionItems();
    QApplication::processEvents();
    const double before = heapMegabytes();
    int moved = 0;
    for (int i = 0; i < 1000 && i < items.size(); ++i) {
        Function* function = items[i * items.size() / 1000];
        FunctionalModel::EditScope edit(model, EditKind::MoveFunction);
        if (model->moveFunction(function, function->getPosition() + libQuend::Point(0, 5)))
            ++moved;
    }
    QApplication::processEvents();
    const double afterMoves = heapMegabytes();
    std::printf("moves done: %d, history entries: %d\n", moved, stack->count());
    // What the history holds is what letting it go gives back; the rest of the growth is the
    // scene's and the router's, which the moves leave whether or not they can be undone.
    stack->clear();
    QApplication::processEvents();
    const double held = afterMoves - heapMegabytes();
    std::printf("%-44s %10.1f MB\n", "heap growth over the 1,000 moves", afterMoves - before);
    met &= report("memory held by 1,000 moves on the stack", held, "MB", 10);

    QElapsedTimer timer;
    timer.start();
    {
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        writeModelDocument(&memory, *model);
    }
    std::printf("%-44s %10.1f ms\n", "the document alone, built in memory", milliseconds(timer));
    // What the window's interval does: the document built on this thread, the disk on a worker.
    window->setModified(true);
    timer.start();
    window->autosave();
    met &= report("one autosave (the interface held)", milliseconds(timer), "ms", 100);
    window->finishAutosave();
    std::printf("%-44s %10.1f ms\n", "one autosave, until on disk", milliseconds(timer));
    if (QDir(RecoveryStore::folder()).entryList({QStringLiteral("*.velmora")}, QDir::Files).isEmpty())
        std::fprintf(stderr, "the autosave could not be written\n");

    // Deleting everything and undoing it, five times over; the median of each.
    constexpr int Rounds = 5;
    std::vector<double> deleting, undoing;
    QWidget* viewport = window->findChild<QGraphicsView*>()->viewport();
    for (int round = 0; round < Rounds; ++round) {
        for (QGraphicsItem* item : model->items())
            item->setSelected(true);
        QApplication::processEvents();
        timer.start();
        QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(model, &del);
        viewport->repaint();
        QApplication::processEvents();
        deleting.push_back(milliseconds(timer));
        timer.start();
        stack->undo();
        viewport->repaint();
        QApplication::processEvents();
        undoing.push_back(milliseconds(timer));
    }
    std::printf("%-44s %10.1f ms\n", "delete every element (median)", measures::median(deleting));
    std::printf("undo rounds, ms:");
    for (double undo : undoing)
        std::printf(" %.1f", undo);
    std::printf("\n");
    met &= report("undo of deleting every element (median)", measures::median(undoing), "ms", 200);
    std::printf("functions after the undo: %d\n", int(model->getFunctions().size()));

    window->setModified(false);
    delete window;
    return met ? 0 : 1;
}
