#include "scene/backgroundgrid.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

const QColor faintColour(200, 200, 200, 255);
const QColor strongColour(160, 160, 160, 255);
// Tenfold steps from the base; far beyond any scale the view allows.
const int maximumSteps = 12;

// Adds the lines at the multiples of the spacing between low and high; every tenth is strong.
// The multiples are counted in 64 bits from a double, so no scene coordinate overflows them.
template <typename MakeLine>
void addLines(qreal low, qreal high, qreal spacing, BackgroundGrid::Lines& lines, MakeLine makeLine)
{
    const auto first = static_cast<long long>(std::ceil(low / spacing));
    const auto last = static_cast<long long>(std::floor(high / spacing));
    for (long long i = first; i <= last; ++i) {
        const QLineF line = makeLine(qreal(i) * spacing);
        if (i % 10 == 0)
            lines.strong.append(line);
        else
            lines.faint.append(line);
    }
}

} // namespace

qreal BackgroundGrid::spacing(qreal scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return 0;
    qreal spacing = BaseSpacing;
    for (int step = 0; step < maximumSteps && spacing * scale < MinimumPixelSpacing; ++step)
        spacing *= 10;
    return spacing * scale < MinimumPixelSpacing ? 0 : spacing;
}

BackgroundGrid::Lines BackgroundGrid::lines(const QRectF& rect, qreal scale)
{
    Lines lines;
    const qreal step = spacing(scale);
    if (step <= 0 || rect.isEmpty() || !std::isfinite(rect.left()) || !std::isfinite(rect.top())
        || !std::isfinite(rect.right()) || !std::isfinite(rect.bottom()))
        return lines;
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    addLines(left, right, step, lines, [top, bottom](qreal x) { return QLineF(x, top, x, bottom); });
    addLines(top, bottom, step, lines, [left, right](qreal y) { return QLineF(left, y, right, y); });
    return lines;
}

void BackgroundGrid::draw(QPainter* painter, const QRectF& rect)
{
    const QTransform& transform = painter->worldTransform();
    // The smaller axis scale decides: lines must stay apart along both axes.
    const qreal scale = std::min(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
    const Lines lines = BackgroundGrid::lines(rect, scale);

    QPen pen(faintColour);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLines(lines.faint);
    pen.setColor(strongColour);
    painter->setPen(pen);
    painter->drawLines(lines.strong);
}
