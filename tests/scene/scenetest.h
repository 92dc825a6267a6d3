#pragma once

// Small helpers shared by the scene suites: a window that records the modified mark, and a
// pointer that sends mouse events straight to a scene (no view needed).

#include "scene/canvas.h"
#include "scene/functionalmodel.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace scenetest {

// Settings go to the store the program uses; each test process has a fresh one.
inline void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
}

// Stands in for the main window: has the slot the scene calls through the meta-object.
class RecordingWindow : public QWidget
{
    Q_OBJECT

public:
    RecordingWindow()
    {
        canvas = new Canvas(this);
        model = new FunctionalModel(canvas, nullptr);
        canvas->setScene(model);
        resize(640, 480);
        model->setRecordingEdits(true);
        connect(model, &FunctionalModel::editRecorded, this,
                [this](std::shared_ptr<libQuend::ChangeRecord>, EditKind kind) {
                    modifiedCalls.append(true);
                    edits.append(kind);
                });
    }

    // One entry per recorded edit, as a window's modified mark would see them.
    QList<bool> modifiedCalls;
    QList<EditKind> edits;
    Canvas* canvas = nullptr;
    FunctionalModel* model = nullptr;

};

// Sends press, move and release to a scene as the view would, keeping the button-down point.
class ScenePointer
{
public:
    explicit ScenePointer(QGraphicsScene* scene) : m_scene(scene) {}

    Qt::KeyboardModifiers modifiers;

    void press(const QPointF& p, Qt::MouseButton button = Qt::LeftButton)
    {
        m_down = p;
        m_button = button;
        send(QEvent::GraphicsSceneMousePress, p, button, button);
    }
    void move(const QPointF& p) { send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, m_button); }
    // A move with no button held: the scene turns it into hover events.
    void hover(const QPointF& p)
    {
        m_button = Qt::NoButton;
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, Qt::NoButton);
    }
    void release(const QPointF& p)
    {
        send(QEvent::GraphicsSceneMouseRelease, p, m_button, Qt::NoButton);
        m_button = Qt::NoButton;
    }
    void click(const QPointF& p)
    {
        press(p);
        release(p);
    }

private:
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(p);
        event.setScreenPos(p.toPoint());
        event.setLastScenePos(m_last);
        event.setLastScreenPos(m_last.toPoint());
        event.setButtonDownScenePos(m_button == Qt::NoButton ? Qt::LeftButton : m_button, m_down);
        event.setButtonDownScreenPos(m_button == Qt::NoButton ? Qt::LeftButton : m_button, m_down.toPoint());
        event.setButton(button);
        event.setButtons(buttons);
        event.setModifiers(modifiers);
        QCoreApplication::sendEvent(m_scene, &event);
        m_last = p;
    }

    QGraphicsScene* m_scene;
    QPointF m_down;
    QPointF m_last;
    Qt::MouseButton m_button = Qt::NoButton;
};

// The scene drawn once at zoom 1 into a white image of the workspace's size.
inline QImage renderScene(QGraphicsScene* scene)
{
    // The pictures are of the items: the background grid stays out of them.
    auto* model = qobject_cast<FunctionalModel*>(scene);
    const bool gridShown = model && model->gridShown();
    if (model)
        model->showGrid(false);
    const QRectF area = scene->sceneRect();
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    }
    if (model)
        model->showGrid(gridShown);
    return image;
}

} // namespace scenetest
