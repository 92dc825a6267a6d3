// Where a flow description without a stored place is shown: beside its flow's longest segment,
// clear of boxes, of other descriptions and, where there is room, of other flows; and finding
// that spot is never a change of the model.
#include "scenetest.h"

#include "scene/flow.h"
#include "scene/flowlabelplacer.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <libQuend/changerecord.h>

#include <QGraphicsTextItem>
#include <QtTest>

namespace {

QRectF shown(const Flow* flow)
{
    return flow->getTextItem()->sceneBoundingRect();
}

Flow* labelled(Flow* flow, const char* name, const char* description)
{
    flow->setName(name);
    flow->setDescription(description);
    flow->setDisplayText(true);
    return flow;
}

bool crosses(const Flow* flow, const QRectF& rect)
{
    const QPolygonF line = flow->sceneLine();
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QRectF segment = QRectF(line.at(i), line.at(i + 1)).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        if (segment.intersects(rect))
            return true;
    }
    return false;
}

} // namespace

class TestFlowLabelPlacer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { scenetest::nameApplication(); }

    void aDescriptionSitsBesideTheMiddleOfTheLongestSegment()
    {
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(800, 600));
        QVector<QPointF> points{QPointF(100, 100), QPointF(100, 300), QPointF(400, 300), QPointF(400, 340)};
        Flow* flow = labelled(model.addFlow(libQuend::Energy, nullptr, nullptr, points), "Heat", "lost");
        model.placeFlowLabels();
        const QRectF text = shown(flow);
        QCOMPARE(text.center().x(), 250.0);
        QVERIFY2(text.bottom() <= 300 && text.bottom() >= 295, qPrintable(QString::number(text.bottom())));
        QVERIFY(!crosses(flow, text));
        // Shown there only: the model still says the description was never placed.
        QCOMPARE(flow->getTextPosition(), libQuend::Point(0, 0));
    }

    void descriptionsKeepClear_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a function above the middle") << "function";
        QTest::newRow("a flow just above") << "flow";
        QTest::newRow("a description of a flow alongside") << "description";
    }

    void descriptionsKeepClear()
    {
        QFETCH(QString, obstacle);
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(800, 600));
        Flow* flow = labelled(model.addFlow(libQuend::Energy, QPointF(100, 300), QPointF(500, 300)),
                              "Electrical Energy", "230 V");
        Function* function = nullptr;
        Flow* other = nullptr;
        if (obstacle == "function") {
            function = model.addFunction(libQuend::Point(260, 250), QSizeF(80, 40));
            QVERIFY(function);
        } else if (obstacle == "flow") {
            other = model.addFlow(libQuend::Signal, QPointF(100, 285), QPointF(500, 285));
        } else {
            other = labelled(model.addFlow(libQuend::Signal, QPointF(120, 300), QPointF(480, 300)),
                             "Control Signal", "off");
        }
        model.placeFlowLabels();
        const QRectF text = shown(flow);
        QVERIFY(!crosses(flow, text));
        if (function)
            QVERIFY(!text.intersects(function->sceneBoundingRect()));
        if (other) {
            QVERIFY2(!crosses(other, text), qPrintable(QStringLiteral("%1 %2").arg(text.top()).arg(text.bottom())));
            if (other->getTextItem())
                QVERIFY(!text.intersects(shown(other)));
        }
        // Still beside its own line, not somewhere far.
        QVERIFY(text.top() < 300 + FlowLabelPlacer::SearchDistance + 1);
        QVERIFY(text.bottom() > 300 - FlowLabelPlacer::SearchDistance - 1);
    }

    // Placing is no change of the model: nothing is recorded, not even outside any edit, and
    // an undo gives back both the model and the spots.
    void placingRecordsNothing()
    {
        scenetest::RecordingWindow window;
        FunctionalModel* model = window.model;
        model->resize(QSizeF(800, 600));
        Function* a = model->addFunction(libQuend::Point(100, 200), QSizeF(80, 40));
        Function* b = model->addFunction(libQuend::Point(400, 200), QSizeF(80, 40));
        Flow* flow = labelled(model->addFlow(libQuend::Energy, a, b), "Electrical Energy", "230 V");
        QCoreApplication::processEvents();
        const qsizetype edits = window.edits.size();
        model->placeFlowLabels();
        QCoreApplication::processEvents();
        QCOMPARE(window.edits.size(), edits);
        const QPointF first = flow->getTextItem()->scenePos();

        // A box put where the description stands pushes it aside, as part of that edit only.
        auto record = std::make_shared<libQuend::ChangeRecord>();
        QObject::connect(model, &FunctionalModel::editRecorded, model,
                         [&record](std::shared_ptr<libQuend::ChangeRecord> r, EditKind) { record = r; });
        Function* blocker = model->addFunction(libQuend::Point(first.x(), first.y() - 5), QSizeF(60, 30));
        QVERIFY(blocker);
        QCoreApplication::processEvents();
        QCOMPARE(window.edits.size(), edits + 1);
        QVERIFY(!shown(flow).intersects(blocker->sceneBoundingRect()));
        QVERIFY(flow->getTextItem()->scenePos() != first);

        model->applyRecord(*record, false);
        QCoreApplication::processEvents();
        QCOMPARE(flow->getTextItem()->scenePos(), first);
        QCOMPARE(window.edits.size(), edits + 1);
        QCOMPARE(flow->getTextPosition(), libQuend::Point(0, 0));
    }

    // However many boxes one edit takes away, and however spread, the descriptions they had
    // pushed aside come back to their own spots (a few areas together, a few spread, many).
    void descriptionsComeBackWhenTheBoxesThatPushedThemGo_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one box") << 1;
        QTest::newRow("a few boxes far apart") << 5;
        QTest::newRow("many boxes far apart") << 40;
    }

    void descriptionsComeBackWhenTheBoxesThatPushedThemGo()
    {
        QFETCH(int, count);
        scenetest::RecordingWindow window;
        FunctionalModel* model = window.model;
        model->resize(QSizeF(1000.0 * count, 600));
        std::vector<Flow*> flows;
        for (int i = 0; i < count; ++i) {
            const qreal x = 1000.0 * i;
            // Drawn by hand, so that a box nearby never routes it again: only the search near
            // the boxes that went can find its description.
            QVector<QPointF> points{QPointF(x + 100, 300), QPointF(x + 500, 300)};
            flows.push_back(labelled(model->addFlow(libQuend::Energy, nullptr, nullptr, points), "Electrical Energy", "230 V"));
        }
        model->placeFlowLabels();
        std::vector<QPointF> own;
        std::vector<Function*> blockers;
        for (Flow* flow : flows) {
            own.push_back(flow->getTextItem()->scenePos());
            blockers.push_back(model->addFunction(libQuend::Point(own.back().x(), own.back().y() - 5), QSizeF(60, 30)));
            QVERIFY(blockers.back());
        }
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < flows.size(); ++i)
            QVERIFY(flows[i]->getTextItem()->scenePos() != own[i]);

        model->clearSelection();
        for (Function* blocker : blockers)
            blocker->setSelected(true);
        model->removeSelectedItems();
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < flows.size(); ++i)
            QCOMPARE(flows[i]->getTextItem()->scenePos(), own[i]);
    }

    // A stored place is the user's: the description stays there whatever comes near.
    void aStoredPlaceStays()
    {
        FunctionalModel model(nullptr, nullptr);
        model.resize(QSizeF(800, 600));
        Flow* flow = labelled(model.addFlow(libQuend::Energy, QPointF(100, 300), QPointF(500, 300)), "Heat", "");
        flow->setTextMovable(true);
        flow->setTextPosition(QPointF(250, 280));
        model.addFunction(libQuend::Point(240, 270), QSizeF(80, 40));
        model.placeFlowLabels();
        QCOMPARE(flow->getTextItem()->scenePos(), QPointF(250, 280));
    }
};

QTEST_MAIN(TestFlowLabelPlacer)
#include "tst_flowlabelplacer.moc"
