#pragma once

#include <QImage>
#include <QSize>

class QGraphicsScene;
class QPainter;
class QString;

// How a model's workspace is drawn for export: three device units per scene unit, on white,
// with the scene's background and every item as it looks now. Export..., and the command
// line for every format, draw through these functions so the results match.
namespace WorkspaceImage {

inline constexpr int Scale = 3;

// Scale times the workspace's width and height, each truncated to whole scene units first.
// Empty when the workspace is under one unit either way or too large for an image.
QSize size(const QGraphicsScene& scene);

// Paints the workspace onto a device of size(scene) device units.
void paint(QPainter* painter, QGraphicsScene* scene);

// The workspace as an RGB32 image of size(scene); null when that size is empty or the image
// cannot be allocated.
QImage render(QGraphicsScene* scene);

// Writes the workspace as PNG, SVG or PDF (format "png", "svg" or "pdf"). The file is
// replaced only once it has been written whole. On failure returns false and sets error.
bool write(QGraphicsScene* scene, const QString& path, const QString& format, QString* error);

} // namespace WorkspaceImage
