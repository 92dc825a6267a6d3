#pragma once

#include <libQuend/point.h>

#include <QPointF>

// The scene and the library share one coordinate system; only the types differ.
inline libQuend::Point toLibrary(const QPointF& p)
{
    return libQuend::Point(float(p.x()), float(p.y()));
}

inline QPointF toScene(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}
