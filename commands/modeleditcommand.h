#pragma once

#include "scene/editkind.h"

#include <QUndoCommand>

#include <memory>

class FunctionalModel;

namespace libQuend {
class ChangeRecord;
}

/// One user edit of a model on the window's undo stack. The edit is already done when the
/// command is pushed (the scene recorded it while it happened); undo and redo put every
/// element it touched back to the recorded before and after states, routes included.
/// Consecutive arrow-key moves of the selection merge into one command.
class ModelEditCommand : public QUndoCommand
{
public:
    ModelEditCommand(FunctionalModel* model, std::shared_ptr<libQuend::ChangeRecord> record, EditKind kind);
    ~ModelEditCommand() override;

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    EditKind kind() const { return m_kind; }

private:
    FunctionalModel* m_model;
    std::shared_ptr<libQuend::ChangeRecord> m_record;
    EditKind m_kind;
    bool m_done = true;
};
