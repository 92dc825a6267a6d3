#pragma once

#include <QHash>
#include <QPointF>

class FunctionalModel;
class TextBox;

namespace libQuend {
class Flow;
class Function;
} // namespace libQuend

/// The places an arrangement changes: function corners, free flow ends, flow label places
/// and text boxes, in scene units. Elements are only keys here: a geometry is applied to the
/// model that holds them, while they are still in it.
///
/// Taking the geometry before and after an arrangement and applying one or the other is all
/// an undo of it needs.
class ModelGeometry
{
public:
    QHash<libQuend::Function*, QPointF> functions;
    QHash<libQuend::Flow*, QPointF> freeStarts;
    QHash<libQuend::Flow*, QPointF> freeEnds;
    QHash<libQuend::Flow*, QPointF> textPositions;
    QHash<TextBox*, QPointF> textBoxes;

    bool isEmpty() const;
    bool operator==(const ModelGeometry& other) const;
    bool operator!=(const ModelGeometry& other) const { return !(*this == other); }

    /// True when every element named here is still in the model.
    bool refersOnlyTo(const FunctionalModel& model) const;

    /// Everything of the given functions, their flows and the model's text boxes, as it
    /// stands now, in the same form an arrangement produces.
    static ModelGeometry capture(const FunctionalModel& model, const QList<libQuend::Function*>& functions);

    /// Moves every element named here to its place in one go: functions may pass over each
    /// other on the way, the flows are routed once at the end, the workspace grows to hold
    /// the result and the window is marked modified. Elements no longer in the model must not
    /// be named.
    void applyTo(FunctionalModel* model) const;
};
