/*
 * Copies scene items to an XML body and adds such a body to a model again. The writer emits the
 * body alone; reading wraps it in a document frame, tries it on a throwaway model and keeps the
 * framed bytes with the areas measured there. Pasting parses those kept bytes a second time, now
 * into the real model and shifted, so a read has to succeed first or the paste adds nothing.
 */
#include "fileformat/modelfragment.h"

#include "fileformat/velmoraxmlhandler.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QBuffer>

#include <string>
#include <unordered_set>

const QString ModelFragment::MimeType = QStringLiteral("application/x-velmora-fragment");

namespace {

const char* const frameStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velmora version=\"5\">\n";
const char* const frameEnd = "</velmora>\n";

} // namespace

QByteArray ModelFragment::write(const FunctionalModel& model, const QList<QGraphicsItem*>& items)
{
    libQuend::FunctionalModel::ModelPart part;
    std::unordered_set<const libQuend::Function*> functions;
    std::unordered_set<const libQuend::Flow*> flows;
    for (QGraphicsItem* item : items) {
        if (auto* function = dynamic_cast<Function*>(item)) {
            if (function->isRegistered() && functions.insert(function).second)
                part.functions.push_back(function);
        } else if (auto* flow = dynamic_cast<Flow*>(item)) {
            if (flow->scene() == &model && flows.insert(flow).second)
                part.flows.push_back(flow);
        } else if (auto* box = dynamic_cast<TextBox*>(item)) {
            if (box->scene() == &model)
                part.textBoxes.push_back(box);
        }
    }
    // A flow between two chosen functions is an output of one of them, so walking outputs finds
    // them all. With A and B chosen, A to B is added; A to an unchosen C, or to a free end, is
    // not, unless that flow was selected itself. The set keeps a selected flow from being written
    // twice.
    for (const libQuend::Function* function : part.functions) {
        for (const libQuend::Flow* flow : function->getOutputFlows())
            if (functions.count(flow->getNextFunction()) && flows.insert(flow).second)
                part.flows.push_back(flow);
    }
    if (part.functions.empty() && part.flows.empty() && part.textBoxes.empty())
        return QByteArray();
    std::string body;
    model.appendPartXml(body, 0, part);
    return QByteArray::fromStdString(body);
}

bool ModelFragment::read(const QByteArray& xml, QString* error)
{
    m_document = QByteArray(frameStart) + xml + QByteArray(frameEnd);
    m_bounds = QRectF();
    m_functionBoxes.clear();

    // Read whole into a model of its own first: a fragment that does not read pastes nothing.
    FunctionalModel trial(nullptr, nullptr);
    QString message;
    VelmoraXmlHandler handler(nullptr, &trial);
    // Only the first message is kept as the reason. Having a sink also keeps the trial from
    // opening message boxes.
    handler.setMessageSink([&message](const QString&, const QString& text) {
        if (message.isEmpty())
            message = text;
    });
    QBuffer buffer(&m_document);
    buffer.open(QIODevice::ReadOnly);
    const bool parsed = handler.parse(&buffer);
    QString reason;
    // A skipped function or flow does not fail the parse, so the count is checked as well.
    if (!parsed || handler.skippedElements() > 0)
        reason = message.isEmpty() ? handler.errorString() : message;
    else if (trial.functionItems().isEmpty() && trial.flowItems().isEmpty() && trial.textBoxItems().isEmpty())
        reason = QObject::tr("The clipboard holds no functions, flows or text boxes.");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        m_document.clear();
        return false;
    }

    for (Function* function : trial.functionItems()) {
        const QRectF box(function->getPosition().getX(), function->getPosition().getY(), function->getWidth(),
                         function->getHeight());
        m_functionBoxes.append(box);
        m_bounds |= box;
    }
    // QRectF's union ignores a rectangle whose width and height are both 0, so each point gets a
    // tiny extent to count.
    for (Flow* flow : trial.flowItems())
        for (const libQuend::Point& p : flow->getPoints())
            m_bounds |= QRectF(p.getX(), p.getY(), 0.001, 0.001);
    for (TextBox* box : trial.textBoxItems())
        m_bounds |= box->sceneBoundingRect();
    return true;
}

QList<QGraphicsItem*> ModelFragment::pasteInto(FunctionalModel* model, QPointF offset) const
{
    if (m_document.isEmpty())
        return {};
    FunctionalModel::EditScope edit(model, EditKind::Paste);
    QBuffer buffer;
    buffer.setData(m_document);
    buffer.open(QIODevice::ReadOnly);
    // A function that read well in the empty trial model can still overlap one already in this
    // model. It is then skipped with a status message, and the returned list holds only what was
    // really added.
    VelmoraXmlHandler handler(nullptr, model);
    handler.placeAt(offset);
    handler.setMessageSink([model](const QString&, const QString& text) { model->reportStatus(text); });
    model->holdWorkspaceGrowth();
    handler.parse(&buffer);
    // Items read join the scene where they stand, without a move that would ask the workspace to
    // grow: ask once for all of them.
    model->growWorkspace();
    model->releaseWorkspaceGrowth();
    return handler.itemsRead();
}
