#pragma once

#include <QLineF>
#include <QRectF>
#include <QVector>

#include <array>

class FunctionalModel;
class QPainter;
class QWidget;

/// The model drawn in one pass over flat arrays, for a view zoomed out so far that no text
/// shows (LevelOfDetail): boxes, routes and where text boxes are, in the colours of their
/// items. A full scene paint at that zoom visits tens of thousands of items for a few pixels
/// each; walking the model's lists costs most of a frame in cache misses alone. So the
/// geometry is gathered once and kept until the scene changes (invalidate).
class ModelOverview
{
public:
    /// Forgets the gathered geometry: the next draw gathers it again.
    void invalidate() { m_valid = false; }

    /// Draws what lies in \a exposed (scene coordinates); the painter maps the scene to the
    /// device. The flow being drawn and the function ghost are drawn by their own items.
    void draw(QPainter* painter, const FunctionalModel& model, const QRectF& exposed, QWidget* widget);

private:
    // Routes by how they are drawn: one pen (and one call) per group, the selected ones last.
    static constexpr int RouteGroups = 4;

    void gather(const FunctionalModel& model);

    bool m_valid = false;
    QVector<QRectF> m_boxes;
    QVector<QRectF> m_selectedBoxes;
    std::array<QVector<QLineF>, RouteGroups> m_routes;
    QVector<QRectF> m_textBoxes;
};
