/*
 * Reads element places out of a model into hash tables keyed by element pointer, and writes such
 * tables back. Reading and writing convert between library points and scene points, while text
 * boxes use scene positions directly. Applying follows keys without checking them, so a geometry
 * kept for a while has to pass the membership test first. Functions and free ends go in as one
 * batch; labels and text boxes follow once the flows have settled.
 */
#include "layout/modelgeometry.h"

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/scenepoint.h"
#include "scene/textbox.h"

#include <QSet>
#include <QSizeF>

bool ModelGeometry::isEmpty() const
{
    return functions.isEmpty() && freeStarts.isEmpty() && freeEnds.isEmpty() && textPositions.isEmpty()
        && textBoxes.isEmpty();
}

bool ModelGeometry::operator==(const ModelGeometry& other) const
{
    // Qt compares QPointF values with a small tolerance, so places differing only by rounding
    // count as equal.
    return functions == other.functions && freeStarts == other.freeStarts && freeEnds == other.freeEnds
        && textPositions == other.textPositions && textBoxes == other.textBoxes;
}

bool ModelGeometry::refersOnlyTo(const FunctionalModel& model) const
{
    QSet<const libQuend::Function*> liveFunctions;
    for (libQuend::Function* function : model.getFunctions())
        liveFunctions.insert(function);
    QSet<const libQuend::Flow*> liveFlows;
    for (libQuend::Flow* flow : model.getFlows())
        liveFlows.insert(flow);
    QSet<const TextBox*> liveBoxes;
    for (TextBox* box : model.textBoxItems())
        liveBoxes.insert(box);
    // Looks up keys by address and never follows them, so a key whose element has been deleted can
    // still be tested.
    auto allIn = [](const auto& hash, const auto& live) {
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            if (!live.contains(it.key()))
                return false;
        return true;
    };
    return allIn(functions, liveFunctions) && allIn(freeStarts, liveFlows) && allIn(freeEnds, liveFlows)
        && allIn(textPositions, liveFlows) && allIn(textBoxes, liveBoxes);
}

ModelGeometry ModelGeometry::capture(const FunctionalModel& model, const QList<libQuend::Function*>& functions)
{
    ModelGeometry geometry;
    for (libQuend::Function* function : functions) {
        geometry.functions.insert(function, toScene(function->getPosition()));
        // A flow joining two of the given functions is noted twice; the second insert overwrites
        // the same key with the same values.
        auto note = [&](libQuend::Flow* flow) {
            if (!flow->getPreviousFunction())
                geometry.freeStarts.insert(flow, toScene(flow->getPreviousPoint()));
            if (!flow->getNextFunction())
                geometry.freeEnds.insert(flow, toScene(flow->getNextPoint()));
            // A label at (0, 0) was never placed and gets no entry, so applying this geometry
            // leaves it alone.
            if (flow->getTextMovable() && flow->getTextPosition() != libQuend::Point(0, 0))
                geometry.textPositions.insert(flow, toScene(flow->getTextPosition()));
        };
        for (libQuend::Flow* flow : function->getInputFlows())
            note(flow);
        for (libQuend::Flow* flow : function->getOutputFlows())
            note(flow);
    }
    for (TextBox* box : model.textBoxItems())
        geometry.textBoxes.insert(box, box->pos());
    return geometry;
}

void ModelGeometry::applyTo(FunctionalModel* model) const
{
    // Thousands of elements passing the workspace's edge would each measure the whole model
    // to grow it: it grows once, at the end.
    model->holdWorkspaceGrowth();
    model->beginBatch();
    for (auto it = functions.cbegin(); it != functions.cend(); ++it) {
        it.key()->setPosition(toLibrary(it.value()));
        model->reportProgress();
    }
    // An end attached since the geometry was taken is skipped, because connecting it to a point
    // would detach it from its function.
    for (auto it = freeStarts.cbegin(); it != freeStarts.cend(); ++it)
        if (!it.key()->getPreviousFunction())
            it.key()->connectFrom(toLibrary(it.value()));
    for (auto it = freeEnds.cbegin(); it != freeEnds.cend(); ++it)
        if (!it.key()->getNextFunction())
            it.key()->connectTo(toLibrary(it.value()));
    model->endBatch();
    // Flow items follow their routes first, so that label places set next stay put.
    model->settleFlows();

    for (auto it = textPositions.cbegin(); it != textPositions.cend(); ++it) {
        // Scene flows take the label place in scene units; any other flow needs it converted to
        // library units.
        if (auto* item = dynamic_cast<Flow*>(it.key()))
            item->setTextPosition(it.value());
        else
            it.key()->setTextPosition(toLibrary(it.value()));
    }
    for (auto it = textBoxes.cbegin(); it != textBoxes.cend(); ++it)
        it.key()->setPos(it.value());

    model->sync();
    model->releaseWorkspaceGrowth();
    model->resize(QSizeF());
}
