#pragma once

/// What a new flow starts from: the settings "flowDisplayText", "flowMovableText" and
/// "flowManual".
struct NewFlowSettings
{
    bool displayText = false;
    bool movableText = false;
    bool manual = false;
};

/// Reads the new-flow settings, writing each missing one as false.
NewFlowSettings readNewFlowSettings();
