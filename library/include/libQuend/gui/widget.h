#pragma once

namespace libQuend {
namespace Gui {

/// Base of the widgets a host makes for plugins (GuiInterface::createListBox and friends).
/// Give a widget back with GuiInterface::destroyWidget. The widget kinds derive from this
/// class virtually, so a host base class must too (`class Widget : public virtual ...`).
class Widget
{
public:
    Widget() = default;
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
};

} // namespace Gui
} // namespace libQuend
