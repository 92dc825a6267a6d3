#pragma once

#include "editors/editorwidget.h"

#include <QTextListFormat>

class QAction;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QUrl;
class QVBoxLayout;
class TextBox;

/// The floating editor of one text box: its text as rich text, with a small tool bar for bold,
/// italic, underline, bulleted and numbered lists and links, written to the text box as HTML
/// while the user types. What is typed is text: a typed "<" or "&" is stored escaped, never
/// read as markup. Return starts a new paragraph; Ctrl+Return, Escape or a click on the frame
/// closes the editor.
class TextBoxEditWidget : public EditorWidget
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 340;
    static constexpr int FrameHeight = 180;

    TextBoxEditWidget(QGraphicsView* view, TextBox* textBox);
    ~TextBoxEditWidget() override;

    /// Binds the editor, shows the text box's HTML without writing back, puts the frame under
    /// the text box and shows it. Null unbinds.
    void setTextBox(TextBox* textBox);
    /// The text box being edited; null while none is bound or once it is gone.
    TextBox* getTextBox() const;

    /// The HTML stored for a document: Qt's rich-text HTML without the editor's font on the
    /// body, so the canvas draws the text in its own font. Empty for an empty document.
    static QString storedHtml(const QTextDocument& document);
    /// Whether a link may point at the address: http and https with a host, or mailto.
    static bool isAcceptedLink(const QUrl& url);

public slots:
    /// Writes the edited document to the text box.
    void textboxTextChanged();
    /// Asks for an address and links the selection to it (the address itself is inserted when
    /// nothing is selected); an address of another kind is refused with a message.
    void askForLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addFormatAction(const QString& text, const QKeySequence& shortcut, const QString& name);
    void setListStyle(QTextListFormat::Style style, bool on);
    void mergeCharFormat(const QTextCharFormat& format);
    void showCursorFormat();

    QGraphicsView* m_view;
    QVBoxLayout* m_layout;
    QTextEdit* m_text;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_bulletList = nullptr;
    QAction* m_numberedList = nullptr;
    QAction* m_link = nullptr;
    bool m_textConnected = false;
};
