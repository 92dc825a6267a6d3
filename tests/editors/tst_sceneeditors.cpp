/*
 * Checks which editor the scene opens, swaps and closes as elements are edited, hit by a point,
 * removed or left by a change of drawing mode. The tests build a SceneFixture, ask its model for
 * an edit and read the outcome back from the host's open editors, so expected and actual results
 * are both an Element; the last test uses a bare model without a view instead. Closing and
 * destroying an editor are separate steps, so tests that expect destruction flush pending
 * deletions first.
 */
#include "editortest.h"

#include "editors/floweditwidget.h"
#include "editors/functioneditwidget.h"
#include "editors/textboxeditwidget.h"

#include <QtTest>

using editortest::Host;

namespace {

// None serves both as a request to edit nothing and as the answer that no editor is open.
enum class Element { None, Function, Flow, TextBox };

// A function, a flow out of it to another function, and a text box lying over the first
// function's lower half.
struct SceneFixture
{
    SceneFixture()
    {
        supply = host.addFunction(60, 60, "Supply");
        store = host.addFunction(360, 60, "Store");
        flow = host.addFlow(supply, store, "Water");
        // This box and the supply function both cover the point (75, 90), which is what puts the
        // order of preference between them to the test.
        note = host.model->addTextBox(QPointF(70, 80));
        // Far enough below the functions that (70, 370) hits this box alone. It is the box that
        // Element::TextBox stands for in item(), edit() and editedElement().
        lonelyNote = host.model->addTextBox(QPointF(60, 360));
    }

    QGraphicsItem* item(Element element) const
    {
        switch (element) {
        case Element::Function:
            return supply;
        case Element::Flow:
            return flow;
        case Element::TextBox:
            return lonelyNote;
        case Element::None:
            break;
        }
        return nullptr;
    }

    void edit(Element element) const
    {
        switch (element) {
        case Element::Function:
            host.model->editFunction(supply);
            break;
        case Element::Flow:
            host.model->editFlow(flow);
            break;
        case Element::TextBox:
            host.model->editTextBox(lonelyNote);
            break;
        case Element::None:
            // A null function stands for editing nothing: an open editor is expected to close and
            // no new one to appear.
            host.model->editFunction(nullptr);
            break;
        }
    }

    // The element the open editor edits, None when no editor is open.
    Element editedElement() const
    {
        const QList<EditorWidget*> open = host.openEditors();
        // Element(-1) equals no named value. Two editors at once, an editor of another type or one
        // on the wrong item therefore fail the comparison instead of passing for an expected
        // element.
        if (open.size() != 1)
            return open.isEmpty() ? Element::None : Element(-1);
        const EditorWidget* editor = open.first();
        if (auto* functionEditor = qobject_cast<const FunctionEditWidget*>(editor))
            return functionEditor->getFunction() == supply ? Element::Function : Element(-1);
        if (auto* flowEditor = qobject_cast<const FlowEditWidget*>(editor))
            return flowEditor->getFlow() == flow ? Element::Flow : Element(-1);
        if (auto* boxEditor = qobject_cast<const TextBoxEditWidget*>(editor))
            return boxEditor->getTextBox() == lonelyNote ? Element::TextBox : Element(-1);
        return Element(-1);
    }

    Host host;
    Function* supply = nullptr;
    Function* store = nullptr;
    Flow* flow = nullptr;
    TextBox* note = nullptr;
    TextBox* lonelyNote = nullptr;
};

} // namespace

// Lets a data column hold an Element. The macro specialises a template of the global namespace, so
// it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Element)

class TestSceneEditors : public QObject
{
    Q_OBJECT

private slots:
    // A default QSettings, as used in cleanup, finds its store through the application's names, so
    // this has to run before the first test.
    void initTestCase() { editortest::nameApplication(); }
    void cleanup()
    {
        // Deletions run before the check below, because a widget still waiting for its deletion
        // would count as left over.
        editortest::flushDeletions();
        QSettings().clear();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void editSlotsOpenTheMatchingEditor_data()
    {
        QTest::addColumn<Element>("element");
        QTest::addColumn<int>("type");
        QTest::newRow("function") << Element::Function << int(EditorFunction);
        QTest::newRow("flow") << Element::Flow << int(EditorFlow);
        QTest::newRow("text box") << Element::TextBox << int(EditorTextBox);
    }
    void editSlotsOpenTheMatchingEditor()
    {
        QFETCH(Element, element);
        QFETCH(int, type);
        SceneFixture f;
        f.edit(element);
        // A match here proves that exactly one editor is open, so taking the first one below
        // cannot hit an empty list.
        QCOMPARE(f.editedElement(), element);
        EditorWidget* editor = f.host.openEditors().first();
        QCOMPARE(int(editor->getEditorType()), type);
        QCOMPARE(editor->getEditedItem(), f.item(element));
        QCOMPARE(editor->parentWidget(), f.host.canvas);
    }

    void openingOneEditorClosesTheOther_data()
    {
        QTest::addColumn<Element>("first");
        QTest::addColumn<Element>("second");
        QTest::newRow("function, then flow") << Element::Function << Element::Flow;
        QTest::newRow("flow, then text box") << Element::Flow << Element::TextBox;
        QTest::newRow("text box, then function") << Element::TextBox << Element::Function;
        QTest::newRow("function, then the same function") << Element::Function << Element::Function;
        QTest::newRow("flow, then nothing") << Element::Flow << Element::None;
    }
    void openingOneEditorClosesTheOther()
    {
        QFETCH(Element, first);
        QFETCH(Element, second);
        SceneFixture f;
        f.edit(first);
        // value(0) gives a null pointer for an empty list, which the next line reports as a
        // failure instead of a crash.
        QPointer<EditorWidget> firstEditor = f.host.openEditors().value(0);
        QVERIFY(firstEditor);

        f.edit(second);
        QCOMPARE(f.editedElement(), second);
        editortest::flushDeletions();
        // This holds for the row with the same function twice as well: a second edit builds a new
        // editor and does not reuse the first.
        QVERIFY(firstEditor.isNull());
        // findChildren also counts hidden children, so an editor that was closed but not destroyed
        // would show up here.
        QCOMPARE(f.host.canvas->findChildren<EditorWidget*>().size(), second == Element::None ? 0 : 1);
    }

    void editAtPointPrefersFunctionThenFlowThenTextBox_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<Element>("element");
        QTest::newRow("function under a text box") << QPointF(75, 90) << Element::Function;
        QTest::newRow("flow between the functions") << QPointF(250, 80) << Element::Flow;
        QTest::newRow("text box alone") << QPointF(70, 370) << Element::TextBox;
        QTest::newRow("empty workspace") << QPointF(450, 450) << Element::None;
    }
    void editAtPointPrefersFunctionThenFlowThenTextBox()
    {
        QFETCH(QPointF, point);
        QFETCH(Element, element);
        SceneFixture f;
        // Starting with an open editor gives the empty workspace row its meaning: a point that
        // hits nothing must close what was open.
        f.host.model->editFlow(f.flow);
        f.host.model->editAtPoint(point);
        QCOMPARE(f.editedElement(), element);
    }

    void sceneClosesTheEditorWhenItsElementGoes_data()
    {
        QTest::addColumn<Element>("element");
        QTest::newRow("function") << Element::Function;
        QTest::newRow("flow") << Element::Flow;
        QTest::newRow("text box") << Element::TextBox;
    }
    void sceneClosesTheEditorWhenItsElementGoes()
    {
        QFETCH(Element, element);
        SceneFixture f;
        f.edit(element);
        QPointer<EditorWidget> editor = f.host.openEditors().value(0);
        f.host.model->removeGenericItem(f.item(element));
        // The editor hides at once but is destroyed later, so the pointer can still be followed
        // here and must be null after the flush.
        QVERIFY(!editor->isVisible());
        editortest::flushDeletions();
        QVERIFY(editor.isNull());
    }

    void changingTheDrawingModeClosesTheEditor()
    {
        SceneFixture f;
        f.edit(Element::Flow);
        f.host.model->setDrawingMode(FlowMode);
        QCOMPARE(f.editedElement(), Element::None);
    }

    void changesStayAfterTheEditorCloses()
    {
        SceneFixture f;
        f.edit(Element::Flow);
        auto* editor = f.host.openEditor<FlowEditWidget>();
        // The leading space is the indentation of a level 1 entry in the list; the stored name
        // checked below has lost it.
        QVERIFY(editortest::chooseEntry(editortest::child<QComboBox>(editor, QStringLiteral("comboFlowType")),
                                        QStringLiteral(" Electrical Energy")));
        f.host.model->setDrawingMode(SelectMode);
        editortest::flushDeletions();
        QCOMPARE(f.flow->getName(), std::string("Electrical Energy"));
        // The kind follows from the chosen name: "Electrical Energy" makes the flow an energy
        // flow.
        QCOMPARE(f.flow->getType(), libQuend::Energy);
    }

    void aModelWithoutAViewOpensNoEditor()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* function = model.addFunction(libQuend::Point(100, 100));
        model.editFunction(function);
        // The point is aimed at the function placed at (100, 100), so both ways of asking for an
        // editor are tried. Without a view to act as parent, an editor opened here would be a
        // top-level widget and fail the check.
        model.editAtPoint(QPointF(110, 110));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

QTEST_MAIN(TestSceneEditors)
#include "tst_sceneeditors.moc"
