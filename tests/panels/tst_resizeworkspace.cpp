/*
 * Tests the workspace resize dialog, first on a bare scene and last as the menu command of a real
 * window opens it. The stand-alone tests fill a Host's model with text boxes, whose farthest x and
 * y set the smallest size on offer, then build a ResizeWorkspace on that model and drive its
 * widgets, mostly through Form. The checks read the spin boxes and labels or the model's scene
 * rectangle, which should change on OK alone. Settings are cleared before every test, and the
 * cleanup after it fails when a top-level widget is left behind.
 */
#include "app/velmorawindow.h"
#include "panels/resizeworkspace.h"
#include "scene/canvas.h"
#include "scene/functionalmodel.h"
#include "support/velmorawindows.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// A model scene in its canvas, as a window holds them; the canvas is deleted after the scene.
struct Host
{
    // Has to stay declared before model: the model's initialiser takes its address, and members
    // are destroyed in reverse order, so swapping the two would delete the canvas while its scene
    // still exists.
    Canvas canvas;
    std::unique_ptr<FunctionalModel> model{new FunctionalModel(&canvas, nullptr)};
    Host() { canvas.setScene(model.get()); }
};

// The dialog's widgets found by their form names.
struct Form
{
    // Borrows the widgets from the dialog, so a Form must not be used after its dialog is gone.
    // findChild gives null for a name it cannot find, which means renaming a widget in the form
    // breaks these tests at the first access.
    explicit Form(QDialog* dialog)
        : spinWidth(dialog->findChild<QSpinBox*>("spinWidth"))
        , spinHeight(dialog->findChild<QSpinBox*>("spinHeight"))
        , labelWidth(dialog->findChild<QLabel*>("labelWidth"))
        , labelHeight(dialog->findChild<QLabel*>("labelHeight"))
        , buttonBox(dialog->findChild<QDialogButtonBox*>("buttonBox"))
    {
    }
    QSpinBox* spinWidth;
    QSpinBox* spinHeight;
    QLabel* labelWidth;
    QLabel* labelHeight;
    QDialogButtonBox* buttonBox;
};

} // namespace

class TestResizeWorkspace : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first init(). A QSettings made without arguments takes its storage
    // place from these two names, so they must be set before init() clears anything.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // Runs before each test function and each data row, so a setting stored by one row cannot
    // change how the next one behaves.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        // Dialogs on a test's stack are already destroyed when cleanup runs, so this loop meets
        // only heap widgets that the test left. deleteLater does not delete at once, which keeps
        // the pointers in the list valid while it is walked.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<VelmoraWindow*>(widget) || qobject_cast<ResizeWorkspace*>(widget))
                widget->deleteLater();
        // No event loop runs between tests, so the deletions requested above are delivered by
        // hand. Without this the widgets would still be counted in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void rangesAndLabelsRunFromTheLeastSizeToTheLimit_data()
    {
        QTest::addColumn<QList<QPointF>>("textBoxes");
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<int>("minimumHeight");
        QTest::addColumn<QString>("widthLabel");
        QTest::addColumn<QString>("heightLabel");

        QTest::newRow("empty model") << QList<QPointF>{} << 0 << 0 << "Width (0-65535)" << "Height (0-65535)";
        // The two axes are measured separately: 500 comes from the first box and 320 from the
        // second, so the farthest box alone would not give both numbers.
        QTest::newRow("elements reaching 500 by 320")
            << QList<QPointF>{{500, 40}, {120, 320}} << 500 << 320 << "Width (500-65535)" << "Height (320-65535)";
        // The range shrinks to one value here, because the least and the greatest size are both
        // 65535.
        QTest::newRow("exactly at the limit") << QList<QPointF>{{65535, 65535}} << 65535 << 65535
                                              << "Width (65535-65535)" << "Height (65535-65535)";
        // The minimum wins over the limit: the only size offered is the least that holds everything.
        QTest::newRow("elements beyond the limit, shown in six digits")
            << QList<QPointF>{{1234567, 70000}} << 1234567 << 70000 << "Width (1.23457e+06-65535)"
            << "Height (70000-65535)";
    }

    void rangesAndLabelsRunFromTheLeastSizeToTheLimit()
    {
        QFETCH(QList<QPointF>, textBoxes);
        QFETCH(int, minimumWidth);
        QFETCH(int, minimumHeight);
        QFETCH(QString, widthLabel);
        QFETCH(QString, heightLabel);
        Host host;
        for (const QPointF& p : textBoxes)
            host.model->addTextBox(p);

        ResizeWorkspace dialog(host.model.get());
        const Form form(&dialog);
        QCOMPARE(form.spinWidth->minimum(), minimumWidth);
        QCOMPARE(form.spinHeight->minimum(), minimumHeight);
        // With a box at x = 1234567 the maximum expected is 1234567 rather than 65535, so minimum
        // and maximum meet. The label still names 65535 as the upper end.
        QCOMPARE(form.spinWidth->maximum(), std::max(minimumWidth, 65535));
        QCOMPARE(form.spinHeight->maximum(), std::max(minimumHeight, 65535));
        QCOMPARE(form.labelWidth->text(), widthLabel);
        QCOMPARE(form.labelHeight->text(), heightLabel);
    }

    void theSpinBoxesRefuseSizesOutsideTheRange()
    {
        Host host;
        host.model->addTextBox(QPointF(500, 320));
        ResizeWorkspace dialog(host.model.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Form form(&dialog);

        // Selecting the old number first makes the typed digits replace it; otherwise they would
        // be added to the digits already there.
        form.spinWidth->selectAll();
        QTest::keyClicks(form.spinWidth, "499");
        QTest::keyClick(form.spinWidth, Qt::Key_Enter);
        form.spinHeight->selectAll();
        QTest::keyClicks(form.spinHeight, "70000");
        QTest::keyClick(form.spinHeight, Qt::Key_Enter);
        // These checks look at one bound each, because a spin box may refuse a digit while typing
        // or correct the number on Enter. Both are fine as long as the value ends up in the range.
        QVERIFY(form.spinWidth->value() >= 500);
        QVERIFY(form.spinHeight->value() <= 65535);

        // Values set from code are clamped to the nearest end, so the exact results are known: 10
        // becomes 500 and 100000 becomes 65535.
        form.spinWidth->setValue(10);
        form.spinHeight->setValue(100000);
        QCOMPARE(form.spinWidth->value(), 500);
        QCOMPARE(form.spinHeight->value(), 65535);
    }

    void opensAtTheCurrentSizeCutToWholeUnits_data()
    {
        QTest::addColumn<QSizeF>("workspace");
        QTest::addColumn<QPointF>("textBox");
        QTest::addColumn<QSize>("shown");

        // The default QSizeF is invalid and tells the test to leave the model's own rectangle
        // alone, so 500 by 500 is the size a new model starts with.
        QTest::newRow("a new workspace") << QSizeF() << QPointF(10, 10) << QSize(500, 500);
        // 640.9 has to show as 640. Rounding would give 641 and fail this row.
        QTest::newRow("fractions are dropped") << QSizeF(640.9, 480.5) << QPointF(10, 10) << QSize(640, 480);
        // The stored workspace is smaller than what the box at (300, 150) needs, so the spin boxes
        // open at 300 and 150 instead of 200 and 100.
        QTest::newRow("smaller than the minimum: at the minimum") << QSizeF(200, 100) << QPointF(300, 150)
                                                                   << QSize(300, 150);
        QTest::newRow("beyond the limit: at the limit") << QSizeF(70000, 90000) << QPointF(10, 10)
                                                        << QSize(65535, 65535);
    }

    void opensAtTheCurrentSizeCutToWholeUnits()
    {
        QFETCH(QSizeF, workspace);
        QFETCH(QPointF, textBox);
        QFETCH(QSize, shown);
        Host host;
        host.model->addTextBox(textBox);
        if (workspace.isValid())
            host.model->setSceneRect(QRectF(QPointF(0, 0), workspace)); // as an older model may have left it

        ResizeWorkspace dialog(host.model.get());
        const Form form(&dialog);
        QCOMPARE(QSize(form.spinWidth->value(), form.spinHeight->value()), shown);
    }

    void onlyOkResizesTheWorkspace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QSize>("entered"); // invalid: left as opened
        QTest::addColumn<QSizeF>("after");

        const QSizeF untouched(640.9, 480.5);
        // Accepting without an edit still writes the shown integers back, so 640.9 by 480.5
        // becomes 640 by 480.
        QTest::newRow("OK unchanged: the current size in whole units") << "ok" << QSize() << QSizeF(640, 480);
        QTest::newRow("OK with a larger size") << "ok" << QSize(900, 700) << QSizeF(900, 700);
        // Shrinking from 640.9 by 480.5 is allowed because 400 by 300 still holds the text box at
        // (120, 80).
        QTest::newRow("OK with a smaller size") << "ok" << QSize(400, 300) << QSizeF(400, 300);
        QTest::newRow("Cancel") << "cancel" << QSize(900, 700) << untouched;
        QTest::newRow("Escape") << "escape" << QSize(900, 700) << untouched;
        QTest::newRow("closed from the title bar") << "close" << QSize(900, 700) << untouched;
    }

    void onlyOkResizesTheWorkspace()
    {
        QFETCH(QString, how);
        QFETCH(QSize, entered);
        QFETCH(QSizeF, after);
        Host host;
        host.model->addTextBox(QPointF(120, 80));
        host.model->setSceneRect(0, 0, 640.9, 480.5);
        // Created after setSceneRect, so the spy counts only the changes that the dialog causes
        // and not the test's own setup.
        QSignalSpy rectChanges(host.model.get(), &QGraphicsScene::sceneRectChanged);

        ResizeWorkspace dialog(host.model.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Form form(&dialog);
        if (entered.isValid()) {
            form.spinWidth->setValue(entered.width());
            form.spinHeight->setValue(entered.height());
        }

        if (how == "ok")
            QTest::mouseClick(form.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(form.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(host.model->sceneRect(), QRectF(QPointF(0, 0), after));
        // Exactly one signal on OK shows that width and height are applied together; setting them
        // one after the other would emit two.
        QCOMPARE(rectChanges.size(), how == "ok" ? 1 : 0);
        if (how == "ok") {
            QCOMPARE(qreal(host.model->getWidth()), after.width());
            QCOMPARE(qreal(host.model->getHeight()), after.height());
        }
    }

    // The minimum is measured once, while the dialog is constructed. A box added at (800, 600)
    // afterwards leaves the spin box and the label at 300.
    void theMinimumIsTheOneOfTheOpening()
    {
        Host host;
        host.model->addTextBox(QPointF(300, 200));
        ResizeWorkspace dialog(host.model.get());
        const Form form(&dialog);
        host.model->addTextBox(QPointF(800, 600));
        QCOMPARE(form.spinWidth->minimum(), 300);
        QCOMPARE(form.labelWidth->text(), QStringLiteral("Width (300-65535)"));
    }

    void aDialogWhoseModelWentAwayClosesAndResizesNothing()
    {
        auto host = std::make_unique<Host>();
        ResizeWorkspace dialog(host->model.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        host.reset();
        // Checked without running the event loop, so the dialog has to close during the
        // destruction of the model and not at some later event.
        QVERIFY(!dialog.isVisible());
        dialog.finished(); // must not reach the deleted scene
    }

    void resizeCommandShowsADialogForItsWindowsModel()
    {
        // Kept on the heap because the test deletes the window itself further down, while a dialog
        // is still open.
        auto* window = new VelmoraWindow(nullptr, QString());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->getModel()->addTextBox(QPointF(700, 40));
        QAction* command = findAction(window, QStringLiteral("Resize Workspace..."));
        QVERIFY(command);

        command->trigger();
        QList<ResizeWorkspace*> dialogs = topLevelWidgetsOf<ResizeWorkspace>();
        QCOMPARE(dialogs.size(), 1);
        QPointer<ResizeWorkspace> dialog = dialogs.first();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        // Without a parent, Qt does not delete the dialog along with the window, so that link has
        // to be kept by other means. The last part of this test checks it.
        QVERIFY(!dialog->parentWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Resize Workspace"));
        const Form form(dialog);
        QCOMPARE(form.spinWidth->minimum(), 700);
        // Only the height is entered. The width stays at 700, the minimum set by the box at x =
        // 700, which gives the 700 by 800 checked below.
        form.spinHeight->setValue(800);
        QTest::mouseClick(form.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(window->getModel()->sceneRect().size(), QSizeF(700, 800));

        // A dialog that is done goes away; one left open goes with its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
        command->trigger();
        // value(0) gives null for an empty list, so a dialog that failed to open is reported by
        // the next check instead of crashing in first().
        dialog = topLevelWidgetsOf<ResizeWorkspace>().value(0);
        QVERIFY(dialog);
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestResizeWorkspace)
#include "tst_resizeworkspace.moc"
