/*
 * Checks how the application object starts up: which file it takes from the command line, which
 * windows it opens, and which settings it fills in. The window tests build a command line, then
 * the application on top of it, create the main window and let the start-up timer run out before
 * they collect the window titles. File open events are sent before or after that timer, which
 * decides whether the default window is replaced or joined by another. The settings store and a
 * folder with two small model files are shared by the tests, and the store is cleared before each
 * one.
 */
#include "app/velmoraapp.h"
#include "app/velmorawindow.h"
#include "support/velmorawindows.h"

#include <QFileOpenEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Builds argc/argv for an application object that needs them to outlive it.
class CommandLine
{
public:
    // Fills the storage completely before taking pointers into it, so that no later insertion can
    // disturb them. The list ends with a null pointer that the count leaves out: one argument
    // gives a count of 2 and three pointers.
    explicit CommandLine(const QStringList& arguments)
    {
        m_storage.push_back(QByteArray("velmora"));
        for (const QString& argument : arguments)
            m_storage.push_back(argument.toLocal8Bit());
        for (QByteArray& argument : m_storage)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_storage.size());
    }
    // Returns a reference because a Qt application object keeps referring to the count it was
    // given and may lower it when it removes options of its own.
    int& argc() { return m_argc; }
    char** argv() { return m_argv.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_argv;
    int m_argc = 0;
};

// Hidden windows are left out. The titles are sorted because Qt promises no order for its
// top-level widgets, and they keep the [*] mark, which Qt replaces only on display.
QStringList openWindowTitles()
{
    QStringList titles;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<VelmoraWindow*>(widget); window && window->isVisible())
            titles << window->windowTitle();
    titles.sort();
    return titles;
}

void waitForStartUpTimer(const VelmoraApp& app)
{
    // A timer that has already run out would send no further signal, and the wait below would last
    // its full ten seconds and fail.
    if (!app.startUpTimer().isActive())
        return;
    QSignalSpy fired(&app.startUpTimer(), &QTimer::timeout);
    // Runs the event loop until the timeout signal. QVERIFY returns from this helper only, so
    // after a failure the calling test still continues.
    QVERIFY(fired.wait(10000));
}

} // namespace

// Each case makes its own application object with its own command line.
class TestVelmoraApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come before the first QSettings object, which finds its store by these names. No
        // application object exists at this point.
        VelmoraApp::setIdentity();
        QVERIFY(m_models.isValid());
        // Writes two valid models without any functions. They differ only in file name, which is
        // enough to tell their windows apart by title.
        for (const char* name : {"a.velmora", "b.velmora"}) {
            QFile model(m_models.filePath(QString::fromLatin1(name)));
            QVERIFY(model.open(QIODevice::WriteOnly | QIODevice::Text));
            model.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE velmora>\n"
                        "<velmora version=\"5\">\n    <functionmodel width=\"500\" height=\"500\">\n"
                        "    </functionmodel>\n</velmora>\n");
        }
    }

    void init() { QSettings().clear(); }

    // These lists include the program name in front, unlike those of startUpWindows, where
    // CommandLine adds it.
    void commandLineFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");

        QTest::newRow("program only") << QStringList{"velmora"} << QString();
        QTest::newRow("one file") << QStringList{"velmora", "/m/a.velmora"} << QString("/m/a.velmora");
        QTest::newRow("two files: only the first counts")
            << QStringList{"velmora", "/m/a.velmora", "/m/b.velmora"} << QString("/m/a.velmora");
        QTest::newRow("process serial number is skipped") << QStringList{"velmora", "-psn_0_1234"} << QString();
        QTest::newRow("bare -psn is skipped") << QStringList{"velmora", "-psn"} << QString();
        // Only the argument right after the program name is looked at, so a file behind it isn't
        // found.
        QTest::newRow("-psn before a file hides the file too")
            << QStringList{"velmora", "-psn_0_1", "/m/a.velmora"} << QString();
        QTest::newRow("-PSN in capitals is a file name") << QStringList{"velmora", "-PSN_1"} << QString("-PSN_1");
        QTest::newRow("empty argument is a file name") << QStringList{"velmora", ""} << QString("");
        QTest::newRow("no arguments at all") << QStringList{} << QString();
    }

    void commandLineFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString found = VelmoraApp::commandLineFile(arguments);
        QCOMPARE(found, file);
        // QCOMPARE treats a null and an empty string as equal. This line tells them apart: an
        // empty argument is a file name, while a null result means no file was given.
        QCOMPARE(found.isNull(), file.isNull());
    }

    void startUpWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("titles");

        const QString a = m_models.filePath("a.velmora");
        const QString b = m_models.filePath("b.velmora");
        QTest::newRow("no argument: the default window")
            << QStringList{} << QStringList{"Velmora - Untitled[*]"};
        QTest::newRow("one file: only its window") << QStringList{a} << QStringList{"Velmora - a.velmora[*]"};
        QTest::newRow("-psn argument: the default window")
            << QStringList{"-psn_0_98765"} << QStringList{"Velmora - Untitled[*]"};
        QTest::newRow("two files: only the first")
            << QStringList{a, b} << QStringList{"Velmora - a.velmora[*]"};
    }

    void startUpWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, titles);

        // Declared before the application so that it is destroyed after it, as the application
        // goes on using the count and the pointers.
        CommandLine commandLine(arguments);
        VelmoraApp app(commandLine.argc(), commandLine.argv());
        app.createMainWindow();
        waitForStartUpTimer(app);
        const QStringList shown = openWindowTitles();
        // The windows go while the application still exists, and before the comparison: a failing
        // QCOMPARE returns at once and would leave them behind.
        deleteAllVelmoraWindows();
        QCOMPARE(shown, titles);
    }

    void fileOpenEventBeforeTheTimerReplacesTheDefaultWindow()
    {
        CommandLine commandLine({});
        VelmoraApp app(commandLine.argc(), commandLine.argv());
        app.createMainWindow();
        // The case makes sense only while the timer is still pending. No event loop runs between
        // this check and the event, so the timer can't fire first.
        QVERIFY(app.startUpTimer().isActive());

        QFileOpenEvent event(m_models.filePath("a.velmora"));
        QVERIFY(QCoreApplication::sendEvent(&app, &event));
        waitForStartUpTimer(app);

        const QStringList shown = openWindowTitles();
        deleteAllVelmoraWindows();
        QCOMPARE(shown, QStringList{"Velmora - a.velmora[*]"});
    }

    void fileOpenEventAfterTheTimerAddsAWindow()
    {
        CommandLine commandLine({});
        VelmoraApp app(commandLine.argc(), commandLine.argv());
        app.createMainWindow();
        waitForStartUpTimer(app);
        QCOMPARE(openWindowTitles(), QStringList{"Velmora - Untitled[*]"});

        QFileOpenEvent event(m_models.filePath("b.velmora"));
        // The event is handled before sendEvent returns, so the new window is expected without
        // another wait.
        QVERIFY(QCoreApplication::sendEvent(&app, &event));

        const QStringList shown = openWindowTitles();
        deleteAllVelmoraWindows();
        // The extra parentheses keep the macro from splitting the list at its comma. Untitled
        // comes first because the sort puts capitals before small letters.
        QCOMPARE(shown, (QStringList{"Velmora - Untitled[*]", "Velmora - b.velmora[*]"}));
    }

    // A null string stands for a setting that isn't stored. The two flags say whether the stored
    // model folder and starting model are expected to survive.
    void settingsDefaults_data()
    {
        QTest::addColumn<QString>("storedPlugins");
        QTest::addColumn<QString>("storedModels");
        QTest::addColumn<QString>("storedStart");
        QTest::addColumn<bool>("keepsModels");
        QTest::addColumn<bool>("keepsStart");

        QTest::newRow("empty store gets all three") << QString() << QString() << QString() << false << false;
        QTest::newRow("plugin folder is reset, model folder and starting model survive")
            << "/elsewhere/plugins" << "/home/me/models" << "/home/me/start.velmora" << true << true;
        QTest::newRow("only the missing starting model is written")
            << QString() << "/home/me/models" << QString() << true << false;
    }

    void settingsDefaults()
    {
        QFETCH(QString, storedPlugins);
        QFETCH(QString, storedModels);
        QFETCH(QString, storedStart);
        QFETCH(bool, keepsModels);
        QFETCH(bool, keepsStart);

        // The application object is needed for applicationDirPath(), from which the expected
        // folders are built.
        CommandLine commandLine({});
        VelmoraApp app(commandLine.argc(), commandLine.argv());
        {
            QSettings settings;
            if (!storedPlugins.isNull())
                settings.setValue("pluginDirectory", storedPlugins);
            if (!storedModels.isNull())
                settings.setValue("modelDirectory", storedModels);
            if (!storedStart.isNull())
                settings.setValue("startingModel", storedStart);
        }

        VelmoraApp::writeSettingsDefaults();

        const QString folder = QCoreApplication::applicationDirPath();
        QSettings settings;
        // The plugin folder is expected to be the default whatever was stored. On Windows the
        // separators of both folders become backslashes, while the starting model's path keeps its
        // forward slashes.
        QCOMPARE(settings.value("pluginDirectory").toString(), QDir::toNativeSeparators(folder + "/plugins"));
        QCOMPARE(settings.value("modelDirectory").toString(),
                 keepsModels ? storedModels : QDir::toNativeSeparators(folder + "/models"));
        QCOMPARE(settings.value("startingModel").toString(),
                 keepsStart ? storedStart : folder + "/models/default.velmora");
    }

    void identityIsSetByTheApplicationObject()
    {
        // Blanks the names that initTestCase() set; otherwise the comparisons would pass even if
        // the constructor set nothing.
        QCoreApplication::setApplicationName(QString());
        QCoreApplication::setOrganizationName(QString());
        CommandLine commandLine({});
        VelmoraApp app(commandLine.argc(), commandLine.argv());
        QCOMPARE(QCoreApplication::applicationName(), QString("Velmora"));
        QCOMPARE(QCoreApplication::organizationName(), QString("Tarnwell"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

private:
    // The folder is removed together with the test object, so the model files last through all the
    // tests.
    QTemporaryDir m_models;
};

// Starts the tests without an application object, since Qt allows one at a time and the tests
// create their own.
QTEST_APPLESS_MAIN(TestVelmoraApp)
#include "tst_velmoraapp.moc"
