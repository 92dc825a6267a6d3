#include "commands/modeleditcommand.h"

#include "scene/functionalmodel.h"

#include <libQuend/changerecord.h>

#include <QThreadPool>

namespace {

// Records of this many elements are freed on a pool thread: a new edit drops the commands
// undone before it, and freeing the record of a whole large model would hold up the edit. A
// record only holds plain data (the elements it names belong to their model).
constexpr std::size_t FreedAsideFrom = 1000;

} // namespace

ModelEditCommand::ModelEditCommand(FunctionalModel* model, std::shared_ptr<libQuend::ChangeRecord> record,
                                   EditKind kind)
    : QUndoCommand(editKindName(kind))
    , m_model(model)
    , m_record(std::move(record))
    , m_kind(kind)
{
}

ModelEditCommand::~ModelEditCommand()
{
    if (m_record && m_record.use_count() == 1 && m_record->functions().size() + m_record->flows().size() >= FreedAsideFrom)
        QThreadPool::globalInstance()->start([record = std::move(m_record)]() mutable { record.reset(); });
}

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
    return m_kind == EditKind::MoveSelection ? int(EditKind::MoveSelection) : -1;
}

bool ModelEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* later = dynamic_cast<const ModelEditCommand*>(other);
    if (!later || later->m_kind != m_kind || later->m_model != m_model)
        return false;
    m_record->merge(*later->m_record);
    return true;
}
