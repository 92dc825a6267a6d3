#pragma once

#include <QLineF>
#include <QRectF>
#include <QVector>

class QPainter;

/// The workspace grid behind the elements: faint lines every 10 scene units and stronger ones
/// every 100. Zoomed out, the spacing grows tenfold at a time so that lines never come closer
/// than MinimumPixelSpacing on screen, so one paint draws at most about one line per that many
/// pixels whatever the scale.
class BackgroundGrid
{
public:
    static constexpr qreal BaseSpacing = 10;
    static constexpr qreal MinimumPixelSpacing = 8;

    struct Lines
    {
        QVector<QLineF> faint;
        QVector<QLineF> strong;
    };

    /// Scene distance between faint lines at this scale (pixels per scene unit); every tenth
    /// line is a strong one. Zero for a scale that cannot be drawn (zero, negative, not finite).
    static qreal spacing(qreal scale);
    /// The lines crossing \a rect (scene units) at this scale; none for an empty or
    /// non-finite rect.
    static Lines lines(const QRectF& rect, qreal scale);
    /// Draws the lines of \a rect with the painter's own scale.
    static void draw(QPainter* painter, const QRectF& rect);
};
