#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class FunctionalModel;
class QGraphicsItem;

/// Part of a model on its way through the clipboard: the selected functions and text boxes
/// and the flows among them, as a model body of the current file version.
class ModelFragment
{
public:
    /// The clipboard format of a fragment; the same XML also goes out as plain text.
    static const QString MimeType;

    /// The fragment of the items: functions, text boxes, selected flows and the flows between
    /// two of the functions. A flow end on a function left out stays free where it is. Empty
    /// when the items hold no element.
    static QByteArray write(const FunctionalModel& model, const QList<QGraphicsItem*>& items);

    /// Reads a fragment; false with the reason when it is not one or holds no element.
    bool read(const QByteArray& xml, QString* error);
    /// The area the fragment covers where it was copied.
    QRectF bounds() const { return m_bounds; }
    /// Its functions' boxes where they were copied.
    const QVector<QRectF>& functionBoxes() const { return m_functionBoxes; }

    /// Adds the fragment to the model, moved by the offset, as one edit of the kind given by
    /// the caller's open edit (a paste otherwise). Returns the items it added.
    QList<QGraphicsItem*> pasteInto(FunctionalModel* model, QPointF offset) const;

private:
    QByteArray m_document;
    QRectF m_bounds;
    QVector<QRectF> m_functionBoxes;
};
