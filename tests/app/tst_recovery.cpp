// A run killed with unsaved changes leaves a recovery copy that the next start offers.
#include "app/recoverystore.h"
#include "app/velmoraapp.h"
#include "app/velmorawindow.h"
#include "support/modalanswerer.h"
#include "support/velmorawindows.h"

#include "scene/function.h"

#include <QDir>
#include <QGraphicsView>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <csignal>

namespace {

// Passed by the test to a second copy of this program and recognised in main().
const char* childFlag = "--recovery-child";

// The folder comes from the environment, so the variable must be set for these tests; without it
// the path would start at /models.
QString exampleModel()
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/models/coffee-maker.velmora");
}

// The child: opens the example, moves a function, and waits to be killed with the edit
// unsaved; it autosaves every second.
int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The identity comes first because it decides which store the default QSettings on the next
    // line writes to.
    VelmoraApp::setIdentity();
    QSettings().setValue(QStringLiteral("autosaveInterval"), 1);
    auto* window = new VelmoraWindow(nullptr, exampleModel());
    window->show();
    FunctionalModel* model = window->getModel();
    // The parent looks for this same point, (700, 520), in the restored model.
    model->moveFunction(model->functionItems().first(), libQuend::Point(700, 520));
    return app.exec();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VelmoraApp::setIdentity(); }

    // Also clears away windows that a failed check left open.
    void cleanup() { deleteAllVelmoraWindows(); }

    void anAutosaveWaitsUntilTheDragInProgressEnds()
    {
        QTemporaryDir data;
        // Moves the recovery folder into a temporary one, so the count starts at zero and the
        // user's own copies are not touched.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        auto* window = new VelmoraWindow(nullptr, exampleModel());
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* canvas = window->findChild<QGraphicsView*>();
        Function* function = window->getModel()->functionItems().first();
        // The middle of the function's box, so that the press lands on the function and starts
        // dragging it.
        const QPoint grab = canvas->mapFromScene(function->sceneBoundingRect().center());
        const auto copies = [] { return QDir(RecoveryStore::folder()).entryList({"*.velmora"}, QDir::Files).size(); };

        QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(canvas->viewport(), grab + QPoint(0, 60));
        // The same two calls write a copy once the button is up; here it is still down, so they
        // must write none.
        window->autosave();
        window->finishAutosave();
        QCOMPARE(copies(), 0);
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, grab + QPoint(0, 60));
        // The drag has to count as an edit, or the autosave below would have nothing to keep.
        QVERIFY(window->isWindowModified());
        window->autosave();
        window->finishAutosave();
        QCOMPARE(copies(), 1);

        // A save makes the copy useless.
        window->setModified(false);
        QCOMPARE(copies(), 0);
    }

    void aKilledRunsEditIsOfferedAndRestored()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // Stops the test before the child starts if the redirection had no effect. The child
        // inherits the variable and so uses the same folder.
        QVERIFY(RecoveryStore::folder().startsWith(data.path()));

        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(childFlag)});
        child.start();
        QVERIFY(child.waitForStarted());
        // Polls for up to a minute for an .ini file, the sign that the child has autosaved. A
        // fixed wait would be either too short on a slow machine or needlessly long.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(RecoveryStore::folder()).entryList({"*.ini"}, QDir::Files).isEmpty(), 60000);
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL can't be handled, so the child had no chance to tidy up. The wait makes sure
        // that it is gone before orphaned copies are looked for.
        QVERIFY(child.waitForFinished());

        const QList<RecoveryStore::Entry> offered = RecoveryStore::orphaned();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().originalFile, exampleModel());

        {
            // Closing the offer keeps the copy for the next start.
            ModalAnswerer later(QMessageBox::Cancel);
            // The result is 0 when the offer is declined and 1 when the copy is restored; the
            // dialog must still have been shown once.
            QCOMPARE(VelmoraApp::offerRecovery(), 0);
            QCOMPARE(later.seen().size(), 1);
        }
        QCOMPARE(RecoveryStore::orphaned().size(), 1);

        {
            ModalAnswerer restore(QMessageBox::Open);
            QCOMPARE(VelmoraApp::offerRecovery(), 1);
        }
        const QList<VelmoraWindow*> windows = topLevelWidgetsOf<VelmoraWindow>();
        QCOMPARE(windows.size(), 1);
        VelmoraWindow* window = windows.first();
        // The restored window counts as modified although it was just opened, because its edit has
        // never been saved.
        QVERIFY(window->isWindowModified());
        // It carries the name of the original model and not that of the recovery copy.
        QCOMPARE(window->currentFileName(), exampleModel());
        const libQuend::Point moved = window->getModel()->functionItems().first()->getPosition();
        QCOMPARE(moved, libQuend::Point(700, 520));

        // Discarding the restored changes takes the copy away.
        ModalAnswerer discard(QMessageBox::Discard);
        window->close();
        // Retried while events are processed, since a closed window may be deleted later and not
        // within close().
        QTRY_VERIFY(topLevelWidgetsOf<VelmoraWindow>().isEmpty());
        QVERIFY(QDir(RecoveryStore::folder()).entryList(QDir::Files).isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Checked before the application object is made, because runChild() creates its own and a
    // process can hold just one.
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
