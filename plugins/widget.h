#pragma once

#include <libQuend/gui/widget.h>

class QWidget;

namespace Gui {

/// Base of the widgets this host makes for plugins. The library's widget kinds share their
/// base virtually, so this one must too.
class Widget : public virtual libQuend::Gui::Widget
{
public:
    /// The Qt widget that shows this widget; null once it is gone (deleted with the plugin
    /// window it was added to).
    virtual QWidget* getQtWidget() const = 0;
};

} // namespace Gui
