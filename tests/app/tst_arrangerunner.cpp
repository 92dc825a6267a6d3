/*
 * Checks that a run of ArrangeRunner gives the same document as arranging at once, and that a
 * cancelled run leaves the model as it was. The first two tests start a runner of their own; the
 * other two trigger the window's menu action and take its being enabled again as the end of the
 * run. Expected results come from a second reading of the same model, compared as document bytes
 * or function by function.
 */
#include "app/arrangerunner.h"
#include "app/velmorawindow.h"
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "layout/modelarranger.h"
#include "layout/modelgeometry.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "support/modeldocumentbytes.h"
#include "support/velmorawindows.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

const QString kettle = QStringLiteral(VELMORA_ARRANGE_DATA "/kettle-messy.velmora");

// Null stands for a file that cannot be opened as well as for one the handler rejects. The handler
// only borrows the model, so ownership can move to the caller while the handler still exists.
std::unique_ptr<FunctionalModel> readModel(const QString& path)
{
    auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    VelmoraXmlHandler handler(nullptr, model.get());
    return handler.parse(&file) ? std::move(model) : nullptr;
}

// Titles and entries are compared whole, so a text with a mnemonic's "&" in it is not found
// without one. Null when nothing matches; the tests verify the pointer before using it.
QAction* menuAction(QMainWindow* window, const QString& menu, const QString& text)
{
    for (QAction* top : window->menuBar()->actions())
        if (top->text() == menu && top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

} // namespace

class TestArrangeRunner : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after a failed test too, where a worker may still be busy: it is waited for before
        // the windows go and the next test starts.
        ArrangeRunner::waitForWorkers();
        deleteAllVelmoraWindows();
    }

    void finishedRunHandsOverWhatArrangingAtOnceGives()
    {
        auto model = readModel(kettle);
        auto direct = readModel(kettle);
        QVERIFY(model && direct);
        QVERIFY(ModelArranger::arrangeNow(direct.get(), {}));

        // Declared after the models, so it is destroyed before them and takes the runner, its
        // child, along while the model still exists.
        QWidget window;
        auto* runner = new ArrangeRunner(model.get(), {}, &window);
        // Events handled at every step of applying change nothing of the result.
        runner->setEventInterval(0);
        QSignalSpy finished(runner, &ArrangeRunner::finished);
        // The runner hands over two geometries; the test itself applies the second, the arranged
        // one, to the model.
        connect(runner, &ArrangeRunner::arranged, model.get(),
                [&](const ModelGeometry&, const ModelGeometry& after) { after.applyTo(model.get()); });
        runner->start();
        // The spy's wait counts only a signal that comes after the call, so the run has to end
        // through the event loop and not inside start.
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(documentOf(*model), documentOf(*direct));
    }

    void cancelLeavesTheModelAsItWas()
    {
        auto model = readModel(kettle);
        QVERIFY(model);
        const QByteArray before = documentOf(*model);

        QWidget window;
        auto* runner = new ArrangeRunner(model.get(), {}, &window);
        QSignalSpy finished(runner, &ArrangeRunner::finished);
        int arranged = 0;
        connect(runner, &ArrangeRunner::arranged, model.get(), [&] { ++arranged; });
        runner->start();
        // No events are handled between start and cancel, so no result delivered through the event
        // loop can have come in yet.
        runner->cancel();
        // Whatever the worker still does, its result never arrives.
        ArrangeRunner::waitForWorkers();
        // Gives a late result, and a deletion put off until later, the chance to happen before the
        // counts are taken; a second finished or a stray arranged would show below.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(arranged, 0);
        QCOMPARE(documentOf(*model), before);
    }

    void windowArrangesTheModelAndOffersSelectionForTwoFunctions()
    {
        auto* window = new VelmoraWindow(nullptr, kettle);
        QAction* whole = menuAction(window, QStringLiteral("Arrange"), QStringLiteral("Arrange Model"));
        QAction* selection = menuAction(window, QStringLiteral("Arrange"), QStringLiteral("Arrange Selection"));
        QVERIFY(whole && selection);
        QVERIFY(whole->isEnabled());
        QVERIFY(!selection->isEnabled());

        const QList<Function*> functions = window->getModel()->functionItems();
        functions[0]->setSelected(true);
        // An update of the action that waits in the event queue is let through first; otherwise
        // the check for "still disabled" would prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(!selection->isEnabled());
        functions[1]->setSelected(true);
        QTRY_VERIFY(selection->isEnabled());
        window->getModel()->clearSelection();

        auto expected = readModel(kettle);
        QVERIFY(ModelArranger::arrangeNow(expected.get(), {}));
        // Both models are read from the same file, so functions with the same index correspond.
        const QList<Function*> expectedFunctions = expected->functionItems();

        whole->trigger();
        // Works only because the action is disabled by the time trigger returns; were it still
        // enabled, the wait would end at once and the old places would be compared.
        QTRY_VERIFY_WITH_TIMEOUT(whole->isEnabled(), 120000);
        for (int i = 0; i < functions.size(); ++i)
            QCOMPARE(functions[i]->getRect(), expectedFunctions[i]->getRect());
        QVERIFY(window->isWindowModified());
        QVERIFY(window->centralWidget()->isEnabled());
    }

    // Applying a large arrangement lets the window handle its events; a Cancel that comes
    // then takes back what was applied so far and leaves nothing to undo or redo.
    void cancelWhileApplyingLeavesTheWindowAsItWas()
    {
        auto* window = new VelmoraWindow(nullptr, kettle);
        FunctionalModel* model = window->getModel();
        const QByteArray before = documentOf(*model);
        // Descriptions placed on free spots are no part of the document: they must be back too.
        auto descriptionPlaces = [model] {
            QList<QPointF> places;
            // A flow without a text item gets (-1, -1), so the list keeps one entry per flow and a
            // text item that appears or vanishes shows up as a difference.
            for (Flow* flow : model->flowItems())
                places.append(flow->getTextItem() ? flow->getTextItem()->scenePos() : QPointF(-1, -1));
            return places;
        };
        // Whatever the opening of the window left in the event queue is done before the places are
        // recorded, so it is not mistaken for an effect of the run.
        QCoreApplication::processEvents();
        const QList<QPointF> placesBefore = descriptionPlaces();
        QAction* whole = menuAction(window, QStringLiteral("Arrange"), QStringLiteral("Arrange Model"));
        QVERIFY(whole);

        whole->trigger();
        // The runner exists as a child of the window only once the action was triggered; its
        // interval is set before the test handles any further events.
        auto* runner = window->findChild<ArrangeRunner*>();
        QVERIFY(runner);
        runner->setEventInterval(0);
        bool cancelPosted = false;
        // The first change the arrangement makes posts the Cancel; it is handled at the next
        // turn of events, in the middle of applying.
        connect(model, &FunctionalModel::contentChanged, runner, [&] {
            // exchange returns the old value, false on the first change alone, so a single Cancel
            // is posted however many changes follow.
            if (!std::exchange(cancelPosted, true))
                QMetaObject::invokeMethod(runner, &ArrangeRunner::cancel, Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(whole->isEnabled(), 120000);

        // Proves that the model was changed before the Cancel; without it the comparisons below
        // would also hold for a run that never applied anything.
        QVERIFY(cancelPosted);
        QCOMPARE(documentOf(*model), before);
        QCOMPARE(descriptionPlaces(), placesBefore);
        QVERIFY(!window->isWindowModified());
        const QList<QAction*> actions = window->findChildren<QAction*>();
        for (QAction* action : actions)
            if (action->shortcut() == QKeySequence(QKeySequence::Undo)
                || action->shortcut() == QKeySequence(QKeySequence::Redo))
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QVERIFY(window->centralWidget()->isEnabled());
    }
};

QTEST_MAIN(TestArrangeRunner)
#include "tst_arrangerunner.moc"
