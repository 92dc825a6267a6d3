#pragma once

#include <string>

namespace libQuend {
namespace Gui {

class Widget;

/// A docked window made by the host (GuiInterface::createWindow); widgets stack vertically
/// in the order they are added. Give it back with GuiInterface::destroyWindow.
class Window
{
public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual void setTitle(std::string title) = 0;
    /// The widget must be one this host made; others are ignored.
    virtual void addWidget(Widget* widget) = 0;
    virtual void resize(unsigned width, unsigned height) = 0;
};

} // namespace Gui
} // namespace libQuend
