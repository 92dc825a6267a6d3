#include "scenetest.h"

#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/levelofdetail.h"
#include "support/repaintrecorder.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QtTest>

namespace {

// Draws the scene's area at a scale into a white image, without the grid.
QImage renderAt(FunctionalModel& model, const QRectF& area, qreal scale)
{
    model.showGrid(false);
    QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    model.render(&painter, QRectF(QPointF(0, 0), area.size() * scale), area);
    return image;
}

// The colour a canvas draws at a scene point.
QColor shownAt(Canvas* canvas, const QPointF& scenePoint)
{
    return canvas->viewport()->grab().toImage().pixelColor(canvas->mapFromScene(scenePoint));
}

// Pixels that are not white inside a rect of the image.
int inkWithin(const QImage& image, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += QColor(image.pixel(x, y)) != QColor(Qt::white) ? 1 : 0;
    return ink;
}

} // namespace

class TestLevelOfDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { scenetest::nameApplication(); }

    void showsText_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("textHeight");
        QTest::addColumn<bool>("shown");
        QTest::newRow("actual size") << 1.0 << 16.0 << true;
        QTest::newRow("exactly 4 px") << 0.25 << 16.0 << true;
        QTest::newRow("just under 4 px") << 0.24 << 16.0 << false;
        QTest::newRow("smallest zoom") << 0.05 << 16.0 << false;
        QTest::newRow("a large font holds out longer") << 0.05 << 100.0 << true;
    }

    void showsText()
    {
        QFETCH(double, scale);
        QFETCH(double, textHeight);
        QFETCH(bool, shown);
        QCOMPARE(LevelOfDetail::showsText(scale, textHeight), shown);
    }

    // A box keeps its outline at every scale; its label goes once it could not be read.
    void aLabelIsDrawnOnlyWhereItCanBeRead()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* function = model.addFunction(libQuend::Point(0, 0));
        function->setFunctionality("Convert");
        model.resize(QSizeF(400, 200));
        scenetest::renderScene(&model);
        const QRectF box = function->sceneBoundingRect();
        const qreal threshold = LevelOfDetail::MinimumTextPixels / QFontMetricsF(QApplication::font()).height();

        for (const qreal scale : {threshold * 1.3, threshold * 0.9}) {
            const QImage image = renderAt(model, box, scale);
            // Inside the border: two pixels in from each edge.
            const QRect inside = QRect(QPoint(0, 0), image.size()).adjusted(2, 2, -3, -3);
            QVERIFY2(inside.width() > 4 && inside.height() > 2, "the box is too small to look into");
            const int ink = inkWithin(image, inside);
            QVERIFY2((scale > threshold) == (ink > 0), qPrintable(QStringLiteral("scale %1, ink %2").arg(scale).arg(ink)));
            QVERIFY(inkWithin(image, QRect(QPoint(0, 0), image.size())) > 0);
        }
    }

    // Too far out for text, the canvas draws the model in one pass of its own: boxes, the
    // selection and routes show, and each later change is repainted where it happens, also
    // right after a repaint of the whole scene.
    void farOutTheCanvasShowsTheModelAndEveryChange()
    {
        scenetest::RecordingWindow window;
        FunctionalModel* model = window.model;
        Canvas* canvas = window.canvas;
        model->showGrid(false);
        Function* a = model->addFunction(libQuend::Point(0, 0));
        Function* b = model->addFunction(libQuend::Point(2000, 0));
        QVERIFY(a && b);
        QVERIFY(model->addFlow(libQuend::Energy, a, b));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model->resize(QSizeF(3000, 1500));
        canvas->setZoom(0.1);
        QVERIFY(!LevelOfDetail::showsText(canvas->zoom(), canvas->viewport()->font()));
        canvas->centerOn(QPointF(1000, 0));

        const QPointF middleOfA = a->sceneBoundingRect().center();
        const QColor white(255, 255, 255);
        QCOMPARE(shownAt(canvas, middleOfA), white);
        QVERIFY(shownAt(canvas, a->sceneBoundingRect().topLeft()) != white);
        a->setSelected(true);
        QCOMPARE(shownAt(canvas, middleOfA), Function::SelectedFill);

        // The route between the boxes: ink somewhere in the column halfway along it.
        const QImage shown = canvas->viewport()->grab().toImage();
        const QPoint halfway = canvas->mapFromScene(QPointF(1000, 0));
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            ink += shown.pixelColor(halfway.x(), y) != white ? 1 : 0;
        QVERIFY(ink > 0);

        // A repaint of the whole scene, then a move: the canvas repaints where the box went.
        RepaintRecorder recorder;
        canvas->viewport()->installEventFilter(&recorder);
        model->update();
        QTRY_VERIFY(!recorder.painted.isEmpty());
        recorder.painted = QRegion();
        const QPointF middleOfB = b->sceneBoundingRect().center();
        QVERIFY(model->moveFunction(b, libQuend::Point(2000, 1000)));
        b->sync();
        const QRect moved = canvas->mapFromScene(b->sceneBoundingRect()).boundingRect();
        QTRY_VERIFY(recorder.painted.contains(moved));
        QCOMPARE(shownAt(canvas, middleOfB), white);
        QVERIFY(shownAt(canvas, b->sceneBoundingRect().topLeft()) != white);
    }

    // Far out, close up and far out again: the overview shows what changed while the canvas
    // showed the model close up, and repaints later changes where they happen.
    void farOutAgainTheCanvasShowsWhatChangedCloseUp()
    {
        scenetest::RecordingWindow window;
        FunctionalModel* model = window.model;
        Canvas* canvas = window.canvas;
        model->showGrid(false);
        Function* a = model->addFunction(libQuend::Point(0, 0));
        QVERIFY(a);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model->resize(QSizeF(3000, 1500));
        const auto farOut = [&] {
            canvas->setZoom(0.1);
            canvas->centerOn(QPointF(1000, 500));
            QVERIFY(!LevelOfDetail::showsText(canvas->zoom(), canvas->viewport()->font()));
        };
        farOut();
        const QPointF cornerBefore = a->sceneBoundingRect().topLeft();
        const QColor white(255, 255, 255);
        QVERIFY(shownAt(canvas, cornerBefore) != white);

        canvas->setZoom(1);
        canvas->centerOn(cornerBefore);
        canvas->viewport()->grab();
        QVERIFY(model->moveFunction(a, libQuend::Point(2000, 1000)));
        a->sync();
        canvas->viewport()->grab();

        farOut();
        QCOMPARE(shownAt(canvas, cornerBefore), white);
        QVERIFY(shownAt(canvas, a->sceneBoundingRect().topLeft()) != white);

        // Far out again, a later change is repainted where it happens.
        RepaintRecorder recorder;
        canvas->viewport()->installEventFilter(&recorder);
        model->update();
        QTRY_VERIFY(!recorder.painted.isEmpty());
        recorder.painted = QRegion();
        QVERIFY(model->moveFunction(a, libQuend::Point(2400, 1200)));
        a->sync();
        const QRect moved = canvas->mapFromScene(a->sceneBoundingRect()).boundingRect();
        QTRY_VERIFY(recorder.painted.contains(moved));
    }

    // Regression: every painted flow built a text document for a description it never showed.
    void aHiddenDescriptionBuildsNoTextDocument()
    {
        FunctionalModel model(nullptr, nullptr);
        Function* from = model.addFunction(libQuend::Point(20, 20));
        Function* to = model.addFunction(libQuend::Point(300, 20));
        Flow* flow = model.addFlow(libQuend::Energy, from, to);
        flow->setName("Thermal Energy");
        flow->setDescription("lost to the room");
        flow->setDisplayText(false);
        scenetest::renderScene(&model);
        const auto documentOf = [flow] {
            return flow->getTextItem() ? flow->getTextItem()->findChild<QTextDocument*>() : nullptr;
        };
        QVERIFY(!documentOf());

        flow->setDisplayText(true);
        scenetest::renderScene(&model);
        QVERIFY(documentOf());
        QVERIFY(flow->getTextItem()->toPlainText().contains(QStringLiteral("lost to the room")));
    }

    // The cached hit shape follows every change of the polyline and of the item's place.
    void theHitShapeFollowsTheFlow()
    {
        FunctionalModel model(nullptr, nullptr);
        Flow* flow = model.addFlow(libQuend::Energy, QPointF(50, 50), QPointF(250, 50));
        QVERIFY(model.getFlow(QPointF(150, 52)) == flow);
        const QRectF before = flow->sceneBoundingRect();

        flow->connectTo(libQuend::Point(250, 300));
        model.settleFlows();
        QVERIFY(flow->sceneBoundingRect() != before);
        QVERIFY(flow->sceneBoundingRect().contains(QPointF(250, 295)));

        flow->connectFrom(libQuend::Point(400, 400));
        model.settleFlows();
        QVERIFY(!model.getFlow(QPointF(60, 50)));
        QVERIFY(flow->sceneBoundingRect().contains(QPointF(400, 400)));
    }
};

QTEST_MAIN(TestLevelOfDetail)
#include "tst_levelofdetail.moc"
