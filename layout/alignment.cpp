/*
 * Works out where boxes go when they are lined up or spaced evenly. Both functions return one
 * top-left corner for each box in the order of the input and move nothing themselves, so the
 * caller matches corners to boxes by index.
 */
#include "layout/alignment.h"

#include <algorithm>
#include <numeric>

QVector<QPointF> alignedCorners(const QVector<QRectF>& boxes, AlignEdge edge)
{
    QRectF bounds;
    for (const QRectF& box : boxes)
        bounds |= box;
    QVector<QPointF> corners;
    corners.reserve(boxes.size());
    for (const QRectF& box : boxes) {
        // Only one coordinate changes. With bounds from 0 to 200, a box 60 wide goes to x 70 for
        // Centre and 140 for Right.
        QPointF corner = box.topLeft();
        switch (edge) {
        case AlignEdge::Left: corner.setX(bounds.left()); break;
        case AlignEdge::Centre: corner.setX(bounds.center().x() - box.width() / 2); break;
        case AlignEdge::Right: corner.setX(bounds.right() - box.width()); break;
        case AlignEdge::Top: corner.setY(bounds.top()); break;
        case AlignEdge::Middle: corner.setY(bounds.center().y() - box.height() / 2); break;
        case AlignEdge::Bottom: corner.setY(bounds.bottom() - box.height()); break;
        }
        corners.append(corner);
    }
    return corners;
}

QVector<QPointF> distributedCorners(const QVector<QRectF>& boxes, Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const auto start = [horizontal](const QRectF& r) { return horizontal ? r.left() : r.top(); };
    const auto length = [horizontal](const QRectF& r) { return horizontal ? r.width() : r.height(); };
    const auto centre = [horizontal](const QRectF& r) { return horizontal ? r.center().x() : r.center().y(); };

    QVector<QPointF> corners;
    corners.reserve(boxes.size());
    for (const QRectF& box : boxes)
        corners.append(box.topLeft());
    // Two boxes have none between them to move, and the code below needs a first and a last.
    if (boxes.size() < 3)
        return corners;

    // Sorting indices leaves the corners in input order; equal centres keep theirs.
    QVector<int> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return centre(boxes[a]) < centre(boxes[b]); });
    const QRectF& first = boxes[order.front()];
    const QRectF& last = boxes[order.back()];
    qreal lengths = 0;
    for (const QRectF& box : boxes)
        lengths += length(box);
    const qreal span = start(last) + length(last) - start(first);
    // Three boxes 20 long, the outer ones starting at 0 and 100, give a span of 120 and a gap of
    // 30, so the middle one starts at 50. Boxes longer than the span give a negative gap and
    // overlap evenly.
    const qreal gap = (span - lengths) / qreal(boxes.size() - 1);

    qreal next = start(first) + length(first) + gap;
    for (int i = 1; i + 1 < order.size(); ++i) {
        const int index = order[i];
        if (horizontal)
            corners[index].setX(next);
        else
            corners[index].setY(next);
        next += length(boxes[index]) + gap;
    }
    return corners;
}
