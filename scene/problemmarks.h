#pragma once

#include <QObject>

#include <cstdint>
#include <unordered_set>

class QGraphicsItem;
class QGraphicsScene;
class QPainter;
class QPointF;
class QWidget;

namespace libQuend {
class FunctionalModelItem;
}

/// The elements of one scene that carry a small red mark because a check of the model found an
/// error about them. Whoever checks the model sets them; painting only reads them. The marks
/// live as a child of their scene and know the elements by key (FunctionalModelItem::getKey),
/// so an element made after a check never shows a mark meant for one that is gone.
class ProblemMarks : public QObject
{
    Q_OBJECT

public:
    /// The marks of a scene, made on first use; the scene owns them.
    static ProblemMarks* of(QGraphicsScene* scene);
    /// The marks of a scene; null while none were ever made.
    static const ProblemMarks* find(const QGraphicsScene* scene);

    /// Repaints the scene when the set changed while marks are shown.
    void setElements(std::unordered_set<std::uint64_t> elements);
    /// True when the element is in the set and marks are shown.
    bool isMarked(const libQuend::FunctionalModelItem* element) const;
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    /// Draws the mark of \a element, drawn by \a item, at \a centre (item coordinates) when it
    /// is marked. Only on screen: a picture drawn without a widget (an export) has no marks.
    static void paint(QPainter* painter, const QGraphicsItem* item, const libQuend::FunctionalModelItem* element,
                      const QPointF& centre, const QWidget* widget);

private:
    explicit ProblemMarks(QGraphicsScene* scene);

    QGraphicsScene* m_scene;
    std::unordered_set<std::uint64_t> m_elements;
    bool m_shown = true;
};
