/*
 * Edits a text box's rich text in a QTextEdit and keeps the box's HTML up to date. setTextBox
 * loads the HTML with the write-back disconnected; from then on textboxTextChanged stores what
 * storedHtml produces after each change. The toolbar's actions change the text through
 * mergeCharFormat, setListStyle and askForLink. In the other direction showCursorFormat sets the
 * buttons from the format at the cursor, so they follow the text and not the last click.
 */
#include "editors/textboxeditwidget.h"

#include "editors/editorlogging.h"
#include "scene/safetextdocument.h"
#include "scene/textbox.h"

#include <QAction>
#include <QGraphicsView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// List styles outside these three, letters and Roman numerals among them, count as numbered in
// showCursorFormat.
bool isBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

} // namespace

TextBoxEditWidget::TextBoxEditWidget(QGraphicsView* view, TextBox* textBox)
    : EditorWidget(view, EditorTextBox)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
    , m_text(new QTextEdit(this))
{
    m_text->setObjectName(QStringLiteral("editText"));
    // Stored HTML is untrusted: the editor's document must not load what an <img> names either.
    m_text->setDocument(new SafeTextDocument(m_text));
    // The text field would handle Return itself before this widget sees it, so eventFilter has to
    // look at its keys first.
    m_text->installEventFilter(this);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("textTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setIconSize(QSize(16, 16));
    m_bold = addFormatAction(tr("B"), QKeySequence::Bold, QStringLiteral("actionBold"));
    m_bold->setToolTip(tr("Bold"));
    // The button's letter is drawn in the format it applies; underline and italic do the same
    // below.
    QFont boldFont = m_bold->font();
    boldFont.setBold(true);
    m_bold->setFont(boldFont);
    m_italic = addFormatAction(tr("I"), QKeySequence::Italic, QStringLiteral("actionItalic"));
    m_italic->setToolTip(tr("Italic"));
    QFont italicFont = m_italic->font();
    italicFont.setItalic(true);
    m_italic->setFont(italicFont);
    m_underline = addFormatAction(tr("U"), QKeySequence::Underline, QStringLiteral("actionUnderline"));
    m_underline->setToolTip(tr("Underline"));
    QFont underlineFont = m_underline->font();
    underlineFont.setUnderline(true);
    m_underline->setFont(underlineFont);
    m_bulletList = addFormatAction(tr("\u2022 List"), QKeySequence(), QStringLiteral("actionBulletList"));
    m_bulletList->setToolTip(tr("Bulleted list"));
    m_numberedList = addFormatAction(tr("1. List"), QKeySequence(), QStringLiteral("actionNumberedList"));
    m_numberedList->setToolTip(tr("Numbered list"));
    // Built without addFormatAction, because it opens a dialog and has no on or off state to show.
    m_link = new QAction(tr("Link..."), this);
    m_link->setObjectName(QStringLiteral("actionLink"));
    m_link->setToolTip(tr("Link the selection to a web or mail address"));
    tools->addActions({m_bold, m_italic, m_underline});
    tools->addSeparator();
    tools->addActions({m_bulletList, m_numberedList});
    tools->addSeparator();
    tools->addAction(m_link);

    // The actions use triggered and not toggled: showCursorFormat calls setChecked, which emits
    // toggled, and the format shown would then be applied to the text again.
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        // Only the property set here is merged, so changing bold leaves italic and underline in
        // the selection as they are.
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeCharFormat(format);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeCharFormat(format);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeCharFormat(format);
    });
    connect(m_bulletList, &QAction::triggered, this,
            [this](bool on) { setListStyle(QTextListFormat::ListDisc, on); });
    connect(m_numberedList, &QAction::triggered, this,
            [this](bool on) { setListStyle(QTextListFormat::ListDecimal, on); });
    connect(m_link, &QAction::triggered, this, &TextBoxEditWidget::askForLink);
    // Both signals are needed. The format can change without a cursor move, and the cursor can
    // move from a list into a plain paragraph with the same character format, where only the list
    // buttons change.
    connect(m_text, &QTextEdit::currentCharFormatChanged, this, &TextBoxEditWidget::showCursorFormat);
    connect(m_text, &QTextEdit::cursorPositionChanged, this, &TextBoxEditWidget::showCursorFormat);

    m_layout->addWidget(tools);
    m_layout->addWidget(m_text);
    if (textBox)
        setTextBox(textBox);
    m_text->setFocus();
}

TextBoxEditWidget::~TextBoxEditWidget() = default;

// Makes a checkable action owned by the editor. An empty shortcut, as the list actions pass, adds
// none.
QAction* TextBoxEditWidget::addFormatAction(const QString& text, const QKeySequence& shortcut, const QString& name)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setCheckable(true);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Only while the editor has the focus; the window's own shortcuts stay as they are.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut context counts from the widgets that hold the action. Adding it to the editor
        // itself makes the shortcut work while the text field, a child, has the focus.
        addAction(action);
    }
    return action;
}

TextBox* TextBoxEditWidget::getTextBox() const
{
    return dynamic_cast<TextBox*>(getEditedItem());
}

void TextBoxEditWidget::setTextBox(TextBox* textBox)
{
    setEditedItem(textBox);
    if (!textBox)
        return;
    // On a second binding the slot is still connected while the new text box is already bound.
    // Loading would then write Qt's version of the HTML into a box nobody has edited.
    if (m_textConnected) {
        disconnect(m_text, &QTextEdit::textChanged, this, &TextBoxEditWidget::textboxTextChanged);
        m_textConnected = false;
    }
    m_text->document()->setHtml(QString::fromStdString(textBox->getHtmlText()));
    // Undo must end at the loaded text and not reach back to what the field held earlier.
    m_text->document()->clearUndoRedoStacks();
    m_text->moveCursor(QTextCursor::End);
    // Called directly, because a cursor that does not move, as in an empty text, sends no signal
    // to set the buttons.
    showCursorFormat();
    // Connected only now: showing the text box's HTML is no change to write back.
    connect(m_text, &QTextEdit::textChanged, this, &TextBoxEditWidget::textboxTextChanged);
    m_textConnected = true;
    resize(FrameWidth, FrameHeight);
    moveToScenePoint(m_view, QPointF(textBox->sceneBoundingRect().toRect().bottomLeft()));
    show();
}

QString TextBoxEditWidget::storedHtml(const QTextDocument& document)
{
    // toHtml returns a full page skeleton even without text. A cleared box stores an empty string
    // instead.
    if (document.isEmpty())
        return QString();
    QString html = document.toHtml();
    // Qt names the document's default font on <body>; a text box draws in the canvas's font.
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    // The pattern stops at the first closing quote, so only the style on the body tag goes; styles
    // on paragraphs and spans stay.
    html.replace(bodyStyle, QStringLiteral("<body>"));
    return html;
}

bool TextBoxEditWidget::isAcceptedLink(const QUrl& url)
{
    // A mail address has no host, so mailto is judged by its path, and the web schemes by their
    // host. "mailto:" or "https:" alone is refused, and so is text without a scheme.
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void TextBoxEditWidget::textboxTextChanged()
{
    TextBox* textBox = getTextBox();
    if (!textBox)
        return;
    qCDebug(lcEditors, "Updating textbox");
    // The whole document is converted at each change. Comparing with the stored HTML first avoids
    // a write when the result is the same.
    const std::string html = storedHtml(*m_text->document()).toStdString();
    if (html != textBox->getHtmlText())
        textBox->setHtmlText(html);
}

void TextBoxEditWidget::mergeCharFormat(const QTextCharFormat& format)
{
    // Applies to the selection, or to what is typed next when nothing is selected.
    m_text->mergeCurrentCharFormat(format);
    // Gives the focus back after a click on the toolbar, so typing goes on in the text.
    m_text->setFocus();
}

// Covers three cases: switching off takes the selected paragraphs out of their lists, switching on
// inside a list restyles that list, and switching on elsewhere creates a new one.
void TextBoxEditWidget::setListStyle(QTextListFormat::Style style, bool on)
{
    QTextCursor cursor = m_text->textCursor();
    // Groups the steps below, so one undo takes back the whole change.
    cursor.beginEditBlock();
    if (!on) {
        // Every paragraph of the selection leaves its list and the list's indent.
        const QTextBlock last = m_text->document()->findBlock(cursor.selectionEnd());
        for (QTextBlock block = m_text->document()->findBlock(cursor.selectionStart()); block.isValid();
             block = block.next()) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                // Read only after the removal. A format fetched earlier would still name the list,
                // and setting it would put the paragraph back. QTextList::remove also adds the
                // list's indent to the paragraph, so a paragraph at 0 in a list of indent 1 ends
                // at 1 and is reset here.
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                QTextCursor(block).setBlockFormat(format);
            }
            // The last paragraph is handled before the loop ends, so a selection within one
            // paragraph still gets its single pass.
            if (block == last)
                break;
        }
    } else if (QTextList* list = cursor.currentList()) {
        // The format belongs to the list as a whole, so its items outside the selection change
        // from bullets to numbers as well.
        QTextListFormat format = list->format();
        format.setStyle(style);
        list->setFormat(format);
    } else {
        QTextListFormat format;
        format.setStyle(style);
        format.setIndent(1);
        cursor.createList(format);
    }
    cursor.endEditBlock();
    // The click has already toggled its own button. This sets both list buttons from the text, so
    // going from bullets to numbers also unchecks the bullet button.
    showCursorFormat();
    m_text->setFocus();
}

void TextBoxEditWidget::askForLink()
{
    QTextCursor cursor = m_text->textCursor();
    // Offers the address of the link at the cursor for editing; plain text gives an empty field.
    const QString current = cursor.charFormat().anchorHref();
    bool ok = false;
    const QString address = QInputDialog::getText(this, tr("Link"), tr("Web or mail address (http, https or mailto):"),
                                                  QLineEdit::Normal, current, &ok)
                                .trimmed();
    m_text->setFocus();
    // The dialog runs its own event loop, so the text box may have gone while it was open; hence
    // the second look. An empty address changes nothing, so it does not remove an existing link.
    if (!ok || address.isEmpty() || !getTextBox())
        return;
    // Strict mode reports malformed input as invalid where the default mode would try to repair
    // it, so isAcceptedLink judges what was really typed.
    const QUrl url(address, QUrl::StrictMode);
    if (!isAcceptedLink(url)) {
        QMessageBox::warning(this, tr("Link"),
                             tr("\"%1\" was not linked: only http, https and mailto addresses can be "
                                "linked, such as https://example.org or mailto:name@example.org.")
                                 .arg(address));
        m_text->setFocus();
        return;
    }
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url.toString());
    link.setFontUnderline(true);
    link.setForeground(m_text->palette().link());
    cursor.beginEditBlock();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(link);
    } else {
        // Taken before the insertion, while it still describes the surrounding text. Merging the
        // link over it keeps the font and size of the neighbourhood.
        const QTextCharFormat around = cursor.charFormat();
        QTextCharFormat inserted = around;
        inserted.merge(link);
        cursor.insertText(url.toString(), inserted);
        // What is typed after the inserted address is no part of the link.
        cursor.setCharFormat(around);
    }
    cursor.endEditBlock();
    // textCursor() returned a copy, so the text field takes on the new position and format only
    // through this call.
    m_text->setTextCursor(cursor);
}

void TextBoxEditWidget::showCursorFormat()
{
    const QTextCharFormat format = m_text->currentCharFormat();
    // Any weight above normal counts as bold, so text in a demi-bold weight also checks the
    // button.
    m_bold->setChecked(format.fontWeight() > QFont::Normal);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    const QTextList* list = m_text->textCursor().currentList();
    // Outside a list the pointer is null and both buttons end up unchecked; inside one, exactly
    // one of them is checked.
    const bool bullets = list && isBulletStyle(list->format().style());
    m_bulletList->setChecked(bullets);
    m_numberedList->setChecked(list && !bullets);
}

bool TextBoxEditWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Return is a new paragraph in rich text; Ctrl+Return closes, as Return does elsewhere.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The main and the keypad key both count. testFlag looks at Ctrl alone, so
        // Ctrl+Shift+Return closes the editor too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            close();
            // Returning true keeps the key from the text field, which would otherwise still handle
            // it after the close.
            return true;
        }
    }
    return EditorWidget::eventFilter(watched, event);
}
