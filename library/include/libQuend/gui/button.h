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
    ~Button() override
    {
        // A callable still running is deleted by whoever runs it, once it returns.
        if (m_onClick != m_runningOnClick)
            delete m_onClick;
    }

    virtual void setCaption(std::string caption) = 0;
    /// Takes ownership of the callable (null unsets it); replaces and deletes the previous one.
    /// A callable may replace itself while it runs: it is then deleted once it has returned.
    void setOnClick(FunctionPointer0<bool>* callable)
    {
        if (callable == m_onClick)
            return;
        if (m_onClick && m_onClick == m_runningOnClick)
            m_runningOnClickReplaced = true;
        else
            delete m_onClick;
        m_onClick = callable;
    }
    FunctionPointer0<bool>* getOnClick() const { return m_onClick; }

protected:
    FunctionPointer0<bool>* m_onClick = nullptr;
    // Set by the host while it runs the click callable; setOnClick then leaves the running
    // callable to the host and notes that it was replaced.
    FunctionPointer0<bool>* m_runningOnClick = nullptr;
    bool m_runningOnClickReplaced = false;
};

} // namespace Gui
} // namespace libQuend
