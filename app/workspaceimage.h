#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

class QGraphicsScene;
class QPainter;

// How a model is drawn for export: the workspace united with everything drawn, on white, with
// the scene's background (unless the grid is left out) and every item as it looks now. The
// window's Export... and the command line both write through write(), so the results match.
namespace WorkspaceImage {

inline constexpr double DefaultScale = 3;
// The largest PNG written, each side and in all: beyond this the picture is drawn at a smaller
// scale that fits, and the caller is told so.
inline constexpr int MaximumSide = 65535;
inline constexpr double MaximumPixels = 1024.0 * 1024 * 1024;

struct Options
{
    // Pixels per scene unit of a PNG; vector formats keep one point per unit.
    double scale = DefaultScale;
    bool grid = true;
};

// The scene area an export shows: the workspace united with the bounding box of every item,
// widened to whole units.
QRectF area(QGraphicsScene* scene);

// Scale times the area's width and height, each truncated to whole units first. Empty when the
// area is under one unit either way.
QSize size(const QRectF& area, double scale);

// The scale actually used for a PNG: the one asked for, or the largest below it whose picture
// stays within MaximumSide and MaximumPixels.
double fittingScale(const QRectF& area, double scale);

// Paints the area onto a painter whose coordinates are scene units relative to the area.
void paint(QPainter* painter, QGraphicsScene* scene, const QRectF& area, bool grid);

// Writes the model as PNG, SVG or PDF (format "png", "svg" or "pdf"). The file is replaced only
// once it has been written whole. On failure returns false and sets error; notice is set when
// the picture was made smaller than asked.
bool write(QGraphicsScene* scene, const QString& path, const QString& format, const Options& options,
           QString* error, QString* notice);

} // namespace WorkspaceImage
