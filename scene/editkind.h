#pragma once

#include <QString>

/// The kinds of user edit, each one entry in the undo history under its name.
enum class EditKind {
    Edit,
    AddFunction,
    AddFlow,
    AddTextBox,
    Delete,
    MoveFunction,
    ResizeFunction,
    MoveTextBox,
    MoveSelection,
    MoveFlowEnd,
    EditFlowPoints,
    MoveFlowLabel,
    EditFunction,
    EditFlow,
    EditTextBox,
    ResizeWorkspace,
    Arrange,
    Cut,
    Paste,
    Duplicate,
    Align,
    Distribute,
};

/// The name an edit shows in the Edit menu ("Undo Move Function") and the history.
QString editKindName(EditKind kind);
