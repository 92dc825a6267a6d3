/*
 * Checks the frame that the property editors share, on the text box and function editors, and a
 * string list validator on its own. The widget tests build a Host, ask its model to edit an item
 * and fetch the editor from the canvas with openEditor(), which gives null unless exactly one
 * editor is open and has the asked type. From there they send mouse and key events and look at the
 * editor's visibility, position or colour, the scene's selection, or the keys that reach the
 * canvas. Closing hides an editor at once and destroys it later, so cleanup() runs the pending
 * deletions between tests.
 */
#include "editortest.h"

#include "editors/functioneditwidget.h"
#include "editors/stringlistvalidator.h"
#include "editors/textboxeditwidget.h"

#include <QLabel>
#include <QtTest>

using editortest::Host;

namespace {

// Records the keys that reach a widget.
class KeyRecorder : public QObject
{
public:
    QList<int> keys;

protected:
    // As an event filter it sees a key press before the watched widget does. The base class
    // returns false, so the widget still gets the event and behaves as it would without the
    // recorder.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

// A point of the frame that no control covers.
const QPoint Background(4, 4);

// The text must match exactly. qFatal() ends the program when there is no such label, so callers
// need no null check.
QLabel* labelWithText(QWidget* editor, const QString& text)
{
    for (QLabel* label : editor->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    qFatal("no label %s", qPrintable(text));
    return nullptr;
}

} // namespace

class TestEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { editortest::nameApplication(); }
    void cleanup()
    {
        // Deletions run before the settings are cleared, so whatever a dying editor might store
        // there is wiped too.
        editortest::flushDeletions();
        QSettings().clear();
    }

    void frameIsALightBlueChildOfTheView()
    {
        Host host;
        host.model->editTextBox(host.model->addTextBox(QPointF(60, 300)));
        auto* editor = host.openEditor<TextBoxEditWidget>();
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), host.canvas);
        QVERIFY(!editor->isWindow());
        QCOMPARE(editor->getEditorType(), EditorTextBox);
        QCOMPARE(editor->palette().color(QPalette::Active, QPalette::Window), QColor(148, 195, 255, 255));
        // A child widget paints its palette's background only with this set; without it the canvas
        // would show through, whatever the colour above says.
        QVERIFY(editor->autoFillBackground());
        QCOMPARE(editor->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
    }

    // Regression: a translucent panel let the grid and the boxes under it show through.
    void frameHidesWhatLiesUnderIt()
    {
        Host host;
        // The colour compared below belongs to the active window's palette, so the window must be
        // active before the picture is taken.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        Function* function = host.addFunction(60, 60, "Supply");
        host.addFunction(60, 120, "Store");
        host.model->editFunction(function);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QVERIFY(editor);
        const QImage shown = host.grab().toImage();
        const QPoint corner = editor->mapTo(&host, QPoint(0, 0));
        // A column of the frame's own background, from its top to its bottom margin, over the
        // grid lines and the second box.
        for (int y = Background.y(); y < editor->height() - Background.y(); ++y) {
            // The picture is in the host's coordinates, hence the corner offset. Widget and image
            // pixels are taken as equal, which holds at a device pixel ratio of 1.
            const QColor pixel = shown.pixelColor(corner + QPoint(Background.x(), y));
            QVERIFY2(pixel == QColor(148, 195, 255), qPrintable(QStringLiteral("%1 at y %2").arg(pixel.name()).arg(y)));
        }
    }

    void clickWithoutMovementCloses_data()
    {
        QTest::addColumn<bool>("onLabel");
        QTest::newRow("on the background") << false;
        QTest::newRow("on a plain label") << true;
    }
    void clickWithoutMovementCloses()
    {
        QFETCH(bool, onLabel);
        Host host;
        host.model->editFunction(host.addFunction(100, 100, "Supply"));
        // A QPointer, because the test follows the editor past its deletion: hidden right after
        // the click, null once the deletions have run.
        QPointer<FunctionEditWidget> editor = host.openEditor<FunctionEditWidget>();
        QVERIFY(editor);
        // A plain QLabel ignores mouse presses, so they pass on to the frame, and a click there
        // has to count as one on the background.
        if (onLabel)
            QTest::mouseClick(labelWithText(editor, QStringLiteral("Type:")), Qt::LeftButton);
        else
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, Background);
        QVERIFY(!editor->isVisible());
        editortest::flushDeletions();
        QVERIFY(editor.isNull());
    }

    void clickOnAFieldLeavesTheEditorOpen()
    {
        Host host;
        host.model->editFunction(host.addFunction(100, 100, "Supply"));
        auto* editor = host.openEditor<FunctionEditWidget>();
        // In an editable combo box the inner line edit is the widget under the pointer. It takes
        // the click itself, so the frame must not treat it as a closing click.
        QTest::mouseClick(editortest::child<QComboBox>(editor, QStringLiteral("comboType"))->lineEdit(), Qt::LeftButton);
        QVERIFY(editor->isVisible());
    }

    void dragMovesTheFrameByThePointersPath()
    {
        Host host;
        host.model->editTextBox(host.model->addTextBox(QPointF(60, 100)));
        auto* editor = host.openEditor<TextBoxEditWidget>();
        const QPoint start = editor->pos();
        // The pointer's path on the screen; the last point lies far outside the frame.
        const QPoint down = editor->mapToGlobal(Background);
        const QList<QPoint> path{down + QPoint(37, 12), down + QPoint(32, 30), down + QPoint(-20, 260)};

        QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, Background);
        for (const QPoint& global : path) {
            // Each point is mapped afresh because the frame has moved since the last one. After
            // the first step moved it by (37, 12), the second point (32, 30) is at 4+32-37 = -1,
            // 4+30-12 = 22 inside the frame.
            QTest::mouseMove(editor, editor->mapFromGlobal(global));
            // The frame's offset equals the pointer's whole distance from the press, not the sum
            // of the steps so far.
            QCOMPARE(editor->pos(), start + (global - down));
        }
        // Releasing after a movement must not count as the click that closes the editor.
        QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, editor->mapFromGlobal(path.last()));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->pos(), start + QPoint(-20, 260));

        // The drag is over: a plain click closes again.
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, Background);
        QVERIFY(!editor->isVisible());
    }

    void pointerOnTheFrameSelectsTheEditedItemAlone()
    {
        Host host;
        Function* edited = host.addFunction(100, 100, "Supply");
        Function* other = host.addFunction(300, 100, "Store");
        TextBox* note = host.model->addTextBox(QPointF(60, 300));
        // Two other items are selected beforehand, so the single-item list at the end shows that
        // they were deselected as well.
        other->setSelected(true);
        note->setSelected(true);
        host.model->editFunction(edited);
        auto* editor = host.openEditor<FunctionEditWidget>();

        QWindow* window = host.windowHandle();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The move goes to the window and not straight to the editor, so that Qt finds the widget
        // under the pointer and delivers the enter event as in real use.
        QTest::mouseMove(window, editor->mapTo(&host, Background));
        QCOMPARE(host.model->selectedItems(), QList<QGraphicsItem*>{edited});
    }

    void closingAndPassingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("Return closes") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        // Qt reports the main Return key and the keypad's Enter as different keys; just the former
        // closes the editor.
        QTest::newRow("keypad Enter goes on to the view") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("a function key goes on to the view") << int(Qt::Key_F5) << int(Qt::NoModifier) << false;
        QTest::newRow("a zoom key goes on to the view") << int(Qt::Key_Plus) << int(Qt::NoModifier) << false;
    }
    void closingAndPassingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        Host host;
        host.model->editTextBox(host.model->addTextBox(QPointF(60, 300)));
        auto* editor = host.openEditor<TextBoxEditWidget>();
        KeyRecorder viewKeys;
        // A key the editor ignores travels on to its parent widget, the canvas, where the recorder
        // sees it.
        host.canvas->installEventFilter(&viewKeys);

        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(editor->isVisible(), !closes);
        // Comparing the whole list also catches a key that arrives twice.
        if (!closes)
            QCOMPARE(viewKeys.keys, QList<int>{key});
    }

    void validatorAcceptsEverythingAndTouchesNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty text") << "";
        QTest::newRow("an entry of the list") << " Separate";
        QTest::newRow("text in no entry") << "Grind <&> beans";
    }
    void validatorAcceptsEverythingAndTouchesNothing()
    {
        QFETCH(QString, input);
        StringListValidator validator;
        validator.addValidEntries({QStringLiteral("Branch"), QStringLiteral(" Separate")});
        QString text = input;
        // Puts the cursor mid-text, for example at 7 in the 15 characters of "Grind <&> beans".
        // validate() takes text and position by reference and could change both, so both are
        // compared afterwards.
        int position = int(input.size()) / 2;
        QCOMPARE(validator.validate(text, position), QValidator::Acceptable);
        QCOMPARE(text, input);
        QCOMPARE(position, int(input.size()) / 2);
    }

    void validatorEntriesAppendAndClear()
    {
        StringListValidator validator;
        validator.addValidEntry(QStringLiteral("Branch"));
        validator.addValidEntries({QStringLiteral(" Separate"), QStringLiteral("  Divide")});
        // "Branch" is added a second time on purpose: duplicates, order and leading spaces must
        // all be kept.
        validator.addValidEntries({QStringLiteral("Branch")});
        QCOMPARE(validator.getValidEntries(),
                 (QStringList{"Branch", " Separate", "  Divide", "Branch"}));
        // Emptying a list obtained from the validator must leave the validator's own four entries
        // alone.
        QStringList copy = validator.getValidEntries();
        copy.clear();
        QCOMPARE(validator.getValidEntries().size(), 4);
        validator.clear();
        QVERIFY(validator.getValidEntries().isEmpty());
    }
};

QTEST_MAIN(TestEditorWidget)
#include "tst_editorwidget.moc"
