#pragma once

#include "widget.h"

#include <string>

namespace libQuend {
namespace Gui {

class ListBox : public virtual Widget
{
public:
    virtual void addItem(std::string text) = 0;
    /// From the next addItem on, keep the last row in view.
    virtual void setAutoScrolling(bool on) = 0;
    virtual void clearList() = 0;
};

} // namespace Gui
} // namespace libQuend
