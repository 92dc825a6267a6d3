#include "editors/textboxeditwidget.h"

#include "editors/editorlogging.h"
#include "scene/textbox.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QVBoxLayout>

TextBoxEditWidget::TextBoxEditWidget(QGraphicsView* view, TextBox* textBox)
    : EditorWidget(view, EditorTextBox)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
    , m_text(new QLineEdit(this))
{
    m_text->setObjectName(QStringLiteral("editText"));
    m_layout->insertWidget(0, m_text);
    if (textBox)
        setTextBox(textBox);
    m_text->setFocus();
}

TextBoxEditWidget::~TextBoxEditWidget() = default;

TextBox* TextBoxEditWidget::getTextBox() const
{
    return dynamic_cast<TextBox*>(getEditedItem());
}

void TextBoxEditWidget::setTextBox(TextBox* textBox)
{
    setEditedItem(textBox);
    if (!textBox)
        return;
    m_text->setText(QString::fromStdString(textBox->getHtmlText()));
    if (!m_fieldConnected) {
        m_fieldConnected = true;
        connect(m_text, &QLineEdit::textChanged, this, &TextBoxEditWidget::textboxTextChanged);
    }
    resize(FrameWidth, FrameHeight);
    moveToScenePoint(m_view, QPointF(textBox->sceneBoundingRect().toRect().bottomLeft()));
    show();
}

void TextBoxEditWidget::textboxTextChanged(QString text)
{
    TextBox* textBox = getTextBox();
    if (!textBox)
        return;
    qCDebug(lcEditors, "Updating textbox");
    if (text.count(QLatin1Char('<')) == text.count(QLatin1Char('>')))
        textBox->setHtmlText(text.toStdString());
}
