// Opening, saving and the recent files of a main window.
#include "app/velmorawindow.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"
#include "support/filedialoganswerer.h"
#include "support/modalanswerer.h"
#include "support/modelcomparison.h"

#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with expected text fails in either case.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls a slot by its name. The direct connection runs it to its end before returning, so callers
// can check its effects on the next line. A failed QVERIFY leaves only this helper: the test is
// marked failed but goes on.
void invoke(QObject* window, const char* slot)
{
    QVERIFY(QMetaObject::invokeMethod(window, slot, Qt::DirectConnection));
}

// A model that uses every feature the file carries.
void buildEveryFeature(FunctionalModel* model)
{
    // The order of creation matters to savedModelOpensEqualAndSavesAgainByteIdentical(), which
    // takes the motor as function 1 and the power flow as the first flow.
    Function* source = model->addFunction(libQuend::Point(40, 40));
    Function* motor = model->addFunction(libQuend::Point(300, 40));
    Function* sink = model->addFunction(libQuend::Point(600, 200));
    source->setFunctionality("Import");
    motor->setFunctionality("Convert");
    // Quotes, ampersand and angle brackets must be escaped in XML, and the umlaut checks the
    // encoding.
    sink->setFunctionality("Störe \"quoted\" & <tagged>");
    model->resizeFunction(motor, 120, 60);
    motor->sync();
    // An XML parser turns a raw line break or tab inside an attribute value into a space, so such
    // a text survives only if the writer escapes them.
    source->setAttribute("note:string", "line one\nline two\twith tab");
    source->setAttribute("weight:double", "2.5");

    Flow* power = model->addFlow(libQuend::Energy, source, motor);
    power->setName("Electrical Energy");
    power->setDescription("230 V ~ 50 Hz");
    power->setDisplayText(true);
    power->setTextMovable(true);
    // Both numbers have exact binary fractions, so the position can be compared for equality after
    // reading.
    power->setTextPosition(QPointF(150.5, 12.25));
    Flow* shaft = model->addFlow(libQuend::Material, motor, sink);
    shaft->setName("Solid Material");
    shaft->setManualAdjust(true);
    // This flow starts at a free point and the last one ends at a free point, so flows with one
    // open end are covered beside those joined to a function at both ends.
    Flow* signal = model->addFlow(libQuend::Signal, QPointF(10, 300), sink);
    signal->setName("Discrete Signal");
    signal->setDescription("é ü ß");
    signal->setAttribute("colour:string", "red & blue");
    Flow* waste = model->addFlow(static_cast<libQuend::FlowType>(7), motor, QPointF(700, 400));
    waste->setName("Kind seven");
    // Possible only once the flow exists. The round trip looks it up again by the name "Electrical
    // Energy".
    motor->setPrimaryInputFlow(power);

    TextBox* note = model->addTextBox(QPointF(100, 350));
    // A raw "]]>" would end a CDATA section early, and the tags must come back as text of the note
    // and not as elements of the document.
    note->setHtmlText("<b>Bold</b> text with ]]> inside and <i>markup</i>");
    model->addTextBox(QPointF(400, 420))->setHtmlText("<p>Ünïcödé</p>");
}

} // namespace

// The tests share one temporary folder and one set of settings. Each uses file names of its own or
// removes them first, init() empties the recent files, and cleanup() deletes the windows the tests
// create and never free.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default QSettings finds its store by these two names, so they are set before the first
        // one is made.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        QSettings().setValue("pluginDirectory", QStringLiteral(FIXTURE_PLUGIN_DIR));
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        QSettings settings;
        // Clears the five recent slots, so that a test finds there only what it opened or saved
        // itself.
        for (int i = 1; i <= 5; ++i)
            settings.remove(QStringLiteral("recentfiles.%1").arg(i));
    }

    void cleanup()
    {
        // Deleting one window may take another with it. A QPointer then turns null, and deleting
        // null does nothing.
        QList<QPointer<VelmoraWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<VelmoraWindow*>(w))
                windows << window;
        for (const QPointer<VelmoraWindow>& window : windows)
            delete window.data();
    }

    void savedModelOpensEqualAndSavesAgainByteIdentical()
    {
        auto* first = new VelmoraWindow(nullptr, QString());
        buildEveryFeature(first->getModel());
        first->addPlugin(QStringLiteral(FIXTURE_PLUGIN_DIR "/libvelmora_recorder.so"));
        const QString path = m_dir.filePath("every-feature.velmora");
        // Gives the window its file name, so that fileSave writes there; an unnamed window would
        // ask for a name instead.
        first->setupWindow(path);
        invoke(first, "fileSave");
        QVERIFY(!first->isWindowModified());
        const QByteArray written = contents(path);
        // The head of the file is pinned byte for byte, including the format version, so any
        // change to it shows up here.
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE velmora>\n<velmora version=\"5\">\n"));
        QVERIFY(written.endsWith("</velmora>\n"));

        auto* second = new VelmoraWindow(nullptr, path);
        QCOMPARE(second->currentFileName(), path);
        QVERIFY(!second->isWindowModified());
        FunctionalModel* a = first->getModel();
        FunctionalModel* b = second->getModel();
        // The plugin was added by hand to the first window only.
        QCOMPARE(b->getPluginManager()->getPlugins().size(), std::size_t(1));

        compareModelElements(*a, *b, RouteComparison::Exact);
        // A failed comparison inside the helper returns only from the helper, so the test has to
        // stop itself.
        if (QTest::currentTestFailed())
            return;
        // Function 1 is the motor. value() gives null instead of failing on a short list, and the
        // next line catches that.
        const Function* withPrimary = b->functionItems().value(1);
        QVERIFY(withPrimary && withPrimary->getPrimaryInputFlow());
        QCOMPARE(withPrimary->getPrimaryInputFlow()->getName(), std::string("Electrical Energy"));
        QCOMPARE(b->flowItems().first()->getTextPosition(), a->flowItems().first()->getTextPosition());

        // Saved under a new name, so a save that did nothing leaves no file to compare and cannot
        // pass on the bytes of the first one.
        const QString again = m_dir.filePath("again.velmora");
        second->setupWindow(again);
        invoke(second, "fileSave");
        QCOMPARE(contents(again), written);
    }

    void failedSaveWarnsAndKeepsTheDocumentModified()
    {
        auto* window = new VelmoraWindow(nullptr, QString());
        window->getModel()->addFunction(libQuend::Point(10, 10));
        QVERIFY(window->isWindowModified());
        const QString title = window->windowTitle();
        // A folder where the file should be: nothing can be written there.
        const QString target = m_dir.filePath("taken.velmora");
        QVERIFY(QDir().mkpath(target));
        window->setupWindow(target);
        // Taken after setupWindow(), which may itself change the title, so the later comparison
        // shows only what the failed save did.
        const QString titleBefore = window->windowTitle();

        // Must exist before the save: the slot runs directly, and an unanswered message box would
        // block the test. Each box is recorded as its title, a bar and its text.
        ModalAnswerer answerer(QMessageBox::Ok);
        invoke(window, "fileSave");
        QCOMPARE(answerer.seen().size(), 1);
        // Only the start is compared, since the cause after the line break is worded by the
        // system.
        QVERIFY(answerer.seen().first().startsWith("Velmora|Cannot write file " + target + ":\n"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->windowTitle(), titleBefore);
        Q_UNUSED(title);
    }

    void saveThatRunsOutOfRoomNamesTheCauseAndKeepsTheOldFile()
    {
        const QString path = m_dir.filePath("full.velmora");
        {
            // The block closes the file, and so flushes it, before the window saves to the same
            // path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous contents");
        }
        auto* window = new VelmoraWindow(nullptr, QString());
        // Twenty functions make the document larger than the 1024 bytes allowed below; a model
        // that fits would save without an error.
        for (int i = 0; i < 20; ++i)
            window->getModel()->addFunction(libQuend::Point(10 + 100 * i, 10));
        window->setupWindow(path);

        // A file size limit stands in for a full disk: writing past it fails as ENOSPC does.
        struct rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process. Once it is ignored, the write past the limit
        // returns an error that the save can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = before;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        tight.rlim_cur = 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        ModalAnswerer answerer(QMessageBox::Ok);
        // The limit holds for every file the process writes, so it surrounds the save alone and is
        // lifted before the first check, which could leave the test early.
        invoke(window, "fileSave");
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(answerer.seen().size(), 1);
        // The cause is the system's text for EFBIG, the error of the size limit; a disk that is
        // really full would give another text.
        QCOMPARE(answerer.seen().first(), "Velmora|Cannot write file " + path + ":\nFile too large.");
        QCOMPARE(contents(path), QByteArray("previous contents"));
        QVERIFY(window->isWindowModified());
    }

    void saveReplacesTheFileWholeInsteadOfRewritingItInPlace()
    {
        // A save that writes into the old file can leave it half written; one that writes a new
        // file and renames it over the old one cannot. The rename shows as a new inode.
        const QString path = m_dir.filePath("kept.velmora");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous contents");
        }
        struct stat before {};
        // The system call takes bytes, and encodeName() gives the path in the encoding used for
        // file names.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        auto* window = new VelmoraWindow(nullptr, QString());
        window->getModel()->addFunction(libQuend::Point(10, 10));
        window->setupWindow(path);
        invoke(window, "fileSave");
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // While the new file is being written the old one still exists, so the two cannot share an
        // inode number.
        QVERIFY(before.st_ino != after.st_ino);
        // The new inode alone would not show that the save wrote the model, so the contents are
        // checked too.
        QVERIFY(contents(path).contains("<function "));
    }

    void saveInANewWindowAsksForANameAndCancelChangesNothing()
    {
        auto* window = new VelmoraWindow(nullptr, QString());
        window->getModel()->addFunction(libQuend::Point(10, 10));
        const QString title = window->windowTitle();
        FileDialogAnswerer cancel; // no path: the dialog is cancelled
        invoke(window, "fileSave");
        // Exactly one dialog was shown, recorded as its title, a bar and its filter.
        QCOMPARE(cancel.seen(), QStringList{"Save As|Velmora files (*.velmora)"});
        QCOMPARE(window->currentFileName(), QStringLiteral("Untitled"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->windowTitle(), title);
    }

    // In the last row "pump.VELMORA" does not count as having the suffix, so ".velmora" is added
    // after it.
    void saveAsAddsTheSuffixCaseSensitively_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "pump" << "pump.velmora";
        QTest::newRow("right suffix") << "pump.velmora" << "pump.velmora";
        QTest::newRow("suffix in capitals") << "pump.VELMORA" << "pump.VELMORA.velmora";
    }

    void saveAsAddsTheSuffixCaseSensitively()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        auto* window = new VelmoraWindow(nullptr, QString());
        window->getModel()->addFunction(libQuend::Point(10, 10));
        QSettings().setValue("modelDirectory", m_dir.path());
        // Fresh names, so the dialog never asks about replacing a file.
        QFile::remove(m_dir.filePath(typed));
        // The first two rows both write pump.velmora into the shared folder, so the second would
        // otherwise find the file of the first.
        QFile::remove(m_dir.filePath(written));
        FileDialogAnswerer answerer(m_dir.filePath(typed));
        invoke(window, "fileSaveAs");
        QCOMPARE(answerer.seen(), QStringList{"Save As|Velmora files (*.velmora)"});
        const QString expected = m_dir.filePath(written);
        QVERIFY(QFile::exists(expected));
        // The window keeps the full path, while its title needs to hold only the file name.
        QCOMPARE(window->currentFileName(), expected);
        QVERIFY(!window->isWindowModified());
        QVERIFY(window->windowTitle().contains(QFileInfo(expected).fileName()));
        // Save As lists the file it wrote first among the recent files.
        QCOMPARE(QSettings().value("recentfiles.1").toString(), expected);
    }

    void unreadableFileWarnsAndLeavesAnEmptyUntitledWindow()
    {
        // Made before the window, because the constructor itself reads the file and shows the
        // warning.
        ModalAnswerer answerer(QMessageBox::Ok);
        const QString missing = m_dir.filePath("gone.velmora");
        auto* window = new VelmoraWindow(nullptr, missing);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().startsWith("Velmora|Cannot read file " + missing + ":\n"));
        QCOMPARE(window->currentFileName(), QStringLiteral("Untitled"));
        QVERIFY(window->getModel()->functionItems().isEmpty());
    }

    // What was read stays, but never as that file: a save must not overwrite it with a part.
    void refusedFileStaysUntitledModifiedAndOutOfTheRecentFiles()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        const QString path = QStringLiteral(VELMORA_TEST_DATA "/malformed.velmora");
        auto* window = new VelmoraWindow(nullptr, path);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().startsWith("Velmora|Parse error at line 6"));
        // The one function read before the error is kept.
        QCOMPARE(window->getModel()->functionItems().size(), 1);
        QCOMPARE(window->currentFileName(), QStringLiteral("Untitled"));
        QVERIFY(window->isWindowModified());
        QVERIFY(QSettings().value("recentfiles.1").toString() != path);
        window->setModified(false);
    }

    void recentFilesShiftAndDropTheOldest()
    {
        QStringList paths;
        // Six files for five recent slots, so the oldest, model0, has to drop out. An empty root
        // element is enough for each to open.
        for (int i = 0; i < 6; ++i) {
            paths << m_dir.filePath(QStringLiteral("model%1.velmora").arg(i));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<velmora version=\"5\"/>");
        }
        VelmoraWindow* last = nullptr;
        for (const QString& path : paths)
            last = new VelmoraWindow(nullptr, path);
        // Opens the newest file a second time. It is listed again rather than moved, which the
        // first two slots below show.
        new VelmoraWindow(nullptr, paths[5]);
        const QSettings settings;
        // After six files the slots hold models 5, 4, 3, 2, 1. The seventh opening pushes them
        // down to 5, 5, 4, 3, 2.
        QCOMPARE(settings.value("recentfiles.1").toString(), paths[5]);
        QCOMPARE(settings.value("recentfiles.2").toString(), paths[5]);
        QCOMPARE(settings.value("recentfiles.3").toString(), paths[4]);
        QCOMPARE(settings.value("recentfiles.5").toString(), paths[2]);

        // The submenu of the window that opened last lists what it saw then, newest first.
        QMenu* recent = nullptr;
        // Looks one level below the menu bar. Menu bar entries without a menu yield an empty list,
        // so no null menu is followed.
        for (QAction* action : last->menuBar()->actions())
            for (QAction* entry : action->menu() ? action->menu()->actions() : QList<QAction*>())
                if (entry->menu() && entry->text().contains("Recent"))
                    recent = entry->menu();
        QVERIFY(recent);
        const auto entries = recent->actions();
        // The variable last is the sixth window, made before model5 was opened again, so its
        // submenu still runs from model5 down to model1 although the settings have moved on.
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.first()->text(), paths[5]);
        QCOMPARE(entries.last()->text(), paths[1]);
    }

    void choosingARecentEntryOpensOneWindowBesideThisOne()
    {
        const QString path = QStringLiteral(VELMORA_TEST_DATA "/version5.velmora");
        auto* window = new VelmoraWindow(nullptr, QString());
        // A known position for the offset check: the new window must appear at (140, 140).
        window->move(100, 100);
        const int before = QApplication::topLevelWidgets().size();
        window->openRecent(path);
        VelmoraWindow* opened = nullptr;
        // Any other VelmoraWindow must be the new one, since cleanup() has removed those of
        // earlier tests.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<VelmoraWindow*>(w); candidate && candidate != window)
                opened = candidate;
        QVERIFY(opened);
        // Not compared with an exact number, because menus and other popups are top-level widgets
        // too.
        QVERIFY(QApplication::topLevelWidgets().size() > before);
        QCOMPARE(opened->pos(), window->pos() + QPoint(40, 40));
        QCOMPARE(opened->currentFileName(), path);
        QCOMPARE(QSettings().value("recentfiles.1").toString(), path);
    }

private:
    // Removed with its contents when the test object is destroyed, so files from one test are
    // still there for the next.
    QTemporaryDir m_dir;
};

// Creates the application object that the widgets need before running the slots. The class is
// declared in a source file, so its moc output has to be included below.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
