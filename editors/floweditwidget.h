#pragma once

#include "editors/editorwidget.h"
#include "editors/stringlistvalidator.h"

#include <QString>

class Flow;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QCompleter;
class QVBoxLayout;

/// The floating editor of one flow: its description, its name from the flow vocabulary (or
/// typed), from which its kind follows, whether its label can be dragged, whether its path is
/// adjusted by hand, whether its label shows, and its "string" attributes. Every change is
/// written to the flow at once.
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
    void flowDescriptionChanged(QString desc);
    void flowTextMovableChanged(int state);
    void flowTextDisplay(int state);
    void flowManualAdjust(int state);
    void attributeStringChanged(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QGraphicsView* m_view;
    QVBoxLayout* m_layout;
    QComboBox* m_flowType;
    QCompleter* m_completer;
    QLineEdit* m_description;
    QCheckBox* m_textMovable;
    QCheckBox* m_manualAdjust;
    QCheckBox* m_displayText;
    StringListValidator m_flowValidator;
    // A stored name that is no vocabulary entry, shown as the field's text when opened.
    QString m_unlistedName;
    bool m_fieldsConnected = false;
};
