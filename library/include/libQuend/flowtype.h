#pragma once

#include <string>

namespace libQuend {

/// The kind of a flow. Any other int value is a valid kind too and survives save and load.
enum FlowType : int {
    Untyped = 0,
    Material = 1,
    Energy = 2,
    Signal = 3,
};

/// Reads a kind from its name ("Untyped", "Material", "Energy", "Signal", any letter case)
/// or from a decimal integer; surrounding blanks are ignored. Anything else is Untyped.
FlowType convertStringToFlowType(const std::string& text);

/// The name of a kind as convertStringToFlowType reads it: one of the four names, or the
/// decimal number for any other kind.
std::string convertFlowTypeToString(FlowType type);

} // namespace libQuend
