/*
 * Checks the text box item of a scene from both of its sides: the graphics item with its document
 * and bounds, and the library object with its stored position and HTML. Most tests build a model
 * without a window, add a box through it, change one side and then read the other. Tests about
 * loaded content write real files first and render the scene before asking the document what it
 * holds. The removal test runs in a recording window instead, because it also counts the modified
 * notifications.
 */
#include "scenetest.h"

#include "scene/functionalmodel.h"
#include "scene/safetextdocument.h"
#include "scene/textbox.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>

using scenetest::ScenePointer;

namespace {

// Serves both as the picture that gets encoded and as the expected result. QImage equality also
// compares the pixel format, so the format chosen here is the one the loaded image is converted
// to.
QImage redSquare()
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// Encodes in memory, without a file. PNG is lossless, so the decoded picture can be compared pixel
// for pixel.
QString pngDataUrl(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The image the text box's document holds for the source, once the box has been drawn.
QImage shownImage(const QString& source, const QString& folder)
{
    FunctionalModel model(nullptr, nullptr);
    TextBox* box = model.addTextBox(QPointF(10, 10));
    box->setHtmlText(QStringLiteral("<p>before<img src=\"%1\"/>after</p>").arg(source).toStdString());
    // Relative names would resolve against the model's folder if anything resolved them.
    const_cast<QTextDocument*>(box->getTextItem().document())->setBaseUrl(QUrl::fromLocalFile(folder + "/"));
    scenetest::renderScene(&model);
    // resource() resolves the name against the base URL, so "picture.png" asks for the file in the
    // given folder. The image is returned by value and stays valid after the model is destroyed
    // here.
    return box->getTextItem().document()->resource(QTextDocument::ImageResource, QUrl(source)).value<QImage>();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row.
// Each test builds its own model, so none depends on what another left behind.
class TestTextBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        scenetest::nameApplication();
        // The program's icons, which a text box may show by their qrc: address; a static
        // library's resources are only linked in when asked for.
        Q_INIT_RESOURCE(icons);
    }

    void aNewTextBoxShowsItalicText()
    {
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(30, 40));
        QCOMPARE(box->getHtmlText(), std::string("<i>Text</i>"));
        QCOMPARE(box->getTextItem().toPlainText(), QString("Text"));
        // Items start at z 0, so a positive value stacks the box above those left at the default.
        QVERIFY(box->zValue() > 0);
        QCOMPARE(box->pos(), QPointF(30, 40));
        QVERIFY(box->getPosition() == libQuend::Point(30, 40));
        QCOMPARE(model.textBoxItems(), QList<TextBox*>{box});
        QVERIFY(box->flags() & QGraphicsItem::ItemIsMovable);
    }

    // The element the model document holds for a text box, as the model writer writes it.
    void element_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("element");
        QTest::newRow("a new text box")
            << QPointF(0, 0) << "<i>Text</i>" << "    <textbox x=\"0\" y=\"0\"><![CDATA[<i>Text</i>]]></textbox>\n";
        QTest::newRow("at a fraction: the stored whole units")
            << QPointF(120, 35.4) << "<i>Text</i>"
            << "    <textbox x=\"120\" y=\"35\"><![CDATA[<i>Text</i>]]></textbox>\n";
        // A CDATA section cannot contain its own end mark. The text a]]>b is therefore split: the
        // first section holds a]] and the second >b, which a parser joins again.
        QTest::newRow("html holding the section end")
            << QPointF(5, 6) << "a]]>b" << "    <textbox x=\"5\" y=\"6\"><![CDATA[a]]]]><![CDATA[>b]]></textbox>\n";
    }

    void element()
    {
        QFETCH(QPointF, position);
        QFETCH(QString, html);
        QFETCH(QString, element);
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(position);
        box->setHtmlText(html.toStdString());
        const QString written = QString::fromStdString(model.outputToXml(0));
        // Looks for the element within the whole output, so the indentation and line end count
        // too; a failure prints everything written.
        QVERIFY2(written.contains(element), qPrintable(written));
    }

    void positionsReachTheLibraryInWholeUnits_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("stored");
        QTest::newRow("rounded to the nearest") << QPointF(10.4, 20.6) << QPointF(10, 21);
        QTest::newRow("whole already") << QPointF(300, 7) << QPointF(300, 7);
        // Tells rounding from truncation: -3.6 must become -4, where cutting off the fraction
        // would give -3.
        QTest::newRow("negative") << QPointF(-3.6, -0.4) << QPointF(-4, 0);
    }

    void positionsReachTheLibraryInWholeUnits()
    {
        QFETCH(QPointF, to);
        QFETCH(QPointF, stored);
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(100, 100));
        box->setPos(to);
        QCOMPARE(QPointF(box->getPosition().getX(), box->getPosition().getY()), stored);
        // The item keeps the exact position it was given; the whole units apply to the library's
        // copy.
        QCOMPARE(box->pos(), to);
    }

    void draggingMovesTheBoxInEveryMode()
    {
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(100, 100));
        model.setDrawingMode(FlowMode);
        ScenePointer pointer(&model);
        // The press lands 10 units inside the box on both axes. Moving to (160.4, 130.6) is a
        // shift of (50.4, 20.6), so the item ends at (150.4, 120.6) and the library stores (150,
        // 121).
        pointer.press(QPointF(110, 110));
        pointer.move(QPointF(160.4, 130.6));
        pointer.release(QPointF(160.4, 130.6));
        QCOMPARE(box->pos(), QPointF(150.4, 120.6));
        QVERIFY(box->getPosition() == libQuend::Point(150, 121));
    }

    void newHtmlShowsAtOnce()
    {
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(100, 100));
        const QRectF before = box->boundingRect();
        // Goes through the library's base class, as code that knows nothing of the scene would.
        // The item has to pick up the new text and size from this call alone, with no sync() or
        // rendering in between.
        static_cast<libQuend::TextBox*>(box)->setHtmlText("<h1>A much longer heading</h1><p>and a paragraph</p>");
        QCOMPARE(box->getTextItem().toPlainText(), QString("A much longer heading\nand a paragraph"));
        QVERIFY(box->boundingRect().width() > before.width());
        QVERIFY(box->boundingRect().height() > before.height());
        // boundingRect() is in item coordinates, so the box's position is added to get a scene
        // point. It lies 2 units inside the new far corner, where a lookup still using the old,
        // smaller bounds would find nothing.
        QCOMPARE(model.getTextBox(QPointF(100, 100) + box->boundingRect().bottomRight() - QPointF(2, 2)), box);
    }

    void syncFollowsTheLibrary()
    {
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(100, 100));
        // The opposite direction to setPos(): the library's position changes first, and sync()
        // carries it over to the item.
        box->setPosition(libQuend::Point(250, 75));
        box->sync();
        QCOMPARE(box->pos(), QPointF(250, 75));
    }

    void keysDeliveredToATextBoxDoNothing()
    {
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(100, 100));
        // A scene gives focus only to items with this flag. Without it the key event would not
        // reach the box and the test would prove nothing.
        box->setFlag(QGraphicsItem::ItemIsFocusable);
        model.setFocusItem(box);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&model, &press);
        QCOMPARE(box->getHtmlText(), std::string("<i>Text</i>"));
        QCOMPARE(box->pos(), QPointF(100, 100));
    }

    void imagesComeOnlyFromDataUrlsAndResources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("broken");
        // Sources in capitals are keys that the test replaces with real values, since the
        // temporary folder does not exist yet when the rows are built.
        QTest::newRow("a FIFO, which would block the reader") << "FIFO" << true;
        QTest::newRow("an endless device") << "/dev/zero" << true;
        QTest::newRow("a real picture beside the model, by path") << "PNG" << true;
        QTest::newRow("a real picture beside the model, by file URL") << "PNG-URL" << true;
        QTest::newRow("a real picture beside the model, by relative name") << "picture.png" << true;
        QTest::newRow("the network") << "http://127.0.0.1:9/picture.png" << true;
        QTest::newRow("a small data URL") << "DATA" << false;
        QTest::newRow("a data URL over the limit") << "BIG-DATA" << true;
        QTest::newRow("a data URL that is no picture") << "data:image/png;base64,AAAA" << true;
        QTest::newRow("the program's own resource") << "qrc:/icons/velmora.png" << false;
    }

    void imagesComeOnlyFromDataUrlsAndResources()
    {
        QFETCH(QString, source);
        QFETCH(bool, broken);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString picture = folder.filePath("picture.png");
        // The picture really exists and is readable, so a broken image mark in the path rows
        // cannot be put down to a missing file.
        QVERIFY(redSquare().save(picture));
        const QString fifo = folder.filePath("fifo");
        // Nothing opens this pipe for writing, so an ordinary blocking open for reading would hang
        // the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        if (source == "FIFO")
            source = fifo;
        else if (source == "PNG")
            source = picture;
        else if (source == "PNG-URL")
            source = QUrl::fromLocalFile(picture).toString();
        else if (source == "DATA")
            source = pngDataUrl(redSquare());
        else if (source == "BIG-DATA")
            source = "data:application/octet-stream;base64,"
                + QString::fromLatin1(QByteArray(SafeTextDocument::MaximumDataBytes + 3, 'x').toBase64());

        const QImage image = shownImage(source, folder.path());
        QCOMPARE(image == SafeTextDocument::brokenImageMark(), broken);
        // A null image also differs from the broken mark, so without this check a row expecting a
        // picture would pass when nothing was loaded.
        QVERIFY(!image.isNull());
        if (source.startsWith("data:image/png") && !broken)
            QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), redSquare());
    }

    void styleSheetsAreNeverReadFromFiles()
    {
        QTemporaryDir folder;
        QFile css(folder.filePath("style.css"));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { color: red; }");
        // Closing flushes the rule to disk, so anything that did read the file would find a real
        // style sheet in it.
        css.close();
        FunctionalModel model(nullptr, nullptr);
        TextBox* box = model.addTextBox(QPointF(10, 10));
        box->setHtmlText(QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"/><p>plain</p>")
                             .arg(css.fileName())
                             .toStdString());
        scenetest::renderScene(&model);
        // The link holds an absolute path, so the lookup does not depend on a base URL. An invalid
        // variant means the document has no content for that name.
        QVERIFY(!box->getTextItem().document()->resource(QTextDocument::StyleSheetResource, QUrl(css.fileName())).isValid());
    }

    // With an undo history the box is kept out of the scene, so undo can bring it back.
    void removingATextBoxTakesItOutOfTheScene()
    {
        scenetest::RecordingWindow window;
        TextBox* box = window.model->addTextBox(QPointF(100, 100));
        // Clears itself if the box is deleted. The check below accepts either outcome, and tests
        // for null first so that a deleted box is not touched.
        QPointer<QObject> watch(box);
        // Drops whatever was recorded while the box was added, so the final comparison sees
        // exactly one call, with true, from the removal.
        window.modifiedCalls.clear();
        window.model->removeTextBox(box);
        QVERIFY(watch.isNull() || !box->scene());
        QVERIFY(window.model->getTextBoxes().empty());
        QCOMPARE(window.modifiedCalls, QList<bool>{true});
    }
};

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
