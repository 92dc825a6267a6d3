/*
 * Serves the images and other resources that the HTML of a text item asks for, without handing a
 * name on to Qt's own lookup. setHtml puts a SafeTextDocument into the item first, so that
 * loadResource is the one asked while the HTML is laid out. There an image comes from a decoded
 * data URL or a compiled-in resource, and every other outcome for an image ends in
 * brokenImageMark.
 */
#include "scene/safetextdocument.h"

#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QUrl>

namespace {

constexpr int MarkSize = 16;

// The bytes of a data URL ("data:[type][;base64],payload"), or nothing when it is malformed
// or would decode to more than the limit; the limit is checked before anything is decoded.
bool decodeDataUrl(const QUrl& url, QByteArray* bytes)
{
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return false;
    const QByteArray header = QByteArray::fromPercentEncoding(encoded.left(comma));
    const QByteArray payload = encoded.mid(comma + 1);
    const bool base64 = header.toLower().endsWith(";base64");
    // Base64 yields three bytes per four characters; percent-encoding at least one per three.
    const qsizetype leastDecoded = base64 ? payload.size() / 4 * 3 - 2 : payload.size() / 3;
    // An unescaped base64 payload of 1398104 characters gives 349526 * 3 - 2 = 1048576 and just
    // passes; four characters more give 1048579 and are refused undecoded.
    if (leastDecoded > SafeTextDocument::MaximumDataBytes)
        return false;
    if (base64) {
        const auto result = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload));
        if (!result)
            return false;
        *bytes = result.decoded;
    } else {
        *bytes = QByteArray::fromPercentEncoding(payload);
    }
    // The estimate above is a lower bound for plain text: unescaped, it decodes to three times as
    // much, so the real size is checked as well.
    return bytes->size() <= SafeTextDocument::MaximumDataBytes;
}

bool isOwnResource(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc");
}

} // namespace

SafeTextDocument::SafeTextDocument(QObject* parent)
    : QTextDocument(parent)
{
}

QImage SafeTextDocument::brokenImageMark()
{
    QImage mark(MarkSize, MarkSize, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::white);
    QPainter painter(&mark);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, MarkSize - 1, MarkSize - 1);
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    painter.drawLine(4, 4, MarkSize - 5, MarkSize - 5);
    painter.drawLine(MarkSize - 5, 4, 4, MarkSize - 5);
    return mark;
}

void SafeTextDocument::setHtml(QGraphicsTextItem* item, const QString& html)
{
    // The document has to be in place before the HTML is set, or the item's former document would
    // look up the images.
    if (!qobject_cast<SafeTextDocument*>(item->document()))
        item->setDocument(new SafeTextDocument(item));
    item->setHtml(html);
}

QVariant SafeTextDocument::loadResource(int type, const QUrl& name)
{
    if (type == ImageResource) {
        if (name.scheme() == QLatin1String("data")) {
            QByteArray bytes;
            QImage image;
            if (decodeDataUrl(name, &bytes) && image.loadFromData(bytes))
                return image;
            return brokenImageMark();
        }
        if (isOwnResource(name)) {
            // "qrc:/a.png" has the path "/a.png"; with the colon in front it is the name Qt opens
            // resources by.
            const QImage image(QLatin1Char(':') + name.path());
            return image.isNull() ? brokenImageMark() : image;
        }
        return brokenImageMark();
    }
    if (isOwnResource(name)) {
        QFile file(QLatin1Char(':') + name.path());
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QVariant();
}
