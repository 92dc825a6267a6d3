// Cut, Copy, Paste, Duplicate and Select All.
#include "app/velmorawindow.h"

#include "fileformat/modelfragment.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/textbox.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// How far a paste moves from a place that is taken, or from the last paste at the same place.
const QPointF pasteStep(20, 20);
// Least room between a pasted function and any other: a box wedged against others closes
// their ports, and flows then have no clear way out. One grid step, the router's clearance.
const float pasteGap = libQuend::FunctionalModel::SnapStep;

bool tooNearAFunction(const FunctionalModel& model, const QRectF& box)
{
    const libQuend::Rect rect{float(box.x()) - pasteGap, float(box.y()) - pasteGap,
                              float(box.width()) + 2 * pasteGap, float(box.height()) + 2 * pasteGap};
    for (const libQuend::Function* function : model.getFunctionsMeeting(rect))
        if (function->getRect().overlaps(rect))
            return true;
    return false;
}

} // namespace

void VelmoraWindow::setupClipboard()
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &VelmoraWindow::updatePasteAction);
    updatePasteAction();
}

void VelmoraWindow::updatePasteAction()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    m_pasteAction->setEnabled(data && data->hasFormat(ModelFragment::MimeType));
}

bool VelmoraWindow::copySelectionToClipboard()
{
    m_model->finishEdits();
    const QByteArray fragment = ModelFragment::write(*m_model, m_model->selectedItems());
    if (fragment.isEmpty())
        return false;
    auto* data = new QMimeData;
    data->setData(ModelFragment::MimeType, fragment);
    data->setText(QString::fromUtf8(fragment));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

void VelmoraWindow::editCopy()
{
    if (!copySelectionToClipboard())
        showStatusMessage(tr("Nothing is selected to copy."));
}

void VelmoraWindow::editCut()
{
    if (!copySelectionToClipboard()) {
        showStatusMessage(tr("Nothing is selected to cut."));
        return;
    }
    FunctionalModel::EditScope edit(m_model, EditKind::Cut);
    m_model->removeSelectedItems();
}

void VelmoraWindow::editPaste()
{
    m_model->finishEdits();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(ModelFragment::MimeType))
        return;
    const QByteArray xml = data->data(ModelFragment::MimeType);
    std::shared_ptr<const ModelFragment> fragment = m_lastPaste.read;
    if (!fragment || xml != m_lastPaste.fragment) {
        auto reading = std::make_shared<ModelFragment>();
        QString error;
        if (!reading->read(xml, &error)) {
            showStatusMessage(tr("Nothing was pasted: %1").arg(error));
            return;
        }
        fragment = std::move(reading);
    }
    // Under the pointer when it is over the canvas, else where the fragment was copied from;
    // pasted again at the same place, each copy goes a step further.
    QPointF asked = fragment->bounds().topLeft();
    const QPoint cursor = m_canvas->viewport()->mapFromGlobal(QCursor::pos());
    if (m_canvas->viewport()->rect().contains(cursor))
        asked = m_canvas->mapToScene(cursor);
    const bool again = xml == m_lastPaste.fragment && asked == m_lastPaste.asked;
    const QPointF placed = placeFragment(*fragment, again ? m_lastPaste.placed + pasteStep : asked, EditKind::Paste);
    m_lastPaste = {xml, asked, placed, std::move(fragment)};
}

void VelmoraWindow::editDuplicate()
{
    m_model->finishEdits();
    const QByteArray xml = ModelFragment::write(*m_model, m_model->selectedItems());
    ModelFragment fragment;
    QString error;
    if (xml.isEmpty() || !fragment.read(xml, &error)) {
        showStatusMessage(error.isEmpty() ? tr("Nothing is selected to duplicate.") : error);
        return;
    }
    placeFragment(fragment, fragment.bounds().topLeft() + pasteStep, EditKind::Duplicate);
}

QPointF VelmoraWindow::placeFragment(const ModelFragment& fragment, QPointF topLeft, EditKind kind)
{
    const QRectF bounds = fragment.bounds();
    // The corner lands on the grid while snapping is on, so the copy stays on it too.
    QPointF offset = topLeft - bounds.topLeft();
    const libQuend::Point snapped = m_model->getSnapPoint(libQuend::Point(float(offset.x()), float(offset.y())));
    offset = QPointF(snapped.getX(), snapped.getY());
    offset.rx() = std::max(offset.x(), -bounds.left());
    offset.ry() = std::max(offset.y(), -bounds.top());
    // Never on top of a function nor against one: down and right until every box is clear.
    const auto taken = [&] {
        for (const QRectF& box : fragment.functionBoxes())
            if (tooNearAFunction(*m_model, box.translated(offset)))
                return true;
        return false;
    };
    while (taken())
        offset += pasteStep;

    QList<QGraphicsItem*> added;
    {
        FunctionalModel::EditScope edit(m_model, kind);
        added = fragment.pasteInto(m_model, offset);
    }
    m_model->clearSelection();
    for (QGraphicsItem* item : std::as_const(added))
        item->setSelected(true);
    // Its corner comes into view; a large paste cannot be shown whole anyway.
    const QRectF placed = bounds.translated(offset);
    if (!added.isEmpty())
        m_canvas->ensureVisible(QRectF(placed.topLeft(), placed.size().boundedTo(QSizeF(200, 200))));
    return placed.topLeft();
}

void VelmoraWindow::editSelectAll()
{
    m_model->finishEdits();
    for (Function* function : m_model->functionItems())
        function->setSelected(true);
    for (Flow* flow : m_model->flowItems())
        flow->setSelected(true);
    for (TextBox* box : m_model->textBoxItems())
        box->setSelected(true);
}
