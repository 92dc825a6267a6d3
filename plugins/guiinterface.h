#pragma once

#include <libQuend/guiinterface.h>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QMainWindow;

/// The host services one main window offers to the plugins of its model. Built with the
/// window and held by it; plugin windows dock into that window, and syncMenus() hands the
/// plugins' menus to the window's menu rebuild.
class GuiInterface : public libQuend::GuiInterface
{
public:
    /// Rebuilds the window's plugin menu from the list (null: no plugin menus).
    using MenuRebuild = std::function<void(std::vector<libQuend::Gui::Menu*>*)>;

    /// The window is not owned. Once it is gone, new plugin windows stay hidden and
    /// syncMenus() does nothing.
    explicit GuiInterface(QMainWindow* window, MenuRebuild rebuildMenus = {});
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
    MenuRebuild m_rebuildMenus;
};
