#pragma once

#include "editors/editorwidget.h"
#include "editors/stringlistvalidator.h"

#include <QString>

#include <libQuend/flowtype.h>

class Flow;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QCompleter;
class QFormLayout;
class QVBoxLayout;

/// The floating editor of one flow: its name from the flow vocabulary (or typed), its kind
/// (which a name with a kind word sets, and which can also be chosen directly), its
/// description, whether its label can be dragged, whether its path is adjusted by hand,
/// whether its label shows, and its "string" attributes. Every change is written to the flow
/// at once.
class FlowEditWidget : public EditorWidget
{
    Q_OBJECT

public:
    FlowEditWidget(QGraphicsView* view, Flow* flow);
    ~FlowEditWidget() override;

    /// Binds the editor to a flow, fills the fields without writing anything back, puts the
    /// frame at the flow's editor origin and shows it. Null unbinds.
    void setFlow(Flow* flow);
    /// The flow being edited; null while none is bound or once it is gone.
    Flow* getFlow() const;

public slots:
    void flowChanged(int flowIdx);
    /// Sets the flow's kind to the chosen entry of the kind chooser; the name stays.
    void flowKindChanged(int kindIdx);
    void flowDescriptionChanged(QString desc);
    void flowTextMovableChanged(int state);
    void flowTextDisplay(int state);
    void flowManualAdjust(int state);
    void attributeStringChanged(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void applyTypedText() override;

private:
    QGraphicsView* m_view;
    QVBoxLayout* m_layout;
    // Labelled fields: name, kind, description, then the attribute fields.
    QFormLayout* m_fields;
    QComboBox* m_flowType;
    QComboBox* m_flowKind;
    QCompleter* m_completer;
    QLineEdit* m_description;
    QCheckBox* m_textMovable;
    QCheckBox* m_manualAdjust;
    QCheckBox* m_displayText;
    StringListValidator m_flowValidator;
    // A stored name that is no vocabulary entry, shown as the field's text when opened.
    QString m_unlistedName;
    bool m_fieldsConnected = false;

    // Shows the flow's stored kind in the kind chooser without writing anything back.
    void showKind(libQuend::FlowType kind);
};
