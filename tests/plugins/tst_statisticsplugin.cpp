// The sample statistics plugin, loaded through the real loader into a model whose host
// services belong to a plain main window.
#include "plugins/guiinterface.h"

#include "plugintestsupport.h"

#include <libQuend/event.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/gui/menu.h>
#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>

#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// Loading and unloading both name the plugin by this path, so addPlugin and removePlugin must be
// given the same string.
const char* const PluginPath = VELMORA_STATISTICS_PLUGIN;

// One flow of a test model: its kind and the indices of its functions (-1: a free end).
struct FlowSpec
{
    // Holds a libQuend::FlowType as a plain int, which buildModel casts back.
    int type;
    int from;
    int to;
};

} // namespace

// Lets a list of flows be stored in a QVariant, which is how a test data column carries its
// values. The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<FlowSpec>)

class MenuWindow : public QMainWindow
{
    Q_OBJECT

public:
    std::vector<libQuend::Gui::Menu*> menus;

    // Each call replaces the previous list. A null list means there are no menus left and empties
    // the copy. Only the pointers are copied; the menus themselves are not owned here.
    void recreatePluginMenu(std::vector<libQuend::Gui::Menu*>* list) { menus = list ? *list : decltype(menus)(); }
    GuiInterface::MenuRebuild menuRebuild()
    {
        return [this](std::vector<libQuend::Gui::Menu*>* list) { recreatePluginMenu(list); };
    }
};

class TestStatisticsPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuOffersItsEntries();
    void windowCountsTheModel_data();
    void windowCountsTheModel();
    void refreshButtonRecounts();
    void drawingModeEventsAreLogged();
    void showingAgainKeepsOneWindow();
    void reportPageShowsTheModel();
    void summaryBox();
    void saveReport_data();
    void saveReport();
    void unloadGivesEverythingBack();
    void mainWindowClosedBeforeUnload();

private:
    void runEntry(const QString& label);
    QDockWidget* dock() const;
    QStringList listRows() const;
    void buildModel(int functions, const QList<FlowSpec>& flows);

    std::unique_ptr<MenuWindow> m_window;
    std::unique_ptr<GuiInterface> m_gui;
    std::unique_ptr<libQuend::FunctionalModel> m_model;
    // Filled by buildModel in creation order, so a position in this vector is the index that a
    // FlowSpec refers to. The model owns the functions.
    std::vector<libQuend::Function*> m_functions;
};

// Builds a fresh host before each test and each data row, so counts and event numbers start over.
// The order is forced by the constructors: the interface needs the window, the model needs the
// interface, and the plugin is loaded into the finished model.
void TestStatisticsPlugin::init()
{
    m_window = std::make_unique<MenuWindow>();
    m_window->resize(800, 600);
    m_window->show();
    m_gui = std::make_unique<GuiInterface>(m_window.get(), m_window->menuRebuild());
    m_model = std::make_unique<libQuend::FunctionalModel>(500.0f, 500.0f, m_gui.get());
    // The functions of the previous test were freed with its model, so the old pointers must not
    // stay around to be indexed.
    m_functions.clear();
    QVERIFY2(m_model->getPluginManager()->addPlugin(PluginPath, m_model.get()),
             m_model->getPluginManager()->getLastError().c_str());
}

void TestStatisticsPlugin::cleanup()
{
    // Model first: unloading gives the plugin's windows back while the main window exists.
    m_model.reset();
    // Resetting an empty pointer does nothing, so this also works after the test that has already
    // destroyed the main window.
    m_window.reset();
    m_gui.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Plays the part of a user choosing a menu entry, searching the menus last handed to the main
// window. The callable runs directly, so for an entry that opens a modal dialog the answer has to
// be arranged before this is called.
void TestStatisticsPlugin::runEntry(const QString& label)
{
    for (const libQuend::Gui::Menu* menu : m_window->menus)
        for (const auto& [text, callable] : menu->getItems())
            if (QString::fromStdString(text) == label) {
                callable->call();
                return;
            }
    // This marks the test as failed but returns only from this helper; the calling test carries
    // on.
    QFAIL(qPrintable("no menu entry " + label));
}

// Returns null for no dock and also for more than one, so a check for non-null proves that there
// is exactly one.
QDockWidget* TestStatisticsPlugin::dock() const
{
    const QList<QDockWidget*> docks = m_window->findChildren<QDockWidget*>();
    return docks.size() == 1 ? docks.first() : nullptr;
}

// Gives an empty list when there is no dock or no list in it. Callers that want just the first row
// use value(0), which then yields an empty string instead of reading out of range.
QStringList TestStatisticsPlugin::listRows() const
{
    QStringList rows;
    if (QDockWidget* d = dock())
        if (auto* list = d->findChild<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
    return rows;
}

void TestStatisticsPlugin::buildModel(int functions, const QList<FlowSpec>& flows)
{
    for (int i = 0; i < functions; ++i) {
        // The functions stand in a row 150 apart: three of them get x = 20, 170 and 320, inside
        // the 500 wide model.
        libQuend::Function* function = m_model->addFunction(libQuend::Point(20.0f + 150.0f * i, 100.0f));
        QVERIFY(function);
        function->setFunctionality(i % 2 ? "Convert" : "Store");
        m_functions.push_back(function);
    }
    for (const FlowSpec& spec : flows) {
        const auto type = static_cast<libQuend::FlowType>(spec.type);
        libQuend::Flow* flow = nullptr;
        // An index of -1 becomes a point instead of a function. A free target lies at the right, x
        // = 480, and a free source at the left, x = 5. With two free ends the flow runs at y =
        // 400, away from the functions.
        if (spec.from >= 0 && spec.to >= 0)
            flow = m_model->addFlow(type, m_functions[spec.from], m_functions[spec.to]);
        else if (spec.from >= 0)
            flow = m_model->addFlow(type, m_functions[spec.from], libQuend::Point(480.0f, 300.0f));
        else if (spec.to >= 0)
            flow = m_model->addFlow(type, libQuend::Point(5.0f, 300.0f), m_functions[spec.to]);
        else
            flow = m_model->addFlow(type, libQuend::Point(5.0f, 400.0f), libQuend::Point(100.0f, 400.0f));
        QVERIFY(flow);
    }
}

void TestStatisticsPlugin::menuOffersItsEntries()
{
    QCOMPARE(m_window->menus.size(), std::size_t(1));
    const libQuend::Gui::Menu* menu = m_window->menus.front();
    QCOMPARE(QString::fromStdString(menu->getName()), QStringLiteral("Statistics"));
    QStringList labels;
    for (const auto& item : menu->getItems())
        labels << QString::fromStdString(item.first);
    QCOMPARE(labels, QStringList({"Show Statistics", "Summary...", "Save Report..."}));
    // Nothing is shown until asked for.
    QCOMPARE(dock(), nullptr);
}

void TestStatisticsPlugin::windowCountsTheModel_data()
{
    QTest::addColumn<int>("functions");
    QTest::addColumn<QList<FlowSpec>>("flows");
    QTest::addColumn<QStringList>("rows");

    // Builds the ten rows in the order the window shows them. The text box row is fixed at 0
    // because buildModel adds none.
    const auto rows = [](int functions, int unconnected, int flows, int energy, int material, int signal,
                         int untyped, int in, int out) {
        return QStringList{
            QString("Functions: %1").arg(functions), QString("    unconnected: %1").arg(unconnected),
            QString("Flows: %1").arg(flows), QString("    energy: %1").arg(energy),
            QString("    material: %1").arg(material), QString("    signal: %1").arg(signal),
            QString("    untyped: %1").arg(untyped), QString("    into the system: %1").arg(in),
            QString("    out of the system: %1").arg(out), QString("Text boxes: 0")};
    };

    QTest::newRow("empty model") << 0 << QList<FlowSpec>{} << rows(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The four flows touch all three functions and have no free end, so unconnected, into and out
    // of the system are all 0 while each kind counts 1.
    QTest::newRow("one flow of every kind between functions")
        << 3
        << QList<FlowSpec>{{libQuend::Energy, 0, 1}, {libQuend::Material, 1, 2}, {libQuend::Signal, 0, 2},
                           {libQuend::Untyped, 2, 1}}
        << rows(3, 0, 4, 1, 1, 1, 1, 0, 0);
    // Only function 0 has flows, so functions 1 and 2 are unconnected. The first flow enters, the
    // second leaves, and the third has two free ends and counts both ways: 2 in and 2 out from
    // just 3 flows.
    QTest::newRow("flows crossing the system border and an unconnected function")
        << 3
        << QList<FlowSpec>{{libQuend::Energy, -1, 0}, {libQuend::Energy, 0, -1}, {libQuend::Material, -1, -1}}
        << rows(3, 2, 3, 2, 1, 0, 0, 2, 2);
}

void TestStatisticsPlugin::windowCountsTheModel()
{
    QFETCH(int, functions);
    QFETCH(QList<FlowSpec>, flows);
    buildModel(functions, flows);

    runEntry("Show Statistics");
    QVERIFY(dock());
    QCOMPARE(dock()->windowTitle(), QStringLiteral("Model Statistics"));
    QTEST(listRows(), "rows");
}

void TestStatisticsPlugin::refreshButtonRecounts()
{
    buildModel(1, {});
    runEntry("Show Statistics");
    QCOMPARE(listRows().value(0), QStringLiteral("Functions: 1"));

    m_model->addFunction(libQuend::Point(300.0f, 300.0f));
    // The window keeps its old count when the model changes; only the button makes it count again.
    // Without this check the test would also pass for a list that updates itself, and so prove
    // nothing about the button.
    QCOMPARE(listRows().value(0), QStringLiteral("Functions: 1"));

    auto* refresh = dock()->findChild<QPushButton*>();
    QVERIFY(refresh);
    QCOMPARE(refresh->text(), QStringLiteral("Refresh"));
    QVERIFY(QTest::qWaitForWindowExposed(dock()));
    QTRY_VERIFY(refresh->isVisible());
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(listRows().value(0), QStringLiteral("Functions: 2"));
}

void TestStatisticsPlugin::drawingModeEventsAreLogged()
{
    const libQuend::Event event(libQuend::EventDrawingModeChanged, "Drawing Mode Changed");
    // Events before the window opens are kept for it.
    m_model->getPluginManager()->sendEvent(&event);
    runEntry("Show Statistics");
    for (int i = 0; i < 30; ++i)
        m_model->getPluginManager()->sendEvent(&event);

    const QStringList rows = listRows();
    // Ten rows of counts are followed by one row per event: 1 sent before the window opened and 30
    // after. Row 10 is therefore event 1, and the last row, index 40, is event 31.
    QCOMPARE(rows.size(), 10 + 31);
    QCOMPARE(rows.at(10), QStringLiteral("Event 1: Drawing Mode Changed"));
    QCOMPARE(rows.last(), QStringLiteral("Event 31: Drawing Mode Changed"));

    auto* list = dock()->findChild<QListWidget*>();
    QVERIFY(QTest::qWaitForWindowExposed(dock()));
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // With 41 rows the list overflows, so the newest event is visible only if the list follows its
    // end.
    QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(list->count() - 1))));
}

void TestStatisticsPlugin::showingAgainKeepsOneWindow()
{
    runEntry("Show Statistics");
    QPointer<QDockWidget> first = dock();
    QVERIFY(first);
    first->close();

    runEntry("Show Statistics");
    // Checked without waiting: the old dock must be gone by the time the entry returns. If it
    // lingered, dock() would find two and return null.
    QVERIFY(first.isNull());
    QVERIFY(dock());
    QVERIFY(dock()->isVisible());
}

void TestStatisticsPlugin::reportPageShowsTheModel()
{
    buildModel(2, {{libQuend::Energy, 0, 1}});
    // The name mixes non-ASCII letters with characters that have a meaning in HTML. It reads back
    // unchanged as plain text only if the page was both encoded and escaped correctly.
    m_functions[0]->setFunctionality("Größe & <Maß>");
    runEntry("Show Statistics");

    auto* view = dock()->findChild<QWebEngineView*>();
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Model statistics"), 30000);
    // The page answers later; answers may still arrive after this test has returned.
    auto text = std::make_shared<QString>();
    // The page text comes through a callback, so each attempt sends a new request and then looks
    // at what an earlier one has delivered. The first attempt normally sees an empty string, and
    // repeating is what makes the check succeed.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            view->page()->toPlainText([text](const QString& plain) { *text = plain; });
            return text->contains("Größe & <Maß>");
        }(),
        30000);
    QVERIFY(text->contains("2 functions, 1 flow, 0 text boxes"));
}

void TestStatisticsPlugin::summaryBox()
{
    buildModel(2, {{libQuend::Signal, 0, 1}});
    QString title;
    QString text;
    // The answer is set up before the entry runs, because runEntry doesn't return until the box is
    // closed. Title and text are kept and compared afterwards; if no box had appeared they would
    // still be empty and the comparisons would fail.
    PluginTest::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    runEntry("Summary...");
    QCOMPARE(title, QStringLiteral("Model Statistics"));
    QVERIFY(text.startsWith("Functions: 2\n"));
    QVERIFY(text.contains("    signal: 1\n"));
}

void TestStatisticsPlugin::saveReport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("a name without a suffix gets .html") << "report" << "report.html";
    QTest::newRow("a name with a suffix is kept") << "report.htm" << "report.htm";
    // An empty typed name makes the test reject the dialog instead of filling it in.
    QTest::newRow("cancel writes nothing") << "" << "";
}

void TestStatisticsPlugin::saveReport()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);

    buildModel(1, {});
    m_functions[0]->setFunctionality("Separate <solids>");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString caption;
    PluginTest::answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(dir.path());
        // This is the object name of the line edit in Qt's own file dialog. A native dialog has no
        // such child, so the test depends on the Qt one being used.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        // The method is protected in QFileDialog but public in QDialog. Being virtual, the call
        // still reaches the file dialog's version, which takes over the typed name.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
    });
    runEntry("Save Report...");

    QCOMPARE(caption, QStringLiteral("Save Statistics Report"));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    if (written.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    // Comparing the whole listing also shows that no second file, such as one under the name
    // without a suffix, was left behind.
    QCOMPARE(files, QStringList{written});
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    // The angle brackets in the function's name must arrive escaped, or a browser would take them
    // for a tag and not show the word.
    QVERIFY(html.contains("Separate &lt;solids&gt;"));
}

void TestStatisticsPlugin::unloadGivesEverythingBack()
{
    runEntry("Show Statistics");
    QVERIFY(dock());
    QVERIFY(m_model->getPluginManager()->removePlugin(PluginPath));
    // The dock must be gone as soon as removePlugin returns. The two checks after it cover both
    // sides of the menu: the list given to the main window and the one the interface keeps.
    QVERIFY(m_window->findChildren<QDockWidget*>().isEmpty());
    QVERIFY(m_window->menus.empty());
    QVERIFY(m_gui->getMenus().empty());
}

void TestStatisticsPlugin::mainWindowClosedBeforeUnload()
{
    runEntry("Show Statistics");
    // The main window takes the plugin's dock with it; the plugin gives its objects back
    // later, when it is unloaded.
    m_window.reset();
    // The model and the interface are still alive here, so the plugin can hand its objects back
    // although their Qt widgets no longer exist.
    QVERIFY(m_model->getPluginManager()->removePlugin(PluginPath));
    QVERIFY(m_gui->getMenus().empty());
}

VELMORA_PLUGINS_TEST_MAIN(TestStatisticsPlugin)
#include "tst_statisticsplugin.moc"
