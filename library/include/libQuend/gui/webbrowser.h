#pragma once

#include "widget.h"

#include <string>

namespace libQuend {
namespace Gui {

class WebBrowser : public virtual Widget
{
public:
    /// Loads an address (for example a file: or data: URL, or a page path).
    virtual void setSite(std::string url) = 0;
};

} // namespace Gui
} // namespace libQuend
