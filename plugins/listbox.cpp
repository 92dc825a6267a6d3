#include "plugins/listbox.h"

#include <QListWidget>
#include <QScrollBar>
#include <QString>

namespace Gui {

ListBox::ListBox()
    : m_list(new QListWidget)
{
    QScrollBar* bar = m_list->verticalScrollBar();
    // Rows added before the list has its final size would otherwise be scrolled to the end
    // of a range that is still growing.
    QObject::connect(bar, &QScrollBar::rangeChanged, m_list, [this, bar](int, int maximum) {
        if (m_autoScrolling && m_keepAtEnd)
            bar->setValue(maximum);
    });
    QObject::connect(bar, &QAbstractSlider::actionTriggered, m_list, [this] { m_keepAtEnd = false; });
}

ListBox::~ListBox()
{
    delete m_list.data();
}

QWidget* ListBox::getQtWidget() const
{
    return m_list.data();
}

void ListBox::addItem(std::string text)
{
    if (!m_list)
        return;
    m_list->addItem(QString::fromStdString(text));
    if (m_autoScrolling) {
        m_keepAtEnd = true;
        m_list->scrollToBottom();
    }
}

void ListBox::setAutoScrolling(bool on)
{
    m_autoScrolling = on;
    if (!on)
        m_keepAtEnd = false;
}

void ListBox::clearList()
{
    if (m_list)
        m_list->clear();
}

} // namespace Gui
