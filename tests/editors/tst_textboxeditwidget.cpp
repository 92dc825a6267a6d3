#include "editortest.h"

#include "editors/textboxeditwidget.h"

#include <QLoggingCategory>
#include <QtTest>

using editortest::Host;

namespace {

QStringList capturedDebugLines;

void captureDebugLines(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        capturedDebugLines << message;
}

QLineEdit* textField(QWidget* editor)
{
    return editortest::child<QLineEdit>(editor, QStringLiteral("editText"));
}

QString htmlOf(const TextBox* box)
{
    return QString::fromStdString(box->getHtmlText());
}

} // namespace

class TestTextBoxEditWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { editortest::nameApplication(); }
    void cleanup()
    {
        editortest::flushDeletions();
        QSettings().clear();
    }

    void opensWithTheHtmlSourceAndWritesNothingBack()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        box->setHtmlText("<b>Note</b>");
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(editor);
        QCOMPARE(editor->getTextBox(), box);
        QCOMPARE(textField(editor)->text(), QStringLiteral("<b>Note</b>"));
        QCOMPARE(htmlOf(box), QStringLiteral("<b>Note</b>"));
    }

    // Regression: every keystroke wrote "Updating textbox" to the terminal.
    void debugLinesAppearOnlyWhenTheirCategoryIsEnabled()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        capturedDebugLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureDebugLines);
        editortest::typeText(textField(editor), QStringLiteral("a"));
        const QStringList byDefault = capturedDebugLines;
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.editors.debug=true"));
        editortest::typeText(textField(editor), QStringLiteral("b"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);

        QCOMPARE(byDefault, QStringList());
        QCOMPARE(capturedDebugLines, QStringList{"Updating textbox"});
        QVERIFY(htmlOf(box).endsWith(QStringLiteral("ab")));
    }

    // After each typed character, the text the box holds.
    void onlyBalancedTextReachesTheBox_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("a tag typed character by character")
            << QStringList{"<", "b", ">", "x", "<", "/", "b", ">"}
            << QStringList{"", "", "<b>", "<b>x", "<b>x", "<b>x", "<b>x", "<b>x</b>"};
        QTest::newRow("text without brackets on every keystroke")
            << QStringList{"h", "i", " ", "!"} << QStringList{"h", "hi", "hi ", "hi !"};
        QTest::newRow("one closing bracket too many")
            << QStringList{"a", ">", "b"} << QStringList{"a", "a", "a"};
    }
    void onlyBalancedTextReachesTheBox()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, applied);
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        host.model->editTextBox(box);
        QLineEdit* field = textField(host.openEditor<TextBoxEditWidget>());
        editortest::clearField(field);
        QCOMPARE(htmlOf(box), QString());
        for (int i = 0; i < keys.size(); ++i) {
            editortest::typeText(field, keys.at(i));
            QCOMPARE(htmlOf(box), applied.at(i));
        }
    }

    void returnClosesAndTheBoxKeepsTheLastBalancedText()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        host.model->editTextBox(box);
        QPointer<TextBoxEditWidget> editor = host.openEditor<TextBoxEditWidget>();
        QLineEdit* field = textField(editor);
        editortest::clearField(field);
        editortest::typeText(field, QStringLiteral("Tea <i"));
        editortest::pressKey(field, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(htmlOf(box), QStringLiteral("Tea "));
        editortest::flushDeletions();
        QVERIFY(editor.isNull());
        QCOMPARE(htmlOf(box), QStringLiteral("Tea "));
    }

    void frameIs300By50UnderTheBox()
    {
        Host host;
        TextBox* box = host.model->addTextBox(QPointF(60, 300));
        host.model->editTextBox(box);
        auto* editor = host.openEditor<TextBoxEditWidget>();
        const QPoint corner = host.canvasPoint(QPointF(box->sceneBoundingRect().toRect().bottomLeft()));
        QCOMPARE(editor->geometry(), QRect(corner, QSize(300, 50)));
        QVERIFY(textField(editor)->geometry().bottom() < 50);
    }
};

QTEST_MAIN(TestTextBoxEditWidget)
#include "tst_textboxeditwidget.moc"
