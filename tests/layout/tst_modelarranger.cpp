/*
 * Runs the arranger on models read from fixture files and checks the geometry it leaves behind.
 * Most cases read a document into a FunctionalModel, call ModelArranger::arrangeNow with an empty
 * list or a list of chosen functions, and then compare rectangles, saved bytes or the sorted text
 * made by picture(). Saved bytes show that nothing changed at all, while picture() compares models
 * whose functions were made in another order. Cases that need the geometry from before and after
 * use a ModelArranger object, whose compute() has to run before after() is read.
 */
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "layout/modelarranger.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"
#include "support/modeldocumentbytes.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>

namespace {

const QString arrangeData = QStringLiteral(VELMORA_ARRANGE_DATA);
// The directory macros come from the build and must be string literals, because the file name is
// joined on by literal concatenation.
const QString coffeeMaker = QStringLiteral(VELMORA_MODELS_DIR "/coffee-maker.velmora");

// A file that cannot be opened gives the same empty array as an empty file, so a wrong fixture
// path shows up only in what readModel makes of it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives null when the handler refuses the document, so a caller has to check the pointer before
// using it. The handler and buffer last only for the parse; the model goes to the caller.
std::unique_ptr<FunctionalModel> readModel(const QByteArray& document)
{
    auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    VelmoraXmlHandler handler(nullptr, model.get());
    if (!handler.parse(&buffer))
        return nullptr;
    model->resize(QSizeF());
    return model;
}

// The same document with its functions written in the opposite order, so they are made in
// the opposite order when read.
QByteArray withFunctionsReversed(const QByteArray& document)
{
    QList<QByteArray> lines = document.split('\n');
    QList<int> at;
    // The space after the name matters: without it the functionmodel element would match as well.
    // Matching works line by line, so a function element has to stand on a single line to be moved
    // whole.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().startsWith("<function "))
            at << i;
    QList<QByteArray> functions;
    for (int i : at)
        functions << lines[i];
    std::reverse(functions.begin(), functions.end());
    for (int k = 0; k < at.size(); ++k)
        lines[at[k]] = functions[k];
    return lines.join('\n');
}

QString pointText(const libQuend::Point& p)
{
    return QStringLiteral("(%1,%2)").arg(p.getX()).arg(p.getY());
}

// What a person sees, whatever the order of the lists: every box and every flow's line.
QStringList picture(const FunctionalModel& model)
{
    QStringList lines;
    for (libQuend::Function* f : model.getFunctions()) {
        const libQuend::Rect r = f->getRect();
        lines << QStringLiteral("function %1 %2 %3 %4 %5")
                     .arg(QString::fromStdString(f->getFunctionality()))
                     .arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    }
    // A flow's points are written in their own order, so the same line drawn from the other end
    // counts as a different picture.
    for (libQuend::Flow* flow : model.getFlows()) {
        QString line = QStringLiteral("flow ") + QString::fromStdString(flow->getName());
        for (const libQuend::Point& p : flow->getPoints())
            line += pointText(p);
        lines << line;
    }
    // A text box is recorded by position alone; its text plays no part in the comparison.
    for (TextBox* box : model.textBoxItems())
        lines << QStringLiteral("text %1 %2").arg(box->pos().x()).arg(box->pos().y());
    lines.sort();
    return lines;
}

// Points where a horizontal piece of one flow passes through a vertical piece of another.
int crossings(const FunctionalModel& model)
{
    // The flow number lets the count below leave out pieces of one and the same flow.
    struct Piece
    {
        int flow;
        libQuend::Point a, b;
    };
    std::vector<Piece> horizontal, vertical;
    int index = 0;
    for (libQuend::Flow* flow : model.getFlows()) {
        const std::vector<libQuend::Point>& points = flow->getPoints();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const libQuend::Point a = points[i - 1], b = points[i];
            // Pieces are sorted by exact coordinates. A slanted piece, or one whose two points
            // coincide, goes into neither list and so never counts as crossing anything.
            if (a.getY() == b.getY() && a.getX() != b.getX())
                horizontal.push_back({index, a, b});
            else if (a.getX() == b.getX() && a.getY() != b.getY())
                vertical.push_back({index, a, b});
        }
        ++index;
    }
    int count = 0;
    for (const Piece& h : horizontal) {
        const float left = std::min(h.a.getX(), h.b.getX()), right = std::max(h.a.getX(), h.b.getX());
        for (const Piece& v : vertical) {
            if (v.flow == h.flow)
                continue;
            const float top = std::min(v.a.getY(), v.b.getY()), bottom = std::max(v.a.getY(), v.b.getY());
            const float x = v.a.getX(), y = h.a.getY();
            // Strict comparisons leave out lines that merely touch. A horizontal piece from x 0 to
            // 100 at y 50 is crossed by a vertical one at x 40 from y 0 to 80, but not by one at x
            // 100. Each crossing pair of pieces counts, so two flows can add more than one.
            if (x > left && x < right && y > top && y < bottom)
                ++count;
        }
    }
    return count;
}

// True when flows lead from `from` to `to`.
bool leads(const libQuend::Function* from, const libQuend::Function* to)
{
    // A search over output flows with a stack of functions still to visit. The start is already in
    // both containers, so a function always leads to itself.
    std::set<const libQuend::Function*> seen{from};
    std::vector<const libQuend::Function*> open{from};
    while (!open.empty()) {
        const libQuend::Function* f = open.back();
        open.pop_back();
        if (f == to)
            return true;
        // A flow with a free end has no next function and is passed over. The insert succeeds once
        // per function, which is what ends the search when flows form a cycle.
        for (libQuend::Flow* flow : f->getOutputFlows())
            if (const libQuend::Function* next = flow->getNextFunction(); next && seen.insert(next).second)
                open.push_back(next);
    }
    return false;
}

// Indexes count from zero in the model's own function list, and the result follows the order of
// the indexes given. An index past the end throws from at(). The pointers still belong to the
// model.
QList<libQuend::Function*> functionsAt(const FunctionalModel& model, const QList<int>& indexes)
{
    const std::list<libQuend::Function*> all = model.getFunctions();
    const std::vector<libQuend::Function*> list(all.begin(), all.end());
    QList<libQuend::Function*> chosen;
    for (int i : indexes)
        chosen << list.at(std::size_t(i));
    return chosen;
}

} // namespace

class TestModelArranger : public QObject
{
    Q_OBJECT

private slots:
    // Shared rows for three tests. Qt Test does not run a slot ending in _data as a test, and none
    // is called plain "fixtures", so this runs only when the other _data slots call it.
    void fixtures_data()
    {
        QTest::addColumn<QString>("messy");
        QTest::addColumn<QString>("tidy");
        QTest::newRow("kettle with scattered functions")
            << arrangeData + "/kettle-messy.velmora" << arrangeData + "/kettle-tidy.velmora";
        QTest::newRow("cordless drill with scattered functions")
            << arrangeData + "/drill-messy.velmora" << arrangeData + "/drill-tidy.velmora";
        // With no tidied counterpart, the drawing is its own yardstick: arranging it may not add
        // crossings to those it already has.
        QTest::newRow("coffee maker example as drawn") << coffeeMaker << coffeeMaker;
    }

    void arrangedModelReadsLeftToRight_data() { fixtures_data(); }
    void arrangedModelReadsLeftToRight()
    {
        QFETCH(QString, messy);
        QFETCH(QString, tidy);
        auto model = readModel(readFile(messy));
        auto drawnByHand = readModel(readFile(tidy));
        QVERIFY(model && drawnByHand);
        // Keeps the loops below from passing on a model with next to nothing in it.
        QVERIFY(model->getFunctions().size() >= 10);

        QVERIFY(ModelArranger::arrangeNow(model.get(), {}));

        const std::list<libQuend::Function*> functions = model->getFunctions();
        for (libQuend::Function* a : functions) {
            const libQuend::Rect r = a->getRect();
            // A remainder of zero also holds for negative multiples of 10, so boxes left of or
            // above the origin are judged alike: -30 is on the grid, 37 leaves 7 and is not.
            QVERIFY2(std::fmod(r.x, 10.0f) == 0 && std::fmod(r.y, 10.0f) == 0, "a box is off the grid");
            for (libQuend::Function* b : functions)
                QVERIFY2(a == b || !r.overlaps(b->getRect()), qPrintable(QString::fromStdString(a->getFunctionality())));
        }
        for (libQuend::Flow* flow : model->getFlows()) {
            const libQuend::Function* from = flow->getPreviousFunction();
            const libQuend::Function* to = flow->getNextFunction();
            if (!from || !to)
                continue;
            // A target box whose left edge touches the source's right edge still counts as
            // forwards. From a source ending at x 180, a target at 180 passes, while one at 170
            // passes only if flows lead from the target back to the source.
            const bool forwards = to->getRect().left() >= from->getRect().right();
            QVERIFY2(forwards || leads(to, from), qPrintable(QString::fromStdString(flow->getName())
                                                             + " runs backwards without closing a cycle"));
        }
        QVERIFY2(crossings(*model) <= crossings(*drawnByHand),
                 qPrintable(QStringLiteral("%1 crossings, %2 drawn by hand")
                                .arg(crossings(*model))
                                .arg(crossings(*drawnByHand))));
    }

    // Free ends sit just outside their function, level with their port, on the grid's
    // side of the box where the flow attaches.
    void freeEndsStandJustOutsideTheirFunction()
    {
        auto model = readModel(readFile(arrangeData + "/drill-messy.velmora"));
        QVERIFY(model);
        QVERIFY(ModelArranger::arrangeNow(model.get(), {}));
        int seen = 0;
        for (libQuend::Flow* flow : model->getFlows()) {
            // Flows attached at one end are the ones examined here: this branch takes those
            // entering a function, the next one those leaving it.
            if (const libQuend::Function* to = flow->getNextFunction(); to && !flow->getPreviousFunction()) {
                const libQuend::Point start = flow->getPreviousPoint();
                QCOMPARE(start.getY(), flow->getNextPoint().getY());
                QVERIFY(start.getX() < to->getRect().left());
                // For a box whose left edge is at 500, the free start must lie from 100 up to but
                // not including 500. The call after it makes sure the point has not landed in some
                // other box.
                QVERIFY(start.getX() >= to->getRect().left() - 400);
                QVERIFY(!model->getFunction(start));
                ++seen;
            }
            if (const libQuend::Function* from = flow->getPreviousFunction(); from && !flow->getNextFunction()) {
                const libQuend::Point end = flow->getNextPoint();
                QCOMPARE(end.getY(), flow->getPreviousPoint().getY());
                QVERIFY(end.getX() > from->getRect().right());
                QVERIFY(end.getX() <= from->getRect().right() + 400);
                QVERIFY(!model->getFunction(end));
                ++seen;
            }
        }
        // Without this count the test would pass on a model that has no free ends at all.
        QVERIFY(seen >= 8);
    }

    void arrangingTwiceChangesNothing_data() { fixtures_data(); }
    void arrangingTwiceChangesNothing()
    {
        QFETCH(QString, messy);
        auto model = readModel(readFile(messy));
        QVERIFY(model);
        QVERIFY(ModelArranger::arrangeNow(model.get(), {}));
        const QByteArray once = documentOf(*model);

        ModelArranger again(*model, {});
        QVERIFY(again.compute());
        // Compares the computed geometry before any of it is applied; the byte comparison after
        // arrangeNow covers applying and saving it too.
        QVERIFY(again.after() == again.before());
        QVERIFY(ModelArranger::arrangeNow(model.get(), {}));
        QCOMPARE(documentOf(*model), once);
        // Read back from its file, the arranged model is a fixed point too.
        auto reread = readModel(once);
        QVERIFY(ModelArranger::arrangeNow(reread.get(), {}));
        QCOMPARE(documentOf(*reread), once);
    }

    void resultDoesNotDependOnTheOrderFunctionsWereMade_data() { fixtures_data(); }
    void resultDoesNotDependOnTheOrderFunctionsWereMade()
    {
        QFETCH(QString, messy);
        const QByteArray document = readFile(messy);
        auto forwards = readModel(document);
        auto backwards = readModel(withFunctionsReversed(document));
        QVERIFY(forwards && backwards);
        // Makes sure the reversal took effect, or the comparison below would prove nothing. The
        // rectangle is looked at as well because two functions may carry the same text.
        QVERIFY(functionsAt(*forwards, {0}).first()->getFunctionality()
                != functionsAt(*backwards, {0}).first()->getFunctionality()
                || functionsAt(*forwards, {0}).first()->getRect() != functionsAt(*backwards, {0}).first()->getRect());

        QVERIFY(ModelArranger::arrangeNow(forwards.get(), {}));
        QVERIFY(ModelArranger::arrangeNow(backwards.get(), {}));
        QCOMPARE(picture(*backwards), picture(*forwards));
    }

    // What undo does: putting the geometry from before back gives the model as it was.
    void geometryFromBeforeRestoresTheModel()
    {
        auto model = readModel(readFile(coffeeMaker));
        QVERIFY(model);
        const QStringList drawn = picture(*model);
        ModelArranger arranger(*model, {});
        QVERIFY(arranger.compute());
        // The fixture must be one the arranger really changes, or the restoring steps below would
        // hold trivially.
        QVERIFY(arranger.after() != arranger.before());

        arranger.after().applyTo(model.get());
        QVERIFY(picture(*model) != drawn);
        arranger.before().applyTo(model.get());
        QCOMPARE(picture(*model), drawn);
        // Applying the later geometry again stands for redo. It has to give the same bytes as
        // arranging a freshly read model in one go, so nothing may linger from the round trip.
        arranger.after().applyTo(model.get());
        const QByteArray redone = documentOf(*model);
        auto direct = readModel(readFile(coffeeMaker));
        QVERIFY(ModelArranger::arrangeNow(direct.get(), {}));
        QCOMPARE(redone, documentOf(*direct));
    }

    void cancelledComputationLeavesNoResult()
    {
        auto model = readModel(readFile(arrangeData + "/kettle-messy.velmora"));
        QVERIFY(model);
        const QByteArray before = documentOf(*model);
        // Raised before compute() starts, so the outcome does not hang on timing. A false return,
        // an empty result and unchanged bytes are expected together.
        std::atomic<bool> cancelled(true);
        ModelArranger arranger(*model, {});
        QVERIFY(!arranger.compute(&cancelled));
        QVERIFY(arranger.after().isEmpty());
        QCOMPARE(documentOf(*model), before);
    }

    void selectionMovesOnlyItsFunctionsAndStaysClearOfTheRest()
    {
        auto model = readModel(readFile(arrangeData + "/kettle-messy.velmora"));
        QVERIFY(model);
        // Power, hand, switch, element and lamp of the kettle.
        const QList<libQuend::Function*> scope = functionsAt(*model, {2, 3, 4, 5, 8});
        // Rectangles are copied before arranging, since the functions themselves are the live
        // objects that could move.
        std::map<libQuend::Function*, libQuend::Rect> others;
        for (libQuend::Function* f : model->getFunctions())
            if (!scope.contains(f))
                others.emplace(f, f->getRect());

        QVERIFY(ModelArranger::arrangeNow(model.get(), scope));
        for (const auto& [function, rect] : others)
            QCOMPARE(function->getRect(), rect);
        for (libQuend::Function* a : model->getFunctions())
            for (libQuend::Function* b : model->getFunctions())
                QVERIFY(a == b || !a->getRect().overlaps(b->getRect()));
        const QByteArray once = documentOf(*model);
        // Arranging the same selection again must find its own result already settled, as with the
        // whole model.
        QVERIFY(ModelArranger::arrangeNow(model.get(), scope));
        QCOMPARE(documentOf(*model), once);
    }

    void textBoxKeepsItsPlaceBesideItsNearestFunction()
    {
        // Store is listed first but stands at the right, and the flow runs from inside Import's
        // box to inside Store's. Left-to-right order therefore has to come from the flow and not
        // from the list.
        auto model = readModel(R"(<velmora version="5"><functionmodel width="900" height="600">
            <function x="600" y="400" width="80" height="40" functionality="Store"/>
            <function x="100" y="100" width="80" height="40" functionality="Import"/>
            <flow prev_x="140" prev_y="120" next_x="640" next_y="420" type="Material" manual_flow="0" name="Solid"
                  description="" manual_text="0" display_text="0"></flow>
            <textbox x="610" y="450"><![CDATA[under the store]]></textbox>
            <textbox x="60" y="70"><![CDATA[above the import]]></textbox>
        </functionmodel></velmora>)");
        QVERIFY(model);
        const QList<libQuend::Function*> functions = functionsAt(*model, {0, 1});
        const QList<TextBox*> boxes = model->textBoxItems();
        QCOMPARE(boxes.size(), 2);
        // The offsets are (10, 50) from Store and (-40, -30) from Import. If Store ends up at
        // (300, 200), its text box has to be at (310, 250).
        const QPointF storeOffset = boxes[0]->pos() - QPointF(600, 400);
        const QPointF importOffset = boxes[1]->pos() - QPointF(100, 100);

        QVERIFY(ModelArranger::arrangeNow(model.get(), {}));
        const libQuend::Point store = functions[0]->getPosition();
        const libQuend::Point import = functions[1]->getPosition();
        QVERIFY(import.getX() < store.getX());
        QCOMPARE(boxes[0]->pos() - QPointF(store.getX(), store.getY()), storeOffset);
        QCOMPARE(boxes[1]->pos() - QPointF(import.getX(), import.getY()), importOffset);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it, or its meta-object would be missing at link time.
QTEST_MAIN(TestModelArranger)
#include "tst_modelarranger.moc"
