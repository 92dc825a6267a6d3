/*
 * Drives the text box editor with key presses and tool clicks, then compares what the editor
 * shows, what the box stores as HTML and what its canvas item displays. describe() reduces a
 * document to a short notation, so content can be compared without depending on the exact markup
 * Qt writes, while htmlOf() serves where the stored string itself must not change. play() turns
 * step strings into input, and LinkAnswerer answers the dialogs that a link step opens. Several
 * tests open the editor a second time to show that a visit without edits leaves the stored HTML
 * alone.
 */
#include "editortest.h"

#include "editors/textboxeditwidget.h"
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "scene/safetextdocument.h"

#include <QFile>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QtTest>

using editortest::Host;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state. The test
// that installs the handler empties this list first.
QStringList capturedDebugLines;

void captureDebugLines(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Warnings and other levels are dropped, so they cannot upset a comparison of debug lines.
    // While this handler is installed, messages do not reach the previous one.
    if (type == QtDebugMsg)
        capturedDebugLines << message;
}

QTextEdit* textField(QWidget* editor)
{
    return editortest::child<QTextEdit>(editor, QStringLiteral("editText"));
}

// The stored string exactly as it is, for checks that nothing was rewritten; describeHtml()
// compares only what the HTML means.
QString htmlOf(const TextBox* box)
{
    return QString::fromStdString(box->getHtmlText());
}

// The text and formats of a document in a short notation: one line per paragraph, "• " before
// a bulleted item and "# " before a numbered one, and formatted runs as {flags:text}, with b, i
// and u for bold, italic and underline and @address for a link.
QString describe(const QTextDocument& document)
{
    QStringList paragraphs;
    // Each block is a paragraph and yields one line, so an empty paragraph shows up as an empty
    // line in the result.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        // Any list style other than decimal is written as a bullet, so the notation does not tell
        // a disc from a square.
        if (const QTextList* list = block.textList())
            line = list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("# ") : QStringLiteral("• ");
        // A fragment is a run of characters with one format. Plain "Tea " followed by bold "time"
        // makes two fragments and reads "Tea {b:time}".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Flags are added in the fixed order b, i, u, @, so a run has one spelling however its
            // formats were applied: bold and then italic gives "bi", and so does italic and then
            // bold.
            QString flags;
            if (format.fontWeight() > QFont::Normal)
                flags += QLatin1Char('b');
            if (format.fontItalic())
                flags += QLatin1Char('i');
            if (format.fontUnderline())
                flags += QLatin1Char('u');
            if (format.isAnchor())
                flags += QLatin1Char('@') + format.anchorHref();
            line += flags.isEmpty() ? fragment.text() : QLatin1Char('{') + flags + QLatin1Char(':') + fragment.text() + QLatin1Char('}');
        }
        paragraphs << line;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// What stored HTML reads back to, through the same safe document the canvas uses.
QString describeHtml(const QString& html)
{
    SafeTextDocument document;
    // setHtml is not virtual, so the cast picks QTextDocument's own version whatever the derived
    // class declares. Resource loading is virtual and still goes through the safe document.
    static_cast<QTextDocument&>(document).setHtml(html);
    return describe(document);
}

// Answers the link prompt with an address, and any message box after it with OK, recording
// the message's text; neither is ever left waiting for a person.
class LinkAnswerer : public QObject
{
public:
    // Create this before the click that opens the dialog. The click does not return until the
    // dialog closes, so the answer has to come from a timer that fires inside the dialog's own
    // event loop.
    explicit LinkAnswerer(QString address)
        : m_address(std::move(address))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Input dialogs and message boxes are QDialogs too, so these two casts have to come
            // before the general one, which would otherwise take them all.
            if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
                prompt->setTextValue(m_address);
                prompt->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                // A dialog of another kind is recorded and dismissed, so the test fails on the
                // message list instead of hanging.
                messages << QStringLiteral("unexpected ") + dialog->windowTitle();
                dialog->reject();
            }
        });
        m_poll.start(10);
    }

    // Read after the click returns. An empty list means the address was taken without a message
    // box.
    QStringList messages;

private:
    QString m_address;
    QTimer m_poll;
};

QAction* action(QWidget* editor, const QString& name)
{
    return editortest::child<QAction>(editor, name);
}

// Clicks the tool button of an action, as a person does.
void clickTool(QWidget* editor, const QString& name)
{
    // The button is found through its action, so a click also proves that the action sits on the
    // tool bar.
    QWidget* button = editortest::child<QToolBar>(editor, QStringLiteral("textTools"))->widgetForAction(action(editor, name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Plays a gesture in the editor: "^B" is Ctrl+B (any letter), "^A" selects all, "\n" is
// Return, "#name" clicks the tool button of an action, "=address" answers Link... with the
// address; anything else is typed.
void play(TextBoxEditWidget* editor, const QString& step, QStringList* messages = nullptr)
{
    QTextEdit* field = textField(editor);
    // "^B" becomes Key_A + ('B' - 'A'), which is Key_B, so the letter has to be a capital. A
    // longer string that starts with "^" is typed as text.
    if (step.size() == 2 && step.startsWith(QLatin1Char('^'))) {
        QTest::keyClick(field, Qt::Key(Qt::Key_A + (step.at(1).unicode() - 'A')), Qt::ControlModifier);
    } else if (step == QLatin1String("\n")) {
        QTest::keyClick(field, Qt::Key_Return);
    } else if (step.startsWith(QLatin1Char('#'))) {
        clickTool(editor, step.mid(1));
    } else if (step.startsWith(QLatin1Char('='))) {
        // Lives just for this one click. Its timer stops at the end of the branch, so it cannot
        // answer a dialog opened by a later step.
        LinkAnswerer answerer(step.mid(1));
        clickTool(editor, QStringLiteral("actionLink"));
        if (messages)
            *messages << answerer.messages;
    } else {
        // Text that starts with "#" or "=" never gets here, so such text cannot be typed through
        // play().
        QTest::keyClicks(field, step);
    }
}

} // namespace

class TestTextBoxEditWidget : public QObject
{
    Q_OBJECT

private:
    // Opens the editor on a new text box with no text, in an active window so that the
    // editor's shortcuts reach it.
    TextBoxEditWidget* openOnEmptyBox(Host& host, TextBox** box)
    {
        *box = host.model->addTextBox(QPointF(60, 300));
        (*box)->setHtmlText("");
        // The box is emptied before this call because a new one starts with the italic word
        // "Text", which the editor would load and which would then turn up in each expected
        // result.
        host.model->editTextBox(*box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        // Shortcuts such as Ctrl+B need an active window. Callers have to check for the null
        // result before they use the editor; the box is set in either case.
        if (!QTest::qWaitForWindowActive(&host) || !editor)
            return nullptr;
        textField(editor)->setFocus();
        return editor;
    }

private slots:
    void initTestCase() { editortest::nameApplication(); }
    void cleanup()
    {
        editortest::flushDeletions();
        QSettings().clear();
    }

    void opensWithTheFormattedTextAndWritesNothingBack()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        // A short hand-written fragment, unlike the full page Qt produces when it exports a
        // document. If closing wrote the document back, the comparison at the end would fail.
        box->setHtmlText("<b>Note</b> &amp; <i>more</i>");
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(editor);
        QCOMPARE(editor->getTextBox(), box);
        QCOMPARE(describe(*textField(editor)->document()), QStringLiteral("{b:Note} & {i:more}"));
        // The tool states follow the format at the cursor. Italic on and bold off fits a cursor
        // that stands after "more", the end of the text.
        QVERIFY(action(editor, QStringLiteral("actionItalic"))->isChecked());
        QVERIFY(!action(editor, QStringLiteral("actionBold"))->isChecked());
        editor->close();
        QCOMPARE(htmlOf(box), QStringLiteral("<b>Note</b> &amp; <i>more</i>"));
    }

    // Regression: typed text was stored as HTML source, so "<draft>" vanished as an unknown tag.
    void typedMarkupCharactersStayTextThroughReopeningAndSaving()
    {
        const QString typed = QStringLiteral("& notes <draft>");
        Host host;
        TextBox* box = nullptr;
        TextBoxEditWidget* editor = openOnEmptyBox(host, &box);
        QVERIFY(editor);
        QTest::keyClicks(textField(editor), typed);
        QCOMPARE(textField(editor)->toPlainText(), typed);
        // The typed text has no formats, so the notation equals the text itself. A difference
        // would mean that some characters had been read as markup.
        QCOMPARE(describeHtml(htmlOf(box)), typed);
        QCOMPARE(box->getTextItem().toPlainText(), typed);
        QTest::keyClick(textField(editor), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(host.openEditors().isEmpty());
        // Taken after closing, so the comparisons below also cover whatever the close itself might
        // write.
        const QString stored = htmlOf(box);

        host.model->editTextBox(box);
        editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(editor);
        QCOMPARE(textField(editor)->toPlainText(), typed);
        editor->close();
        // Opening and closing without a key press must leave the string unchanged, not merely
        // equal in meaning.
        QCOMPARE(htmlOf(box), stored);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notes.velmora"));
        QString error;
        QVERIFY2(saveModelDocument(path, *host.model, &error), qPrintable(error));
        // A second host with its own model, so the box checked below can only have come from the
        // file.
        Host reopened;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        VelmoraXmlHandler reader(nullptr, reopened.model);
        QVERIFY(reader.parse(&file));
        QCOMPARE(reopened.model->textBoxItems().size(), 1);
        TextBox* loaded = reopened.model->textBoxItems().first();
        // The HTML carries escapes of its own and the XML file adds another layer around it.
        // Comparing the strings exactly shows that saving and loading undo just the outer layer.
        QCOMPARE(htmlOf(loaded), stored);
        QCOMPARE(loaded->getTextItem().toPlainText(), typed);
        reopened.model->editTextBox(loaded);
        QCOMPARE(textField(reopened.openEditor<TextBoxEditWidget>())->toPlainText(), typed);
    }

    void formatsAppliedThroughTheToolsAreStoredAndComeBack_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        // With no selection, Ctrl+B changes the format of what is typed next, so "Tea " stays
        // plain and "time" turns bold.
        QTest::newRow("Ctrl+B bolds what is typed next") << QStringList{"Tea ", "^B", "time"} << "Tea {b:time}";
        QTest::newRow("Ctrl+B again ends the bold") << QStringList{"^B", "Tea", "^B", " time"} << "{b:Tea} time";
        QTest::newRow("Ctrl+I over a selection") << QStringList{"Tea time", "^A", "^I"} << "{i:Tea time}";
        QTest::newRow("Ctrl+U over a selection") << QStringList{"Tea", "^A", "^U"} << "{u:Tea}";
        QTest::newRow("bold and italic buttons together")
            << QStringList{"#actionBold", "#actionItalic", "Tea"} << "{bi:Tea}";
        // Return inside a list starts another item, so the button is pressed once for two items.
        QTest::newRow("bulleted list of two items")
            << QStringList{"#actionBulletList", "Tea", "\n", "Milk"} << "• Tea\n• Milk";
        // The button acts on the paragraph that holds the cursor: "Steps" was finished before it
        // and stays plain.
        QTest::newRow("numbered list of two items")
            << QStringList{"Steps", "\n", "#actionNumberedList", "Boil", "\n", "Pour"} << "Steps\n# Boil\n# Pour";
        // The list changes its style in place; a nested list or a second paragraph would not read
        // "# Tea".
        QTest::newRow("numbered button turns bullets into numbers")
            << QStringList{"#actionBulletList", "Tea", "#actionNumberedList"} << "# Tea";
        QTest::newRow("list button again ends the list")
            << QStringList{"#actionBulletList", "Tea", "#actionBulletList"} << "Tea";
        // The selected text stays as the visible words and the address becomes the target. The "u"
        // in the result shows that links are underlined.
        QTest::newRow("link over a selection")
            << QStringList{"Velmora", "^A", "=https://example.org/velmora"} << "{u@https://example.org/velmora:Velmora}";
        // With nothing selected, the address serves as both text and target. " now" stands outside
        // the braces, which shows that typing after the link does not extend it.
        QTest::newRow("link without a selection inserts its address and ends there")
            << QStringList{"Mail ", "=mailto:team@example.org", " now"}
            << "Mail {u@mailto:team@example.org:mailto:team@example.org} now";
    }
    void formatsAppliedThroughTheToolsAreStoredAndComeBack()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        Host host;
        TextBox* box = nullptr;
        TextBoxEditWidget* editor = openOnEmptyBox(host, &box);
        QVERIFY(editor);
        QStringList messages;
        for (const QString& step : steps)
            play(editor, step, &messages);
        // Checked before the content, so a refused address or an unexpected dialog is reported by
        // its own text.
        QCOMPARE(messages, QStringList());
        QCOMPARE(describe(*textField(editor)->document()), expected);
        editor->close();
        const QString stored = htmlOf(box);
        // The same notation is now taken from the stored HTML and then from the canvas item, so a
        // format lost on the way to either one is caught.
        QCOMPARE(describeHtml(stored), expected);
        QCOMPARE(describe(*box->getTextItem().document()), expected);

        host.model->editTextBox(box);
        editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(editor);
        QCOMPARE(describe(*textField(editor)->document()), expected);
        editor->close();
        // Loading the stored HTML and closing again must not rewrite it, even with lists, links
        // and mixed formats inside.
        QCOMPARE(htmlOf(box), stored);
    }

    void linkToAnotherKindOfAddressIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a local file") << "file:///etc/passwd";
        QTest::newRow("a script") << "javascript:alert(1)";
        QTest::newRow("ftp") << "ftp://example.org/notes";
        // The scheme alone is an accepted one, so this row shows that a web address needs a host
        // as well.
        QTest::newRow("web without a host") << "https://";
        // Nothing is guessed for a bare host name: it is refused and not completed with a scheme.
        QTest::newRow("no scheme at all") << "example.org";
    }
    void linkToAnotherKindOfAddressIsRefusedAndChangesNothing()
    {
        QFETCH(QString, address);
        Host host;
        TextBox* box = nullptr;
        TextBoxEditWidget* editor = openOnEmptyBox(host, &box);
        QVERIFY(editor);
        play(editor, QStringLiteral("Velmora"));
        play(editor, QStringLiteral("^A"));
        // Taken after typing and selecting, so a later difference can only come from the link
        // attempt.
        const QString before = htmlOf(box);
        QStringList messages;
        play(editor, QLatin1Char('=') + address, &messages);
        QCOMPARE(messages.size(), 1);
        // The message has to repeat the refused address and mention https, so it tells the reader
        // what was wrong and what would be accepted.
        QVERIFY2(messages.first().contains(address) && messages.first().contains(QStringLiteral("https")),
                 qPrintable(messages.first()));
        QCOMPARE(htmlOf(box), before);
        QCOMPARE(describe(*textField(editor)->document()), QStringLiteral("Velmora"));
        // The selection has to survive the refusal, so that another try would apply to the same
        // words.
        QVERIFY(textField(editor)->textCursor().hasSelection());
    }

    void theWholeSessionIsOneEditThatUndoesToTheEarlierHtml()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        const QString earlier = htmlOf(box);
        // Switched on after the box was added, so the list of records starts with the editing
        // session.
        host.model->setRecordingEdits(true);
        QList<std::shared_ptr<libQuend::ChangeRecord>> records;
        QList<EditKind> kinds;
        connect(host.model, &FunctionalModel::editRecorded, this,
                [&](std::shared_ptr<libQuend::ChangeRecord> record, EditKind kind) {
                    records << record;
                    kinds << kind;
                });
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        textField(editor)->setFocus();
        // Typing carries on from the italic "Text", so " and " is italic too, "more" becomes bold
        // and italic, and the list button then takes in the whole paragraph.
        for (const QString& step : {QStringLiteral(" and "), QStringLiteral("^B"), QStringLiteral("more"), QStringLiteral("#actionBulletList")})
            play(editor, step);
        editor->close();
        editortest::flushDeletions();
        const QString later = htmlOf(box);
        QCOMPARE(describeHtml(later), QStringLiteral("• {i:Text and }{bi:more}"));
        // Four steps changed the text, yet they must arrive as one record, so that a single undo
        // takes back the whole session.
        QCOMPARE(kinds, QList<EditKind>{EditKind::EditTextBox});

        // False applies the record backwards and true applies it forwards again. The HTML must
        // match exactly both ways, and after the undo the canvas item is checked too.
        host.model->applyRecord(*records.first(), false);
        QCOMPARE(htmlOf(box), earlier);
        QCOMPARE(describe(*box->getTextItem().document()), QStringLiteral("{i:Text}"));
        host.model->applyRecord(*records.first(), true);
        QCOMPARE(htmlOf(box), later);
    }

    // A model file is untrusted: the editor's document must not read what an <img> names.
    void imagesOfTheStoredHtmlAreNotLoadedFromFiles()
    {
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("private.png"));
        // A real, readable picture of 40 by 30 pixels: if the document did read the file, it would
        // get an image of that size.
        QImage secret(40, 30, QImage::Format_RGB32);
        secret.fill(Qt::red);
        QVERIFY(secret.save(picture));
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        const QUrl url = QUrl::fromLocalFile(picture);
        box->setHtmlText(QStringLiteral("<img src=\"%1\">").arg(url.toString()).toStdString());
        host.model->editTextBox(box);
        QTextDocument* document = textField(host.openEditor<TextBoxEditWidget>())->document();
        // Makes sure the text field really works on the safe document before its handling of
        // images is tested.
        QVERIFY(qobject_cast<SafeTextDocument*>(document));
        // Asks the document for the image just as layout does and tells the two outcomes apart by
        // size: the broken image mark is expected in place of the 40 by 30 picture.
        QCOMPARE(document->resource(QTextDocument::ImageResource, url).value<QImage>().size(),
                 SafeTextDocument::brokenImageMark().size());
    }

    // Regression: every keystroke wrote "Updating textbox" to the terminal.
    void debugLinesAppearOnlyWhenTheirCategoryIsEnabled()
    {
        Host host;
        TextBox* box = nullptr;
        TextBoxEditWidget* editor = openOnEmptyBox(host, &box);
        QVERIFY(editor);
        capturedDebugLines.clear();
        // The handler and the filter rules apply to the whole process. Both are put back before
        // the comparisons, because a failed comparison leaves the function at once and would skip
        // the clean-up.
        const QtMessageHandler previous = qInstallMessageHandler(captureDebugLines);
        QTest::keyClicks(textField(editor), QStringLiteral("a"));
        // A copy, because the list goes on collecting during the second key press.
        const QStringList byDefault = capturedDebugLines;
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.editors.debug=true"));
        QTest::keyClicks(textField(editor), QStringLiteral("b"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);

        QCOMPARE(byDefault, QStringList());
        // The list was not emptied between the two keys, so one single line shows that "b" logged
        // once and "a" not at all.
        QCOMPARE(capturedDebugLines, QStringList{"Updating textbox"});
        QCOMPARE(describeHtml(htmlOf(box)), QStringLiteral("ab"));
    }

    void returnStartsAParagraphAndCtrlReturnCloses()
    {
        Host host;
        TextBox* box = nullptr;
        // A guarded pointer, because the editor is destroyed during the test and the last checks
        // need to see it become null.
        QPointer<TextBoxEditWidget> editor = openOnEmptyBox(host, &box);
        QVERIFY(editor);
        play(editor, QStringLiteral("Tea"));
        play(editor, QStringLiteral("\n"));
        play(editor, QStringLiteral("Milk"));
        // Return alone must not close the editor, so its being visible here is what separates it
        // from Ctrl+Return below.
        QVERIFY(editor->isVisible());
        QTest::keyClick(textField(editor), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!editor->isVisible());
        editortest::flushDeletions();
        QVERIFY(editor.isNull());
        QCOMPARE(describeHtml(htmlOf(box)), QStringLiteral("Tea\nMilk"));
    }

    void frameSitsUnderTheBoxWithItsToolsAboveTheText()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        // The bottom of a QRect is its top plus its height minus one: a box from 300 with a height
        // of 20 gives 319. The frame therefore starts on the box's last row of pixels, converted
        // to canvas coordinates.
        const QPoint corner = host.canvasPoint(QPointF(box->sceneBoundingRect().toRect().bottomLeft()));
        QCOMPARE(editor->geometry(), QRect(corner, QSize(TextBoxEditWidget::FrameWidth, TextBoxEditWidget::FrameHeight)));
        const QRect tools = editortest::child<QToolBar>(editor, QStringLiteral("textTools"))->geometry();
        const QRect text = textField(editor)->geometry();
        QVERIFY(tools.bottom() < text.top());
        QVERIFY(text.bottom() < TextBoxEditWidget::FrameHeight);
        // Whatever the tools take from the fixed frame height, at least three lines of text have
        // to fit.
        QVERIFY(text.height() >= 3 * textField(editor)->fontMetrics().height());
    }
};

QTEST_MAIN(TestTextBoxEditWidget)
#include "tst_textboxeditwidget.moc"
