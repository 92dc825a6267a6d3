#pragma once

#include "../functionpointer.h"
#include "widget.h"

#include <string>

namespace libQuend {
namespace Gui {

/// A push button; a click runs the click callable when one is set.
class Button : public virtual Widget
{
public:
    ~Button() override { delete m_onClick; }

    virtual void setCaption(std::string caption) = 0;
    /// Takes ownership of the callable (null unsets it); replaces and deletes the previous one.
    void setOnClick(FunctionPointer0<bool>* callable)
    {
        if (callable == m_onClick)
            return;
        delete m_onClick;
        m_onClick = callable;
    }
    FunctionPointer0<bool>* getOnClick() const { return m_onClick; }

protected:
    FunctionPointer0<bool>* m_onClick = nullptr;
};

} // namespace Gui
} // namespace libQuend
