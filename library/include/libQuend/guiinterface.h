#pragma once

#include <string>
#include <vector>

namespace libQuend {

namespace Gui {
class Button;
class ListBox;
class Menu;
class WebBrowser;
class Widget;
class Window;
} // namespace Gui

/// The host's services as plugins see them. The host implements the pure operations; the
/// library implements the widget release and the menu list.
///
/// Ownership: everything the create operations return belongs to the caller until it is
/// given back with destroyWindow / destroyWidget. Menus belong to this object.
class GuiInterface
{
public:
    GuiInterface() = default;
    virtual ~GuiInterface();
    GuiInterface(const GuiInterface&) = delete;
    GuiInterface& operator=(const GuiInterface&) = delete;

    /// A modal message box with a title and a text.
    virtual void messageBox(std::string title, std::string text) = 0;
    /// A modal save dialog; the chosen path, or empty when cancelled.
    virtual std::string saveDialog(std::string caption, std::string directory) = 0;
    virtual Gui::Window* createWindow() = 0;
    virtual Gui::ListBox* createListBox() = 0;
    virtual Gui::Button* createButton() = 0;
    virtual Gui::WebBrowser* createWebBrowser() = 0;
    /// Deletes a window; null is ignored.
    virtual void destroyWindow(Gui::Window* window) = 0;
    /// Deletes a widget; null is ignored.
    virtual void destroyWidget(Gui::Widget* widget);
    /// The menu of that name, made empty at the end of the list when there is none.
    virtual Gui::Menu* createMenu(std::string name);
    /// Deletes the menu of that name (and its callables); an unknown name is ignored.
    virtual void destroyMenu(std::string name);
    /// Asks the host to show the menu list as it is now.
    virtual void syncMenus() = 0;

    const std::vector<Gui::Menu*>& getMenus() const { return m_menus; }

protected:
    std::vector<Gui::Menu*> m_menus;
};

} // namespace libQuend
