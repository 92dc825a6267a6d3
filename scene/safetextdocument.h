#pragma once

#include <QTextDocument>

class QGraphicsTextItem;

/// A text document that never reads a file or the network for what its HTML names. Images
/// come only from `data:` URLs of at most MaximumDataBytes decoded bytes and from the
/// program's own `qrc:` resources; any other image draws as a small broken-image mark and any
/// other resource (a style sheet, say) is empty. A model file is untrusted input: an `<img>`
/// naming a FIFO would block, `/dev/zero` would fill memory, and a private picture would end up
/// in every export.
class SafeTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    static constexpr qsizetype MaximumDataBytes = 1024 * 1024;

    explicit SafeTextDocument(QObject* parent = nullptr);

    /// The picture drawn for an image that is refused or cannot be decoded.
    static QImage brokenImageMark();

    /// Gives the item a safe document (once; the item owns it) and sets its HTML.
    static void setHtml(QGraphicsTextItem* item, const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
