/*
 * Drives the check panel against models read from the checker's fixtures and compares its tree,
 * its summary, the marks on flows and the signals it sends. Each case builds a Shown, which loads
 * a fixture into a small canvas, opens the panel and waits for a first result. Results arrive
 * through the event loop, so the cases then edit or click and wait with checkAndWait or a signal
 * spy. Where a check has to stay outstanding while the model changes, a PoolBlocker holds it until
 * release().
 */
#include "fileformat/velmoraxmlhandler.h"
#include "panels/checkpanel.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/problemmarks.h"
#include "support/poolblocker.h"

#include <libQuend/modelchecker.h>

#include <QFile>
#include <QSignalSpy>
#include <QAbstractItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Checks the panel's model as it is now and waits until that result is shown. Changes made
// before are let through first, so that the result is not dropped for one of them.
bool checkAndWait(CheckPanel* panel)
{
    QCoreApplication::processEvents();
    QSignalSpy checked(panel, &CheckPanel::checked);
    panel->checkNow();
    // The spy exists before the check starts, and wait() gives false if no signal comes in time.
    // The second condition rejects a result that arrives while a further check is still running.
    return checked.wait() && !panel->isChecking();
}

// A model read from one of the checker's fixtures, shown in a small canvas so that centring
// on an element has to scroll.
struct Shown
{
    // Failures here end the run through qFatal, because QVERIFY would merely return from the
    // constructor and leave the case working on a half-built object.
    explicit Shown(const QString& fixture)
    {
        window.resize(320, 240);
        canvas = new Canvas(&window);
        model = new FunctionalModel(canvas, nullptr);
        canvas->setUp(model);
        canvas->resize(220, 160);
        QFile file(QStringLiteral(VELMORA_CHECK_FIXTURES "/") + fixture + QStringLiteral(".velmora"));
        if (!file.open(QIODevice::ReadOnly) || !VelmoraXmlHandler(nullptr, model).parse(&file))
            qFatal("cannot read the fixture %s", qPrintable(fixture));
        // The scene is far larger than the 220 by 160 canvas, which leaves the view room to scroll
        // to an element.
        model->resize(QSizeF(1600, 1200));
        panel = std::make_unique<CheckPanel>(model);
        panel->resize(400, 300);
        window.show();
        panel->show();
        if (!checkAndWait(panel.get()))
            qFatal("the check of %s never came back", qPrintable(fixture));
    }
    // The panel goes before the model it was made for. The canvas is still alive at that point,
    // since it goes with its parent window, which is destroyed after this body has run.
    ~Shown()
    {
        panel.reset();
        delete model;
    }

    // Walks the two levels of the tree, groups and then their findings, and gives the first match
    // or an invalid index. The colon is part of the comparison so that a rule does not match
    // another whose name merely begins the same way.
    QModelIndex findingItem(const QString& rule) const
    {
        const QAbstractItemModel* rows = panel->tree()->model();
        for (int group = 0; group < rows->rowCount(); ++group) {
            const QModelIndex groupIndex = rows->index(group, 0);
            for (int i = 0; i < rows->rowCount(groupIndex); ++i) {
                const QModelIndex item = rows->index(i, 0, groupIndex);
                if (item.data().toString().startsWith(rule + QLatin1Char(':')))
                    return item;
            }
        }
        return QModelIndex();
    }

    void click(const QModelIndex& item) const
    {
        QTreeView* tree = panel->tree();
        // A row scrolled out of sight has no place to click, so it is brought into view first.
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the tree.
        tree->scrollTo(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item).center());
    }

    // Owns the canvas as its child widget, so the plain canvas pointer below must not be deleted
    // separately.
    QWidget window;
    Canvas* canvas = nullptr;
    FunctionalModel* model = nullptr;
    std::unique_ptr<CheckPanel> panel;
};

QStringList groupTitles(const QTreeView* tree)
{
    QStringList titles;
    for (int i = 0; i < tree->model()->rowCount(); ++i)
        titles << tree->model()->index(i, 0).data().toString();
    return titles;
}

// The text of a finding: its row in a group, its column.
QString findingText(const QTreeView* tree, int group, int row, int column)
{
    // Findings hang under column 0 of their group row. Column 0 of a finding holds the rule and
    // its message, column 1 the element concerned.
    const QAbstractItemModel* rows = tree->model();
    return rows->index(row, column, rows->index(group, 0)).data().toString();
}

} // namespace

class TestCheckPanel : public QObject
{
    Q_OBJECT

private slots:
    void findingsAreGroupedBySeverity()
    {
        const Shown shown(QStringLiteral("flow-kind-mismatch"));
        QTreeView* tree = shown.panel->tree();
        // A group without findings keeps its row and shows a zero, so the infos are at row 2 even
        // when there are no warnings.
        QCOMPARE(groupTitles(tree), (QStringList{"Errors (1)", "Warnings (0)", "Infos (1)"}));
        QVERIFY(findingText(tree, 0, 0, 0).startsWith(QLatin1String("flow-kind-mismatch: ")));
        // The text counts from one: flow 2 is flowItems().at(1).
        QCOMPARE(findingText(tree, 0, 0, 1), QStringLiteral("flow 2 \"Liquid Material\""));
        QVERIFY(findingText(tree, 2, 0, 0).startsWith(QLatin1String("black-box: ")));
        QVERIFY(tree->isExpanded(tree->model()->index(0, 0)) && tree->isExpanded(tree->model()->index(2, 0)));
        QCOMPARE(shown.panel->summary(), QStringLiteral("1 error, 0 warnings, 1 info"));
    }

    void clickSelectsTheElementAndCentresIt_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("isFlow");
        QTest::addColumn<int>("index");

        // The fixture's name is also the rule looked up in the tree. The index counts from zero in
        // flowItems() or functionItems(), whichever the flag selects.
        QTest::newRow("flow of the wrong kind") << "flow-kind-mismatch" << true << 1;
        QTest::newRow("function without input") << "function-no-input" << false << 2;
        QTest::newRow("function apart from the rest") << "disconnected-parts" << false << 2;
    }

    void clickSelectsTheElementAndCentresIt()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, isFlow);
        QFETCH(int, index);

        const Shown shown(fixture);
        // The cast gives both branches a common type; flow and function pointers do not convert to
        // one another.
        QGraphicsItem* element = isFlow ? static_cast<QGraphicsItem*>(shown.model->flowItems().at(index))
                                        : shown.model->functionItems().at(index);
        // Selecting another item and moving the view to a far corner first means the click has to
        // replace the selection and scroll, not just leave things as they were.
        shown.model->flowItems().first()->setSelected(true);
        shown.canvas->centerOn(QPointF(1500, 1100));

        const QModelIndex item = shown.findingItem(fixture);
        QVERIFY(item.isValid());
        shown.click(item);

        QCOMPARE(shown.model->selectedItems(), QList<QGraphicsItem*>{element});
        const QPointF centre = shown.canvas->mapToScene(shown.canvas->viewport()->rect().center());
        const QPointF wanted = element->sceneBoundingRect().center();
        // Scroll bars move in whole pixels, so the centre can miss the element's exact middle by a
        // fraction; 2 units allow for that.
        QVERIFY2(QLineF(centre, wanted).length() < 2, qPrintable(QStringLiteral("view centre %1,%2, element %3,%4")
                                                                   .arg(centre.x()).arg(centre.y())
                                                                   .arg(wanted.x()).arg(wanted.y())));
    }

    void clickOnAFindingWhoseElementIsGoneSelectsNothing()
    {
        const Shown shown(QStringLiteral("function-no-input"));
        const QModelIndex item = shown.findingItem(QStringLiteral("function-no-input"));
        QVERIFY(item.isValid());
        // Removed before the next check could run.
        shown.model->removeFunction(shown.model->functionItems().at(2));
        // The tree still lists the finding from the earlier check, so the click meets a row whose
        // function no longer exists in the model.
        shown.click(item);
        QVERIFY(shown.model->selectedItems().isEmpty());
    }

    void anEditIsCheckedAndMarked()
    {
        const Shown shown(QStringLiteral("clean"));
        QCOMPARE(shown.panel->summary(), QStringLiteral("0 errors, 0 warnings, 1 info"));
        QSignalSpy summaries(shown.panel.get(), &CheckPanel::summaryChanged);
        // The check waits for the test's call, however slow the machine.
        shown.panel->setCheckDelay(3600 * 1000);
        // Gives the same clean summary as before and so must not emit summaryChanged; the count of
        // 1 further down would otherwise be 2.
        QVERIFY(checkAndWait(shown.panel.get()));

        Flow* flow = shown.model->flowItems().at(1);
        QCOMPARE(flow->getName(), std::string("Solar Energy"));
        flow->setType(libQuend::Material);
        flow->update();
        QCoreApplication::processEvents();
        // The edit only makes a check due. With the long delay it cannot start by itself, so the
        // flow must still be unmarked here.
        QVERIFY(shown.panel->isCheckPending());
        QVERIFY(!ProblemMarks::of(shown.model)->isMarked(flow));

        QVERIFY(checkAndWait(shown.panel.get()));
        QVERIFY(!shown.panel->isCheckPending());
        QCOMPARE(summaries.count(), 1);
        QCOMPARE(summaries.first().first().toString(), QStringLiteral("1 error, 0 warnings, 1 info"));
        QCOMPARE(groupTitles(shown.panel->tree()), (QStringList{"Errors (1)", "Warnings (0)", "Infos (1)"}));
        QVERIFY(findingText(shown.panel->tree(), 0, 0, 1).contains(QLatin1String("Solar Energy")));
        QVERIFY(ProblemMarks::of(shown.model)->isMarked(flow));
        QVERIFY(!ProblemMarks::of(shown.model)->isMarked(shown.model->flowItems().at(0)));

        // Hidden marks are not drawn, but the checker's result stays.
        ProblemMarks::of(shown.model)->setShown(false);
        QVERIFY(!ProblemMarks::of(shown.model)->isMarked(flow));
        ProblemMarks::of(shown.model)->setShown(true);
        QVERIFY(ProblemMarks::of(shown.model)->isMarked(flow));

        // The same result again tells no one.
        QVERIFY(checkAndWait(shown.panel.get()));
        QCOMPARE(summaries.count(), 1);
    }

    void aResultOfAModelThatChangedSinceIsDropped()
    {
        const Shown shown(QStringLiteral("clean"));
        shown.panel->setCheckDelay(3600 * 1000);
        QVERIFY(checkAndWait(shown.panel.get()));
        Flow* flow = shown.model->flowItems().at(1);
        QSignalSpy summaries(shown.panel.get(), &CheckPanel::summaryChanged);
        QSignalSpy checked(shown.panel.get(), &CheckPanel::checked);

        // Holds the check back, so that the edit below falls between taking the copy and
        // delivering the result.
        PoolBlocker blocker;
        // The copy is taken with the flow of the wrong kind ...
        flow->setType(libQuend::Material);
        flow->update();
        QCoreApplication::processEvents();
        shown.panel->checkNow();
        QVERIFY(shown.panel->isChecking());
        // ... and the kind is put right before the check runs.
        flow->setType(libQuend::Energy);
        flow->update();
        QCoreApplication::processEvents();
        blocker.release();

        // A dropped result does not emit checked(), so there is no signal to wait for and the
        // panel's state is polled instead.
        QTRY_VERIFY(!shown.panel->isChecking());
        QCOMPARE(checked.count(), 0);
        QCOMPARE(summaries.count(), 0);
        QVERIFY(!ProblemMarks::of(shown.model)->isMarked(flow));
        QCOMPARE(shown.panel->summary(), QStringLiteral("0 errors, 0 warnings, 1 info"));

        // The check that is due then shows the model as it is.
        QVERIFY(shown.panel->isCheckPending());
        QVERIFY(checkAndWait(shown.panel.get()));
        // The repeated check finds the model clean as before, so the summary has not changed and
        // nothing is announced.
        QCOMPARE(summaries.count(), 0);
        QVERIFY(!ProblemMarks::of(shown.model)->isMarked(flow));
    }

    void aCheckAskedForWhileOneRunsFollowsIt()
    {
        const Shown shown(QStringLiteral("clean"));
        shown.panel->setCheckDelay(3600 * 1000);
        Flow* flow = shown.model->flowItems().at(1);
        QSignalSpy checked(shown.panel.get(), &CheckPanel::checked);

        PoolBlocker blocker;
        shown.panel->checkNow();
        flow->setType(libQuend::Material);
        // Asked for while the first one waits: it must not be lost, nor run beside the first.
        shown.panel->checkNow();
        blocker.release();

        // One wait has to reach the second result. Had the first check, made before the edit, been
        // announced, the summary would still read 0 errors here.
        QVERIFY(checked.wait());
        QVERIFY(!shown.panel->isChecking());
        QCOMPARE(shown.panel->summary(), QStringLiteral("1 error, 0 warnings, 1 info"));
        QVERIFY(ProblemMarks::of(shown.model)->isMarked(flow));
    }

    void markIsDrawnOnScreenButNotInAnExport()
    {
        const Shown shown(QStringLiteral("flow-kind-mismatch"));
        Flow* flow = shown.model->flowItems().at(1);
        QVERIFY(ProblemMarks::of(shown.model)->isMarked(flow));
        const QPointF mark = flow->getEditWidgetOrigin();
        // A square of 12 by 12 scene units centred on the mark, which at five pixels per unit
        // fills the 60 by 60 image exactly.
        const QRectF area(mark - QPointF(6, 6), QSizeF(12, 12));
        // Paints the flow by hand and counts red pixels. The widget argument is what differs
        // between the two calls: a view passes its viewport, while rendering a scene to an image
        // passes null.
        const auto redPixels = [&](QWidget* widget) {
            QImage scratch(10, 10, QImage::Format_ARGB32);
            QPainter warmUp(&scratch);
            QStyleOptionGraphicsItem unused;
            // The first paint may only bring the item to the library's position.
            flow->paint(&warmUp, &unused, widget);
            warmUp.end();
            QImage image(60, 60, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionGraphicsItem option;
            painter.scale(5, 5);
            // Moves the area's corner to the image's origin, then adds the item's position because
            // paint() draws in item coordinates. With the mark at (100, 50) the corner is (94,
            // 44), and the mark lands on pixel (30, 30).
            painter.translate(-area.topLeft());
            painter.translate(flow->pos());
            flow->paint(&painter, &option, widget);
            painter.end();
            int red = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Strong red with little green and blue counts. A colour of (200, 40, 40) adds
                    // one, while the white background fails on green and blue.
                    red += c.red() > 180 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
                }
            return red;
        };
        // More than 20 of the 3600 pixels are asked for, so a few stray reddish ones are not taken
        // for a mark.
        QVERIFY(redPixels(shown.canvas->viewport()) > 20);
        QCOMPARE(redPixels(nullptr), 0);
    }
};

QTEST_MAIN(TestCheckPanel)
#include "tst_checkpanel.moc"
