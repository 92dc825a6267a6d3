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
        // clicked() deletes the running callable once it has returned.
        *m_destroyedWhileClicking = true;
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
    // The callable may give back this button, or replace itself, while it runs: either way
    // it is deleted only after it has returned.
    libQuend::FunctionPointer0<bool>* callable = m_onClick;
    bool destroyed = false;
    m_destroyedWhileClicking = &destroyed;
    m_runningOnClick = callable;
    m_runningOnClickReplaced = false;
    callable->call();
    if (destroyed) {
        delete callable;
        return;
    }
    m_destroyedWhileClicking = nullptr;
    m_runningOnClick = nullptr;
    if (m_runningOnClickReplaced)
        delete callable;
}

} // namespace Gui
