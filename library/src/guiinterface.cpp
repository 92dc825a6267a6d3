/*
 * Owns the menus in m_menus: createMenu makes one on the first request for a name and hands out
 * the same one afterwards, until destroyMenu or the destructor deletes it.
 */
#include "libQuend/guiinterface.h"

#include "libQuend/gui/menu.h"
#include "libQuend/gui/widget.h"

#include <algorithm>

namespace libQuend {

GuiInterface::~GuiInterface()
{
    for (Gui::Menu* menu : m_menus)
        delete menu;
}

void GuiInterface::destroyWidget(Gui::Widget* widget)
{
    delete widget;
}

Gui::Menu* GuiInterface::createMenu(std::string name)
{
    auto it = std::find_if(m_menus.begin(), m_menus.end(),
                           [&](const Gui::Menu* menu) { return menu->getName() == name; });
    if (it != m_menus.end())
        return *it;
    m_menus.push_back(new Gui::Menu(std::move(name)));
    return m_menus.back();
}

void GuiInterface::destroyMenu(std::string name)
{
    auto it = std::find_if(m_menus.begin(), m_menus.end(),
                           [&](const Gui::Menu* menu) { return menu->getName() == name; });
    if (it == m_menus.end())
        return;
    // Pointers that createMenu handed out for this menu dangle from here on.
    delete *it;
    m_menus.erase(it);
}

} // namespace libQuend
