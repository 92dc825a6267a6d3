#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

/// Which edge or centre line of their common bounds boxes are lined up on.
enum class AlignEdge { Left, Centre, Right, Top, Middle, Bottom };

/// Where each box's top-left corner goes so that the boxes line up on the edge (or centre
/// line) of the area they cover together. Same order as the boxes.
QVector<QPointF> alignedCorners(const QVector<QRectF>& boxes, AlignEdge edge);

/// Where each box's top-left corner goes so that the gaps between neighbours along the
/// orientation are equal; the first and the last box (by their centres) stay. Same order as
/// the boxes.
QVector<QPointF> distributedCorners(const QVector<QRectF>& boxes, Qt::Orientation orientation);
