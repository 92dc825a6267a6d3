/*
 * Feeds documents to the XML reader and checks its return value, the messages it gives and the
 * scene it leaves behind. The input comes from fixture files, from text built inside the tests,
 * and from saved scenes, cut files and files with random bytes. A test usually fills a Loaded
 * through read() or readFile() and then looks at its lists and messages; round-trip tests build a
 * scene, pass it through saved() and read the bytes into a second Loaded. The plugin tests also
 * share the pluginDirectory setting, which lasts beyond a single test, so they set or remove it
 * around the read.
 */
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>
#include <libQuend/xml.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/resource.h>

#include <memory>

namespace {

// Written as "title|text", the form Loaded stores, because fixtures() compares whole message
// lists. A change of wording in the reader has to be made here too.
const QString olderVersion = QStringLiteral(
    "Velmora|The file you are loading was created by an older version of Velmora. It may not load correctly, "
    "and saving it will save in the new format, making it unloadable on older versions.");

// A scene with its canvas, and the reader's messages as "title|text".
struct Loaded
{
    // Members are initialised in the order they are declared, so canvas exists by the time
    // canvas.get() is passed to the model. Swapping the two declarations would hand over a pointer
    // that is not yet set.
    Loaded() : canvas(new Canvas(nullptr)), model(new FunctionalModel(canvas.get(), nullptr)) {}
    ~Loaded()
    {
        // The destructor body runs before the members are destroyed, so the model goes first and
        // the canvas it was built on outlives it.
        delete model;
    }

    // Parses the bytes from memory with a handler that lives only for this call. The result is the
    // handler's own verdict; false does not mean an empty scene, as several fixture rows expect
    // functions to remain after an error.
    bool read(const QByteArray& document)
    {
        QBuffer buffer;
        buffer.setData(document);
        buffer.open(QIODevice::ReadOnly);
        VelmoraXmlHandler handler(nullptr, model);
        // The sink collects messages in order of arrival, so tests can compare both their text and
        // their sequence.
        handler.setMessageSink([this](const QString& title, const QString& text) { messages << title + "|" + text; });
        return handler.parse(&buffer);
    }

    bool readFile(const QString& name)
    {
        QFile file(QStringLiteral(VELMORA_TEST_DATA "/") + name);
        // A fixture that cannot be opened also gives false, just as a refused document does. A
        // test that expects false therefore has to look at the messages as well.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        return read(file.readAll());
    }

    QList<Function*> functions() const { return model->functionItems(); }
    QList<Flow*> flows() const { return model->flowItems(); }
    QList<TextBox*> textBoxes() const { return model->textBoxItems(); }

    std::unique_ptr<Canvas> canvas;
    // Owned by this struct and deleted in the destructor.
    FunctionalModel* model;
    QStringList messages;
};

// The document the editor writes for the scene.
QByteArray saved(const FunctionalModel& model)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failed write gives an empty array instead of whatever part had reached the buffer.
    if (!writeModelDocument(&buffer, model))
        return QByteArray();
    return buffer.data();
}

// Whether the model reader takes the name for an attribute and hands back that very name.
bool readerTakesName(const QString& name)
{
    QXmlStreamReader xml(QStringLiteral("<r ") + name + QStringLiteral("=\"v\"/>"));
    // With namespace processing on, a prefix that was not declared, as in "a:Z", would be an
    // error. Off, the colon is just part of the name.
    xml.setNamespaceProcessing(false);
    bool same = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            same = xml.attributes().size() == 1 && xml.attributes().first().qualifiedName() == name;
    }
    // The loop runs to the end of the document, so an error after the start tag also counts
    // against the name.
    return !xml.hasError() && same;
}

QString functionality(const Function* f)
{
    return QString::fromStdString(f->getFunctionality());
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row with fresh local objects.
class TestVelmoraXmlHandler : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots. A default-constructed QSettings finds its store by these two
    // names, and the plugin tests write pluginDirectory through such an object.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    }

    // The column whole is the expected return value, and the three counts are what must be left in
    // the scene. The two are independent: a text box in version 2 stops the read with false, yet
    // the function read before it still counts.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("functions");
        QTest::addColumn<int>("flows");
        QTest::addColumn<int>("textBoxes");

        // The refused flow is only reported: the read still succeeds, and the three flows counted
        // here do not include it.
        QTest::newRow("version 1: func: ends, refused flow reported") << "version1.velmora" << true
            << QStringList{olderVersion, "Loading|The flow \"refused\" was not loaded: it would start and end at the "
                                         "same function or point."} << 2 << 3 << 0;
        QTest::newRow("version 2: sizes, attributes, polylines") << "version2.velmora" << true
            << QStringList{olderVersion} << 2 << 1 << 0;
        QTest::newRow("version 3: text boxes") << "version3.velmora" << true << QStringList{olderVersion} << 1 << 0 << 1;
        QTest::newRow("version 4: primary inputs and placed text") << "version4.velmora" << true
            << QStringList{olderVersion} << 2 << 2 << 1;
        QTest::newRow("version 5: no message") << "version5.velmora" << true << QStringList{} << 2 << 2 << 1;
        QTest::newRow("root is not velmora") << "not-a-model.velmora" << false
            << QStringList{"Velmora|Parse error at line 2, column 21:\nThis file is not a Velmora file"} << 0 << 0 << 0;
        QTest::newRow("newer version") << "newer-version.velmora" << false
            << QStringList{"Velmora|Parse error at line 3, column 45:\nInvalid version : 6. This file was created with a "
                           "newer version of Velmora."} << 0 << 0 << 0;
        // "05" is refused although its numeric value is the current version 5, so the spelling of
        // the version matters and not just its number.
        QTest::newRow("version written with a leading zero") << "unsupported-version.velmora" << false
            << QStringList{"Velmora|Parse error at line 3, column 45:\nInvalid version : 05. This version is not supported "
                           "by this version of Velmora."} << 0 << 0 << 0;
        // Unlike the newer version two rows above, this one succeeds without a message, because
        // its root has no content.
        QTest::newRow("newer version with an empty root loads empty") << "empty-newer-version.velmora" << true
            << QStringList{} << 0 << 0 << 0;
        QTest::newRow("text box in version 2 stops there") << "textbox-in-version2.velmora" << false
            << QStringList{olderVersion, "Velmora|Parse error at line 5, column 31:\nUnknown type : textbox"} << 1 << 0 << 0;
        QTest::newRow("plugin in version 4 stops there") << "plugin-in-version4.velmora" << false
            << QStringList{olderVersion, "Velmora|Parse error at line 3, column 31:\nUnknown type : plugin"} << 0 << 0 << 0;
        // A plugin that cannot be loaded gives one message each and does not end the read: the
        // result stays true and the function is still there.
        QTest::newRow("missing plugins are reported and reading goes on") << "missing-plugin.velmora" << true
            << QStringList{"Loading|Unable to load plugin : nosuchplugin : Model may not load completely and may not work "
                           "as originally intended.",
                           "Loading|Unable to load plugin : ../../outside : Model may not load completely and may not work "
                           "as originally intended."} << 1 << 0 << 0;
        // The message list in this row is not compared; fixtures() handles this file by name.
        QTest::newRow("malformed XML keeps what was read") << "malformed.velmora" << false
            << QStringList{} << 1 << 0 << 0;
    }

    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(bool, whole);
        QFETCH(QStringList, messages);
        QFETCH(int, functions);
        QFETCH(int, flows);
        QFETCH(int, textBoxes);

        Loaded loaded;
        QCOMPARE(loaded.readFile(file), whole);
        // The column and the end of this message depend on the XML parser's own wording, so only
        // the beginning up to the line number is checked.
        if (file == QLatin1String("malformed.velmora")) {
            QCOMPARE(loaded.messages.size(), 1);
            QVERIFY(loaded.messages.first().startsWith("Velmora|Parse error at line 6, column"));
        } else {
            QCOMPARE(loaded.messages, messages);
        }
        QCOMPARE(loaded.functions().size(), functions);
        QCOMPARE(loaded.flows().size(), flows);
        QCOMPARE(loaded.textBoxes().size(), textBoxes);
    }

    // Covers both kinds of flow end: one tied to a function, compared by pointer, and a free one,
    // which has no function and keeps the stored point.
    void version1FindsFunctionEndsAndKeepsTextsRaw()
    {
        Loaded loaded;
        QVERIFY(loaded.readFile("version1.velmora"));
        const auto f = loaded.functions();
        QCOMPARE(functionality(f[1]), QStringLiteral("Convert & Store"));
        const auto flows = loaded.flows();
        // The getter returns a pointer to the library's base class, and QCOMPARE needs the same
        // type on both sides, hence the cast of the scene's Function.
        QCOMPARE(flows[0]->getPreviousFunction(), static_cast<libQuend::Function*>(f[0]));
        QCOMPARE(flows[0]->getNextFunction(), static_cast<libQuend::Function*>(f[1]));
        QCOMPARE(flows[0]->getType(), libQuend::Energy);
        QCOMPARE(QString::fromStdString(flows[0]->getDescription()), QStringLiteral("230 V"));
        QCOMPARE(flows[1]->getPreviousFunction(), nullptr);
        QCOMPARE(flows[1]->getStartPoint(), libQuend::Point(-40, 60));
        QCOMPARE(flows[1]->getType(), libQuend::Material);
        QCOMPARE(flows[2]->getPreviousFunction(), nullptr);
        QCOMPARE(flows[2]->getStartPoint(), libQuend::Point(50, 60));
    }

    void version2ReadsSizesAttributesAndPolylinesButNoPrimaryInput()
    {
        Loaded loaded;
        QVERIFY(loaded.readFile("version2.velmora"));
        const auto f = loaded.functions();
        QCOMPARE(f[0]->getWidth(), 100.0f);
        QCOMPARE(f[0]->getHeight(), 60.0f);
        // The key holds name and type together, as in "colour:string". at() throws when the key is
        // absent, so a lost attribute cannot pass for an empty value.
        QCOMPARE(f[0]->getAttributes().at("colour:string"), std::string("blue"));
        // Null is the expected result for version 2; the version 4 test expects the link to be
        // set.
        QCOMPARE(f[1]->getPrimaryInputFlow(), nullptr);
        const Flow* flow = loaded.flows().first();
        QVERIFY(flow->getManualAdjust());
        QCOMPARE(flow->getPoints().size(), std::size_t(4));
        QCOMPARE(flow->getPoints()[1], libQuend::Point(200, 70));
        QCOMPARE(flow->getAttributes().at("priority:int"), std::string("2"));
        QCOMPARE(loaded.model->sceneRect().size(), QSizeF(800, 600));
    }

    void version4AppliesPrimaryInputsAndPlacedText()
    {
        Loaded loaded;
        QVERIFY(loaded.readFile("version4.velmora"));
        const auto f = loaded.functions();
        const auto flows = loaded.flows();
        // Compared by pointer: the primary input has to be the very flow object loaded into this
        // scene, not merely one with equal values.
        QCOMPARE(f[1]->getPrimaryInputFlow(), static_cast<libQuend::Flow*>(flows[0]));
        QVERIFY(flows[0]->getTextMovable());
        QCOMPARE(flows[0]->getTextPosition(), libQuend::Point(150, 20));
        QVERIFY(flows[0]->getDisplayText());
        QVERIFY(!flows[1]->getDisplayText());
        QCOMPARE(QString::fromStdString(loaded.textBoxes().first()->getHtmlText()), QStringLiteral("<i>Heater</i>"));
        QCOMPARE(loaded.model->sceneRect().size(), QSizeF(1000, 650));
    }

    void version5MovableTextOtherThanOneReadsNoPosition()
    {
        Loaded loaded;
        QVERIFY(loaded.readFile("version5.velmora"));
        const auto flows = loaded.flows();
        QVERIFY(flows[0]->getTextMovable());
        // The text counts as movable, but the position (999, 999) must not have been taken over.
        // What the position is instead is left open.
        QVERIFY(flows[0]->getTextPosition() != libQuend::Point(999, 999));
        QCOMPARE(loaded.functions()[1]->getPrimaryInputFlow(), static_cast<libQuend::Flow*>(flows[0]));
        // The entity stays as "&amp;" in the stored HTML, so the text box content must not be
        // unescaped on the way in.
        QCOMPARE(QString::fromStdString(loaded.textBoxes().first()->getHtmlText()), QStringLiteral("<p>Motor &amp; drive</p>"));
        QCOMPARE(loaded.functions()[0]->getAttributes().at("note:string"), std::string("from the mains"));
    }

    // The name in the document is bare: "velmora_recorder" becomes libvelmora_recorder.so inside
    // the folder given by the setting.
    void pluginIsLookedUpInThePluginFolderWithLibAndSo()
    {
        QSettings().setValue("pluginDirectory", QStringLiteral(FIXTURE_PLUGIN_DIR));
        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><plugin name=\"velmora_recorder\"/><functionmodel/></velmora>"));
        QCOMPARE(loaded.messages, QStringList{});
        const auto plugins = loaded.model->getPluginManager()->getPlugins();
        QCOMPARE(plugins.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(plugins.front()->getLocation()),
                 QStringLiteral(FIXTURE_PLUGIN_DIR "/libvelmora_recorder.so"));
        // QSettings keeps the value beyond this test, so it is taken out again for the tests that
        // follow.
        QSettings().remove("pluginDirectory");
    }

    void pluginWithoutPluginFolderSettingIsReported()
    {
        // Removed first, so the outcome does not depend on a value left in the settings store.
        QSettings().remove("pluginDirectory");
        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><plugin name=\"velmora_recorder\"/></velmora>"));
        QCOMPARE(loaded.messages.size(), 1);
        QVERIFY(loaded.messages.first().startsWith("Loading|Unable to load plugin : velmora_recorder : "));
    }

    void pluginNamesThatLeaveTheFolderAreNotFound()
    {
        // The setting points one level below the folder that holds libvelmora_recorder.so. A name
        // that climbs with ".." would therefore have a real file to reach, and the lookup must
        // still report both names, with a slash or with a backslash.
        QSettings().setValue("pluginDirectory", QStringLiteral(FIXTURE_PLUGIN_DIR "/sub"));
        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><plugin name=\"../libvelmora_recorder\"/>"
                            "<plugin name=\"..\\velmora_recorder\"/></velmora>"));
        QCOMPARE(loaded.messages.size(), 2);
        QVERIFY(loaded.model->getPluginManager()->getPlugins().empty());
        QSettings().remove("pluginDirectory");
    }

    // The first box spans x 100 to 200 and y 100 to 160, and the second starts inside it at (150,
    // 120). Only that one is dropped; the function after it must still load.
    void overlappingFunctionIsReportedAndTheRestReads()
    {
        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><functionmodel>"
                            "<function x=\"100\" y=\"100\" width=\"100\" height=\"60\" functionality=\"first\"/>"
                            "<function x=\"150\" y=\"120\" width=\"80\" height=\"40\" functionality=\"inside\"/>"
                            "<function x=\"400\" y=\"100\" functionality=\"after\"/>"
                            "</functionmodel></velmora>"));
        QCOMPARE(loaded.messages, QStringList{"Loading|The function \"inside\" at (150, 120) overlaps a function read "
                                              "before it and was not loaded."});
        QCOMPARE(loaded.functions().size(), 2);
        QCOMPARE(functionality(loaded.functions()[1]), QStringLiteral("after"));
    }

    void layoutsTheEditorCanMakeReadWhole_data()
    {
        QTest::addColumn<QByteArray>("functions");
        // Each row: a layout no editing step refuses, in the order the model lists it.
        QTest::newRow("boxes touching side by side")
            << QByteArray("<function x=\"100\" y=\"0\" width=\"80\" height=\"40\"/>"
                          "<function x=\"20\" y=\"0\" width=\"80\" height=\"40\"/>");
        // The second box ends at y 40, exactly where the first begins. A shared edge is not an
        // overlap, just as in the row above, where 20 + 80 meets the box at x 100.
        QTest::newRow("boxes touching one above the other")
            << QByteArray("<function x=\"0\" y=\"40\" width=\"80\" height=\"40\"/>"
                          "<function x=\"0\" y=\"0\" width=\"80\" height=\"40\"/>");
        // At its own size the second box ends at (20, 20), well clear of the first at (70, 30).
        // Testing it at a larger default size, before its stored size is applied, would refuse it
        // wrongly.
        QTest::newRow("small box whose default size would reach a box read before it")
            << QByteArray("<function x=\"70\" y=\"30\" width=\"20\" height=\"20\"/>"
                          "<function x=\"0\" y=\"0\" width=\"20\" height=\"20\"/>");
        // The second box spans 90 to 170 by 90 to 130 and encloses the 20 by 20 box at (100, 100).
        // Both must load, so a mere intersection is not grounds for dropping a function.
        QTest::newRow("new box covering a smaller one whole")
            << QByteArray("<function x=\"100\" y=\"100\" width=\"20\" height=\"20\"/>"
                          "<function x=\"90\" y=\"90\" width=\"80\" height=\"40\"/>");
    }

    void layoutsTheEditorCanMakeReadWhole()
    {
        QFETCH(QByteArray, functions);
        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><functionmodel>" + functions + "</functionmodel></velmora>"));
        QCOMPARE(loaded.messages, QStringList{});
        QCOMPARE(loaded.functions().size(), 2);
    }

    void growingToFitTheLabelNeverMakesAFileThatLosesAFunction()
    {
        // The scene fits a box to its label; with a neighbour close by the box stops at it.
        Loaded loaded;
        Function* grown = loaded.model->addFunction(libQuend::Point(0, 0));
        Function* below = loaded.model->addFunction(libQuend::Point(0, 50));
        // Both pointers are checked before use, since the model can decline to add a function.
        QVERIFY(grown && below);
        grown->setFunctionality("a label far too long for eighty units, so that the box grows when it is fitted");
        loaded.model->fitToLabel(grown);
        // The neighbour starts at y 50 and the box at y 0, so growth has to stop at a height of
        // 50, where the two only touch.
        QCOMPARE(grown->getHeight(), 50.0f);
        QVERIFY(!grown->getRect().overlaps(below->getRect()));

        Loaded again;
        QVERIFY(again.read(saved(*loaded.model)));
        QCOMPARE(again.messages, QStringList{});
        QCOMPARE(again.functions().size(), 2);
        // Loading fits boxes to their labels as well, so this also checks that a box already held
        // back by its neighbour keeps its height when read again.
        QCOMPARE(again.functions()[0]->getHeight(), 50.0f);
    }

    // The strings opening and ending are placed around the same two functions, so the rows differ
    // only in where the functions stand and in how the document ends.
    void aBoxStoredTooSmallForItsLabelGrowsToFitItOnLoad_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<bool>("whole");
        const QByteArray model("<velmora version=\"5\"><functionmodel>");
        QTest::newRow("whole file") << model << QByteArray("</functionmodel></velmora>") << true;
        // What was read before an error is kept (and saved, if the user asks): the same rule.
        QTest::newRow("file broken after the functions") << model << QByteArray("<flow name=\"x></functionmodel>") << false;
        // The model element is already closed here, so the functions are children of the root, and
        // the cut-off "<flow" makes the read fail. Both functions are still expected, and fitted.
        QTest::newRow("functions after the model's end")
            << QByteArray("<velmora version=\"5\"><functionmodel/>") << QByteArray("<flow") << false;
    }

    void aBoxStoredTooSmallForItsLabelGrowsToFitItOnLoad()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, ending);
        QFETCH(bool, whole);
        Loaded loaded;
        QCOMPARE(loaded.read(opening
                             + "<function x=\"100\" y=\"100\" width=\"80\" height=\"40\" functionality=\"Store\"/>"
                             "<function x=\"400\" y=\"100\" width=\"80\" height=\"40\""
                             " functionality=\"Separate Solid Material from Liquid Material in the upper chamber\"/>"
                             + ending),
                 whole);
        const QList<Function*> functions = loaded.functions();
        QCOMPARE(functions.size(), 2);
        // "Store" fits into 80 by 40, so this box must keep its stored size; fitting is for labels
        // that need more room.
        QCOMPARE(QSizeF(functions[0]->getWidth(), functions[0]->getHeight()), QSizeF(80, 40));
        const QSizeF grown(functions[1]->getWidth(), functions[1]->getHeight());
        QVERIFY(grown.height() > 40);
        // The exact height depends on the font, so the test asks instead whether fitting the grown
        // size again changes nothing. If it did, the box would still be too small.
        QCOMPARE(Function::fittedSize(functions[1]->getLabel(), loaded.model->font(), grown), grown);
    }

    // Guards against handling line ends byte by byte before parsing. In UTF-16 a 0x0D byte can be
    // half of a character: U+010D is stored as 0D 01 in little-endian order, and U+300D as 30 0D
    // in big-endian order.
    void encodingsAndLineEndsAreLeftToTheXmlReader_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTF-16LE, CRLF") << "UTF-16LE" << "\r\n" << "Pump";
        QTest::newRow("UTF-16LE, a character holding a 0x0D byte") << "UTF-16LE" << "\n" << QString::fromUtf8("Ohřev č");
        QTest::newRow("UTF-16BE, a character holding a 0x0D byte") << "UTF-16BE" << "\n" << QString::fromUtf8("「泵」");
        QTest::newRow("UTF-8, lone CR") << "UTF-8" << "\r" << QString::fromUtf8("Čerpadlo");
    }

    void encodingsAndLineEndsAreLeftToTheXmlReader()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnd);
        QFETCH(QString, name);
        // The line end also goes into the CDATA section, which lets the test check how line ends
        // in content arrive. Passing the three values to one arg() call replaces them in a single
        // pass, so a value is not searched for further markers.
        const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>%2<velmora version=\"5\">%2"
                                                "<functionmodel>%2<function x=\"10\" y=\"10\" functionality=\"%3\"/>%2"
                                                "<textbox x=\"0\" y=\"100\"><![CDATA[one%2two]]></textbox>%2"
                                                "</functionmodel>%2</velmora>%2")
                                     .arg(encoding, lineEnd, name);
        // Has to agree with the encoding named in the declaration. A name other than the first two
        // falls through to UTF-16BE, so a row with a new encoding needs a branch here.
        QStringEncoder encoder(encoding == "UTF-8" ? QStringEncoder::Utf8
                                   : encoding == "UTF-16LE" ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        Loaded loaded;
        QVERIFY(loaded.read(encoder.encode(document)));
        QCOMPARE(loaded.messages, QStringList{});
        QCOMPARE(loaded.functions().size(), 1);
        QCOMPARE(functionality(loaded.functions()[0]), name);
        // XML turns both CRLF and a lone CR into a single line feed, so the expected text is the
        // same for every row.
        QCOMPARE(QString::fromStdString(loaded.textBoxes().first()->getHtmlText()), QStringLiteral("one\ntwo"));
    }

    void pluginFileThatDoesNotLoadIsReportedWithTheReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text named .so") << "textual" << "Not a loadable library";
        QTest::newRow("a folder named .so") << "folder" << "No plugin file";
        QTest::newRow("a shared object without our entry points") << "notaplugin" << "not a Velmora plugin";
    }

    // Puts all three candidates into a temporary folder, under file names with "lib" in front and
    // ".so" behind, and lets the row's name choose which one is looked up.
    void pluginFileThatDoesNotLoadIsReportedWithTheReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile text(folder.filePath("libtextual.so"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
        // Closing writes out the buffered text before the file is looked up as a plugin.
        text.close();
        QVERIFY(QDir(folder.path()).mkdir("libfolder.so"));
        QVERIFY(QFile::copy(QStringLiteral(FIXTURE_PLUGIN_DIR "/libvelmora_notaplugin.so"), folder.filePath("libnotaplugin.so")));
        QSettings().setValue("pluginDirectory", folder.path());

        Loaded loaded;
        QVERIFY(loaded.read("<velmora version=\"5\"><plugin name=\"" + name.toUtf8() + "\"/><functionmodel/></velmora>"));
        // Removed before the checks, because a failing QCOMPARE or QVERIFY leaves the function at
        // once and would skip a removal placed after it.
        QSettings().remove("pluginDirectory");
        QCOMPARE(loaded.messages.size(), 1);
        QVERIFY2(loaded.messages.first().startsWith("Loading|Unable to load plugin : " + name + " : "), qPrintable(loaded.messages.first()));
        QVERIFY2(loaded.messages.first().contains(reason), qPrintable(loaded.messages.first()));
        QVERIFY(loaded.model->getPluginManager()->getPlugins().empty());
    }

    void textBoxWithATerminatorAroundAControlCharacterReadsBack()
    {
        Loaded loaded;
        TextBox* box = loaded.model->addTextBox(QPointF(10, 10));
        // XML 1.0 cannot carry the character 0x01. Once it is dropped, "]]" and ">" come together
        // as "]]>", which would end a CDATA section too early unless the writer allows for it.
        box->setHtmlText(std::string("a]]\x01>b]]\r>c"));
        Loaded again;
        QVERIFY(again.read(saved(*loaded.model)));
        QCOMPARE(again.messages, QStringList{});
        QCOMPARE(again.textBoxes().size(), 1);
        // The carriage return must survive as such, although a raw one in the file would be read
        // back as a line feed.
        QCOMPARE(again.textBoxes().first()->getHtmlText(), std::string("a]]>b]]\r>c"));
    }

    void attributeNamesAreWrittenExactlyWhenTheReaderReadsThem()
    {
        // Names from pieces the reader treats differently: ASCII punctuation, colons, digits,
        // private use, non-characters, astral planes, and what XML cannot carry.
        const QStringList pieces = {"a", "Z", "_", "-", ".", "0", ":", "^", "$", "@", "\\", "{", "}", "~", "`", "|",
                                    "!", "#", " ", "\x7f", "\u00b7", "\u00d7", "\u037e", "\ue000", "\ufdd0",
                                    "\ufeff", "\ufffd", QString::fromUcs4(U"\U0001F600"), "\x01", "\t", "\uffff",
                                    "\u0300", "\u203f"};
        // The fixed seed gives the same 3000 names on every run, so a failure can be repeated.
        QRandomGenerator rng(19);
        Loaded loaded;
        Function* f = loaded.model->addFunction(libQuend::Point(10, 10));
        QSet<QString> expected;
        int agreed = 0;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            // The upper bound is exclusive, so a name has one to four pieces.
            for (int n = rng.bounded(1, 5); n > 0; --n)
                name += pieces[rng.bounded(pieces.size())];
            const std::string utf8 = name.toStdString();
            bool carried = true;
            // Applies XML's character rule by hand: control characters below 0x20 other than tab,
            // and U+FFFE and U+FFFF, count as unreadable whatever Qt's reader makes of them.
            for (char32_t cp : name.toUcs4())
                carried = carried && (cp >= 0x20 || cp == '\t') && cp != 0xFFFE && cp != 0xFFFF;
            const bool reads = readerTakesName(name) && carried;
            QVERIFY2(libQuend::Xml::isValidName(utf8) == reads, qPrintable(name.toUtf8().toPercentEncoding()));
            agreed += reads;
            // Names that Function claims for itself are not expected back among the free
            // attributes, even if the reader accepts them.
            if (reads && !libQuend::Function::isOwnAttributeName(utf8))
                expected.insert(name);
            // Set for refused names too. The save must leave those out without spoiling the
            // document, or the second read would fail or give a message.
            f->setAttribute(utf8, "v");
        }
        // Keeps the comparison from passing on refusals alone: more than 100 of the generated
        // names must be readable ones.
        QVERIFY(agreed > 100);

        Loaded again;
        QVERIFY(again.read(saved(*loaded.model)));
        QCOMPARE(again.messages, QStringList{});
        QSet<QString> back;
        for (const auto& [key, value] : again.functions().first()->getAttributes())
            back.insert(QString::fromStdString(key));
        QCOMPARE(back, expected);
    }

    // Plain decimals take a quicker road than the rest: every form reads as Qt reads it.
    void coordinatesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("value");
        // Mixes plain decimals with forms that need the full conversion, such as exponents, signs,
        // spaces and more digits than a float can hold, and with text that is no number.
        const char* const forms[] = {"120",  "35.5", "0.1",     "100.25",  "123.456789", "99.99999999999999999",
                                     "1e2",  " 40 ", "+30",     "007.5",   "1.",         ".5",
                                     "1.2.3", "12a", "0x10",    "1,5",     "",           "999999.95"};
        for (const char* form : forms)
            QTest::newRow(form[0] ? form : "empty") << QString::fromLatin1(form);
    }

    void coordinatesReadAsQtReadsThem()
    {
        QFETCH(QString, value);
        const QString doc = QStringLiteral("<velmora version=\"5\"><functionmodel width=\"40000000\" height=\"400\">"
                                           "<function x=\"%1\" y=\"10\" functionality=\"F\"/>"
                                           "</functionmodel></velmora>")
                                .arg(value);
        Loaded loaded;
        QVERIFY(loaded.read(doc.toUtf8()));
        QCOMPARE(loaded.functions().size(), 1);
        // toFloat() gives 0 when it cannot convert, so "12a" and the empty string are expected to
        // place the function at x 0 and not to refuse it.
        const float expected = value.toFloat();
        const float read = loaded.functions().first()->getPosition().getX();
        // Compared exactly, since even the last bit has to agree. The message prints 17
        // significant digits so that such a small difference shows.
        QVERIFY2(read == expected, qPrintable(QStringLiteral("%1 read as %2, Qt reads %3")
                                                  .arg(value)
                                                  .arg(double(read), 0, 'g', 17)
                                                  .arg(double(expected), 0, 'g', 17)));
    }

    void hostileNumbersAreTamed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("huge") << "1e38";
        QTest::newRow("overflow") << "1e999";
        QTest::newRow("nan") << "nan";
        QTest::newRow("inf") << "-inf";
        QTest::newRow("text") << "twelve";
    }

    // One value is put into the sizes, positions, flow type and points alike. The read must still
    // succeed: odd numbers are to be brought into range, not to end the load.
    void hostileNumbersAreTamed()
    {
        QFETCH(QString, value);
        const QString doc = QStringLiteral(
            "<velmora version=\"5\"><functionmodel width=\"%1\" height=\"%1\">"
            "<function x=\"%1\" y=\"10\" width=\"%1\" height=\"%1\" functionality=\"F\"/>"
            "<function x=\"400\" y=\"10\" functionality=\"G\"/>"
            "<flow prev_x=\"%1\" prev_y=\"20\" next_x=\"410\" next_y=\"20\" type=\"%1\" manual_text=\"1\" text_x=\"%1\" text_y=\"%1\">"
            "<flowpoint x=\"%1\" y=\"%1\"/><flowpoint x=\"5\" y=\"%1\"/></flow>"
            "<textbox x=\"%1\" y=\"%1\"><![CDATA[x]]></textbox></functionmodel></velmora>").arg(value);
        Loaded loaded;
        QVERIFY(loaded.read(doc.toUtf8()));
        const QRectF rect = loaded.model->sceneRect();
        QVERIFY(std::isfinite(rect.width()) && std::isfinite(rect.height()));
        // The scene is held to 2,000,000 units a side, even for 1e38 or infinity.
        QVERIFY(rect.width() <= 2.0e6 && rect.height() <= 2.0e6);
        for (const Flow* flow : loaded.flows())
            for (const libQuend::Point& p : flow->getPoints())
                QVERIFY(std::isfinite(p.getX()) && std::isfinite(p.getY()));
        // The scene still paints.
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        loaded.model->render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 500, 500));
        // Routing around an enormous box once took gigabytes of look-up tables.
        struct rusage usage {};
        // On Linux ru_maxrss is the peak of the whole process in kB, so the limit is 1 GiB. The
        // peak does not go down again, so memory used by earlier tests counts here too.
        QCOMPARE(getrusage(RUSAGE_SELF, &usage), 0);
        QVERIFY2(usage.ru_maxrss < 1024L * 1024L, qPrintable(QString::number(usage.ru_maxrss) + " kB at the peak"));
    }

    void entityExpansionBombIsRefused()
    {
        QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE velmora [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
        QByteArray previous = "a";
        // Each of the ten entities b to k repeats the one before it ten times. Starting from 32
        // characters, &k; would expand to 32 × 10^10 characters from a document of less than a
        // kilobyte.
        for (char c = 'b'; c <= 'k'; ++c) {
            doc += "<!ENTITY " + QByteArray(1, c) + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">\n";
            previous = QByteArray(1, c);
        }
        doc += "]>\n<velmora version=\"5\"><functionmodel><function x=\"0\" y=\"0\" functionality=\"&k;\"/></functionmodel></velmora>";
        Loaded loaded;
        QVERIFY(!loaded.read(doc));
        QCOMPARE(loaded.messages.size(), 1);
        QVERIFY(loaded.messages.first().startsWith("Velmora|Parse error"));
    }

    void deeplyNestedHugeFileIsRefused()
    {
        QByteArray doc = "<velmora version=\"5\">";
        // "<functionmodel>" is 15 bytes long, so this makes about 7 million nested elements in 100
        // MiB, none of them closed.
        doc += QByteArray("<functionmodel>").repeated(100 * 1024 * 1024 / 15);
        Loaded loaded;
        QVERIFY(!loaded.read(doc));
        QCOMPARE(loaded.messages.size(), 1);
        // The wording matters: running into the end of the unclosed document would also be an
        // error, but this asks for the depth limit to be what stops the read.
        QVERIFY(loaded.messages.first().contains("nested too deeply"));
    }

    void truncatedFilesEndWithAMessageOrAModel()
    {
        QFile file(QStringLiteral(VELMORA_MODELS_DIR "/coffee-maker.velmora"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // Cut at every element boundary and a little after each.
        for (int cut = whole.indexOf('<'); cut >= 0; cut = whole.indexOf('<', cut + 1)) {
            // Offset 0 cuts just before a tag, and offset 3 leaves the start of one, such as
            // "<fu". left() gives the whole file when the cut lies beyond its end.
            for (int offset : {0, 3}) {
                Loaded loaded;
                const bool read = loaded.read(whole.left(cut + offset));
                QVERIFY2(read || loaded.messages.last().startsWith("Velmora|Parse error"), qPrintable(QString::number(cut)));
            }
        }
    }

    void mutatedFilesNeverCrash()
    {
        QFile file(QStringLiteral(VELMORA_TEST_DATA "/version4.velmora"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // A fixed seed, so a round that fails can be run again with the same bytes.
        QRandomGenerator rng(20261213);
        for (int round = 0; round < 300; ++round) {
            QByteArray mutated = original;
            // Overwrites one to seven bytes in place, so the length stays the same. A position may
            // be hit twice, or be given the value it already had.
            for (int n = rng.bounded(1, 8); n > 0; --n)
                mutated[rng.bounded(mutated.size())] = static_cast<char>(rng.bounded(256));
            Loaded loaded;
            const bool read = loaded.read(mutated);
            // A changed file may still read well, so both results are accepted, but a refusal must
            // come with a parse error. It is looked for in the last place because notices, such as
            // the one for an older version, can come before it.
            if (!read)
                QVERIFY(!loaded.messages.isEmpty() && loaded.messages.last().startsWith("Velmora|Parse error"));
        }
    }
};

// Supplies main() with the application object that fonts and painting need. The include after it
// is required because a class with Q_OBJECT declared in a .cpp file has its generated code
// compiled there.
QTEST_MAIN(TestVelmoraXmlHandler)
#include "tst_velmoraxmlhandler.moc"
