// bench_selection [--functions N]... [--step NAME]...
//   For each N (2,500, 10,000 and 40,000 by default; 1.5 N flows each) generates a model with
//   bench_fileformat, opens it in a window offscreen and times, each as one user action with
//   its repaint (median of 20, undo of each after it): select all and Delete, deleting 1,000
//   selected functions, a rubber band over everything, one arrow-key nudge of everything, one
//   pointer step dragging everything, one step dragging a single function, pasting 1,000
//   functions. Prints each figure beside its target, the growth per element from the middle
//   size to the largest, and exits 1 when a target is missed. With --step, only the steps so
//   named are timed (to profile one).
#include "bench/benchapplication.h"
#include "bench/generatedwindow.h"
#include "bench/measures.h"
#include "scene/canvas.h"
#include "scene/function.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using measures::median;
using measures::milliseconds;

constexpr int Repeats = 20;

// One action and whatever repaint it asked for.
double timed(const std::function<void()>& action, QWidget* viewport)
{
    QElapsedTimer timer;
    timer.start();
    action();
    viewport->repaint();
    QApplication::processEvents();
    return milliseconds(timer);
}

struct Figure {
    double doing = 0;
    double undoing = 0;
};

void sendKey(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(target, &event);
}

void sendMouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

class Bench
{
public:
    Bench(VelmoraWindow* window, QStringList steps)
        : m_window(window), m_model(window->getModel()), m_stack(window->undoStack()), m_steps(std::move(steps))
    {
        m_canvas = window->findChild<Canvas*>();
        m_viewport = m_canvas->viewport();
    }

    // Each of Repeats rounds does the action and takes it back with undo. An action that times
    // its own step (a pointer move inside a press and a release) returns it; others return a
    // negative number and are timed whole.
    void measure(std::map<std::string, Figure>& figures, const char* name, const std::function<void()>& prepare,
                 const std::function<double()>& action)
    {
        std::vector<double> doing, undoing;
        if (!m_steps.isEmpty() && !m_steps.contains(QString::fromUtf8(name)))
            return;
        for (int i = 0; i < Repeats; ++i) {
            prepare();
            QApplication::processEvents();
            // The index, not the count: a new entry replaces the undone one, so the count stays.
            const int entries = m_stack->index();
            double step = -1;
            const double whole = timed([&] { step = action(); }, m_viewport);
            doing.push_back(step >= 0 ? step : whole);
            if (m_stack->index() > entries)
                undoing.push_back(timed([this] { m_stack->undo(); }, m_viewport));
        }
        figures[name] = {median(doing), median(undoing)};
    }

    void selectAll()
    {
        m_model->clearSelection();
        for (QGraphicsItem* item : m_model->items())
            if (item->flags() & QGraphicsItem::ItemIsSelectable && !item->parentItem())
                item->setSelected(true);
    }

    void selectFunctions(int count)
    {
        m_model->clearSelection();
        const QList<Function*> functions = m_model->functionItems();
        for (int i = 0; i < count && i < functions.size(); ++i)
            functions[i * functions.size() / count]->setSelected(true);
    }

    std::map<std::string, Figure> run()
    {
        std::map<std::string, Figure> figures;
        QWidget* viewport = m_viewport;
        const auto key = [this](int code) {
            sendKey(m_model, QEvent::KeyPress, code);
            sendKey(m_model, QEvent::KeyRelease, code);
            return -1.0;
        };
        measure(figures, "select all + Delete", [this] { selectAll(); }, [&] { return key(Qt::Key_Delete); });
        measure(figures, "delete 1,000 functions", [this] { selectFunctions(1000); }, [&] { return key(Qt::Key_Delete); });
        // The view shows everything, so that one band covers the whole model.
        m_canvas->fitInView(m_model->itemsBoundingRect(), Qt::KeepAspectRatio);
        // The band starts on empty canvas (a press on an item would drag it) and ends at the
        // far corner.
        QPoint corner(1, 1);
        while (m_canvas->itemAt(corner) && corner.y() < viewport->height() / 2)
            corner += QPoint(1, 1);
        const QPoint far(viewport->width() - 2, viewport->height() - 2);
        measure(figures, "rubber band over everything", [this] { m_model->clearSelection(); }, [&] {
            sendMouse(viewport, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
            sendMouse(viewport, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
            return -1.0;
        });
        m_canvas->resetTransform();
        m_canvas->centerOn(0, 0);
        measure(figures, "nudge of everything", [this] { selectAll(); }, [&] { return key(Qt::Key_Right); });

        // Drags: the press and the release are not the step; the figure is one pointer move and
        // what it posts (the scene handles moved items from the event loop, as after any step).
        Function* first = m_model->functionItems().first();
        const QPoint grab = m_canvas->mapFromScene(first->sceneBoundingRect().center());
        const auto dragStep = [&] {
            sendMouse(viewport, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
            QElapsedTimer step;
            step.start();
            sendMouse(viewport, QEvent::MouseMove, grab + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
            viewport->repaint();
            QApplication::processEvents();
            const double taken = milliseconds(step);
            sendMouse(viewport, QEvent::MouseButtonRelease, grab + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
            return taken;
        };
        measure(figures, "drag step of everything", [this] { selectAll(); }, dragStep);
        measure(figures, "drag step of one function", [this] { m_model->clearSelection(); }, dragStep);

        // 1,000 functions and the flows among them, pasted.
        selectFunctions(1000);
        action(tr("Copy"))->trigger();
        QAction* paste = action(tr("Paste"));
        measure(figures, "paste of 1,000 functions", [this] { m_model->clearSelection(); }, [&] {
            paste->trigger();
            return -1.0;
        });
        return figures;
    }

private:
    QAction* action(const QString& text) const
    {
        for (QAction* candidate : m_window->findChildren<QAction*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    static QString tr(const char* text) { return QString::fromUtf8(text); }

    VelmoraWindow* m_window;
    FunctionalModel* m_model;
    QUndoStack* m_stack;
    Canvas* m_canvas = nullptr;
    QWidget* m_viewport = nullptr;
    QStringList m_steps;
};

const std::vector<std::pair<std::string, double>> targets = {
    {"select all + Delete", 100},          {"delete 1,000 functions", 50}, {"rubber band over everything", 50},
    {"nudge of everything", 50},           {"drag step of everything", 50}, {"drag step of one function", 8},
    {"paste of 1,000 functions", 100}};

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
    std::vector<int> sizes;
    QStringList steps;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--functions"))
            sizes.push_back(arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--step"))
            steps.append(arguments[i + 1]);
    }
    if (sizes.empty())
        sizes = {2500, 10000, 40000};

    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    bool met = true;
    std::map<int, std::map<std::string, Figure>> all;
    for (int functions : sizes) {
        VelmoraWindow* window = openGeneratedModel(folder.path(), functions);
        if (!window)
            return 1;
        FunctionalModel* model = window->getModel();
        std::printf("\nmodel: %d functions, %d flows (median of %d, ms)\n", int(model->getFunctions().size()),
                    int(model->getFlows().size()), Repeats);
        Bench bench(window, steps);
        all[functions] = bench.run();
        for (const auto& [name, target] : targets) {
            if (!all[functions].count(name))
                continue;
            const Figure& figure = all[functions][name];
            const bool undoMet = figure.undoing < 2 * std::max(figure.doing, 1.0);
            const bool judged = functions == 10000;
            const bool doMet = figure.doing < target;
            std::printf("  %-30s %9.1f  (target < %3.0f) %-7s undo %9.1f  (< 2x) %s\n", name.c_str(), figure.doing,
                        target, judged ? (doMet ? "met" : "MISSED") : "", figure.undoing,
                        judged ? (undoMet ? "met" : "MISSED") : "");
            if (judged)
                met &= doMet && undoMet;
        }
        window->setModified(false);
        delete window;
    }
    if (sizes.size() >= 3) {
        const int middle = sizes[sizes.size() - 2], largest = sizes.back();
        std::printf("\ngrowth per element from %d to %d functions (1.0 is linear)\n", middle, largest);
        for (const auto& [name, target] : targets) {
            (void)target;
            if (!all[middle].count(name) || !all[largest].count(name))
                continue;
            const double perMiddle = all[middle][name].doing / middle;
            const double perLargest = all[largest][name].doing / largest;
            std::printf("  %-30s x%.2f\n", name.c_str(), perMiddle > 0 ? perLargest / perMiddle : 0.0);
        }
    }
    return met ? 0 : 1;
}
