#pragma once

#include <libQuend/guiinterface.h>

#include <QMetaType>
#include <QPointer>

#include <string>
#include <vector>

class QMainWindow;

// The menu list travels to the window's recreatePluginMenu slot through the meta-object system.
Q_DECLARE_METATYPE(std::vector<libQuend::Gui::Menu*>*)

/// The host services one main window offers to the plugins of its model. Built with the
/// window and held by it; plugin windows dock into that window, and syncMenus() rebuilds
/// its plugin menu through its slot recreatePluginMenu(std::vector<libQuend::Gui::Menu*>*).
class GuiInterface : public libQuend::GuiInterface
{
public:
    /// The window is not owned. Once it is gone, new plugin windows stay hidden and
    /// syncMenus() does nothing.
    explicit GuiInterface(QMainWindow* window);
    ~GuiInterface() override;

    void messageBox(std::string title, std::string text) override;
    std::string saveDialog(std::string caption, std::string directory) override;
    libQuend::Gui::Window* createWindow() override;
    libQuend::Gui::ListBox* createListBox() override;
    libQuend::Gui::Button* createButton() override;
    libQuend::Gui::WebBrowser* createWebBrowser() override;
    void destroyWindow(libQuend::Gui::Window* window) override;
    void syncMenus() override;

    QMainWindow* getWindow() const;

private:
    QPointer<QMainWindow> m_window;
};
