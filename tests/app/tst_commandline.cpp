/*
 * Runs the built program as a separate process and checks its exit status, both output streams and
 * the files it leaves behind. Each test has a fresh folder for models and outputs and another for
 * the program's settings; write fills the first, run starts the program and read fetches what came
 * out. Choosing options and the platform is tested by calling CommandLine directly. Table tests
 * take their rows from the slot of the same name ending in _data, which Qt Test calls first.
 */
#include "app/commandline.h"
#include "app/velmorawindow.h"
#include "app/workspaceimage.h"
#include "support/velmorawindows.h"

#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString coffeeMaker = QStringLiteral(VELMORA_MODELS_DIR "/coffee-maker.velmora");
// The example model's workspace is 1600 x 620.
const QSize coffeeMakerImage(4800, 1860);

// The one function covers x 100 to 180 and y 100 to 140 of a 500 x 500 workspace. The rest stays
// empty, which the grid test relies on.
const QByteArray smallModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<velmora version="5">
    <functionmodel width="500" height="500">
        <function x="100" y="100" width="80" height="40" functionality="Store"/>
    </functionmodel>
</velmora>
)";

// The status stays -1 for a program that did not start, hung or crashed, so it matches none of the
// expected exit codes.
struct Result
{
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    static QString checkFixture(const QString& name)
    {
        return QStringLiteral(VELMORA_CHECK_FIXTURES "/") + name + QStringLiteral(".velmora");
    }

    // The program as a user runs it from a terminal without any display: it must not need one.
    Result run(const QStringList& arguments)
    {
        QProcess process;
        // Starts from the test's own environment, because the program still needs the rest of it,
        // and takes away only what names a display or platform or changes Qt's messages.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "QT_LOGGING_RULES"})
            environment.remove(QString::fromLatin1(name));
        // On platforms that follow this variable, the program reads its settings below the test's
        // own folder, not from the user's; a test can place a settings file there beforehand.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settings->path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_BINARY), arguments);
        Result result;
        // Generous: only a hung program ever comes near it.
        if (!process.waitForFinished(120000)) {
            // Also reached when the program could not be started. The second wait lets the killed
            // process end before its QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            return result;
        }
        // After a crash the exit code means nothing, so the status keeps its -1; what the program
        // printed is still collected for the failure message.
        if (process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // Returns the full path, or an empty string when the file could not be opened or was written
    // only in part. The file is closed on return, so the program finds the complete contents.
    QString write(const QString& name, const QByteArray& contents)
    {
        const QString path = m_folder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return QString();
        return path;
    }

    QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty; the tests therefore compare with contents
        // that are not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Held by pointer so that init can replace them: assigning a new folder destroys the former
    // one, which removes it from the disk.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_settings;

private slots:
    void initTestCase()
    {
        // These names select the settings this process uses; the path of the settings file
        // prepared for the program is built from the same two.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    void init()
    {
        QSettings().clear();
        m_folder = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<QTemporaryDir>();
        // When a folder could not be made, the failure here keeps Qt Test from running the test
        // function at all.
        QVERIFY(m_folder->isValid());
        QVERIFY(m_settings->isValid());
    }

    void cleanup()
    {
        deleteAllVelmoraWindows();
        // Pending deletions are carried out before the count, so a window that remains is one the
        // test forgot.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void optionsAreTellingFromAFileToOpen_data()
    {
        // The lists start with the program's name, as the arguments of a running application do.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("options");

        QTest::newRow("nothing but the program") << QStringList{"velmora"} << false;
        QTest::newRow("one model file opens the editor") << QStringList{"velmora", "pump.velmora"} << false;
        QTest::newRow("two model files open the editor") << QStringList{"velmora", "a.velmora", "b.velmora"} << false;
        // macOS may pass such an argument when it starts an application from the desktop. It
        // begins with a dash and still has to count as no option.
        QTest::newRow("process serial number is no option") << QStringList{"velmora", "-psn_0_4711"} << false;
        QTest::newRow("process serial number before a file") << QStringList{"velmora", "-psn_0_1", "a.velmora"}
                                                              << false;
        QTest::newRow("export") << QStringList{"velmora", "--export", "a.png", "a.velmora"} << true;
        QTest::newRow("option after the model file") << QStringList{"velmora", "a.velmora", "--export", "a.png"}
                                                     << true;
        QTest::newRow("short help") << QStringList{"velmora", "-h"} << true;
        QTest::newRow("unknown option") << QStringList{"velmora", "--frobnicate"} << true;
        // The first entry is skipped: a program whose own name starts with a dash was not given an
        // option.
        QTest::newRow("program name alone may look like an option") << QStringList{"-velmora"} << false;
    }

    void optionsAreTellingFromAFileToOpen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, options);
        QCOMPARE(CommandLine::hasOptions(arguments), options);
    }

    void offscreenIsChosenOnlyWithoutDisplayOrPlatform_data()
    {
        // A null value means that the variable is not set. In the last column it means that the
        // platform variable must still be unset afterwards.
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("chosen");

        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray("offscreen");
        QTest::newRow("X display") << QByteArray(":0") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("Wayland display") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
        // With a platform already chosen the missing display is no reason to change it: "xcb" goes
        // in and "xcb" must come out.
        QTest::newRow("platform chosen by the user") << QByteArray() << QByteArray() << QByteArray("xcb")
                                                     << QByteArray("xcb");
    }

    void offscreenIsChosenOnlyWithoutDisplayOrPlatform()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, chosen);

        // The two arrays belong together by index; display, wayland and platform must keep this
        // order.
        const QByteArray names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        const QByteArray values[] = {display, wayland, platform};
        QByteArray saved[3];
        bool wasSet[3];
        for (int i = 0; i < 3; ++i) {
            // Whether a variable was set is kept apart from its value, since qgetenv returns an
            // empty array for an unset variable as well as for an empty one.
            wasSet[i] = qEnvironmentVariableIsSet(names[i].constData());
            saved[i] = qgetenv(names[i].constData());
            if (values[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), values[i]);
        }

        CommandLine::selectPlatformWithoutDisplay();
        // The outcome is stored and compared only after the environment is restored. A failing
        // QCOMPARE returns at once and would leave the changed variables to the tests that follow.
        const bool platformSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        const QByteArray platformNow = qgetenv("QT_QPA_PLATFORM");

        for (int i = 0; i < 3; ++i) {
            if (wasSet[i])
                qputenv(names[i].constData(), saved[i]);
            else
                qunsetenv(names[i].constData());
        }
        QCOMPARE(platformSet, !chosen.isNull());
        QCOMPARE(platformNow, chosen.isNull() ? QByteArray() : chosen);
    }

    void exportWritesEachFormatWithoutADisplay_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("png") << "coffee.png";
        QTest::newRow("svg") << "coffee.svg";
        QTest::newRow("pdf") << "coffee.pdf";
        // The format is told from the suffix without regard to case; the test lowers it in the
        // same way to pick its checks.
        QTest::newRow("suffix in capitals") << "COFFEE.PDF";
    }

    void exportWritesEachFormatWithoutADisplay()
    {
        QFETCH(QString, output);

        const QString path = m_folder->filePath(output);
        const Result result = run({"--export", path, coffeeMaker});
        // The status is verified first with the error output as message, so a failed export says
        // why.
        QVERIFY2(result.status == CommandLine::Success, qPrintable(result.err));
        // Not a word of Qt's start-up either, such as the session's missing runtime folder.
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());

        const QString format = QFileInfo(output).suffix().toLower();
        if (format == QLatin1String("png")) {
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("png"));
            // Three pixels per model unit unless told otherwise: 1600 * 3 = 4800 and 620 * 3 =
            // 1860. The reader takes the size from the file without decoding the whole picture.
            QCOMPARE(reader.size(), coffeeMakerImage);
        } else if (format == QLatin1String("svg")) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), coffeeMakerImage));
        } else {
            const QByteArray pdf = read(path);
            QVERIFY(pdf.startsWith("%PDF"));
            // One page, of one point per model unit.
            QVERIFY(pdf.contains("/Count 1\n"));
            // Accepts both "1600" and "1600.000", because the number of decimals written does not
            // matter here.
            const QRegularExpression page(QStringLiteral("/MediaBox \\[0 0 1600(\\.0*)? 620(\\.0*)?\\]"));
            // Latin-1 maps each byte to one character, so the binary parts of the document cannot
            // upset the search. Only the first 1000 bytes go into the failure message.
            QVERIFY2(page.match(QString::fromLatin1(pdf)).hasMatch(), pdf.left(1000).constData());
        }
    }

    void pngIsWhatTheWindowExports_data()
    {
        QTest::addColumn<bool>("gridShown");
        QTest::newRow("grid shown") << true;
        QTest::newRow("grid hidden in the settings") << false;
    }

    // The same model read by the program and by a window in this process gives the same picture,
    // pixel for pixel: the program loads as the window does and draws as Export does.
    void pngIsWhatTheWindowExports()
    {
        QFETCH(bool, gridShown);
        // The settings object is temporary: it is destroyed at the end of the statement and has
        // then written its file, before the program starts and reads it.
        QSettings(m_settings->filePath(QStringLiteral("Tarnwell/Velmora.conf")), QSettings::IniFormat)
            .setValue(QStringLiteral("modelShowGrid"), gridShown);
        // The same value for this process, where the window further down reads it.
        QSettings().setValue(QStringLiteral("modelShowGrid"), gridShown);

        const QString path = m_folder->filePath(QStringLiteral("coffee.png"));
        const Result result = run({"--export", path, coffeeMaker});
        QVERIFY2(result.status == CommandLine::Success, qPrintable(result.err));

        auto* window = new VelmoraWindow(nullptr, coffeeMaker);
        // Makes sure the setting arrived; otherwise both pictures could agree while showing the
        // wrong grid.
        QCOMPARE(window->getModel()->gridShown(), gridShown);
        const QString windowPath = m_folder->filePath(QStringLiteral("window.png"));
        // Only the grid is set. The scale stays at its default, which has to be the one the
        // program uses when no scale is given.
        WorkspaceImage::Options options;
        options.grid = gridShown;
        QString error;
        QVERIFY2(WorkspaceImage::write(window->getModel(), windowPath, "png", options, &error, nullptr), qPrintable(error));
        const QImage exported(path);
        // Compared on its own first, since a wrong size is easier to read in the report than two
        // images that differ.
        QCOMPARE(exported.size(), coffeeMakerImage);
        QCOMPARE(exported, QImage(windowPath));
    }

    // Text is sized in points: a vector device of another resolution than the image's draws
    // it at another size, and boxes fitted to their text grow with it.
    void svgDrawsWhatThePngDraws()
    {
        const QString png = m_folder->filePath(QStringLiteral("coffee.png"));
        const QString svg = m_folder->filePath(QStringLiteral("coffee.svg"));
        QCOMPARE(run({"--export", png, coffeeMaker}).status, int(CommandLine::Success));
        QCOMPARE(run({"--export", svg, coffeeMaker}).status, int(CommandLine::Success));

        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        // The SVG is drawn at the size of the PNG so that pixels correspond. A new QImage holds
        // undefined pixels, hence the white fill under whatever the drawing leaves open.
        QImage drawn(coffeeMakerImage, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        renderer.render(&painter);
        // Painting has to be over before the image is scaled and read.
        painter.end();

        // Compared coarsely, so that only the drawing counts and not how each edge is smoothed.
        const QSize coarse = coffeeMakerImage / 10;
        // A tenth of each side, 480 x 186: every remaining pixel averages about a hundred, which
        // evens out differences along the edges.
        const QImage expected = QImage(png).scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage actual = drawn.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(expected.size(), coarse);
        qint64 difference = 0;
        for (int y = 0; y < coarse.height(); ++y)
            for (int x = 0; x < coarse.width(); ++x)
                difference += qAbs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y)));
        // The mean of the grey differences, each from 0 to 255, over 480 * 186 = 89280 pixels; the
        // limit of 3 is reached at a sum of 267840.
        const double mean = double(difference) / (coarse.width() * coarse.height());
        QVERIFY2(mean < 3, qPrintable(QStringLiteral("mean difference %1 of 255").arg(mean)));
    }

    void failuresExitWithOneAndLeaveTheOutputAlone_data()
    {
        // A null model stands for a file that does not exist; any other is written to disk as it
        // is. The message need only occur somewhere in the error output.
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");

        QTest::newRow("model that cannot be read") << QByteArray() << "out.png" << "Cannot read file";
        QTest::newRow("model that is not well-formed")
            << QByteArray("<velmora version=\"5\"><functionmodel width=\"500\" height=\"500\"><function x=\"1\"")
            << "out.png" << "Parse error at line";
        QTest::newRow("document that is not a model")
            << QByteArray("<?xml version=\"1.0\"?><drawing/>") << "out.svg" << "This file is not a Velmora file";
        // The other models here are of version 5, so 6 is the first version the reader has to turn
        // down.
        QTest::newRow("model from a newer version")
            << QByteArray("<velmora version=\"6\"><functionmodel/></velmora>") << "out.pdf"
            << "This file was created with a newer version of Velmora.";
        // The first function covers x 100 to 200 and y 100 to 160, so the second, at (120, 120),
        // starts inside it. For an export, a model read only in part counts as a failure.
        QTest::newRow("model with a function the reader skips")
            << QByteArray("<velmora version=\"5\"><functionmodel width=\"500\" height=\"500\">"
                          "<function x=\"100\" y=\"100\" width=\"100\" height=\"60\" functionality=\"a\"/>"
                          "<function x=\"120\" y=\"120\" functionality=\"b\"/></functionmodel></velmora>")
            << "out.png" << "The function \"b\" at (120, 120) overlaps a function read before it and was not loaded.";
        QTest::newRow("output folder that does not exist") << smallModel << "missing/out.png" << "Cannot write file";
        // Uses the model file itself as if it were a folder, so the output can never be created
        // there.
        QTest::newRow("output folder that is a file") << smallModel << "model.velmora/out.pdf" << "Cannot write file";
    }

    void failuresExitWithOneAndLeaveTheOutputAlone()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, output);
        QFETCH(QString, message);

        const QString modelPath = model.isNull() ? m_folder->filePath(QStringLiteral("absent.velmora"))
                                                 : write(QStringLiteral("model.velmora"), model);
        const QString outputPath = m_folder->filePath(output);
        // Where the output could exist, an earlier export must survive the failure.
        const QByteArray earlier("an earlier export");
        // True for "out.png", whose folder is the test's own; false for "missing/out.png" and
        // "model.velmora/out.pdf", where no earlier export can be placed.
        const bool outputCanExist = QFileInfo(outputPath).dir() == QDir(m_folder->path());
        if (outputCanExist)
            QVERIFY(!write(output, earlier).isEmpty());

        const Result result = run({"--export", outputPath, modelPath});
        QCOMPARE(result.status, int(CommandLine::Failure));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        if (outputCanExist)
            QCOMPARE(read(outputPath), earlier);
        else
            QVERIFY(!QFile::exists(outputPath));
        // No half-written or temporary file is left behind.
        QStringList expected{QStringLiteral("model.velmora")};
        if (outputCanExist)
            expected << output;
        // entryList returns the names sorted, so the expected ones are sorted too before the lists
        // are compared.
        expected.sort();
        // Hidden files are listed as well, because a temporary file may have a name that starts
        // with a dot.
        QStringList present = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        present.removeAll(QStringLiteral("absent.velmora"));
        // Without a model nothing was written under that name: the first row expects the earlier
        // "out.png" alone.
        if (model.isNull())
            expected.removeAll(QStringLiteral("model.velmora"));
        QCOMPARE(present, expected);
    }

    // What a script tidying a folder of models relies on: the arranged file, arranged again,
    // comes out byte for byte the same.
    void arrangeWritesAModelThatStaysArranged()
    {
        const QString messy = QStringLiteral(VELMORA_ARRANGE_DATA "/kettle-messy.velmora");
        const QString once = m_folder->filePath(QStringLiteral("once.velmora"));
        const QString twice = m_folder->filePath(QStringLiteral("twice.velmora"));

        Result result = run({"--arrange", once, messy});
        QCOMPARE(result.status, int(CommandLine::Success));
        const QByteArray arranged = read(once);
        QVERIFY(arranged.contains("<functionmodel"));
        // The input must really change. A program that merely copied its input would pass the
        // comparison of the two runs.
        QVERIFY(arranged != read(messy));
        // No function got lost or doubled. The space after the name keeps "<functionmodel" out of
        // the count.
        QCOMPARE(arranged.count("<function "), read(messy).count("<function "));

        // The second run takes the first one's output as its model.
        result = run({"--arrange", twice, once});
        QCOMPARE(result.status, int(CommandLine::Success));
        QCOMPARE(read(twice), arranged);
    }

    // The columns mean the same as for the export: a null model is a missing file, and the message
    // is a part of the error output.
    void arrangeFailuresExitWithOneAndLeaveTheOutputAlone_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");

        QTest::newRow("model that cannot be read") << QByteArray() << "out.velmora" << "Cannot read file";
        QTest::newRow("model that is not well-formed")
            << QByteArray("<velmora version=\"5\"><functionmodel") << "out.velmora" << "Parse error at line";
        QTest::newRow("output folder that does not exist") << smallModel << "missing/out.velmora"
                                                           << "Cannot write file";
    }

    void arrangeFailuresExitWithOneAndLeaveTheOutputAlone()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, output);
        QFETCH(QString, message);

        const QString modelPath = model.isNull() ? m_folder->filePath(QStringLiteral("absent.velmora"))
                                                 : write(QStringLiteral("model.velmora"), model);
        const QString outputPath = m_folder->filePath(output);
        const QByteArray earlier("an earlier model");
        // As with the export, an earlier file is put in place only where the output's folder is
        // the test's own.
        const bool outputCanExist = QFileInfo(outputPath).dir() == QDir(m_folder->path());
        if (outputCanExist)
            QVERIFY(!write(output, earlier).isEmpty());

        const Result result = run({"--arrange", outputPath, modelPath});
        QCOMPARE(result.status, int(CommandLine::Failure));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Either the earlier model is still there byte for byte, or no file has appeared at all.
        if (outputCanExist)
            QCOMPARE(read(outputPath), earlier);
        else
            QVERIFY(!QFile::exists(outputPath));
    }

    void warningsOfTheReaderStillExport_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("message");

        // Both rows are models that load with a remark: the remark goes to the error output while
        // the exit status stays that of a success.
        QTest::newRow("model of an older version") << QByteArray(R"(<velmora version="4">
    <functionmodel width="500" height="500">
        <function x="100" y="100" width="80" height="40" functionality="Store"/>
    </functionmodel>
</velmora>)") << "created by an older version of Velmora";
        QTest::newRow("plugin that is not installed") << QByteArray(R"(<velmora version="5">
    <plugin name="nosuchplugin"/>
    <functionmodel width="500" height="500"/>
</velmora>)") << "Unable to load plugin : nosuchplugin";
    }

    void warningsOfTheReaderStillExport()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, message);

        const QString path = m_folder->filePath(QStringLiteral("out.png"));
        const Result result = run({"--export", path, write(QStringLiteral("model.velmora"), model)});
        QCOMPARE(result.status, int(CommandLine::Success));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The picture has its full size, 500 units at three pixels each, so the warning did not
        // cut the drawing short.
        QCOMPARE(QImageReader(path).size(), QSize(1500, 1500));
    }

    void scaleAndGridOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("grid");
        // Without options a unit takes three pixels, hence 1500 for a workspace of 500.
        QTest::newRow("as before") << QStringList{} << QSize(1500, 1500) << true;
        QTest::newRow("one pixel per unit") << QStringList{"--scale", "1"} << QSize(500, 500) << true;
        // The value may also be joined to the option with "=", and it need not be a whole number:
        // 500 * 0.5 = 250.
        QTest::newRow("a fraction") << QStringList{"--scale=0.5"} << QSize(250, 250) << true;
        QTest::newRow("without the grid") << QStringList{"--no-grid", "--scale", "2"} << QSize(1000, 1000) << false;
    }

    void scaleAndGridOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QFETCH(bool, grid);
        const QString path = m_folder->filePath(QStringLiteral("out.png"));
        const Result result = run(QStringList{"--export", path} + options + QStringList{write("small.velmora", smallModel)});
        QVERIFY2(result.status == CommandLine::Success, qPrintable(result.err));
        const QImage image(path);
        QCOMPARE(image.size(), size);
        // A grid line runs along scene x = 250, through a part of the picture with nothing else.
        const qreal scale = size.width() / 500.0;
        const QPoint onTheLine(qRound(250 * scale), qRound(400 * scale));
        // Any colour but pure white counts as a grid line, so the test does not depend on the
        // line's exact shade.
        QCOMPARE(image.pixel(onTheLine) != qRgb(255, 255, 255), grid);
    }

    // A picture past what can be written is drawn smaller, and the user is told so.
    void aTooLargePictureIsDrawnSmallerWithAWarning()
    {
        // At three pixels per unit this workspace would need 40000 * 3 = 120000 by 300 * 3 = 900
        // pixels, the size the warning names.
        const QByteArray wide = R"(<velmora version="5"><functionmodel width="40000" height="300">
            <function x="100" y="100" width="80" height="40" functionality="Store"/>
        </functionmodel></velmora>)";
        const QString path = m_folder->filePath(QStringLiteral("wide.png"));
        const Result result = run({"--export", path, "--no-grid", write("wide.velmora", wide)});
        QVERIFY2(result.status == CommandLine::Success, qPrintable(result.err));
        QVERIFY2(result.err.contains(QLatin1String("120000 x 900")), qPrintable(result.err));
        QImageReader reader(path);
        // The longer side is brought down to exactly the maximum, and the height shrinks along
        // with it.
        QCOMPARE(reader.size().width(), WorkspaceImage::MaximumSide);
        QVERIFY(reader.size().height() < 900);
    }

    // Whatever reaches past the workspace's edge is part of the picture.
    void theExportHoldsWhatIsDrawnPastTheWorkspace()
    {
        // The text box starts 50 units from the right edge and 20 from the bottom, too little room
        // for its text, so it reaches past both.
        const QByteArray model = R"(<velmora version="5"><functionmodel width="300" height="200">
            <textbox x="250" y="180"><![CDATA[<p>Object Material driven screw</p>]]></textbox>
        </functionmodel></velmora>)";
        const QString path = m_folder->filePath(QStringLiteral("past.png"));
        // At scale 1 a pixel is a unit, so the picture's size can be compared with the workspace's
        // 300 x 200 directly.
        const Result result = run({"--export", path, "--scale", "1", write("past.velmora", model)});
        QVERIFY2(result.status == CommandLine::Success, qPrintable(result.err));
        const QSize size = QImageReader(path).size();
        QVERIFY2(size.width() > 300 && size.height() > 200, qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void wrongUsageExitsWithTwo_data()
    {
        // Each message is a fragment that tells the mistakes apart, so that a line rejected for
        // another reason than the intended one fails the test.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("no model") << QStringList{"--export", "out.png"} << "model";
        QTest::newRow("two models") << QStringList{"--export", "out.png", "a.velmora", "b.velmora"} << "one model";
        // The option comes last and has no value after it.
        QTest::newRow("no output") << QStringList{"small.velmora", "--export"} << "--export";
        QTest::newRow("two outputs") << QStringList{"--export", "a.png", "--export", "b.png", "small.velmora"}
                                     << "one output";
        QTest::newRow("format that cannot be told") << QStringList{"--export", "out.jpg", "small.velmora"}
                                                    << ".png, .svg or .pdf";
        QTest::newRow("no suffix") << QStringList{"--export", "out", "small.velmora"} << ".png, .svg or .pdf";
        QTest::newRow("unknown option") << QStringList{"--frobnicate", "small.velmora"} << "frobnicate";
        // A model alone would open the editor; the dash in front makes this a command line that
        // lacks a task.
        QTest::newRow("model without export") << QStringList{"-", "small.velmora"} << "--export";
        QTest::newRow("export and arrange at once")
            << QStringList{"--export", "out.png", "--arrange", "out.velmora", "small.velmora"} << "either";
        QTest::newRow("arrange without model") << QStringList{"--arrange", "out.velmora"} << "--arrange needs";
        QTest::newRow("scale that is no number") << QStringList{"--export", "out.png", "--scale", "big", "small.velmora"}
                                                 << "--scale";
        // Zero is a number, yet it would give a picture without any size, so it is refused like a
        // word.
        QTest::newRow("scale of zero") << QStringList{"--export", "out.png", "--scale", "0", "small.velmora"} << "--scale";
        QTest::newRow("check without a model") << QStringList{"--check"} << "at least one model";
        QTest::newRow("check and export at once") << QStringList{"--check", "--export", "out.png", "small.velmora"}
                                                  << "cannot be used together";
        QTest::newRow("unknown check format") << QStringList{"--check", "--format", "xml", "small.velmora"}
                                              << "text or json";
        // --format belongs to --check and is refused without it, even though its value is a valid
        // one.
        QTest::newRow("format without check") << QStringList{"--format", "json", "small.velmora"} << "--check";
    }

    void wrongUsageExitsWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        // The model named in many rows exists, so those lines fail for their usage and not for a
        // missing file.
        write(QStringLiteral("small.velmora"), smallModel);
        const QString before = QDir::currentPath();
        // The program inherits the current folder, so the relative names in the table refer to the
        // test's folder, and an output written by mistake would land there.
        QVERIFY(QDir::setCurrent(m_folder->path()));
        const Result result = run(arguments);
        // Set back before anything is compared, because a failing comparison leaves the function
        // at once.
        QDir::setCurrent(before);

        QCOMPARE(result.status, int(CommandLine::UsageError));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY2(result.err.contains(QLatin1String("--help")), qPrintable(result.err));
        // The model is still the only file: a wrong command line is rejected before any output is
        // made.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{"small.velmora"});
    }

    void helpAndVersionAnswerOnStandardOutput()
    {
        const Result help = run({"--help"});
        // Asking for help is no mistake: the status is that of a success and the text goes to
        // standard output, unlike the hint added to usage errors.
        QCOMPARE(help.status, int(CommandLine::Success));
        QVERIFY2(help.out.contains(QLatin1String("Usage:")), qPrintable(help.out));
        QVERIFY(help.out.contains(QLatin1String("--export <OUTPUT>")));
        QVERIFY(help.out.contains(QLatin1String("--check")));
        QVERIFY(help.out.contains(QLatin1String("--version")));

        const Result version = run({"--version"});
        QCOMPARE(version.status, int(CommandLine::Success));
        // Compared as a whole, so not a single word may be printed besides the name and the
        // version.
        QCOMPARE(version.out, QStringLiteral("Velmora " VELMORA_VERSION "\n"));
    }
    void checkPrintsOneLinePerFindingAndExitsByErrors_data()
    {
        // The lines of a row must all be printed but need not be everything: the last row leaves
        // out the black-box lines of its two models.
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("clean model") << QStringList{"clean"} << int(CommandLine::Success)
                                     << QStringList{"clean: info: black-box: inputs Material: Liquid Material, "
                                                    "Particulate Material; Energy: Solar Energy; outputs Material: "
                                                    "Liquid Material; Energy: Thermal Energy; Signal: Visual Signal",
                                                    "clean: 0 errors, 0 warnings, 1 info"};
        // Only errors decide the status; a model with a warning still ends in Success.
        QTest::newRow("warnings alone pass") << QStringList{"function-no-input"} << int(CommandLine::Success)
                                             << QStringList{"function-no-input: warning: function-no-input: no flow "
                                                            "enters the function [function 3 \"Supply\"]",
                                                            "function-no-input: info: black-box: inputs Material: "
                                                            "Liquid Material; outputs Material: Liquid Material",
                                                            "function-no-input: 0 errors, 1 warning, 1 info"};
        // One model with an error is enough, and the model before it is still reported in full.
        QTest::newRow("an error in the second model fails")
            << QStringList{"clean", "flow-kind-mismatch"} << int(CommandLine::Failure)
            << QStringList{"clean: 0 errors, 0 warnings, 1 info",
                           "flow-kind-mismatch: error: flow-kind-mismatch: \"Liquid Material\" is a name of kind "
                           "Material, but the flow's kind is Energy [flow 2 \"Liquid Material\"]",
                           "flow-kind-mismatch: 1 error, 0 warnings, 1 info"};
    }

    void checkPrintsOneLinePerFindingAndExitsByErrors()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(int, status);
        QFETCH(QStringList, lines);

        QStringList arguments{"--check"};
        for (const QString& fixture : fixtures)
            arguments << checkFixture(fixture);
        const Result result = run(arguments);
        QCOMPARE(result.status, status);
        // Models are named as given; the table names them by fixture.
        QString printed = result.out;
        // Turns "<folder>/clean.velmora: 0 errors" into "clean: 0 errors", so that the table does
        // not depend on where the fixtures lie.
        printed.replace(QStringLiteral(VELMORA_CHECK_FIXTURES "/"), QString()).replace(QStringLiteral(".velmora:"), QStringLiteral(":"));
        const QStringList printedLines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            QVERIFY2(printedLines.contains(line), qPrintable(line + QStringLiteral("\nnot in\n") + printed));
        // Counts the summary lines, one for each model. "clean: 0 errors," and
        // "flow-kind-mismatch: 1 error," match; "clean: info: black-box" does not, as no number
        // follows the first colon.
        QCOMPARE(printedLines.filter(QRegularExpression(QStringLiteral("^[^:]+: \\d+ errors?,"))).size(),
                 fixtures.size());
    }

    void checkWritesJson()
    {
        const Result result = run({"--check", "--format", "json", checkFixture("clean"),
                                   checkFixture("flow-kind-mismatch")});
        // The format changes only the output: the error in the second model still decides the
        // status.
        QCOMPARE(result.status, int(CommandLine::Failure));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        QVERIFY2(!document.isNull(), qPrintable(error.errorString() + QLatin1Char('\n') + result.out));
        const QJsonArray models = document.object().value(QStringLiteral("models")).toArray();
        QCOMPARE(models.size(), 2);
        // The models come in the order of the arguments, each named by the path it was given with.
        QCOMPARE(models.at(0).toObject().value(QStringLiteral("model")).toString(), checkFixture("clean"));
        QCOMPARE(models.at(0).toObject().value(QStringLiteral("errors")).toInt(), 0);

        const QJsonObject faulty = models.at(1).toObject();
        QCOMPARE(faulty.value(QStringLiteral("errors")).toInt(), 1);
        QCOMPARE(faulty.value(QStringLiteral("infos")).toInt(), 1);
        // The error is the first finding although the model has an info as well.
        const QJsonObject finding = faulty.value(QStringLiteral("findings")).toArray().at(0).toObject();
        QCOMPARE(finding.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
        QCOMPARE(finding.value(QStringLiteral("rule")).toString(), QStringLiteral("flow-kind-mismatch"));
        const QJsonObject element = finding.value(QStringLiteral("element")).toObject();
        QCOMPARE(element.value(QStringLiteral("type")).toString(), QStringLiteral("flow"));
        // The same flow that the text form prints as [flow 2 "Liquid Material"].
        QCOMPARE(element.value(QStringLiteral("number")).toInt(), 2);
        QCOMPARE(element.value(QStringLiteral("name")).toString(), QStringLiteral("Liquid Material"));
    }

    void checkOfAnUnreadableModelExitsWithTwo_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QString>("message");

        // Null again stands for a file that is never written; the second model breaks off in the
        // middle of a tag.
        QTest::newRow("missing file") << QByteArray() << "Cannot read file";
        QTest::newRow("not well-formed")
            << QByteArray("<velmora version=\"5\"><functionmodel width=\"500\" height=\"500\"><function x=\"1\"")
            << "Parse error at line";
    }

    void checkOfAnUnreadableModelExitsWithTwo()
    {
        QFETCH(QByteArray, model);
        QFETCH(QString, message);

        const QString path = model.isNull() ? m_folder->filePath(QStringLiteral("absent.velmora"))
                                            : write(QStringLiteral("broken.velmora"), model);
        // The models that can be read are still checked, an error among them included.
        const Result result = run({"--check", path, checkFixture("flow-unattached")});
        // The second model's error alone would give Failure; a model that could not be read
        // outranks it.
        QCOMPARE(result.status, int(CommandLine::UsageError));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY2(result.out.contains(QLatin1String("flow-unattached.velmora: 1 error")), qPrintable(result.out));
        // The unreadable model appears in the error output only, so whoever reads the results
        // meets no line for a model that was not checked.
        QVERIFY(!result.out.contains(path));
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
