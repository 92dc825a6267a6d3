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
    if (m_destroyedWhileClicking) {
        *m_destroyedWhileClicking = true;
        // clicked() deletes the running callable once it has returned.
        m_onClick = nullptr;
        if (m_button)
            m_button->deleteLater();
        return;
    }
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
    if (!m_onClick || m_destroyedWhileClicking)
        return;
    libQuend::FunctionPointer0<bool>* callable = m_onClick;
    bool destroyed = false;
    m_destroyedWhileClicking = &destroyed;
    callable->call();
    if (destroyed) {
        delete callable;
        return;
    }
    m_destroyedWhileClicking = nullptr;
}

} // namespace Gui
