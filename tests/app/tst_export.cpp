/*
 * Drives export, the tile dump and the About box through a real window, then checks the files
 * written and the message boxes shown. A modal dialog holds up the call that opens it, so a test
 * first creates a polling helper, then triggers the action; the helper answers from inside the
 * dialog's own event loop, and its records are read once the call has returned. Settings are
 * emptied before each test, and after it no top-level widget may be left. One temporary folder is
 * shared by the whole run, while tests that list a folder's contents make their own.
 */
#include "app/velmorawindow.h"
#include "app/version.h"
#include "support/velmorawindows.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the window's modal dialogs: the file dialog gets the name (or is cancelled when
// the name is empty) and every message box is closed with OK. Records what it saw.
class DialogAnswerer : public QObject
{
public:
    // Polling starts at once, so the object has to exist before the action that opens a dialog is
    // triggered. An empty name means that file dialogs are to be cancelled.
    explicit DialogAnswerer(QString fileName)
        : m_fileName(std::move(fileName))
    {
        // The timer fires while the test itself is stuck inside the opening call, because the
        // modal dialog's nested event loop delivers it.
        connect(&m_poll, &QTimer::timeout, this, &DialogAnswerer::answer);
        m_poll.start(10);
    }

    // These three stay empty until a file dialog has been seen, which lets a test prove that one
    // was really opened. A later file dialog overwrites them.
    QString dialogTitle;
    QString dialogFolder;
    QString dialogFilter;
    // "title|text" of each message box, in order.
    QStringList boxes;
    // The last box as it was shown, before it was closed.
    QMessageBox::Icon lastIcon = QMessageBox::NoIcon;
    // Holds the texts of the last box alone: the list is cleared for each new box, while boxes
    // keeps growing.
    QStringList lastButtons;

private:
    // Runs every 10 ms and deals with whichever modal widget is on top. Values are copied out
    // before the dialog is accepted or rejected, since it may be gone afterwards.
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog can still be the active modal widget at the next tick, so one that was already
        // answered is left alone.
        if (!modal || modal == m_answered)
            return;
        // Noted before the branches below, because some of them return early.
        m_answered = modal;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialogTitle = dialog->windowTitle();
            dialogFolder = dialog->directory().absolutePath();
            dialogFilter = dialog->nameFilters().join(QLatin1String(";;"));
            // This is the object name of the line edit inside Qt's own widget-based file dialog.
            // If it can't be found, the dialog is cancelled rather than left blocking the test.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (m_fileName.isEmpty() || !name) {
                dialog->reject();
                return;
            }
            // The tests pass a full path, so this picks the folder and the file name in one step.
            name->setText(m_fileName);
            // The call is still virtual, so QFileDialog's own checks of the name run even though
            // it goes through the base class.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
            // A dialog that refused the name would wait for ever: fail instead.
            if (dialog->isVisible()) {
                // The entry lands in the list of message boxes on purpose: a test that expects
                // that list to be empty, or to hold an exact text, then fails and shows the
                // refused name.
                boxes << QStringLiteral("refused ") + m_fileName;
                dialog->reject();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            lastIcon = box->icon();
            lastButtons.clear();
            for (QAbstractButton* button : box->buttons())
                lastButtons << button->text();
            // A box without an OK button is rejected instead, so that it can't hold up the run.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            // Other dialogs are closed without being recorded.
            other->reject();
        }
    }

    QString m_fileName;
    QTimer m_poll;
    // The guarded pointer turns null when the dialog is deleted, so a new dialog that happens to
    // get the same address is not taken for the old one.
    QPointer<QWidget> m_answered;
};

// Exports through File > Export..., typing the name into the file dialog.
void exportThroughMenu(VelmoraWindow* window)
{
    // A failed QVERIFY here leaves this helper alone; the failure is recorded, but the calling
    // test goes on to its own checks.
    QAction* exportAction = findAction(window, QStringLiteral("Export..."));
    QVERIFY(exportAction);
    exportAction->trigger();
}

// Joined with ";;" in the same way as the recorded filter list, so that the two strings can be
// compared directly.
const QString filters = QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");

// True when every pixel of the rectangle is white.
bool allWhite(const QImage& image, const QRect& area)
{
    // QRect's bottom() and right() are the last pixels inside, hence the <=: a rectangle 3 wide
    // from x = 0 has right() = 2. An empty rectangle has no pixel to fail on and gives true.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private:
    // The window is built with an empty file name. The caller doesn't delete it; cleanup() does so
    // after each test, also after one that failed halfway.
    VelmoraWindow* newWindow()
    {
        auto* window = new VelmoraWindow(nullptr, QString());
        window->show();
        return window;
    }

    // Lives for the whole run, so the tests that write here choose names that don't clash, by test
    // or by data row.
    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // The two names decide which store a default QSettings opens, so they are set before
        // init() first clears it.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
        QVERIFY(m_folder.isValid());
    }

    // Without this a test could inherit what an earlier one saved, such as the folder of the last
    // export.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        deleteAllVelmoraWindows();
        // Objects handed to deleteLater() normally wait for the event loop. Delivering those
        // events here makes the count of top-level widgets below meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void exportAsksForANameInTheCurrentFolder()
    {
        auto* window = newWindow();
        // The empty name cancels the dialog, but its title, folder and filters have been recorded
        // by then.
        DialogAnswerer answerer{QString()};
        exportThroughMenu(window);
        QCOMPARE(answerer.dialogTitle, QStringLiteral("Export"));
        QCOMPARE(answerer.dialogFolder, QDir::currentPath());
        QCOMPARE(answerer.dialogFilter, filters);
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(findAction(window, QStringLiteral("Export..."))->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    }

    void theNextExportStartsInTheLastFolder()
    {
        QTemporaryDir folder;
        // The inner block ends the first answerer before the second starts; otherwise both timers
        // would poll the same dialog.
        auto* window = newWindow();
        {
            DialogAnswerer answerer(folder.filePath(QStringLiteral("first.png")));
            exportThroughMenu(window);
            QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.join('\n')));
        }
        DialogAnswerer answerer{QString()};
        exportThroughMenu(window);
        // canonicalPath() resolves symbolic links on the way to the temporary folder, so the
        // comparison is with the real folder.
        QCOMPARE(answerer.dialogFolder, QDir(folder.path()).canonicalPath());
    }

    void imageIsThreeTimesTheTruncatedWorkspace_data()
    {
        QTest::addColumn<QSizeF>("workspace");
        QTest::addColumn<QSize>("image");

        QTest::newRow("new model's workspace") << QSizeF(500, 500) << QSize(1500, 1500);
        // The order of cutting and scaling shows in the numbers: 500.7 is cut to 500 and gives
        // 1500, while scaling first would give 1502.
        QTest::newRow("fractions are cut before scaling") << QSizeF(500.7, 300.2) << QSize(1500, 900);
        // 1234.99 is cut to 1234, and 3 x 1234 = 3702. Scaling first would give 3704.
        QTest::newRow("wide workspace keeps its shape") << QSizeF(1234.99, 10) << QSize(3702, 30);
    }

    void imageIsThreeTimesTheTruncatedWorkspace()
    {
        QFETCH(QSizeF, workspace);
        QFETCH(QSize, image);

        auto* window = newWindow();
        window->getModel()->resize(workspace);
        // Makes sure that the model took the fractional size unchanged; if it had rounded, the
        // image size would say nothing about the export.
        QCOMPARE(window->getModel()->sceneRect().size(), workspace);

        const QString name = m_folder.filePath(QStringLiteral("size-%1.png").arg(QTest::currentDataTag()));
        DialogAnswerer answerer(name);
        exportThroughMenu(window);
        QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.join('\n')));

        QImageReader reader(name);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), image);
    }

    void theNameSaysTheFormatOrGetsTheFiltersSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");

        // The escape stops at P, which is no hexadecimal digit, so the expected start is four
        // bytes: 0x89 and the letters PNG.
        QTest::newRow("no suffix") << "drawing" << "drawing.png" << QByteArray("\x89PNG");
        // A suffix that isn't one of the three export formats counts as part of the name, and the
        // suffix of the first filter is added after it.
        QTest::newRow("another image suffix") << "drawing.jpg" << "drawing.jpg.png" << QByteArray("\x89PNG");
        QTest::newRow("png in capitals") << "drawing.PNG" << "drawing.PNG" << QByteArray("\x89PNG");
        QTest::newRow("png kept as it is") << "drawing.png" << "drawing.png" << QByteArray("\x89PNG");
        QTest::newRow("svg") << "drawing.svg" << "drawing.svg" << QByteArray("<?xml");
        QTest::newRow("pdf") << "drawing.pdf" << "drawing.pdf" << QByteArray("%PDF");
    }

    void theNameSaysTheFormatOrGetsTheFiltersSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);

        QTemporaryDir folder;
        auto* window = newWindow();
        DialogAnswerer answerer(folder.filePath(typed));
        exportThroughMenu(window);

        QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.join('\n')));
        // Comparing the whole listing also catches a second file left under the name as typed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QFile file(folder.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads just as many bytes as the row expects, so the rest of the file doesn't matter.
        QVERIFY(file.read(start.size()) == start);
    }

    void imageShowsTheGridOnlyWhenItIsDisplayed_data()
    {
        QTest::addColumn<bool>("gridShown");
        QTest::newRow("grid displayed") << true;
        QTest::newRow("grid hidden") << false;
    }

    void imageShowsTheGridOnlyWhenItIsDisplayed()
    {
        QFETCH(bool, gridShown);

        auto* window = newWindow();
        window->getModel()->showGrid(gridShown);
        // The flag is part of the name, so the two rows don't write to the same file.
        const QString name = m_folder.filePath(QStringLiteral("grid-%1.png").arg(gridShown));
        DialogAnswerer answerer(name);
        exportThroughMenu(window);

        const QImage image(name);
        QCOMPARE(image.size(), QSize(1500, 1500));
        // The inside of a grid square stays white either way; the line at scene x = 250 beside
        // it shows only with the grid.
        QVERIFY(allWhite(image, QRect(3 * 251 + 1, 3 * 251 + 1, 3 * 8 - 2, 3 * 8 - 2)));
        // Columns 748 to 751 straddle the line at 3 x 250 = 750. Rows 754 to 775 lie between the
        // horizontal lines at 750 and 780, so just the vertical line can colour this strip.
        QCOMPARE(allWhite(image, QRect(3 * 250 - 2, 3 * 251 + 1, 4, 3 * 8 - 2)), !gridShown);
    }

    void imageShowsTheModelsElements()
    {
        auto* window = newWindow();
        // Grid lines would colour the far corner, which has to stay blank.
        window->getModel()->showGrid(false);
        QVERIFY(window->getModel()->addFunction(libQuend::Point(200, 100)));
        const QString name = m_folder.filePath(QStringLiteral("function.png"));
        DialogAnswerer answerer(name);
        exportThroughMenu(window);

        const QImage image(name);
        // pixel() has no meaningful result on a null image, so a file that failed to load must be
        // caught before the pixel checks.
        QVERIFY(!image.isNull());
        // The function's box is drawn around scene (200, 100); the far corner stays blank.
        QVERIFY(!allWhite(image, QRect(3 * 195, 3 * 95, 3 * 100, 3 * 60)));
        QVERIFY(allWhite(image, QRect(3 * 400, 3 * 400, 3 * 90, 3 * 90)));
    }

    void workspaceUnderOneUnitSaysSoAndWritesNothing()
    {
        auto* window = newWindow();
        // Set directly as a scene rectangle. The width 0.5 is cut to 0, which leaves an image
        // without columns although the height of 400 is fine.
        window->getModel()->setSceneRect(0, 0, 0.5, 400);
        const QString name = m_folder.filePath(QStringLiteral("null.png"));
        DialogAnswerer answerer(name);
        exportThroughMenu(window);

        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Velmora|Nothing to export: the workspace is smaller than one unit.")});
        QCOMPARE(answerer.lastIcon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(name));
    }

    void folderThatCannotBeWrittenSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        // Neither path can be opened for writing: one folder is absent, and the other is an
        // ordinary file that the test creates first.
        QTest::newRow("folder that does not exist") << "missing/drawing.png";
        QTest::newRow("folder that is a file") << "plain-file/drawing.png";
    }

    void folderThatCannotBeWrittenSaysSo()
    {
        QFETCH(QString, name);

        QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        auto* window = newWindow();
        DialogAnswerer answerer(folder.filePath(name));
        exportThroughMenu(window);

        // Exactly one entry: the failed write is reported once.
        QCOMPARE(answerer.boxes.size(), 1);
        // Just the beginning is compared, which leaves open what the message says after the file
        // name.
        QVERIFY2(answerer.boxes.first().startsWith(QStringLiteral("Velmora|Cannot write file ") + folder.filePath(name)),
                 qPrintable(answerer.boxes.first()));
        QCOMPARE(answerer.lastButtons.size(), 1);
        QVERIFY(!QFile::exists(folder.filePath(name)));
    }

    void tileDumpGoesToATextFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");

        QTest::newRow("no suffix") << "tiles" << "tiles.txt";
        QTest::newRow("txt kept") << "tiles.txt" << "tiles.txt";
        // The check for .txt minds letter case, unlike the export, which keeps drawing.PNG as it
        // is.
        QTest::newRow("TXT in capitals gets txt added") << "tiles.TXT" << "tiles.TXT.txt";
    }

    void tileDumpGoesToATextFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);

        QTemporaryDir folder;
        auto* window = newWindow();
        QVERIFY(window->getModel()->addFunction(libQuend::Point(100, 100)));
        DialogAnswerer answerer(folder.filePath(typed));
        // The slot is called by name through the meta-object system, which returns false if there
        // is no such slot. In the same thread the call is direct, so it comes back after the
        // dialog has been answered.
        QVERIFY(QMetaObject::invokeMethod(window, "toolbarOutputTilesToFile"));

        QCOMPARE(answerer.dialogTitle, QStringLiteral("Save As"));
        QCOMPARE(answerer.dialogFilter, QStringLiteral("Text files (*.txt)"));
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        // The file holds the library's own dump of this window's model.
        const QString reference = m_folder.filePath(QStringLiteral("reference-%1").arg(QTest::currentDataTag()));
        // The reference is written to the shared folder under the row's name, away from the folder
        // whose listing was just checked.
        QVERIFY(window->getModel()->outputTilesToFile(reference.toStdString()));
        QFile dump(folder.filePath(written));
        QFile expected(reference);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QByteArray contents = dump.readAll();
        // Two empty files would compare equal, so an empty dump has to be ruled out first.
        QVERIFY(!contents.isEmpty());
        QCOMPARE(contents, expected.readAll());
    }

    void tileDumpThatCannotBeWrittenSaysSo()
    {
        QTemporaryDir folder;
        // The folder is absent, so the name passes through the dialog and the failure comes from
        // writing.
        const QString name = folder.filePath(QStringLiteral("missing/tiles.txt"));
        auto* window = newWindow();
        DialogAnswerer answerer(name);
        QVERIFY(QMetaObject::invokeMethod(window, "toolbarOutputTilesToFile"));

        QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Velmora|Cannot write file %1.").arg(name)});
        QCOMPARE(answerer.lastIcon, QMessageBox::Warning);
    }

    void cancelledDialogsDoNothing_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("export") << "fileExport";
        QTest::newRow("tile dump") << "toolbarOutputTilesToFile";
    }

    void cancelledDialogsDoNothing()
    {
        QFETCH(QString, slot);

        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        // The current folder is moved to an empty one, so a file written there by mistake shows up
        // in the listing at the end.
        QVERIFY(QDir::setCurrent(folder.path()));
        auto* window = newWindow();
        DialogAnswerer answerer{QString()};
        const bool invoked = QMetaObject::invokeMethod(window, slot.toLatin1().constData());
        // Put back before any check, because a failed QVERIFY returns at once and would leave
        // later tests in a folder that is about to be deleted.
        QDir::setCurrent(before);

        QVERIFY(invoked);
        // Shows that the dialog did open; otherwise an action that did nothing at all would pass.
        QVERIFY(!answerer.dialogTitle.isEmpty());
        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }

    void aboutShowsNameVersionBuildDateAndLicence()
    {
        auto* window = newWindow();
        DialogAnswerer answerer{QString()};
        QAction* about = findAction(window, QStringLiteral("About Velmora"));
        QVERIFY(about);
        about->trigger();

        QCOMPARE(answerer.boxes.size(), 1);
        const QString box = answerer.boxes.first();
        QVERIFY2(box.startsWith(QLatin1String("Velmora|")), qPrintable(box));
        for (const QString& part : {QStringLiteral("<h2>Velmora</h2>"), velmoraVersion(), velmoraBuildDate(),
                                    QStringLiteral("MIT licence"), QStringLiteral("The Velmora developers")})
            QVERIFY2(box.contains(part), qPrintable(part));
        // NoIcon is also the recorder's starting value, so this relies on the box count above to
        // show that a box was seen.
        QCOMPARE(answerer.lastIcon, QMessageBox::NoIcon);
        QCOMPARE(answerer.lastButtons.size(), 1);
    }
};

// Supplies main() with the application object. The .moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
