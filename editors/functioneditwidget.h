#pragma once

#include "editors/editorwidget.h"
#include "editors/stringlistvalidator.h"

class Function;
class QCloseEvent;
class QComboBox;
class QCompleter;
class QGridLayout;
class QLabel;

/// The floating editor of one function: its name from the function vocabulary (or typed), which
/// incoming flow is its primary input, for a "Convert" function the name of its conversion flow,
/// and its "string" attributes. Every change is written to the function at once.
class FunctionEditWidget : public EditorWidget
{
    Q_OBJECT

public:
    /// Row of the layout where the attribute rows start.
    static constexpr int FirstAttributeRow = 3;

    FunctionEditWidget(QGraphicsView* view, Function* function);
    ~FunctionEditWidget() override;

    /// Binds the editor to a function, fills every field from it, puts the frame under the
    /// function's box and shows it. Calling it again refills in place. Null unbinds.
    void setFunction(Function* function);
    /// The function being edited; null while none is bound or once it is gone.
    Function* getFunction() const;

public slots:
    void functionChanged(int functionIdx);
    void primaryFlowChanged(int flowIdx);
    void conversionFlowChanged(int flowIdx);
    void attributeStringChanged(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void applyTypedText() override;

private:
    void fillAttributeRows(Function* function);
    void removeAttributeRows();

    QGraphicsView* m_view;
    QGridLayout* m_layout;
    QComboBox* m_functionType;
    QCompleter* m_completer;
    QComboBox* m_primaryFlow;
    QComboBox* m_conversionFlow;
    QLabel* m_conversionLabel;
    StringListValidator m_functionValidator;
    StringListValidator m_primaryFlowValidator;
    StringListValidator m_conversionFlowValidator;
    bool m_fieldsConnected = false;
};
