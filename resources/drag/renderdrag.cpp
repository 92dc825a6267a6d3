// Draws the palette's drag images into a folder: renderdrag <out-dir>.
// The committed PNGs are made with it (see render.sh beside it).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdio>

namespace {

const QColor ink(0, 0, 0);
const QColor paper(255, 255, 255);

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont labelFont(int pixelSize, bool italic)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A white box with a black one-pixel border, like a function on the canvas.
QImage functionImage()
{
    QImage image = blank(82, 42);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(QRect(1, 1, 79, 39));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ink);
    p.setFont(labelFont(13, false));
    p.drawText(QRect(1, 1, 80, 38), Qt::AlignCenter, QStringLiteral("Function"));
    return image;
}

// A right-pointing arrow across the image in the flow pens of the canvas: material thick,
// energy thin, signal dashed.
QImage arrowImage(qreal width, Qt::PenStyle style)
{
    QImage image = blank(70, 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal y = 8.5;
    const qreal tip = 68;
    const qreal headLength = 10;
    const qreal headHalf = 5;

    QPen pen(ink, width, style, Qt::FlatCap, Qt::BevelJoin);
    if (style == Qt::DashLine)
        pen.setDashPattern({3, 3});
    p.setPen(pen);
    p.drawLine(QPointF(2, y), QPointF(tip - headLength + 1, y));

    QPainterPath head;
    head.moveTo(tip, y);
    head.lineTo(tip - headLength, y - headHalf);
    head.lineTo(tip - headLength, y + headHalf);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(head);
    return image;
}

// A text field with the default text of a new text box.
QImage textboxImage()
{
    QImage image = blank(164, 21);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1, Qt::DotLine));
    p.setBrush(paper);
    p.drawRect(QRect(0, 0, 163, 20));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ink);
    p.setFont(labelFont(13, true));
    p.drawText(QRect(6, 0, 150, 21), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Text"));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: renderdrag <out-dir>\n");
        return 2;
    }
    const QDir out(args.at(1));
    const struct {
        const char* name;
        QImage image;
    } images[] = {
        {"function.png", functionImage()},
        {"flow-material.png", arrowImage(3, Qt::SolidLine)},
        {"flow-energy.png", arrowImage(1, Qt::SolidLine)},
        {"flow-signal.png", arrowImage(1.2, Qt::DashLine)},
        {"textbox.png", textboxImage()},
    };
    for (const auto& entry : images) {
        if (!entry.image.save(out.filePath(QString::fromLatin1(entry.name)), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", entry.name);
            return 1;
        }
    }
    return 0;
}
