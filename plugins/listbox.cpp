#include "plugins/listbox.h"

#include <QListWidget>
#include <QString>

namespace Gui {

ListBox::ListBox()
    : m_list(new QListWidget)
{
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
    if (m_autoScrolling)
        m_list->scrollToBottom();
}

void ListBox::setAutoScrolling(bool on)
{
    m_autoScrolling = on;
}

void ListBox::clearList()
{
    if (m_list)
        m_list->clear();
}

} // namespace Gui
