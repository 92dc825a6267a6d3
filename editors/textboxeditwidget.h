#pragma once

#include "editors/editorwidget.h"

class QLineEdit;
class QVBoxLayout;
class TextBox;

/// The floating editor of one text box: its HTML source in a single-line field, written to the
/// text box as the user types whenever the angle brackets balance, so a half-typed tag never
/// reaches the drawing.
class TextBoxEditWidget : public EditorWidget
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 300;
    static constexpr int FrameHeight = 50;

    TextBoxEditWidget(QGraphicsView* view, TextBox* textBox);
    ~TextBoxEditWidget() override;

    /// Binds the editor, fills the field without writing back, puts the 300 x 50 frame under
    /// the text box and shows it. Null unbinds.
    void setTextBox(TextBox* textBox);
    /// The text box being edited; null while none is bound or once it is gone.
    TextBox* getTextBox() const;

public slots:
    void textboxTextChanged(QString text);

private:
    QGraphicsView* m_view;
    QVBoxLayout* m_layout;
    QLineEdit* m_text;
    bool m_fieldConnected = false;
};
