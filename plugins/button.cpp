#include "plugins/button.h"

#include <QPushButton>
#include <QString>

namespace Gui {

Button::Button()
    : m_button(new QPushButton)
{
    connect(m_button, &QPushButton::clicked, this, &Button::clicked);
}

Button::~Button()
{
    delete m_button.data();
}

void Button::setCaption(std::string caption)
{
    if (m_button)
        m_button->setText(QString::fromStdString(caption));
}

QWidget* Button::getQtWidget() const
{
    return m_button.data();
}

void Button::clicked()
{
    if (m_onClick)
        m_onClick->call();
}

} // namespace Gui
