#pragma once

#include <libQuend/flowtype.h>

#include <QBrush>
#include <QPen>

/// How a flow of each kind is drawn: the canvas and the flow editor's kind swatches share
/// these, so a kind looks the same everywhere.
namespace FlowStyle {

/// The pen a flow of the given kind is drawn with when not hovered.
QPen penOfKind(libQuend::FlowType kind);
/// The pen of a flow of the given kind, in the highlight colour while hovered.
QPen pen(libQuend::FlowType kind, bool hovered);
/// The fill of every flow's arrow head.
QBrush headBrush();

} // namespace FlowStyle
