#include "editors/editorwidget.h"

#include <libQuend/functionalmodelitem.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QEnterEvent>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

// Opaque: the elements under a floating editor must not show through its fields.
const QColor EditorWidget::Background(148, 195, 255, 255);

EditorWidget::EditorWidget(QGraphicsView* view, EditorType type)
    : QFrame(view)
    , m_editorType(type)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A child drawn inside the view, never a window of its own.
    setWindowFlags(Qt::SubWindow);
    QPalette panel = palette();
    panel.setColor(QPalette::Active, QPalette::Window, Background);
    setPalette(panel);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_DeleteOnClose);
}

EditorWidget::~EditorWidget() = default;

QGraphicsItem* EditorWidget::getEditedItem() const
{
    if (m_closed || (m_editedItemGuarded && !m_editedObject))
        return nullptr;
    return m_editedItem;
}

void EditorWidget::setEditedItem(QGraphicsItem* item)
{
    m_editedItem = item;
    m_editedObject = item ? item->toGraphicsObject() : nullptr;
    m_editedItemGuarded = m_editedObject != nullptr;
}

void EditorWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_moved = false;
    m_lastPosition = event->globalPosition();
    QFrame::mousePressEvent(event);
}

void EditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        m_moved = true;
        const QPoint offset = (event->globalPosition() - m_lastPosition).toPoint();
        move(mapToParent(offset));
        m_lastPosition = event->globalPosition();
    }
    QFrame::mouseMoveEvent(event);
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed) {
        if (!m_moved)
            close();
        m_pressed = false;
        m_moved = false;
        m_lastPosition = QPointF();
    }
    QFrame::mouseReleaseEvent(event);
}

void EditorWidget::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter is left to the view on purpose: only the main Return key closes.
    if (event->key() == Qt::Key_Escape)
        discardTypedTextAndClose();
    else if (event->key() == Qt::Key_Return)
        close();
    else
        event->ignore();
    QFrame::keyPressEvent(event);
}

void EditorWidget::discardTypedTextAndClose()
{
    m_discardTyped = true;
    close();
}

void EditorWidget::enterEvent(QEnterEvent* event)
{
    if (QGraphicsItem* item = getEditedItem()) {
        if (QGraphicsScene* scene = item->scene())
            scene->clearSelection();
        item->setSelected(true);
    }
    QFrame::enterEvent(event);
}

void EditorWidget::closeEvent(QCloseEvent* event)
{
    // Hiding takes the focus from an editable drop-down, which then activates the entry its text
    // matches: a closed editor must not apply (or reopen on) what the user typed but never confirmed.
    if (!m_closed && !m_discardTyped)
        applyTypedText();
    m_closed = true;
    QFrame::closeEvent(event);
    emit closed();
}

void EditorWidget::moveToScenePoint(QGraphicsView* view, const QPointF& scenePoint)
{
    if (!view)
        return;
    // mapFromScene answers in viewport coordinates; the frame lives in the view around it.
    QPoint target = view->viewport()->mapTo(view, view->mapFromScene(scenePoint));
    // An item near the bottom or right edge would push the editor out of sight.
    const QSize room = view->size() - size();
    if (room.width() >= 0)
        target.setX(std::clamp(target.x(), 0, room.width()));
    if (room.height() >= 0)
        target.setY(std::clamp(target.y(), 0, room.height()));
    move(target);
}

void EditorWidget::writeAttribute(QObject* field, const QString& text)
{
    auto* element = dynamic_cast<libQuend::FunctionalModelItem*>(getEditedItem());
    const auto found = m_attributeFields.constFind(qobject_cast<QLineEdit*>(field));
    if (!element || found == m_attributeFields.constEnd())
        return;
    element->setAttribute(found.value().toStdString(), text.toStdString());
}

void EditorWidget::keepTypedTextUntilConfirmed(QComboBox* field)
{
    // The combo box would pick whatever entry the text matches; the editor applies the text
    // itself, where a form would: when the field loses the focus or the editor closes.
    if (QLineEdit* text = field->lineEdit()) {
        disconnect(text, &QLineEdit::editingFinished, field, nullptr);
        connect(text, &QLineEdit::editingFinished, this, [this] {
            if (!m_closed && !m_discardTyped)
                applyTypedText();
        });
    }
}

void EditorWidget::splitAttributeKey(const QString& key, QString* name, QString* type)
{
    const int colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *name = key;
        *type = key;
        return;
    }
    *name = key.left(colon);
    *type = key.mid(colon + 1);
}
