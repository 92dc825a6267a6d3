/*
 * Remembers the keys of marked elements and paints a red dot on their items. One object per scene
 * holds the keys and the shown state; it is a direct child of the scene, which finds it again and
 * deletes it. A change to either repaints the whole scene, but only if it can alter what is seen.
 */
#include "scene/problemmarks.h"

#include <libQuend/functionalmodelitem.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

ProblemMarks::ProblemMarks(QGraphicsScene* scene)
    : QObject(scene)
    , m_scene(scene)
{
}

ProblemMarks* ProblemMarks::of(QGraphicsScene* scene)
{
    if (ProblemMarks* marks = scene->findChild<ProblemMarks*>(QString(), Qt::FindDirectChildrenOnly))
        return marks;
    return new ProblemMarks(scene);
}

const ProblemMarks* ProblemMarks::find(const QGraphicsScene* scene)
{
    // Unlike of, this never creates the object, so painting leaves the scene's children as they
    // are.
    return scene ? scene->findChild<const ProblemMarks*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ProblemMarks::setElements(std::unordered_set<std::uint64_t> elements)
{
    if (elements == m_elements)
        return;
    m_elements = std::move(elements);
    // Hidden marks need no repaint now; setShown asks for one when they appear.
    if (m_shown)
        m_scene->update();
}

bool ProblemMarks::isMarked(const libQuend::FunctionalModelItem* element) const
{
    return m_shown && element && m_elements.count(element->getKey()) > 0;
}

void ProblemMarks::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!m_elements.empty())
        m_scene->update();
}

void ProblemMarks::paint(QPainter* painter, const QGraphicsItem* item, const libQuend::FunctionalModelItem* element,
                         const QPointF& centre, const QWidget* widget)
{
    // A scene rendered to an image or printer passes no widget, so the marks stay out of such
    // output.
    const ProblemMarks* marks = widget ? find(item->scene()) : nullptr;
    if (!marks || !marks->isMarked(element))
        return;
    // Small and inside the item's bounds, so that it repaints and moves with the item.
    constexpr qreal radius = 4;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(255, 255, 255), 1));
    painter->setBrush(QColor(214, 32, 32));
    painter->drawEllipse(centre, radius, radius);
    painter->restore();
}
