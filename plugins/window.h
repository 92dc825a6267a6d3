#pragma once

#include <libQuend/gui/window.h>

#include <QPointer>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace Gui {

/// A plugin window: a floating dock of the main window, shown at once, which the user may
/// dock at the left, right or bottom edge. Widgets stack top to bottom in the order added.
///
/// Owns its dock, which owns the Qt widgets added to it. The main window may delete the dock
/// first (when it closes); this object then stays safe to use and to delete.
class Window : public libQuend::Gui::Window
{
public:
    /// With no main window the dock is made without a parent and stays hidden.
    explicit Window(QMainWindow* mainWindow);
    ~Window() override;

    void setTitle(std::string title) override;
    /// Takes a widget this host made (Gui::ListBox, Gui::Button, Gui::WebBrowser); null,
    /// another kind of widget, or one whose Qt widget is gone is ignored.
    void addWidget(libQuend::Gui::Widget* widget) override;
    void resize(unsigned width, unsigned height) override;

    /// The dock; null once it is gone.
    QDockWidget* getDock() const;

private:
    QPointer<QDockWidget> m_dock;
    QPointer<QWidget> m_content;
};

} // namespace Gui
