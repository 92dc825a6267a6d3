/*
 * Drives a preview flow through its life inside a real model: built from a function or a point,
 * re-aimed, drawn, clicked through and deleted. The checks read both ends of each connection,
 * since the preview joins the flow lists of the functions it touches although the model's own list
 * stays empty. Preview and functions share one model, so a preview has to be destroyed while that
 * model still exists.
 */
#include "scenetest.h"

#include "scene/flowpreview.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"

#include <QtTest>

using scenetest::ScenePointer;

namespace {

QPointF toQt(const libQuend::Point& p)
{
    return QPointF(p.getX(), p.getY());
}

struct TwoFunctions
{
    // The model has to stay the first member: members are initialised in declaration order, and
    // both functions are created through it.
    FunctionalModel model{nullptr, nullptr};
    Function* a = model.addFunction(libQuend::Point(40, 100));
    Function* b = model.addFunction(libQuend::Point(300, 100));
};

} // namespace

class TestFlowPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { scenetest::nameApplication(); }
    // Runs after each test, so flow defaults stored by one test can't reach the next.
    void cleanup() { QSettings().clear(); }

    void aPreviewIsUntypedAutomaticAndNeverRegistered()
    {
        // Stored before the preview is built, so a constructor that took up the user's flow
        // defaults would fail the manual adjustment check.
        QSettings().setValue("flowManual", true);
        QSettings().setValue("flowDisplayText", true);
        TwoFunctions scene;
        FlowPreview preview(&scene.model, scene.a, QPointF(200, 300));
        QCOMPARE(preview.getType(), libQuend::Untyped);
        QVERIFY(!preview.getManualAdjust());
        QCOMPARE(preview.scene(), &scene.model);
        QVERIFY(scene.model.getFlows().empty());
        QCOMPARE(preview.getPreviousFunction(), static_cast<libQuend::Function*>(scene.a));
        QCOMPARE(toQt(preview.getEndPoint()), QPointF(200, 300));
    }

    void reaimingAtTheSameTargetLeavesTheConnection()
    {
        TwoFunctions scene;
        FlowPreview preview(&scene.model, scene.a, QPointF(200, 300));
        preview.connectTo(scene.b);
        QCOMPARE(preview.getNextFunction(), static_cast<libQuend::Function*>(scene.b));
        QCOMPARE(int(scene.b->getInputFlows().size()), 1);
        // Counts are compared before and after, because connecting may itself route; only the
        // repeated call must add nothing.
        const auto routes = scene.model.getRouteCount();

        preview.connectTo(scene.b);
        QCOMPARE(int(scene.b->getInputFlows().size()), 1);
        QCOMPARE(scene.model.getRouteCount(), routes);

        preview.connectTo(QPointF(200, 300));
        const auto routesAtPoint = scene.model.getRouteCount();
        preview.connectTo(QPointF(200, 300));
        QCOMPARE(scene.model.getRouteCount(), routesAtPoint);
    }

    void movingOffAFunctionDetachesThePreviewFromIt()
    {
        TwoFunctions scene;
        FlowPreview preview(&scene.model, scene.a, QPointF(200, 300));
        preview.connectTo(scene.b);
        preview.connectTo(QPointF(250, 320));
        QVERIFY(scene.b->getInputFlows().empty());
        QCOMPARE(preview.getNextFunction(), nullptr);
        QCOMPARE(toQt(preview.getEndPoint()), QPointF(250, 320));
        QCOMPARE(preview.pos(), toQt(preview.getPosition()));

        // A null function leaves the end at the last point given, (250, 320).
        preview.connectTo(static_cast<Function*>(nullptr));
        QCOMPARE(toQt(preview.getEndPoint()), QPointF(250, 320));
    }

    void deletingThePreviewLeavesItsFunctionsClean()
    {
        TwoFunctions scene;
        auto* preview = new FlowPreview(&scene.model, scene.a, scene.b);
        QCOMPARE(int(scene.a->getOutputFlows().size()), 1);
        delete preview;
        QVERIFY(scene.a->getOutputFlows().empty());
        QVERIFY(scene.b->getInputFlows().empty());
    }

    void thePreviewIsDrawnInTheHighlightColourWithItsHead()
    {
        QSettings().setValue("flowDisplayText", true);
        FunctionalModel model(nullptr, nullptr);
        // Half a unit down puts the line on the centre of pixel row 100, which is sampled below.
        FlowPreview preview(&model, QPointF(50, 100.5), QPointF(51, 100.5));
        preview.connectTo(QPointF(150, 100.5));
        preview.setName("Hidden");
        const QImage image = scenetest::renderScene(&model);
        const QColor line = image.pixelColor(100, 100);
        // The tolerances accept red 21 to 139, green 92 to 210 and blue from 185, so a blended
        // edge passes but white or black fails.
        QVERIFY2(qAbs(line.red() - 80) < 60 && qAbs(line.green() - 151) < 60 && qAbs(line.blue() - 224) < 40,
                 qPrintable(line.name()));
        // Four pixels before the tip and one row above the line's; a white or grey pixel has equal
        // red and blue and fails.
        QVERIFY(image.pixelColor(146, 99).blue() > image.pixelColor(146, 99).red() + 60);
        QVERIFY(!preview.getTextItem() || !preview.getTextItem()->isVisible());
    }

    void thePreviewLetsClicksAndHoversThrough()
    {
        TwoFunctions scene;
        auto* preview = new FlowPreview(&scene.model, scene.a, QPointF(200, 120));
        preview->connectTo(scene.b);
        ScenePointer pointer(&scene.model);
        // Two units right of the preview's end, towards b, so the pointer is close enough for the
        // preview to intercept it.
        pointer.hover(toQt(preview->getEndPoint()) + QPointF(2, 0));
        QVERIFY(scene.b->isHovered());
        pointer.click(toQt(preview->getEndPoint()) + QPointF(2, 0));
        QVERIFY(scene.b->isSelected());
        QVERIFY(!preview->isSelected());
        delete preview;
    }
};

QTEST_MAIN(TestFlowPreview)
#include "tst_flowpreview.moc"
