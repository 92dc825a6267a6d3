#pragma once

/// The scene's current tool; the window maps its four tool actions onto it.
enum DrawingMode {
    SelectMode = 0,
    FunctionMode = 1,
    FlowMode = 2,
    RemoveMode = 3,
};
