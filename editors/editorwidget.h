#pragma once

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>

class QGraphicsItem;
class QGraphicsObject;
class QGraphicsView;
class QCloseEvent;
class QComboBox;
class QLineEdit;

/// Which property editor a frame is.
enum EditorType { EditorFunction = 0, EditorFlow = 1, EditorTextBox = 2 };

/// The floating frame every property editor is built on: a light blue panel, a child widget of
/// the view it edits in. A click on its background (or a plain label) closes it, a drag moves it,
/// Escape and Return close it. Moving the pointer onto it selects the edited item alone.
///
/// Ownership: the view owns the frame as a child; it deletes itself when closed. The edited item
/// belongs to the scene; the frame only watches it, and forgets it if the item goes away first.
class EditorWidget : public QFrame
{
    Q_OBJECT

public:
    /// Colour of the panel while it is in an active window.
    static const QColor Background;

    EditorWidget(QGraphicsView* view, EditorType type);
    ~EditorWidget() override;

    EditorType getEditorType() const { return m_editorType; }
    /// The item being edited; null before one was given, after it was deleted and once the
    /// editor closed.
    QGraphicsItem* getEditedItem() const;

signals:
    /// The editor closed; what it changed is in the model now.
    void closed();

protected:
    /// Applies what the user typed in a text field but never confirmed; called when a field
    /// loses the focus and when the editor closes, unless Escape asked to drop the typing.
    virtual void applyTypedText() {}
    /// Escape: the text being typed is dropped, the editor closes.
    void discardTypedTextAndClose();
    bool isDiscardingTypedText() const { return m_discardTyped; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    /// Starts watching an item (null for none). Items that are graphics objects are guarded.
    void setEditedItem(QGraphicsItem* item);
    /// Moves the frame's top-left corner onto the view position of a scene point, kept inside
    /// the view where the frame fits.
    void moveToScenePoint(QGraphicsView* view, const QPointF& scenePoint);
    /// Writes a text field's value to the edited element under the key recorded for the field.
    void writeAttribute(QObject* field, const QString& text);
    /// A name typed into an editable drop-down is applied by Return or by choosing an entry only;
    /// the drop-down would otherwise also activate a matching entry when it loses the focus.
    void keepTypedTextUntilConfirmed(QComboBox* field);
    /// Splits an attribute key at its first ":" into name and type; a key without one is both.
    static void splitAttributeKey(const QString& key, QString* name, QString* type);

    // Text fields added for "string" attributes, with the full key each one edits.
    QMap<QLineEdit*, QString> m_attributeFields;

private:
    bool m_pressed = false;
    bool m_moved = false;
    QPointF m_lastPosition;
    QGraphicsItem* m_editedItem = nullptr;
    // Set for graphics objects, so a deleted item reads as none.
    QPointer<QGraphicsObject> m_editedObject;
    bool m_editedItemGuarded = false;
    EditorType m_editorType;
    bool m_closed = false;
    bool m_discardTyped = false;
};
