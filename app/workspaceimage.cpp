#include "app/workspaceimage.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>
#include <limits>

namespace {

// Text is sized in points, so a device of another resolution would draw it at another size
// than the image does; vector devices get the image's resolution for the same picture.
int imageResolution()
{
    return QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
}

QString nullImageMessage()
{
    return QStringLiteral("Image is NULL!");
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write file %1:\n%2.").arg(path, reason);
}

// Paints onto the device, scaled from image pixels to the device's units; false when the
// device refuses to be painted on.
bool paintOn(QPaintDevice* device, QGraphicsScene* scene, qreal scale)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.scale(scale, scale);
    WorkspaceImage::paint(&painter, scene);
    return painter.end();
}

} // namespace

namespace WorkspaceImage {

QSize size(const QGraphicsScene& scene)
{
    const QRectF area = scene.sceneRect();
    const double width = std::trunc(area.width()) * Scale;
    const double height = std::trunc(area.height()) * Scale;
    // Beyond what QImage can address the image could only be a wrapped-around size.
    const double largest = std::numeric_limits<int>::max() / 4;
    if (!(width >= 1 && height >= 1) || width > largest || height > largest)
        return QSize();
    return QSize(int(width), int(height));
}

void paint(QPainter* painter, QGraphicsScene* scene)
{
    const qreal width = scene->sceneRect().width();
    const qreal height = scene->sceneRect().height();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->setBrush(QBrush(QColor(255, 255, 255, 255)));
    painter->drawRect(QRectF(0, 0, Scale * width, Scale * height));
    scene->render(painter, QRectF(QPointF(0, 0), size(*scene)), QRectF(0, 0, width, height), Qt::KeepAspectRatio);
}

QImage render(QGraphicsScene* scene)
{
    const QSize imageSize = size(*scene);
    if (imageSize.isEmpty())
        return QImage();
    QImage image(imageSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    paint(&painter, scene);
    painter.end();
    return image;
}

bool write(QGraphicsScene* scene, const QString& path, const QString& format, QString* error)
{
    const QSize imageSize = size(*scene);
    if (imageSize.isEmpty()) {
        *error = nullImageMessage();
        return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = writeFailure(path, file.errorString());
        return false;
    }

    bool painted = false;
    if (format == QLatin1String("png")) {
        const QImage image = render(scene);
        if (image.isNull()) {
            *error = nullImageMessage();
            return false;
        }
        painted = image.save(&file, "PNG");
    } else if (format == QLatin1String("svg")) {
        // Shown at one pixel per scene unit; the drawing inside keeps the image's scale.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(imageResolution());
        svg.setSize(imageSize / Scale);
        svg.setViewBox(QRect(QPoint(0, 0), imageSize));
        svg.setTitle(QCoreApplication::applicationName());
        painted = paintOn(&svg, scene, 1);
    } else if (format == QLatin1String("pdf")) {
        // One page of one point per scene unit.
        QPdfWriter pdf(&file);
        pdf.setCreator(QCoreApplication::applicationName());
        const int resolution = imageResolution();
        pdf.setResolution(resolution);
        const QSizeF points(imageSize.width() / Scale, imageSize.height() / Scale);
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        painted = paintOn(&pdf, scene, qreal(resolution) / 72 / Scale);
    } else {
        *error = QStringLiteral("Unknown image format: %1").arg(format);
        return false;
    }

    if (!painted || file.error() != QFileDevice::NoError) {
        *error = writeFailure(path, file.error() != QFileDevice::NoError ? file.errorString()
                                                                          : QStringLiteral("the image could not be encoded"));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = writeFailure(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace WorkspaceImage
