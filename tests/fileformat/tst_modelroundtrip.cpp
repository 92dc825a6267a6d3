// Models written by the editor's writer and read back by its reader: whatever the writer puts
// in a document, the reader must build the same model from, and that model must write the same
// document again.

#include "fileformat/velmoraxmlhandler.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"
#include "support/modelcomparison.h"
#include "support/modeldocumentbytes.h"

#include <QBuffer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

// Reads the document into a new scene; the reader's messages go to `messages`.
std::unique_ptr<FunctionalModel> readBack(const QByteArray& document, bool* read, QStringList* messages)
{
    auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    VelmoraXmlHandler handler(nullptr, model.get());
    handler.setMessageSink([messages](const QString& title, const QString& text) { *messages << title + "|" + text; });
    *read = handler.parse(&buffer);
    return model;
}

// Texts made of the pieces that break naive writers.
std::string randomText(std::mt19937& rng)
{
    static const char* pieces[] = {"a", "Z", " ", "&", "<", ">", "\"", "'", "\n", "\t", "\r", "]]>", "]]",
                                   "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "&amp;", "&#10;", "&lt;",
                                   ":", "--", "<![CDATA[", "\\", "%s", "0"};
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string text;
    for (int n = length(rng); n > 0; --n)
        text += pieces[pick(rng)];
    return text;
}

float randomFloat(std::mt19937& rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

// A model with every kind of element and every stored property, built as one edit in the
// editor, so that the boxes fit their labels as they do in the editor.
void buildRandomModel(std::mt19937& rng, FunctionalModel& model)
{
    model.setRecordingEdits(true);
    const FunctionalModel::EditScope edit(&model, EditKind::Edit);
    model.resize(QSizeF(randomFloat(rng, 100, 5000), randomFloat(rng, 100, 5000)));
    QList<Function*> functions;
    const int count = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < count; ++i) {
        // One function per 300 x 200 cell, placed anywhere in its cell's first half.
        Function* f = model.addFunction(libQuend::Point(300.0f * i + randomFloat(rng, 0, 100), randomFloat(rng, 0, 100)));
        QVERIFY2(f, qPrintable(QStringLiteral("function %1 refused").arg(i)));
        f->setFunctionality(randomText(rng));
        model.resizeFunction(f, std::uniform_int_distribution<unsigned>(20, 150)(rng),
                             std::uniform_int_distribution<unsigned>(20, 90)(rng));
        f->setAttribute("note:string", randomText(rng));
        f->setAttribute("weight:double", randomText(rng));
        functions << f;
    }
    std::uniform_int_distribution<qsizetype> which(0, functions.size() - 1);
    for (int i = 0; i < 2 * count; ++i) {
        Function* a = std::bernoulli_distribution(0.8)(rng) ? functions[which(rng)] : nullptr;
        Function* b = std::bernoulli_distribution(0.8)(rng) ? functions[which(rng)] : nullptr;
        if (a && a == b)
            continue;
        QVector<QPointF> points;
        for (int n = std::uniform_int_distribution<int>(2, 6)(rng); n > 0; --n)
            points << QPointF(randomFloat(rng, -50, 3000), randomFloat(rng, -50, 800));
        Flow* flow = model.addFlow(static_cast<libQuend::FlowType>(std::uniform_int_distribution<int>(0, 6)(rng)), a, b, points);
        flow->setManualAdjust(std::bernoulli_distribution(0.5)(rng));
        flow->setName(randomText(rng));
        flow->setDescription(randomText(rng));
        flow->setDisplayText(std::bernoulli_distribution(0.5)(rng));
        flow->setTextMovable(std::bernoulli_distribution(0.5)(rng));
        flow->setTextPosition(libQuend::Point(randomFloat(rng, 0, 900), randomFloat(rng, 0, 900)));
        flow->setAttribute("colour:string", randomText(rng));
        if (b && std::bernoulli_distribution(0.5)(rng))
            b->setPrimaryInputFlow(flow);
    }
    for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i) {
        TextBox* box = model.addTextBox(QPointF(std::round(randomFloat(rng, 0, 900)), std::round(randomFloat(rng, 0, 900))));
        box->setHtmlText(randomText(rng));
    }
}

// The model read back holds what the written one held.
void compareModels(const FunctionalModel& a, const FunctionalModel& b)
{
    // The workspace comes back widened to hold everything in it.
    QCOMPARE(b.getWidth(), std::max(a.getWidth(), float(a.calcMinWidth())));
    QCOMPARE(b.getHeight(), std::max(a.getHeight(), float(a.calcMinHeight())));
    compareModelElements(a, b, RouteComparison::EndsOnly);
}

} // namespace

class TestModelRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void randomModelsReadBackUnchangedAndWriteAgainIdentically()
    {
        std::mt19937 rng(20261213);
        for (int round = 0; round < 150; ++round) {
            FunctionalModel original(nullptr, nullptr);
            buildRandomModel(rng, original);
            if (QTest::currentTestFailed())
                return;
            const QByteArray first = documentOf(original);
            bool read = false;
            QStringList messages;
            const auto copy = readBack(first, &read, &messages);
            QVERIFY2(read && messages.isEmpty(), qPrintable(QStringLiteral("round %1: %2\n").arg(round).arg(messages.join('\n')) + first));
            compareModels(original, *copy);
            if (QTest::currentTestFailed()) {
                qInfo("round %d, document:\n%s", round, first.constData());
                return;
            }
            QCOMPARE(documentOf(*copy), first);
        }
    }

    void whateverACallerStoredTheOutputIsWellFormed()
    {
        std::mt19937 rng(99);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 200; ++round) {
            std::string junk;
            for (int n = 0; n < 40; ++n)
                junk += static_cast<char>(byte(rng));
            FunctionalModel model(nullptr, nullptr);
            Function* f = model.addFunction(libQuend::Point(0, 0));
            QVERIFY(f);
            f->setFunctionality(junk);
            f->setAttribute(junk, junk);
            f->setAttribute("x", "not a position");
            f->setAttribute("ok:string", junk);
            Flow* flow = model.addFlow(libQuend::Energy, f, QPointF(300, 300));
            QVERIFY(flow);
            flow->setName(junk);
            flow->setDescription(junk);
            model.addTextBox(QPointF(0, 100))->setHtmlText(junk);

            bool read = false;
            QStringList messages;
            const auto copy = readBack(documentOf(model), &read, &messages);
            QVERIFY2(read, qPrintable(messages.join('\n')));
            QCOMPARE(messages, QStringList{});
            QCOMPARE(copy->functionItems().size(), 1);
            QCOMPARE(copy->flowItems().size(), 1);
            QCOMPARE(copy->textBoxItems().size(), 1);
            const Function* back = copy->functionItems().front();
            QVERIFY2(back->getPosition() == libQuend::Point(0, 0), "a stored attribute named x must not move the box");
            QCOMPARE(back->getAttributes().count("ok:string"), std::size_t(1));
        }
    }

    void flowEndsFindTheirFunctionEvenInsideACoveringBox()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* small = model.addFunction(libQuend::Point(100, 100));
        // A stored model may hold a box covering a smaller one whole.
        Function* big = model.addFunction(libQuend::Point(50, 50), QSizeF(300, 200));
        QVERIFY(small && big);
        const Flow* flow = model.addFlow(libQuend::Energy, big, QPointF(600, 100));
        QVERIFY(flow);
        QVERIFY(model.addFlow(libQuend::Energy, small, QPointF(600, 300)));

        bool read = false;
        QStringList messages;
        const auto copy = readBack(documentOf(model), &read, &messages);
        QVERIFY(read);
        QCOMPARE(messages, QStringList{});
        QCOMPARE(copy->flowItems().size(), 2);
        QCOMPARE(copy->functionItems().size(), 2);
        const Function* bigCopy = copy->functionItems().back();
        QCOMPARE(copy->flowItems().front()->getPreviousFunction(), static_cast<const libQuend::Function*>(bigCopy));
        QCOMPARE(copy->flowItems().front()->getStartPoint(), flow->getStartPoint());
        QCOMPARE(copy->flowItems().back()->getPreviousFunction(),
                 static_cast<const libQuend::Function*>(copy->functionItems().front()));
    }

    // A damaged file may hold two boxes on one spot; the reader takes both. Fitting the first
    // to its long label must not grow it over a corner of the second, or the save would lose
    // the second when read back; and when both labels are long, the first, stopped short by the
    // second, must grow once the second has grown, or the save read back would grow it then.
    void boxesReadOnOneSpotSurviveASaveAndARead_data()
    {
        QTest::addColumn<QByteArray>("boxes");
        const QByteArray longLabel = "<function x=\"920\" y=\"250\" width=\"80\" height=\"40\" "
                                     "functionality=\"Convert Electromagnetic Energy to Mechanical Energy\"/>\n";
        QTest::newRow("the first label long")
            << longLabel + "<function x=\"920\" y=\"250\" width=\"80\" height=\"40\" functionality=\"Display\"/>\n";
        QTest::newRow("both labels long") << longLabel + longLabel;
        // Read narrow, the first box lies across the top edge of the second; grown to its label
        // it would take a corner of the second inside, and the second would not read back.
        QTest::newRow("a narrow box across the edge of a later one")
            << QByteArray("<function x=\"500\" y=\"40\" width=\"0\" height=\"40\" functionality=\"Actuate\"/>\n"
                          "<function x=\"450\" y=\"50\" width=\"80\" height=\"40\"/>\n");
    }

    void boxesReadOnOneSpotSurviveASaveAndARead()
    {
        QFETCH(QByteArray, boxes);
        const QByteArray damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velmora version=\"5\">\n"
                                   "<functionmodel width=\"1200\" height=\"500\">\n"
                                   + boxes + "</functionmodel>\n</velmora>\n";
        bool read = false;
        QStringList messages;
        const auto first = readBack(damaged, &read, &messages);
        QVERIFY(read);
        QCOMPARE(first->functionItems().size(), 2);
        const QByteArray save = documentOf(*first);

        const auto again = readBack(save, &read, &messages);
        QVERIFY(read);
        QCOMPARE(messages, QStringList{});
        QCOMPARE(again->functionItems().size(), 2);
        QCOMPARE(documentOf(*again), save);
    }

    void aBoxGrownPastTheWorkspaceSavesAWorkspaceThatHoldsIt()
    {
        // A box fitted to its label may reach past the workspace; the reader would widen it, so a
        // file read and saved again would differ from the first save.
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(500, 300));
        Function* f = model.addFunction(libQuend::Point(450, 250));
        QVERIFY(f);
        model.resizeFunction(f, 120, 70);
        model.resizeModel(500, 300);
        const QByteArray first = documentOf(model);
        QVERIFY2(first.contains("<functionmodel width=\"570\" height=\"320\">"), first.constData());

        bool read = false;
        QStringList messages;
        const auto copy = readBack(first, &read, &messages);
        QVERIFY(read);
        QCOMPARE(messages, QStringList{});
        QCOMPARE(documentOf(*copy), first);
    }
};

QTEST_MAIN(TestModelRoundTrip)
#include "tst_modelroundtrip.moc"
