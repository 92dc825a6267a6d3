// Draws a small model in a real main window with real pointer and key events and saves
// pictures of the window along the way, for a person to look at:
//   velmora_drawing_driver <output folder>
// Not a test: it checks nothing. Run it under xvfb-run to see the window as a desktop shows it.
#include "app/velmoraapp.h"
#include "app/velmorawindow.h"
#include "scene/canvas.h"
#include "scene/flow.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

class Driver
{
public:
    Driver(VelmoraWindow* window, QString folder)
        : m_window(window)
        , m_canvas(window->findChild<Canvas*>())
        , m_folder(std::move(folder))
    {
    }

    void run()
    {
        shoot("01-new-window");

        tool(Qt::Key_D);
        for (const QPointF& p : {QPointF(60, 60), QPointF(260, 60), QPointF(260, 200), QPointF(460, 130)})
            click(p);
        move(QPointF(120, 300));
        shoot("02-functions-and-ghost");

        tool(Qt::Key_F);
        click(QPointF(100, 80)); // A -> B, click and click
        click(QPointF(300, 80));
        click(QPointF(100, 80)); // A -> C
        click(QPointF(300, 220));
        drag(QPointF(300, 80), QPointF(500, 150)); // B -> D in one gesture
        click(QPointF(300, 220)); // C -> D
        click(QPointF(500, 150));
        click(QPointF(10, 150)); // from outside into A
        click(QPointF(60, 80));
        click(QPointF(540, 150)); // from D out of the system
        click(QPointF(620, 150));
        click(QPointF(100, 330)); // a flow still being drawn
        move(QPointF(240, 380));
        shoot("03-flows-and-preview");

        tool(Qt::Key_T);
        drag(QPointF(620, 150), QPointF(640, 260)); // move a free end
        QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, {}, view(QPointF(300, 220)));
        shoot("04-select-and-end-point-drag");

        tool(Qt::Key_R);
        move(QPointF(300, 80));
        shoot("05-remove-tool-marks");
        tool(Qt::Key_T);

        QTest::mouseClick(m_window->findChild<Canvas*>()->viewport(), Qt::LeftButton, {}, view(QPointF(600, 400)));
        m_window->getModel()->clearSelection();
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(m_canvas, Qt::Key_Plus);
        shoot("06-zoomed-in");

        // Menus are windows of their own: shoot the screen while each is open.
        for (QAction* entry : m_window->menuBar()->actions()) {
            QMenu* menu = entry->menu();
            menu->popup(m_window->menuBar()->mapToGlobal(m_window->menuBar()->actionGeometry(entry).bottomLeft()));
            QTest::qWait(100);
            const QString path = QDir(m_folder).filePath(QStringLiteral("07-menu-") + entry->text() + ".png");
            m_window->screen()->grabWindow(0).save(path);
            std::printf("%s\n", qPrintable(path));
            menu->close();
        }
    }

private:
    QPoint view(const QPointF& scenePoint) const { return m_canvas->mapFromScene(scenePoint); }
    void tool(Qt::Key key) { QTest::keyClick(m_window, key, Qt::ControlModifier); }
    void click(const QPointF& p) { QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, {}, view(p)); }
    void move(const QPointF& p) { QTest::mouseMove(m_canvas->viewport(), view(p)); }
    void drag(const QPointF& from, const QPointF& to)
    {
        QTest::mousePress(m_canvas->viewport(), Qt::LeftButton, {}, view(from));
        QTest::mouseMove(m_canvas->viewport(), view((from + to) / 2));
        QTest::mouseMove(m_canvas->viewport(), view(to));
        QTest::mouseRelease(m_canvas->viewport(), Qt::LeftButton, {}, view(to));
    }
    void shoot(const QString& name)
    {
        QTest::qWait(50);
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        m_window->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }

    VelmoraWindow* m_window;
    Canvas* m_canvas;
    QString m_folder;
};

} // namespace

int main(int argc, char* argv[])
{
    VelmoraApp app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(folder);

    auto* window = new VelmoraWindow(nullptr, QString());
    window->resize(1100, 700);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "the window did not become active\n");

    Driver(window, folder).run();
    window->setModified(false);
    window->close();
    return 0;
}
