/*
 * Draws a graphics scene into a PNG, SVG or PDF file. write() settles the area first, then the
 * scale, and hands an open QSaveFile to the banded PNG route or to a vector device; both end in
 * paint(), so the formats share one way of drawing. size(), fittingScale() and paint() cut the
 * area to whole units alike, which keeps the picture's size and the painted rectangle in step. The
 * target is replaced only by the commit at the end, and a failure on the way returns false with a
 * sentence in error.
 */
#include "app/workspaceimage.h"

#include "app/pngstreamwriter.h"
#include "scene/functionalmodel.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Rows drawn at a time: small enough that a band of the widest picture stays a few hundred MB
// at most, large enough that each item is visited by few bands.
constexpr qint64 BandBytes = 64 * 1024 * 1024;

// Text is sized in points, so a device of another resolution would draw it at another size
// than the image does; vector devices get the image's resolution for the same picture.
int imageResolution()
{
    // The tiny image is made only to ask for the resolution a new QImage gets.
    return QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write file %1:\n%2.").arg(path, reason);
}

QString emptyAreaMessage()
{
    return QStringLiteral("Nothing to export: the workspace is smaller than one unit.");
}

// Leaves the scene's grid as it was however the export ends.
class GridSwitch
{
public:
    // A scene that is not a FunctionalModel leaves m_model null, and the switch then does nothing,
    // here and in the destructor.
    GridSwitch(QGraphicsScene* scene, bool shown)
        : m_model(qobject_cast<FunctionalModel*>(scene))
    {
        if (m_model) {
            m_was = m_model->gridShown();
            // The option can hide the grid but not bring it up: if it was off, it stays off.
            m_model->showGrid(m_was && shown);
        }
    }
    ~GridSwitch()
    {
        if (m_model)
            m_model->showGrid(m_was);
    }

private:
    FunctionalModel* m_model;
    bool m_was = false;
};

bool paintVector(QPaintDevice* device, QGraphicsScene* scene, const QRectF& area, qreal scale, bool grid)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.scale(scale, scale);
    WorkspaceImage::paint(&painter, scene, area, grid);
    // Vector devices complete their output in end(), so its result counts as well as that of
    // begin().
    return painter.end();
}

// Draws from the top down in bands, so memory holds one band and not the whole picture. Each
// failure puts its cause in reason.
bool writePng(QGraphicsScene* scene, QIODevice* file, const QRectF& area, double scale, bool grid, QString* reason)
{
    const QSize pictureSize = WorkspaceImage::size(area, scale);
    PngStreamWriter png;
    if (!png.begin(file, pictureSize)) {
        *reason = png.errorString();
        return false;
    }
    // At four bytes a pixel, a picture 8192 wide takes 32768 bytes a row, so a band has 2048 rows.
    // The clamp keeps at least one row and no more than the picture has.
    const int bandRows = int(std::clamp<qint64>(BandBytes / (qint64(pictureSize.width()) * 4), 1, pictureSize.height()));
    QImage band(pictureSize.width(), bandRows, QImage::Format_RGB32);
    if (band.isNull()) {
        *reason = QStringLiteral("not enough memory to draw the picture");
        return false;
    }
    for (int top = 0; top < pictureSize.height(); top += bandRows) {
        const int rows = std::min(bandRows, pictureSize.height() - top);
        // writeRows() is given no row count, so the last band needs its exact height: 5000 rows in
        // bands of 2048 leave 904.
        if (rows < band.height())
            band = QImage(pictureSize.width(), rows, QImage::Format_RGB32);
        band.fill(Qt::white);
        {
            // The inner block ends the painter before writeRows() reads the band.
            QPainter painter(&band);
            // Moved before scaling, so that top counts picture pixels and not scene units. Each
            // band paints the whole area and keeps the part that falls on it.
            painter.translate(0, -top);
            painter.scale(scale, scale);
            WorkspaceImage::paint(&painter, scene, area, grid);
        }
        if (!png.writeRows(band)) {
            *reason = png.errorString();
            return false;
        }
    }
    if (!png.finish()) {
        *reason = png.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace WorkspaceImage {

// Covers the scene rectangle and any items reaching beyond it. With a scene from 0 to 100.5, items
// ending at 90 leave the right edge at 100.5, which size() later cuts to 100; items ending at
// 120.2 move it to 121.
QRectF area(QGraphicsScene* scene)
{
    QRectF drawn = scene->sceneRect();
    const QRectF items = scene->itemsBoundingRect();
    if (!items.isEmpty())
        drawn |= items;
    const QPointF topLeft(std::floor(drawn.left()), std::floor(drawn.top()));
    // The workspace's own fractions are cut as before; what items reach is rounded outward.
    const qreal right = items.isEmpty() || items.right() <= scene->sceneRect().right() ? drawn.right()
                                                                                         : std::ceil(drawn.right());
    const qreal bottom = items.isEmpty() || items.bottom() <= scene->sceneRect().bottom() ? drawn.bottom()
                                                                                            : std::ceil(drawn.bottom());
    return QRectF(topLeft, QPointF(right, bottom));
}

QSize size(const QRectF& area, double scale)
{
    // Cut before scaling: 100.7 units at scale 2 give 200 pixels, not 201.
    const double width = std::trunc(area.width()) * scale;
    const double height = std::trunc(area.height()) * scale;
    // Written as a negation so that NaN is refused too. The upper bound keeps the conversion to
    // int within range; callers see a refusal as an empty size.
    if (!(width >= 1 && height >= 1) || width > 1.0e9 || height > 1.0e9)
        return QSize();
    return QSize(int(width), int(height));
}

double fittingScale(const QRectF& area, double scale)
{
    const double width = std::trunc(area.width());
    const double height = std::trunc(area.height());
    // Less than one whole unit would mean dividing by zero below; the scale goes back unchanged.
    if (!(width >= 1 && height >= 1))
        return scale;
    // The pixel count grows with the square of the scale, hence the root for the limit on the
    // total. The asked scale is in the list, so the result never exceeds it.
    double fitting = std::min({scale, MaximumSide / width, MaximumSide / height,
                               std::sqrt(MaximumPixels / (width * height))});
    return fitting;
}

void paint(QPainter* painter, QGraphicsScene* scene, const QRectF& area, bool grid)
{
    // Lives until the end of this call, so the grid is put back after each band of a PNG.
    const GridSwitch gridSwitch(scene, grid);
    // The target starts at the origin while the source starts at the area's corner. Both have the
    // same size, so one scene unit is one painter unit and nothing is stretched; the caller's
    // transform does the scaling.
    const QRectF whole(QPointF(0, 0), QSizeF(std::trunc(area.width()), std::trunc(area.height())));
    const QRectF source(area.topLeft(), whole.size());
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->fillRect(whole, Qt::white);
    scene->render(painter, whole, source, Qt::IgnoreAspectRatio);
}

// error must point to a string, as it is written without a test; notice may be null. The scale
// option affects PNG and SVG, not PDF.
bool write(QGraphicsScene* scene, const QString& path, const QString& format, const Options& options,
           QString* error, QString* notice)
{
    // Descriptions drawn where they will stay, which also decides the area.
    if (auto* model = qobject_cast<FunctionalModel*>(scene))
        model->placeFlowLabels();
    const QRectF drawn = area(scene);
    // The size at scale 1 serves twice: as the test for an empty area, and as the size of the SVG
    // drawing and the PDF page.
    const QSize unitSize = size(drawn, 1);
    if (unitSize.isEmpty()) {
        *error = emptyAreaMessage();
        return false;
    }
    if (!(options.scale > 0) || !std::isfinite(options.scale)) {
        *error = QStringLiteral("The scale must be a number above zero.");
        return false;
    }

    double scale = options.scale;
    if (format == QLatin1String("png")) {
        scale = fittingScale(drawn, options.scale);
        if (scale < options.scale) {
            const QSize asked = size(drawn, options.scale);
            const QSize made = size(drawn, scale);
            // In a very long, thin area, the scale that fits the long side can leave the short one
            // under a pixel.
            if (made.isEmpty()) {
                *error = QStringLiteral("The model is too large for a PNG picture; export it as SVG or PDF.");
                return false;
            }
            // Since made is not empty here, an empty asked size can only mean that a side went
            // over the bound in size().
            const QString askedText = asked.isEmpty() ? QStringLiteral("too many")
                                                      : QStringLiteral("%1 x %2").arg(asked.width()).arg(asked.height());
            if (notice)
                *notice = QStringLiteral("At %1 pixels per unit the picture would be %2 pixels, more than the "
                                         "largest this program writes (%3 pixels a side, %4 million in all). "
                                         "It was drawn at %5 pixels per unit instead, %6 x %7 pixels.")
                              .arg(options.scale)
                              .arg(askedText)
                              .arg(MaximumSide)
                              .arg(qint64(MaximumPixels / 1.0e6))
                              .arg(scale, 0, 'g', 3)
                              .arg(made.width())
                              .arg(made.height());
        }
    }

    // QSaveFile writes to a temporary file and takes the place of the old one at commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = writeFailure(path, file.errorString());
        return false;
    }

    bool painted = false;
    QString reason;
    if (format == QLatin1String("png")) {
        painted = writePng(scene, &file, drawn, scale, options.grid, &reason);
    } else if (format == QLatin1String("svg")) {
        // Shown at one pixel per scene unit; the drawing inside is as detailed as the scale says.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(imageResolution());
        svg.setSize(unitSize);
        // At scale 4, an area of 200 by 100 units is shown at 200 by 100 with a view box of 800 by
        // 400, matching the coordinates that paintVector() scales by 4.
        svg.setViewBox(QRectF(QPointF(0, 0), QSizeF(unitSize) * scale));
        svg.setTitle(QCoreApplication::applicationName());
        painted = paintVector(&svg, scene, drawn, scale, options.grid);
    } else if (format == QLatin1String("pdf")) {
        // One page of one point per scene unit.
        QPdfWriter pdf(&file);
        pdf.setCreator(QCoreApplication::applicationName());
        const int resolution = imageResolution();
        pdf.setResolution(resolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(unitSize), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // A point is 1/72 inch, so at 96 dots per inch each unit becomes 96 / 72 = 1.33 device
        // units, and 72 units fill one inch.
        painted = paintVector(&pdf, scene, drawn, qreal(resolution) / 72, options.grid);
    } else {
        *error = QStringLiteral("Unknown image format: %1").arg(format);
        file.cancelWriting();
        return false;
    }

    // The device is asked as well, since painting can report success although a write failed. Its
    // error goes before any other reason; the vector routes give none of their own, which leaves
    // the general sentence for them.
    if (!painted || file.error() != QFileDevice::NoError) {
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
        else if (reason.isEmpty())
            reason = QStringLiteral("the image could not be encoded");
        *error = writeFailure(path, reason);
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
