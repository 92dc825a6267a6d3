/*
 * Answers a model's edit request by casting the item to its concrete type, building the matching
 * editor on the model's canvas and tying the editor's closing to the model's recording of the
 * session.
 */
#include "editors/editoropener.h"

#include "editors/floweditwidget.h"
#include "editors/functioneditwidget.h"
#include "editors/textboxeditwidget.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

EditorOpener* EditorOpener::install(FunctionalModel* model)
{
    return new EditorOpener(model);
}

EditorOpener::EditorOpener(FunctionalModel* model)
    : QObject(model)
    , m_model(model)
{
    connect(model, &FunctionalModel::editRequested, this, &EditorOpener::open);
}

void EditorOpener::open(QGraphicsItem* item)
{
    // Without a canvas there is no view to hold the editor, so the request is dropped.
    Canvas* canvas = m_model->getCanvas();
    if (!item || !canvas)
        return;
    EditorWidget* editor = nullptr;
    EditKind kind = EditKind::Edit;
    if (auto* function = dynamic_cast<Function*>(item)) {
        auto* functionEditor = new FunctionEditWidget(canvas, nullptr);
        functionEditor->setFunction(function);
        editor = functionEditor;
        kind = EditKind::EditFunction;
    } else if (auto* flow = dynamic_cast<Flow*>(item)) {
        auto* flowEditor = new FlowEditWidget(canvas, nullptr);
        flowEditor->setFlow(flow);
        editor = flowEditor;
        kind = EditKind::EditFlow;
    } else if (auto* box = dynamic_cast<TextBox*>(item)) {
        auto* boxEditor = new TextBoxEditWidget(canvas, nullptr);
        boxEditor->setTextBox(box);
        editor = boxEditor;
        kind = EditKind::EditTextBox;
    } else {
        return;
    }
    connect(m_model, &FunctionalModel::closeEditWidget, editor, &QWidget::close);
    // recordEditorSession runs here, while connecting, and only what it returns waits for closed.
    // With the model as context, the connection ends if the model is destroyed first.
    connect(editor, &EditorWidget::closed, m_model, m_model->recordEditorSession(editor, kind));
}
