/*
 * Turns an edit kind into text for the user. The lookup is one switch over literals and keeps no
 * state, so a caller that holds on to the result keeps the language that was active when it asked.
 */
#include "scene/editkind.h"

#include <QCoreApplication>

// With no translation loaded, translate() returns its source text, so EditKind::Cut gives "Cut".
QString editKindName(EditKind kind)
{
    // There is no default label, so a compiler that checks switches over enums can report a kind
    // without a case. Context and text stay literals in each call because Qt's lupdate gathers
    // them from the source.
    switch (kind) {
    case EditKind::Edit: return QCoreApplication::translate("EditKind", "Edit");
    case EditKind::AddFunction: return QCoreApplication::translate("EditKind", "Add Function");
    case EditKind::AddFlow: return QCoreApplication::translate("EditKind", "Add Flow");
    case EditKind::AddTextBox: return QCoreApplication::translate("EditKind", "Add Text Box");
    case EditKind::Delete: return QCoreApplication::translate("EditKind", "Delete");
    case EditKind::MoveFunction: return QCoreApplication::translate("EditKind", "Move Function");
    case EditKind::ResizeFunction: return QCoreApplication::translate("EditKind", "Resize Function");
    case EditKind::MoveTextBox: return QCoreApplication::translate("EditKind", "Move Text Box");
    case EditKind::MoveSelection: return QCoreApplication::translate("EditKind", "Move Selection");
    case EditKind::MoveFlowEnd: return QCoreApplication::translate("EditKind", "Move Flow End");
    case EditKind::EditFlowPoints: return QCoreApplication::translate("EditKind", "Edit Flow Points");
    case EditKind::MoveFlowLabel: return QCoreApplication::translate("EditKind", "Move Flow Label");
    case EditKind::EditFunction: return QCoreApplication::translate("EditKind", "Edit Function");
    case EditKind::EditFlow: return QCoreApplication::translate("EditKind", "Edit Flow");
    case EditKind::EditTextBox: return QCoreApplication::translate("EditKind", "Edit Text Box");
    case EditKind::ResizeWorkspace: return QCoreApplication::translate("EditKind", "Resize Workspace");
    case EditKind::Arrange: return QCoreApplication::translate("EditKind", "Arrange");
    case EditKind::Cut: return QCoreApplication::translate("EditKind", "Cut");
    case EditKind::Paste: return QCoreApplication::translate("EditKind", "Paste");
    case EditKind::Duplicate: return QCoreApplication::translate("EditKind", "Duplicate");
    case EditKind::Align: return QCoreApplication::translate("EditKind", "Align");
    case EditKind::Distribute: return QCoreApplication::translate("EditKind", "Distribute");
    }
    // Reached for a value that has no case, such as a number cast to EditKind; the caller gets a
    // null string.
    return QString();
}
