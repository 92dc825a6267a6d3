/*
 * Drives FunctionEditWidget with simulated keys, clicks and list choices, and checks what it shows
 * and what it writes back to a Function and its flows. The tests follow one path: build functions
 * and flows in a Host local to the test, pass one function to editFunction() on the model, fetch
 * the widget with openEditor(), then work its fields. Fields are looked up by object name, so
 * these names are part of what the tests rely on. Results are read from the model objects through
 * their getters, and where layout matters, from the widget's grid, height or position. The tests
 * share no model objects; cleanup() flushes deletions and clears the settings between them.
 */
#include "editortest.h"

#include "editors/functioneditwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>

using editortest::Host;

namespace {

QComboBox* nameField(QWidget* editor)
{
    return editortest::child<QComboBox>(editor, QStringLiteral("comboType"));
}

QComboBox* primaryField(QWidget* editor)
{
    return editortest::child<QComboBox>(editor, QStringLiteral("comboPrimaryFlow"));
}

QComboBox* conversionField(QWidget* editor)
{
    return editortest::child<QComboBox>(editor, QStringLiteral("comboConversionFlow"));
}

// Reads the row's state from the label and aborts the run if the field differs, because a
// half-hidden row would make either answer misleading. isVisible() also needs visible parents, so
// a closed editor gives false whatever its function is.
bool conversionRowShown(QWidget* editor)
{
    const bool label = editortest::child<QLabel>(editor, QStringLiteral("labelConversionFlow"))->isVisible();
    if (label != conversionField(editor)->isVisible())
        qFatal("the conversion label and field disagree");
    return label;
}

QString textAt(QGridLayout* layout, int row, int column)
{
    // itemAtPosition() gives null for an empty cell, and an item may hold a spacer or a nested
    // layout instead of a widget, so both are tested before the casts.
    QLayoutItem* item = layout->itemAtPosition(row, column);
    if (!item || !item->widget())
        return QStringLiteral("<none>");
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return label->text();
    if (auto* field = qobject_cast<QLineEdit*>(item->widget()))
        return field->text();
    return QStringLiteral("<other>");
}

// A "Convert" function between a source and a sink: one flow in, one flow out.
struct ConversionModel
{
    explicit ConversionModel(Host& host)
        : source(host.addFunction(40, 60, "Supply"))
        , convert(host.addFunction(220, 60, "Convert"))
        , sink(host.addFunction(420, 60, "Rotate"))
        , input(host.addFlow(source, convert, "Electrical Energy", "mains"))
        , output(host.addFlow(convert, sink, "Energy"))
    {
    }

    // Members are initialised in the order they are declared here, not in the order of the
    // initialiser list. The three functions must stay ahead of the flows, whose initialisers
    // already use them as end points.
    Function* source;
    Function* convert;
    Function* sink;
    Flow* input;
    Flow* output;
};

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data runs first and supplies the rows,
// and the slot of the same name without the suffix then runs once per row, fetching the columns by
// name.
class TestFunctionEditWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { editortest::nameApplication(); }
    // Runs after each data row as well as after each plain test, so settings stored during one row
    // can't influence the next.
    void cleanup()
    {
        editortest::flushDeletions();
        QSettings().clear();
    }

    void conversionRowDependsOnNameAndOutput_data()
    {
        QTest::addColumn<QString>("functionality");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Convert with an output flow") << "Convert" << true << true;
        QTest::newRow("Convert without an output flow") << "Convert" << false << false;
        // The match on "Convert" is case-sensitive: a function stored as "convert" gets no
        // conversion row even though it has an output flow.
        QTest::newRow("convert in lower case") << "convert" << true << false;
        QTest::newRow("another name with an output flow") << "Branch" << true << false;
    }
    void conversionRowDependsOnNameAndOutput()
    {
        QFETCH(QString, functionality);
        QFETCH(bool, hasOutput);
        QFETCH(bool, shown);
        Host host;
        Function* function = host.addFunction(220, 60, functionality.toStdString());
        // The flow starts at the function under test, which makes it an output. Without it the
        // function has no flows at all.
        if (hasOutput)
            host.addFlow(function, host.addFunction(420, 60, "Rotate"), "Energy");

        host.model->editFunction(function);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QVERIFY(editor);
        QCOMPARE(editor->getFunction(), function);
        QCOMPARE(nameField(editor)->currentText(), functionality);
        QCOMPARE(conversionRowShown(editor), shown);
    }

    void choosingANameRefillsTheEditorInPlace()
    {
        Host host;
        ConversionModel m(host);
        host.model->editFunction(m.convert);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QVERIFY(conversionRowShown(editor));
        // Taken while the conversion row is showing, as the reference for both later checks: the
        // height must drop when the row goes and return to exactly this value when it comes back.
        const int threeRowHeight = editor->height();

        // The leading space belongs to the entry's text in the list and marks a sub-entry. The
        // stored name drops it, so " Separate" becomes "Separate".
        QVERIFY(editortest::chooseEntry(nameField(editor), QStringLiteral(" Separate")));
        QCOMPARE(m.convert->getFunctionality(), std::string("Separate"));
        QVERIFY(!conversionRowShown(editor));
        QVERIFY(editor->height() < threeRowHeight);

        QVERIFY(editortest::chooseEntry(nameField(editor), QStringLiteral("Convert")));
        QCOMPARE(m.convert->getFunctionality(), std::string("Convert"));
        QVERIFY(conversionRowShown(editor));
        QCOMPARE(editor->height(), threeRowHeight);
        // The refill reloads the entries without doubling them.
        QCOMPARE(primaryField(editor)->count(), 1);
        QVERIFY(editor->isVisible());
    }

    void typedNameIsAppliedByReturn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a name outside the vocabulary, spaces trimmed") << "  Grind " << "Grind";
        QTest::newRow("a sub-entry typed without its indent") << "Divide" << "Divide";
        // Typing "convert" selects the existing entry, so its spelling "Convert" is stored. This
        // differs from a model that already holds "convert", which is left in that case and shows
        // no conversion row.
        QTest::newRow("a level-0 name in other case takes the entry") << "convert" << "Convert";
    }
    void typedNameIsAppliedByReturn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Host host;
        Function* function = host.addFunction(220, 60, "Supply");
        host.model->editFunction(function);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QComboBox* field = nameField(editor);

        // The field opens with "Supply" in it, so it is emptied first; otherwise the typed text
        // would be mixed with the old name.
        editortest::clearField(field);
        editortest::typeText(field, typed);
        editortest::pressKey(field, Qt::Key_Return);

        QCOMPARE(QString::fromStdString(function->getFunctionality()), stored);
    }

    void closingKeysAndTheNameField_data()
    {
        // The key travels as an int column and is cast back to Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Escape after emptying the field keeps the name") << int(Qt::Key_Escape) << true << "" << "Supply";
        // An empty field is a valid entry for Return: the stored name becomes the empty string.
        // Escape on the same empty field leaves "Supply".
        QTest::newRow("Return after emptying the field clears the name") << int(Qt::Key_Return) << true << "" << "";
        QTest::newRow("Escape with the field untouched keeps the name") << int(Qt::Key_Escape) << false << "" << "Supply";
        QTest::newRow("Escape drops a typed, unconfirmed name") << int(Qt::Key_Escape) << true << "Grind" << "Supply";
    }
    void closingKeysAndTheNameField()
    {
        QFETCH(int, key);
        QFETCH(bool, clear);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Host host;
        Function* function = host.addFunction(220, 60, "Supply");
        host.model->editFunction(function);
        // QPointer turns null when the widget is destroyed, which lets the end of the test tell a
        // deleted editor from one that is only hidden.
        QPointer<FunctionEditWidget> editor = host.openEditor<FunctionEditWidget>();
        QComboBox* field = nameField(editor);

        if (clear)
            editortest::clearField(field);
        editortest::typeText(field, typed);
        // A completion list the typing opened takes the first key; the second reaches the editor.
        editortest::pressKey(field, Qt::Key(key));
        // Pressed again only while the editor is still open. If the first key already closed it, a
        // second one would go to a field of a closed editor.
        if (editor->isVisible())
            editortest::pressKey(field, Qt::Key(key));

        // Reads the widget through the pointer, so the closed editor must still exist here. Its
        // deletion has to be deferred until flushDeletions() below, not done inside the key
        // handling.
        QVERIFY(!editor->isVisible());
        QCOMPARE(QString::fromStdString(function->getFunctionality()), stored);
        editortest::flushDeletions();
        QVERIFY(editor.isNull());
    }

    // A name typed in full is applied as a form would apply it: when the field loses the focus
    // or the editor closes; only Escape drops it. The closed editor never shows itself again.
    void typedNameIsAppliedWhenTheFieldIsLeft_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Escape drops it") << "escape" << "Supply";
        QTest::newRow("a click into another field") << "click" << "Convert";
        QTest::newRow("Tab to the next field") << "tab" << "Convert";
        QTest::newRow("the scene closing the editor") << "scene" << "Convert";
    }
    void typedNameIsAppliedWhenTheFieldIsLeft()
    {
        QFETCH(QString, leaveBy);
        QFETCH(QString, stored);
        Host host;
        // A widget has keyboard focus only in the active window. Without this wait the hasFocus()
        // check could fail, and leaving the field would cause no loss of focus to test.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        Function* function = host.addFunction(220, 60, "Supply");
        // Gives the editor a second line edit, named after the whole key "colour:string", as the
        // target for the click and Tab rows.
        function->setAttribute("colour:string", "steel");
        host.model->editFunction(function);
        QPointer<FunctionEditWidget> editor = host.openEditor<FunctionEditWidget>();
        QComboBox* field = nameField(editor);
        field->setFocus();
        QVERIFY(field->hasFocus());

        editortest::clearField(field);
        editortest::typeText(field, QStringLiteral("Convert"));
        // An open completion list could take the key or click that follows, and the name field
        // would then not be left as the row intends.
        editortest::dismissCompletion();
        // The Tab row moves the focus directly with Qt::TabFocusReason and sends no Tab key, so it
        // tests the loss of focus and not the tab order. The last branch changes the drawing mode,
        // which makes the scene close the editor.
        if (leaveBy == QLatin1String("escape"))
            editortest::pressKey(field, Qt::Key_Escape);
        else if (leaveBy == QLatin1String("click"))
            QTest::mouseClick(editortest::child<QLineEdit>(editor, QStringLiteral("colour:string")), Qt::LeftButton);
        else if (leaveBy == QLatin1String("tab"))
            editortest::child<QLineEdit>(editor, QStringLiteral("colour:string"))->setFocus(Qt::TabFocusReason);
        else
            host.model->setDrawingMode(SelectMode);

        QCOMPARE(QString::fromStdString(function->getFunctionality()), stored);
        // A click or Tab only moves the focus inside the editor, so it stays open after applying
        // the name. Escape and the mode change close it.
        const bool stillOpen = leaveBy == QLatin1String("click") || leaveBy == QLatin1String("tab");
        QCOMPARE(editor->isVisible(), stillOpen);
    }

    void primaryFlowEntriesListTheIncomingFlows()
    {
        Host host;
        Function* convert = host.addFunction(220, 60, "Convert");
        Flow* mains = host.addFlow(host.addFunction(40, 20, "Supply"), convert, "Electrical Energy", "mains");
        Flow* hand = host.addFlow(host.addFunction(40, 160, "Import"), convert, "Human Energy");
        // The second flow is made primary so that the expected index is 1; index 0 could also be a
        // plain default selection.
        convert->setPrimaryInputFlow(hand);

        host.model->editFunction(convert);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QComboBox* field = primaryField(editor);
        QCOMPARE(field->count(), 2);
        QCOMPARE(field->itemText(0), QStringLiteral("Electrical Energy / mains"));
        QCOMPARE(field->itemText(1), QStringLiteral("Human Energy"));
        QCOMPARE(field->currentIndex(), 1);

        // Picks the entry that is not current, so the primary flow must change from hand to mains.
        QVERIFY(editortest::chooseEntry(field, QStringLiteral("Electrical Energy / mains")));
        QCOMPARE(convert->getPrimaryInputFlow(), static_cast<libQuend::Flow*>(mains));
        // Choosing a primary flow must leave the function's name alone, although both are edited
        // in the same widget.
        QCOMPARE(convert->getFunctionality(), std::string("Convert"));
    }

    void primaryFlowEntryLeavesOutWhatTheFlowLacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("entry");
        QTest::newRow("name and description") << "Electrical Energy" << "mains" << "Electrical Energy / mains";
        QTest::newRow("no description: the name alone") << "Electrical Energy" << "" << "Electrical Energy";
        QTest::newRow("no name: the description alone") << "" << "mains" << "mains";
        // The placeholder exists only in the list. The checks at the end of the test confirm that
        // the flow's name and description are still empty after it is chosen.
        QTest::newRow("neither") << "" << "" << "(unnamed flow)";
    }
    void primaryFlowEntryLeavesOutWhatTheFlowLacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, entry);
        Host host;
        Function* convert = host.addFunction(220, 60, "Convert");
        Flow* flow = host.addFlow(host.addFunction(40, 20, "Supply"), convert, name.toStdString(),
                                  description.toStdString());
        // A second input with a text unlike any tested entry, "Human Energy" with "by hand", gives
        // the list a real choice.
        host.addFlow(host.addFunction(40, 160, "Import"), convert, "Human Energy", "by hand");
        // Starts with no primary flow, so finding the flow there afterwards proves that the choice
        // was stored.
        convert->setPrimaryInputFlow(nullptr);

        host.model->editFunction(convert);
        QComboBox* field = primaryField(host.openEditor<FunctionEditWidget>());
        QCOMPARE(field->itemText(0), entry);
        // Choosing the entry picks the flow; what the flow holds stays as it was.
        QVERIFY(editortest::chooseEntry(field, entry));
        QCOMPARE(convert->getPrimaryInputFlow(), static_cast<libQuend::Flow*>(flow));
        QCOMPARE(QString::fromStdString(flow->getName()), name);
        QCOMPARE(QString::fromStdString(flow->getDescription()), description);
    }

    // The function has a flow, but an outgoing one, which must not be listed. An empty combo box
    // has no current entry, hence index -1.
    void primaryFlowFieldOfAFunctionWithoutInputsIsEmpty()
    {
        Host host;
        Function* function = host.addFunction(220, 60, "Supply");
        host.addFlow(function, host.addFunction(420, 60, "Store"), "Water");
        host.model->editFunction(function);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QCOMPARE(primaryField(editor)->count(), 0);
        QCOMPARE(primaryField(editor)->currentIndex(), -1);
    }

    // Unlike the function's name, the output flow's name keeps the entry's indent: " Human Energy"
    // is stored with its leading space.
    void conversionFieldStoresTheShownText()
    {
        Host host;
        ConversionModel m(host);
        // Sets a type before the edit so that the later check can show that choosing a name
        // changes the name only.
        m.output->setType(libQuend::Material);
        host.model->editFunction(m.convert);
        auto* editor = host.openEditor<FunctionEditWidget>();

        QVERIFY(editortest::chooseEntry(conversionField(editor), QStringLiteral(" Human Energy")));
        QCOMPARE(m.output->getName(), std::string(" Human Energy"));
        QCOMPARE(m.output->getType(), libQuend::Material);

        editortest::pressKey(nameField(editor), Qt::Key_Escape);
        host.model->editFunction(m.convert);
        auto* reopened = host.openEditor<FunctionEditWidget>();
        // A different widget must come back, so that the current entry is read from the stored
        // flow name and is not a leftover of the first editor.
        QVERIFY(reopened && reopened != editor);
        QCOMPARE(conversionField(reopened)->currentText(), QStringLiteral(" Human Energy"));
    }

    void conversionEntryMatchesTheOutputNameExactly_data()
    {
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("current");
        QTest::newRow("level-0 name stored trimmed") << "Energy" << "Energy";
        QTest::newRow("sub-entry stored with its indent") << " Human Energy" << " Human Energy";
        // The counterpart of the stored indent: "Human Energy" without the leading space matches
        // no entry, so names must not be trimmed when they are written to the flow.
        QTest::newRow("sub-entry stored trimmed finds none") << "Human Energy" << "";
        QTest::newRow("other case finds none") << "energy" << "";
        QTest::newRow("empty name finds none") << "" << "";
    }
    void conversionEntryMatchesTheOutputNameExactly()
    {
        QFETCH(QString, outputName);
        QFETCH(QString, current);
        Host host;
        ConversionModel m(host);
        m.output->setName(outputName.toStdString());
        host.model->editFunction(m.convert);
        auto* editor = host.openEditor<FunctionEditWidget>();
        QCOMPARE(conversionField(editor)->currentText(), current);
        // Checks the index as well as the text, since a combo box can show text without a selected
        // entry. For "energy" the text is empty and the index is -1, so both sides are false.
        QCOMPARE(conversionField(editor)->currentIndex() >= 0, !current.isEmpty());
    }

    // Only keys ending in exactly ":string" get a row. The label is the key without its type,
    // "colour:string" giving "colour:", while the line edit carries the whole key as its object
    // name.
    void stringAttributesGetLabelledRows()
    {
        Host host;
        Function* function = host.addFunction(220, 60, "Supply");
        function->setAttribute("colour:string", "red");
        function->setAttribute("label:string", "A");
        function->setAttribute("note", "kept");
        function->setAttribute("weight:float", "2.5");
        function->setAttribute("size:String", "big");

        host.model->editFunction(function);
        auto* editor = host.openEditor<FunctionEditWidget>();
        // This pointer is used again after the name change at the end, so a refill must keep the
        // same layout object and replace only its contents.
        auto* layout = qobject_cast<QGridLayout*>(editor->layout());
        QVERIFY(layout);
        QCOMPARE(textAt(layout, 3, 0), QStringLiteral("colour:"));
        QCOMPARE(textAt(layout, 3, 1), QStringLiteral("red"));
        QCOMPARE(textAt(layout, 4, 0), QStringLiteral("label:"));
        QCOMPARE(textAt(layout, 4, 1), QStringLiteral("A"));
        // One key has no type, one has another type and one has "String" with a capital S; none of
        // them may produce a field.
        for (const char* other : {"note", "size:String", "weight:float"})
            QVERIFY2(!editor->findChild<QLineEdit*>(QString::fromLatin1(other)), other);

        auto* colour = editortest::child<QLineEdit>(editor, QStringLiteral("colour:string"));
        editortest::clearField(colour);
        // No Return or focus change follows: the attribute is written as the text changes, so it
        // reads "b" now and "blue" after the next three letters.
        editortest::typeText(colour, QStringLiteral("b"));
        QCOMPARE(function->getAttributes().at("colour:string"), std::string("b"));
        editortest::typeText(colour, QStringLiteral("lue"));
        QCOMPARE(function->getAttributes().at("colour:string"), std::string("blue"));
        QCOMPARE(function->getAttributes().at("label:string"), std::string("A"));
        QCOMPARE(function->getAttributes().at("weight:float"), std::string("2.5"));

        // A refill after a name change keeps one field per attribute.
        QVERIFY(editortest::chooseEntry(nameField(editor), QStringLiteral("Convert")));
        // The search is by object name among the editor's children, so a field left over from
        // before the refill would make the count 2.
        QCOMPARE(editor->findChildren<QLineEdit*>(QStringLiteral("colour:string")).size(), 1);
        QCOMPARE(textAt(layout, 3, 1), QStringLiteral("blue"));
    }

    // Regression: one row stood for several attributes, and an editor bound to another
    // function kept the rows, values and keys of the first.
    void everyStringAttributeGetsItsOwnRow_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("a string and a double") << QStringList{"efficiency:string", "mass:double"}
                                               << QStringList{"efficiency:"};
        QTest::newRow("strings around other types")
            << QStringList{"colour:string", "mass:double", "note", "owner:string", "weight:float"}
            << QStringList{"colour:", "owner:"};
        QTest::newRow("only other types") << QStringList{"mass:double", "size:String"} << QStringList{};
    }

    void everyStringAttributeGetsItsOwnRow()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, labels);
        Host host;
        Function* first = host.addFunction(40, 60, "Supply");
        Function* second = host.addFunction(300, 60, "Store");
        for (const QString& key : keys) {
            // The value names both its owner and its key, for example "first colour:string", so a
            // row showing the wrong function or the wrong attribute is caught by its text.
            first->setAttribute(key.toStdString(), "first " + key.toStdString());
            second->setAttribute(key.toStdString(), "second " + key.toStdString());
        }
        host.model->editFunction(first);
        auto* editor = host.openEditor<FunctionEditWidget>();
        auto* layout = qobject_cast<QGridLayout*>(editor->layout());

        // Binds the open editor to first again and then to second. The second pass is where rows,
        // values or keys left from first would show up.
        for (Function* function : {first, second}) {
            editor->setFunction(function);
            const QString owner = function == first ? QStringLiteral("first ") : QStringLiteral("second ");
            QStringList shown;
            // QGridLayout does not reduce rowCount() when widgets are removed, so rows emptied by
            // a refill are still visited and have to be skipped.
            for (int row = FunctionEditWidget::FirstAttributeRow; row < layout->rowCount(); ++row) {
                if (textAt(layout, row, 0) == QStringLiteral("<none>"))
                    continue;
                shown << textAt(layout, row, 0);
                // Rebuilds the key from the label: "owner:" loses its colon and gains ":string",
                // so the expected value in the second pass is "second owner:string".
                const QString key = textAt(layout, row, 0).chopped(1) + QStringLiteral(":string");
                QCOMPARE(textAt(layout, row, 1), owner + key);
            }
            QCOMPARE(shown, labels);
            // Counts fields over all keys, including those that should have none. For the five
            // keys of the mixed row only colour and owner may add one each, which gives 2 and
            // equals the number of labels.
            int fields = 0;
            for (const QString& key : keys)
                fields += int(editor->findChildren<QLineEdit*>(key).size());
            QCOMPARE(fields, labels.size());
        }

        // With only other types there is no line edit to type into. The typing below takes the
        // first key, so a row that expects labels must list a ":string" key first.
        if (labels.isEmpty())
            return;
        auto* field = editortest::child<QLineEdit>(editor, keys.first());
        editortest::typeText(field, QStringLiteral("!"));
        // The loop left the editor bound to second, so the "!" must be added there, while first
        // keeps its value. An edit field still tied to the earlier function would fail here.
        QCOMPARE(second->getAttributes().at(keys.first().toStdString()), "second " + keys.first().toStdString() + "!");
        QCOMPARE(first->getAttributes().at(keys.first().toStdString()), "first " + keys.first().toStdString());
    }

    void frameSitsUnderTheFunctionAndReturnsAfterANameChange()
    {
        Host host;
        ConversionModel m(host);
        host.model->editFunction(m.convert);
        auto* editor = host.openEditor<FunctionEditWidget>();
        // Takes the corner from the rectangle rounded to whole pixels. QRect::bottomLeft() lies on
        // the last pixel row, top + height - 1, so the expected position depends on using the
        // integer rectangle.
        const QPoint corner = host.canvasPoint(QPointF(m.convert->sceneBoundingRect().toRect().bottomLeft()));
        QCOMPARE(editor->pos(), corner);

        // Moves the editor away first; without this the last check would pass even if a name
        // change never placed the editor again.
        editor->move(corner + QPoint(90, 120));
        QVERIFY(editortest::chooseEntry(nameField(editor), QStringLiteral("  Divide")));
        QCOMPARE(editor->pos(), corner);
    }
};

// Supplies main() with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFunctionEditWidget)
#include "tst_functioneditwidget.moc"
