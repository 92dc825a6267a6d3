/*
 * Drives the flow editor with simulated keys and clicks and checks what reaches the flow behind
 * it. Each test builds its own FlowFixture, which puts two functions and a flow in a visible Host
 * window, opens the editor on that flow and then compares the editor's fields, the flow or both
 * with the expected values. Entries picked from a list, check boxes and the description are
 * written while the editor stays open, whereas a typed name is applied by Return and dropped by
 * Escape. Tests share just the application's settings and the queue of deferred deletions, and
 * both are cleared after every test.
 */
#include "editortest.h"

#include "editors/floweditwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest>

using editortest::Host;

// Lets the enum travel in a QVariant, which the kind columns of the data tables and their QFETCH
// need. The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(libQuend::FlowType)

namespace {

// The editable drop-down that holds the flow's name, labelled "&Name:" in the form; the kind has a
// chooser of its own, see kindField(). The lookup aborts the run when the object name is missing,
// so callers need no null check.
QComboBox* typeField(QWidget* editor)
{
    return editortest::child<QComboBox>(editor, QStringLiteral("comboFlowType"));
}

QLineEdit* descriptionField(QWidget* editor)
{
    return editortest::child<QLineEdit>(editor, QStringLiteral("editDescription"));
}

QComboBox* kindField(QWidget* editor)
{
    return editortest::child<QComboBox>(editor, QStringLiteral("comboFlowKind"));
}

// The label texts of the editor's labelled fields, top to bottom, with the field of each.
QList<QPair<QString, QWidget*>> labelledFields(QWidget* editor)
{
    // Rows keep their position even when incomplete: a label that is not a QLabel gives an empty
    // text, and a row without a field widget gives a null pointer. An editor without a form layout
    // gives an empty list, so callers should compare the size before indexing.
    QList<QPair<QString, QWidget*>> rows;
    auto* form = editor->findChild<QFormLayout*>();
    if (!form)
        return rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        auto* labelWidget = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        rows.append({labelWidget ? labelWidget->text() : QString(), field ? field->widget() : nullptr});
    }
    return rows;
}

// Two functions and the flow between them, its editor open.
struct FlowFixture
{
    explicit FlowFixture(const std::string& name, libQuend::FlowType type = libQuend::Untyped)
    {
        // The flow is created untyped and gets its kind afterwards. C++ leaves the order of the
        // two addFunction calls open, which does no harm here because each function has a fixed
        // place of its own.
        flow = host.addFlow(host.addFunction(40, 60, "Supply"), host.addFunction(300, 60, "Store"), name);
        flow->setType(type);
    }

    // Returns null unless exactly one editor is visible on the canvas and it is a flow editor. A
    // closed editor still waiting for its deletion is hidden and does not count, so a test may
    // close the editor and open it again.
    FlowEditWidget* open()
    {
        host.model->editFlow(flow);
        return host.openEditor<FlowEditWidget>();
    }

    Host host;
    Flow* flow = nullptr;
};

// A click where a person clicks a check box: on its box or its text, not on the empty width the
// layout gives it.
void clickCheckBox(QCheckBox* check)
{
    // initFrom() fills in just the general widget state. The text must be set by hand, or the
    // style would compute the clickable area without the width of the label.
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    const QRect clickable = check->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, check);
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, clickable.center());
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot named before that ending. initTestCase() runs once at the start, cleanup() after
// every row.
class TestFlowEditWidget : public QObject
{
    Q_OBJECT

private slots:
    // Must come before any test, because a QSettings made without arguments, as in cleanup(),
    // finds its storage through these two names.
    void initTestCase() { editortest::nameApplication(); }
    void cleanup()
    {
        // The test's fixture is a local and already destroyed here. This runs the deferred
        // deletions still queued, so none is left for the next row.
        editortest::flushDeletions();
        // Whatever was stored under the test application's name is dropped, so one row cannot
        // influence the next.
        QSettings().clear();
    }

    // The leading spaces of an entry show its depth in the list: none for "Signal", one for "
    // Mixture Material", two for "  Solar Energy". chooseEntry() matches exactly, so the spaces
    // belong in the entry column, while the name column expects them stripped.
    void chosenEntryGivesNameAndKind_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<libQuend::FlowType>("kind");
        QTest::newRow("level-2 energy") << "  Solar Energy" << "Solar Energy" << libQuend::Energy;
        QTest::newRow("signal group itself") << "Signal" << "Signal" << libQuend::Signal;
        QTest::newRow("mixture group") << " Mixture Material" << "Mixture Material" << libQuend::Material;
        QTest::newRow("level-2 material") << "  Particulate Material" << "Particulate Material" << libQuend::Material;
        QTest::newRow("slash in the name") << " Radioactive/Nuclear Energy" << "Radioactive/Nuclear Energy" << libQuend::Energy;
        QTest::newRow("level-2 signal") << "  Analog Signal" << "Analog Signal" << libQuend::Signal;
    }
    void chosenEntryGivesNameAndKind()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(libQuend::FlowType, kind);
        // Starts with no name and an untyped flow, so the expected name and kind can only come
        // from the chosen entry.
        FlowFixture f("");
        FlowEditWidget* editor = f.open();
        QVERIFY(editor);
        // The comparisons follow directly, with the editor still open: choosing an entry writes
        // name and kind at once.
        QVERIFY(editortest::chooseEntry(typeField(editor), entry));
        QCOMPARE(QString::fromStdString(f.flow->getName()), name);
        QCOMPARE(f.flow->getType(), kind);
    }

    // The kind follows from words in the name, matched with case. "Signal Energy Feed" holds two
    // of them and becomes Energy, while "hot energy" holds none in the right case and keeps the
    // Material it started with.
    void typedNameGivesKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<libQuend::FlowType>("kind");
        QTest::newRow("both Energy and Signal: Energy wins") << "Signal Energy Feed" << "Signal Energy Feed" << libQuend::Energy;
        QTest::newRow("Signal without Energy") << "Alarm Signal" << "Alarm Signal" << libQuend::Signal;
        QTest::newRow("Plasma alone means material") << "Hot Plasma" << "Hot Plasma" << libQuend::Material;
        QTest::newRow("Composite alone means material") << "Composite Beam" << "Composite Beam" << libQuend::Material;
        QTest::newRow("none of the words: the kind stays") << "Water" << "Water" << libQuend::Material;
        QTest::newRow("a word only in lower case: the kind stays") << "hot energy" << "hot energy" << libQuend::Material;
        QTest::newRow("surrounding spaces trimmed") << "  Steam Energy " << "Steam Energy" << libQuend::Energy;
    }
    void typedNameGivesKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(libQuend::FlowType, kind);
        FlowFixture f("", libQuend::Material);
        FlowEditWidget* editor = f.open();
        QComboBox* field = typeField(editor);
        editortest::typeText(field, typed);
        // Return applies the typed text. While a completion list is open, both the letters and
        // this key go to the list instead of the field.
        editortest::pressKey(field, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(f.flow->getName()), name);
        QCOMPARE(f.flow->getType(), kind);
    }

    // A stored name is matched to an entry without regard to case or indent: "gas material" shows
    // as " Gas Material" and makes that entry current. A name that matches nothing, such as
    // "Steam", is shown as it is with no current entry.
    void openingShowsTheStoredName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("entryCurrent");
        QTest::newRow("vocabulary name") << "Magnetic Energy" << " Magnetic Energy" << true;
        QTest::newRow("vocabulary name in lower case") << "gas material" << " Gas Material" << true;
        QTest::newRow("stored with the conversion field's indent") << " Human Energy" << " Human Energy" << true;
        QTest::newRow("no name") << "" << "" << false;
        QTest::newRow("name outside the vocabulary") << "Steam" << "Steam" << false;
    }
    void openingShowsTheStoredName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, entryCurrent);
        FlowFixture f(stored.toStdString());
        FlowEditWidget* editor = f.open();
        QComboBox* field = typeField(editor);
        QCOMPARE(field->lineEdit()->text(), shown);
        // A drop-down without a current entry has index -1, so the test for zero or more turns the
        // index into the yes or no of the table.
        QCOMPARE(field->currentIndex() >= 0, entryCurrent);
        if (entryCurrent)
            QCOMPARE(field->currentText(), shown);
    }

    // Regression: a name outside the vocabulary opened in an empty field, and closing erased it.
    void closingNeverErasesANameTheUserDidNotClear_data()
    {
        // The key travels as an int and is cast back where it is pressed. Of the four combinations
        // of key and clearing, just Return on an emptied field may remove the name, and the kind
        // survives in all of them.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("name");
        QTest::addColumn<libQuend::FlowType>("kind");
        QTest::newRow("Escape keeps an unlisted name") << int(Qt::Key_Escape) << false << "Steam" << libQuend::Material;
        QTest::newRow("Return keeps an unlisted name and its kind") << int(Qt::Key_Return) << false << "Steam" << libQuend::Material;
        QTest::newRow("Escape after emptying the field keeps the name") << int(Qt::Key_Escape) << true << "Steam" << libQuend::Material;
        QTest::newRow("Return after emptying the field clears it") << int(Qt::Key_Return) << true << "" << libQuend::Material;
    }
    void closingNeverErasesANameTheUserDidNotClear()
    {
        QFETCH(int, key);
        QFETCH(bool, clear);
        QFETCH(QString, name);
        QFETCH(libQuend::FlowType, kind);
        FlowFixture f("Steam", libQuend::Material);
        // Closing hides the editor and leaves its deletion for later, so it can still be asked
        // whether it is visible. The QPointer would turn null if it were deleted sooner.
        QPointer<FlowEditWidget> editor = f.open();
        QComboBox* field = typeField(editor);
        if (clear)
            editortest::clearField(field);
        editortest::pressKey(field, Qt::Key(key));
        QVERIFY(!editor->isVisible());
        QCOMPARE(QString::fromStdString(f.flow->getName()), name);
        QCOMPARE(f.flow->getType(), kind);
    }

    // Regression: closing took the focus from the drop-down, which applied the typed name.
    void escapeDropsATypedNameThatMatchesAnEntry()
    {
        FlowFixture f("Steam", libQuend::Material);
        // A widget has the focus only in an active window. Without this wait the drop-down might
        // never hold the focus, and closing could not take it away, which is the case under test.
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        QPointer<FlowEditWidget> editor = f.open();
        QComboBox* field = typeField(editor);
        field->setFocus();
        QVERIFY(field->hasFocus());
        editortest::clearField(field);
        editortest::typeText(field, QStringLiteral("signal"));
        // With the completion list open, the next Escape would go to the list and leave the editor
        // open.
        editortest::dismissCompletion();
        editortest::pressKey(field, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        // "signal" matches the entry "Signal" apart from case, so applying it would have changed
        // both the name and the kind.
        QCOMPARE(f.flow->getName(), std::string("Steam"));
        QCOMPARE(f.flow->getType(), libQuend::Material);
    }

    // The field shows the entry's spelling, " Gas Material", while the flow holds "gas material".
    // Escape must not write the shown form back.
    void escapeKeepsAVocabularyNameEvenInOtherCase()
    {
        FlowFixture f("gas material", libQuend::Material);
        FlowEditWidget* editor = f.open();
        editortest::pressKey(typeField(editor), Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(f.flow->getName(), std::string("gas material"));
    }

    // The two rows are opposites, so each flag is seen both on and off.
    void openingChangesNothing_data()
    {
        QTest::addColumn<bool>("movable");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("display");
        QTest::newRow("movable and shown, routed") << true << false << true;
        QTest::newRow("fixed and hidden, manual") << false << true << false;
    }
    void openingChangesNothing()
    {
        QFETCH(bool, movable);
        QFETCH(bool, manual);
        QFETCH(bool, display);
        FlowFixture f("Steam", libQuend::Signal);
        f.flow->setDescription("to the turbine");
        f.flow->setTextMovable(movable);
        f.flow->setManualAdjust(manual);
        f.flow->setDisplayText(display);
        f.flow->setAttribute("colour:string", "red");

        FlowEditWidget* editor = f.open();
        QCOMPARE(descriptionField(editor)->text(), QStringLiteral("to the turbine"));
        QCOMPARE(editortest::child<QCheckBox>(editor, QStringLiteral("checkTextMovable"))->isChecked(), movable);
        QCOMPARE(editortest::child<QCheckBox>(editor, QStringLiteral("checkManualAdjust"))->isChecked(), manual);
        QCOMPARE(editortest::child<QCheckBox>(editor, QStringLiteral("checkDisplayText"))->isChecked(), display);

        QCOMPARE(kindField(editor)->currentText(), QStringLiteral("Signal"));

        // Filling the fields on opening can set off the same change signals as a user's edit.
        // Reading every property back shows that none of them wrote to the flow.
        QCOMPARE(f.flow->getName(), std::string("Steam"));
        QCOMPARE(f.flow->getType(), libQuend::Signal);
        QCOMPARE(f.flow->getDescription(), std::string("to the turbine"));
        QCOMPARE(f.flow->getTextMovable(), movable);
        QCOMPARE(f.flow->getManualAdjust(), manual);
        QCOMPARE(f.flow->getDisplayText(), display);
        QCOMPARE(f.flow->getAttributes().at("colour:string"), std::string("red"));
    }

    void checkBoxesWriteAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("Text Movable") << "checkTextMovable";
        QTest::newRow("Manually Adjust Flow") << "checkManualAdjust";
        QTest::newRow("Display Text") << "checkDisplayText";
    }
    void checkBoxesWriteAtOnce()
    {
        QFETCH(QString, box);
        FlowFixture f("Steam");
        // Reads the property that belongs to the box under test straight from the flow at each
        // call; the last return serves checkDisplayText.
        const auto flag = [&] {
            if (box == QLatin1String("checkTextMovable"))
                return f.flow->getTextMovable();
            if (box == QLatin1String("checkManualAdjust"))
                return f.flow->getManualAdjust();
            return f.flow->getDisplayText();
        };
        FlowEditWidget* editor = f.open();
        auto* check = editortest::child<QCheckBox>(editor, box);
        // Box and flag both start off, so the first click has to turn the flag on and the second
        // off again.
        QVERIFY(!check->isChecked());
        QVERIFY(!flag());
        clickCheckBox(check);
        QVERIFY(flag());
        clickCheckBox(check);
        QVERIFY(!flag());
        // The flag changed twice without the editor closing, so the writes came from the clicks.
        QVERIFY(editor->isVisible());
    }

    void textMovableReachesTheLabelItem()
    {
        FlowFixture f("Steam");
        // Shown first, so that the flag reaches an item that exists already.
        f.flow->setDisplayText(true);
        FlowEditWidget* editor = f.open();
        clickCheckBox(editortest::child<QCheckBox>(editor, QStringLiteral("checkTextMovable")));
        // Stops the test when there is no label item, before the next line uses the pointer.
        QVERIFY(f.flow->getTextItem());
        QVERIFY(f.flow->getTextItem()->flags() & QGraphicsItem::ItemIsMovable);
    }

    void descriptionIsWrittenOnEveryKeystroke()
    {
        FlowFixture f("Steam");
        FlowEditWidget* editor = f.open();
        QLineEdit* field = descriptionField(editor);
        editortest::typeText(field, QStringLiteral("h"));
        QCOMPARE(f.flow->getDescription(), std::string("h"));
        // Continues after the "h" typed before, so the description grows to "hot". It would differ
        // if writing to the flow had reset the field or moved its cursor.
        editortest::typeText(field, QStringLiteral("ot"));
        QCOMPARE(f.flow->getDescription(), std::string("hot"));
        QCOMPARE(f.flow->getName(), std::string("Steam"));
    }

    // Follows one flow through a chosen name, a kind chosen by hand and a typed name, so each step
    // relies on the state left by the one before.
    void kindChooserStaysInStepWithTheName()
    {
        FlowFixture f("", libQuend::Signal);
        FlowEditWidget* editor = f.open();
        QComboBox* kind = kindField(editor);
        QCOMPARE(kind->currentText(), QStringLiteral("Signal"));

        // The name contains "Energy", so the chooser has to move on from the Signal the flow
        // started with.
        QVERIFY(editortest::chooseEntry(typeField(editor), QStringLiteral("  Solar Energy")));
        QCOMPARE(kind->currentText(), QStringLiteral("Energy"));

        // Chosen by hand: the kind changes, the name stays.
        QVERIFY(editortest::chooseEntry(kind, QStringLiteral("Untyped")));
        QCOMPARE(f.flow->getType(), libQuend::Untyped);
        QVERIFY(editortest::chooseEntry(kind, QStringLiteral("Material")));
        QCOMPARE(f.flow->getType(), libQuend::Material);
        QCOMPARE(f.flow->getName(), std::string("Solar Energy"));

        // A name without a kind word keeps the chosen kind (Return applies it and closes).
        editortest::clearField(typeField(editor));
        // The field still held the chosen name, so it had to be emptied first or the letters would
        // have joined the old text.
        editortest::typeText(typeField(editor), QStringLiteral("Water"));
        editortest::pressKey(typeField(editor), Qt::Key_Return);
        QCOMPARE(f.flow->getName(), std::string("Water"));
        QCOMPARE(f.flow->getType(), libQuend::Material);
        // Deletes the closed editor, so the chooser read next belongs to a new one filled from the
        // flow.
        editortest::flushDeletions();
        QCOMPARE(kindField(f.open())->currentText(), QStringLiteral("Material"));
    }

    void kindOutsideTheChooserOpensWithNoEntryAndStays()
    {
        // 7 is a kind for which the chooser has no entry. It must open with nothing selected and
        // must not replace the stored number with one of its own kinds.
        FlowFixture f("Steam", libQuend::FlowType(7));
        FlowEditWidget* editor = f.open();
        QCOMPARE(kindField(editor)->currentIndex(), -1);
        editortest::pressKey(typeField(editor), Qt::Key_Escape);
        QCOMPARE(int(f.flow->getType()), 7);
    }

    // The attributes are set out of order on purpose: alias must come before zone. Just keys
    // ending in ":string" get a field, so rate:double has none and the form has three fixed rows
    // plus two, five in all.
    void stringAttributesGetLabelledFieldsInKeyOrder()
    {
        FlowFixture f("Steam");
        f.flow->setAttribute("zone:string", "north");
        f.flow->setAttribute("rate:double", "3");
        f.flow->setAttribute("alias:string", "vapour");
        FlowEditWidget* editor = f.open();
        const QList<QPair<QString, QWidget*>> rows = labelledFields(editor);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].first, QStringLiteral("&Name:"));
        QCOMPARE(rows[0].second, typeField(editor));
        QCOMPARE(rows[1].first, QStringLiteral("&Kind:"));
        QCOMPARE(rows[1].second, kindField(editor));
        QCOMPARE(rows[2].first, QStringLiteral("&Description:"));
        QCOMPARE(rows[2].second, descriptionField(editor));
        QCOMPARE(rows[3].first, QStringLiteral("alias:"));
        // The label drops the type ending, "alias:string" becoming "alias:", but the field's
        // object name keeps the whole key, which is how the field is looked up below.
        QCOMPARE(rows[3].second->objectName(), QStringLiteral("alias:string"));
        QCOMPARE(rows[4].first, QStringLiteral("zone:"));
        QCOMPARE(rows[4].second->objectName(), QStringLiteral("zone:string"));

        auto* zone = editortest::child<QLineEdit>(editor, QStringLiteral("zone:string"));
        QCOMPARE(zone->text(), QStringLiteral("north"));
        editortest::typeText(zone, QStringLiteral("!"));
        QCOMPARE(f.flow->getAttributes().at("zone:string"), std::string("north!"));
        // Typing into zone leaves alias alone, so each field writes to its own key.
        QCOMPARE(f.flow->getAttributes().at("alias:string"), std::string("vapour"));
    }

    void frameSitsAtTheEditorOrigin()
    {
        FlowFixture f("Steam");
        FlowEditWidget* editor = f.open();
        // Both sides are in canvas coordinates, since pos() is relative to the parent. The origin
        // is rounded to whole scene units before it is mapped.
        QCOMPARE(editor->pos(), f.host.canvasPoint(QPointF(f.flow->getEditWidgetOrigin().toPoint())));
    }
};

// Supplies main() with the QApplication that widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFlowEditWidget)
#include "tst_floweditwidget.moc"
