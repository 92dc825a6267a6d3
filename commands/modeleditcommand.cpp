/*
 * Moves a model back and forth over one recorded edit by applying the same change record in either
 * direction, while m_done remembers which side the model is on.
 */
#include "commands/modeleditcommand.h"

#include "scene/functionalmodel.h"

#include <libQuend/changerecord.h>

ModelEditCommand::ModelEditCommand(FunctionalModel* model, std::shared_ptr<libQuend::ChangeRecord> record,
                                   EditKind kind)
    : QUndoCommand(editKindName(kind))
    , m_model(model)
    , m_record(std::move(record))
    , m_kind(kind)
{
}

ModelEditCommand::~ModelEditCommand() = default;

void ModelEditCommand::undo()
{
    m_model->applyRecord(*m_record, false);
    m_done = false;
}

void ModelEditCommand::redo()
{
    // The first redo comes from the push, when the edit has just been done.
    if (!m_done)
        m_model->applyRecord(*m_record, true);
    m_done = true;
}

int ModelEditCommand::id() const
{
    // QUndoStack tries a merge only between commands with equal ids other than -1, so edits of
    // other kinds stay separate steps.
    return m_kind == EditKind::MoveSelection ? int(EditKind::MoveSelection) : -1;
}

bool ModelEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* later = dynamic_cast<const ModelEditCommand*>(other);
    if (!later || later->m_kind != m_kind || later->m_model != m_model)
        return false;
    // The stack discards the later command after a merge, so this record must take over its
    // changes.
    m_record->merge(*later->m_record);
    return true;
}
