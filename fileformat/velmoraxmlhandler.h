#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <QXmlStreamAttributes>

#include <functional>
#include <string>

class Flow;
class Function;
class FunctionalModel;
class QGraphicsItem;
class TextBox;
class QIODevice;
class PluginHost;

/// Reads a model document of versions "1" to "5" into a scene, building every element through
/// the scene's own operations. One handler serves one parse of one file.
class VelmoraXmlHandler
{
public:
    /// Receives every message the reader has for the user: a title and a text. By default each
    /// is shown in a modal information box without parent.
    using MessageSink = std::function<void(const QString& title, const QString& text)>;

    /// The host (the window showing the model) may be null: plugins named by the file then load
    /// straight into the model.
    VelmoraXmlHandler(PluginHost* host, FunctionalModel* model);

    void setMessageSink(MessageSink sink);
    /// Reads the document as a part placed into the model: every coordinate shifted by the
    /// offset, and the model element's size left out, so that the workspace only ever grows.
    void placeAt(QPointF offset);

    /// Reads the whole device. False when the document was refused or is not well-formed
    /// (after the parse-error message); whatever was built until then stays in the scene.
    bool parse(QIODevice* device);

    bool startElement(QStringView namespaceURI, QStringView localName, QStringView qName,
                      const QXmlStreamAttributes& atts);
    bool endElement(QStringView namespaceURI, QStringView localName, QStringView qName);
    bool characters(QStringView ch);
    /// Shows the parse-error message for a position; returns false.
    bool fatalError(qint64 line, qint64 column, const QString& message);
    QString errorString() const;
    /// Functions and flows the file holds that were not built (each was reported); a model
    /// read with any is not whole.
    int skippedElements() const { return m_skipped; }
    /// What this parse built: its functions, then its flows, then its text boxes, each in the
    /// order read.
    QList<QGraphicsItem*> itemsRead() const;

    /// Deeper element nesting than this is refused as malformed.
    static constexpr int MaximumDepth = 256;

private:
    bool startVersion1(QStringView qName, const QXmlStreamAttributes& atts);
    bool startCurrent(QStringView qName, const QXmlStreamAttributes& atts);
    void finishFlow();
    void finishTextBox();
    // The scene's function at the point, looked up once for the flows read one after another.
    Function* functionAt(const QPointF& point);
    void finishModel();
    void fitFunctionsToLabels();
    void applySize();
    QPointF pointOf(const QXmlStreamAttributes& atts, const char* xName, const char* yName) const;
    void loadPlugin(const QString& name);
    void skipFunction(const QXmlStreamAttributes& atts, const std::string& functionality);
    void tell(const QString& title, const QString& text);

    FunctionalModel* m_model;
    PluginHost* m_host;
    bool m_rootSeen = false;
    int m_skipped = 0;
    QXmlStreamAttributes m_flowAttributes;
    QXmlStreamAttributes m_textBoxAttributes;
    QVector<QPointF> m_flowPoints;
    QSizeF m_size;
    QString m_text;
    // Set at the first text box: characters before it are never read.
    bool m_textWanted = false;
    // An attribute's name in UTF-8, kept to spare an allocation per attribute.
    std::string m_key;
    QString m_error;
    QString m_version;
    QHash<Function*, QString> m_primaryInputs;
    QHash<QPair<qreal, qreal>, Function*> m_functionsAt;
    MessageSink m_sink;
    bool m_labelsFitted = false;
    bool m_placing = false;
    QPointF m_offset;
    // Only what this parse built is looked at again (labels fitted, the items handed back):
    // a fragment pasted into a large model must not go over the model's other items.
    QVector<Function*> m_functionsRead;
    QVector<Flow*> m_flowsRead;
    QVector<TextBox*> m_textBoxesRead;
};
