#pragma once

#include "plugins/widget.h"

#include <libQuend/gui/listbox.h>

#include <QPointer>

class QListWidget;

namespace Gui {

/// A list of text rows for plugins. With auto scrolling on, each new row scrolls the list to
/// its end, and the list stays there while it is being laid out or resized, until the user
/// scrolls away.
class ListBox : public Gui::Widget, public libQuend::Gui::ListBox
{
public:
    ListBox();
    ~ListBox() override;

    QWidget* getQtWidget() const override;
    void addItem(std::string text) override;
    void setAutoScrolling(bool on) override;
    void clearList() override;

private:
    // Guarded: a plugin window takes the list widget with it when it goes first.
    QPointer<QListWidget> m_list;
    bool m_autoScrolling = false;
    bool m_keepAtEnd = false;
};

} // namespace Gui
