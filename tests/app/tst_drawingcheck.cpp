// Draws real product models as an export does and counts, from the items' scene rectangles,
// flow descriptions lying over boxes or over each other and descriptions outside the picture:
// each count must be zero. Then checks that finding those spots is no edit: a file opened and
// saved stays the same, and an edit that moves descriptions undoes to the same picture.
#include "app/velmorawindow.h"
#include "app/workspaceimage.h"
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"
#include "support/modeldocumentbytes.h"
#include "support/velmorawindows.h"

#include <QFile>
#include <QGraphicsTextItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// A positive area in common; rectangles that only touch do not overlap.
bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a & b;
    return common.width() > 0.5 && common.height() > 0.5;
}

QString describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<QRectF> shownDescriptions(const FunctionalModel& model)
{
    QList<QRectF> labels;
    for (Flow* flow : model.flowItems()) {
        const QGraphicsTextItem* text = flow->getTextItem();
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            labels << text->sceneBoundingRect();
    }
    return labels;
}

// Every fault of the drawing: descriptions over boxes, over each other, outside the picture.
QStringList drawingFaults(const FunctionalModel& model, const QRectF& picture)
{
    QList<QRectF> boxes;
    for (Function* function : model.functionItems())
        boxes << function->sceneBoundingRect();
    for (TextBox* box : model.textBoxItems())
        boxes << box->sceneBoundingRect();
    const QList<QRectF> labels = shownDescriptions(model);
    QStringList faults;
    for (int i = 0; i < labels.size(); ++i) {
        for (const QRectF& box : boxes)
            if (overlap(labels[i], box))
                faults << "description " + describe(labels[i]) + " over box " + describe(box);
        for (int j = i + 1; j < labels.size(); ++j)
            if (overlap(labels[i], labels[j]))
                faults << "description " + describe(labels[i]) + " over description " + describe(labels[j]);
        if (!picture.contains(labels[i]))
            faults << "description " + describe(labels[i]) + " outside the picture " + describe(picture);
    }
    return faults;
}

QList<QPointF> descriptionPlaces(const FunctionalModel& model)
{
    QList<QPointF> places;
    for (Flow* flow : model.flowItems())
        places << (flow->getTextItem() ? flow->getTextItem()->scenePos() : QPointF());
    return places;
}

} // namespace

class TestDrawingCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
        QSettings().clear();
    }

    void cleanup() { deleteAllVelmoraWindows(); }

    void models_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("unplaced");
        QTest::newRow("the example coffee maker") << QStringLiteral(VELMORA_MODELS_DIR "/coffee-maker.velmora") << 0;
        QTest::newRow("an electric kettle") << QStringLiteral(VELMORA_TEST_DATA "/electric-kettle.velmora") << 16;
        QTest::newRow("a cordless drill") << QStringLiteral(VELMORA_TEST_DATA "/cordless-drill.velmora") << 16;
    }

    void nothingDrawnOverAnythingElse_data() { models_data(); }

    void nothingDrawnOverAnythingElse()
    {
        QFETCH(QString, model);
        QFETCH(int, unplaced);
        FunctionalModel scene(nullptr, nullptr);
        QFile file(model);
        QVERIFY(file.open(QIODevice::ReadOnly));
        VelmoraXmlHandler handler(nullptr, &scene);
        QStringList messages;
        handler.setMessageSink([&](const QString&, const QString& text) { messages << text; });
        QVERIFY2(handler.parse(&file) && messages.isEmpty(), qPrintable(messages.join('\n')));
        scene.resize(QSizeF());
        QVERIFY(scene.functionItems().size() >= 10);
        // The fixtures hold what the fault needs: shown descriptions with no stored place.
        int withoutPlace = 0;
        for (Flow* flow : scene.flowItems())
            withoutPlace += flow->getDisplayText() && !flow->hasStoredTextPosition() ? 1 : 0;
        QVERIFY2(withoutPlace >= unplaced, qPrintable(QString::number(withoutPlace)));

        QTemporaryDir folder;
        QString error;
        WorkspaceImage::Options options;
        options.scale = 1;
        QVERIFY2(WorkspaceImage::write(&scene, folder.filePath("check.png"), "png", options, &error, nullptr),
                 qPrintable(error));
        QVERIFY(shownDescriptions(scene).size() >= 8);
        const QStringList faults = drawingFaults(scene, WorkspaceImage::area(&scene));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Opening a file finds the descriptions' spots and records nothing: no step in the history,
    // no modified mark, and a save writes the file as it was.
    void openingPlacesDescriptionsWithoutAnEdit_data() { models_data(); }

    void openingPlacesDescriptionsWithoutAnEdit()
    {
        QFETCH(QString, model);
        QTemporaryDir dir;
        const QString path = dir.filePath("copy.velmora");
        QVERIFY(QFile::copy(model, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        auto* window = new VelmoraWindow(nullptr, path);
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        FunctionalModel* scene = window->getModel();
        // Saved once by the program, as the byte-for-byte comparison needs.
        QVERIFY(QMetaObject::invokeMethod(window, "fileSave"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray saved = written.readAll();
        written.close();
        delete window;

        window = new VelmoraWindow(nullptr, path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        scene = window->getModel();
        QVERIFY(drawingFaults(*scene, WorkspaceImage::area(scene)).isEmpty());
        QCOMPARE(window->undoStack()->count(), 0);
        QVERIFY(!window->isWindowModified());
        QVERIFY(QMetaObject::invokeMethod(window, "fileSave"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), saved);
    }

    // A function moved next to descriptions makes them move; the move is one named step, and
    // its undo and redo give back both pictures.
    void movingAFunctionMovesDescriptionsAndUndoGivesThemBack()
    {
        auto* window = new VelmoraWindow(nullptr, QStringLiteral(VELMORA_TEST_DATA "/electric-kettle.velmora"));
        window->resize(1200, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        FunctionalModel* scene = window->getModel();
        QUndoStack* stack = window->undoStack();
        QCOMPARE(stack->count(), 0);
        const QList<QPointF> before = descriptionPlaces(*scene);
        const QByteArray documentBefore = documentOf(*scene);

        // "Actuate" goes down beside "Indicate", into the descriptions of the signals there.
        Function* moved = nullptr;
        for (Function* function : scene->functionItems())
            if (function->getFunctionality() == "Actuate")
                moved = function;
        QVERIFY(moved);
        {
            FunctionalModel::EditScope edit(scene, EditKind::MoveFunction);
            scene->moveSelection(QPointF(0, 100), moved);
        }
        QCoreApplication::processEvents();
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Move Function"));
        const QList<QPointF> after = descriptionPlaces(*scene);
        QVERIFY(after != before);
        QVERIFY2(drawingFaults(*scene, WorkspaceImage::area(scene)).isEmpty(),
                 qPrintable(drawingFaults(*scene, WorkspaceImage::area(scene)).join('\n')));

        stack->undo();
        QCoreApplication::processEvents();
        QCOMPARE(documentOf(*scene), documentBefore);
        QCOMPARE(descriptionPlaces(*scene), before);
        QVERIFY(!window->isWindowModified());
        stack->redo();
        QCoreApplication::processEvents();
        QCOMPARE(descriptionPlaces(*scene), after);
        QCOMPARE(stack->count(), 1);
    }
};

QTEST_MAIN(TestDrawingCheck)
#include "tst_drawingcheck.moc"
