// Opens each property editor on a small model and saves a picture of the window for each:
//   editor_showcase <folder>
// Run it under xvfb-run (or any display) to look at the editors as a person sees them.

#include "editors/editoropener.h"
#include "editors/floweditwidget.h"
#include "editors/functioneditwidget.h"
#include "editors/textboxeditwidget.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QWidget>

#include <functional>

namespace {

// The spot must have room for a function, because the result is used at once without a null check.
// The callers keep to one row, at x 40, 260 and 500.
Function* placeFunction(FunctionalModel* model, float x, float y, const char* functionality)
{
    Function* function = model->addFunction(libQuend::Point(x, y));
    function->setFunctionality(functionality);
    return function;
}

bool savePicture(QWidget* window, const QString& path)
{
    // Two passes: items that size themselves while painting settle in the first.
    for (int pass = 0; pass < 2; ++pass) {
        window->repaint();
        QCoreApplication::processEvents();
    }
    // QPixmap::save() takes the image format from the file suffix and returns false when it cannot
    // write, which the callers count as a failure.
    return window->grab().save(path);
}

} // namespace

// Exit status: 2 for a wrong argument count, 1 when the folder cannot be made or a picture cannot
// be written, otherwise 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: editor_showcase <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates missing parent folders. A folder that exists is used as it is.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "cannot make " << folder.path() << "\n";
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Editors"));
    auto* canvas = new Canvas(&window);
    auto* model = new FunctionalModel(canvas, nullptr);
    EditorOpener::install(model);
    canvas->setScene(model);
    canvas->setGeometry(0, 0, 760, 520);
    window.resize(760, 520);

    Function* supply = placeFunction(model, 40, 60, "Supply");
    Function* convert = placeFunction(model, 260, 60, "Convert");
    Function* rotate = placeFunction(model, 500, 60, "Rotate");
    // Attribute keys have the form name:type. Giving them to this function and none to "Supply"
    // makes the two function pictures differ in their attribute fields.
    convert->setAttribute("colour:string", "steel");
    convert->setAttribute("mass:float", "1.2");
    Flow* mains = model->addFlow(libQuend::Energy, supply, convert);
    mains->setName("Electrical Energy");
    mains->setDescription("mains");
    mains->setAttribute("supply:string", "230 V");
    mains->setDisplayText(true);
    convert->setPrimaryInputFlow(mains);
    Flow* shaft = model->addFlow(libQuend::Energy, convert, rotate);
    // The leading space is the indent of an entry one level down in the flow vocabulary.
    shaft->setName(" Mechanical Energy");
    TextBox* note = model->addTextBox(QPointF(60, 260));
    note->setHtmlText("<b>Grinder</b> prototype, <i>rev. 2</i>");
    model->sync();

    window.show();
    // The editors' blue belongs to the active window; wait for the window system to make it so.
    window.activateWindow();
    QElapsedTimer waiting;
    waiting.start();
    // The wait is bounded to about three seconds, because some displays never activate a window.
    // Running out of time gives a warning and does not affect the exit status.
    while (!window.isActiveWindow() && waiting.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.isActiveWindow())
        err << "the window did not become active: the editors show their inactive colours\n";

    // The lambdas capture the local pointers by reference, so the list must not outlive this
    // function's variables.
    const QList<std::pair<QString, std::function<void()>>> shots{
        {QStringLiteral("function.png"), [&] { model->editFunction(convert); }},
        {QStringLiteral("function-plain.png"), [&] { model->editFunction(supply); }},
        {QStringLiteral("flow.png"), [&] { model->editFlow(mains); }},
        {QStringLiteral("textbox.png"), [&] { model->editTextBox(note); }},
    };
    int failures = 0;
    for (const auto& [file, open] : shots) {
        open();
        // A picture that cannot be written is counted and the loop goes on, so one run reports
        // each failing file.
        if (!savePicture(&window, folder.filePath(file))) {
            err << "cannot write " << folder.filePath(file) << "\n";
            ++failures;
        }
    }
    // The flow vocabulary as its drop-down list shows it, indented by level.
    model->editFlow(shaft);
    if (auto* field = canvas->findChild<QComboBox*>(QStringLiteral("comboFlowType"))) {
        field->showPopup();
        // The drop-down is a top-level window of its own and would be absent from a picture of the
        // main window, so its own window is grabbed while it is open.
        QWidget* list = field->view()->window();
        if (!savePicture(list, folder.filePath(QStringLiteral("flow-list.png"))))
            ++failures;
        field->hidePopup();
    }
    model->editFunction(nullptr);
    return failures == 0 ? 0 : 1;
}
