/*
 * Carries out the plugins' requests for dialogs, windows, widgets and menus with Qt, converting
 * between std::string and QString on the way. The create methods hand out new objects and keep no
 * record of them. The main window is held through a guarded pointer, which reads null once the
 * window is gone.
 */
#include "plugins/guiinterface.h"

#include "plugins/button.h"
#include "plugins/listbox.h"
#include "plugins/webbrowser.h"
#include "plugins/window.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

GuiInterface::GuiInterface(QMainWindow* window, MenuRebuild rebuildMenus)
    : m_window(window)
    , m_rebuildMenus(std::move(rebuildMenus))
{
}

GuiInterface::~GuiInterface() = default;

void GuiInterface::messageBox(std::string title, std::string text)
{
    QMessageBox::information(nullptr, QString::fromStdString(title), QString::fromStdString(text),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

std::string GuiInterface::saveDialog(std::string caption, std::string directory)
{
    // Cancelling the dialog gives an empty string.
    return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(caption), QString::fromStdString(directory))
        .toStdString();
}

libQuend::Gui::Window* GuiInterface::createWindow()
{
    return new Gui::Window(m_window.data());
}

libQuend::Gui::ListBox* GuiInterface::createListBox()
{
    return new Gui::ListBox;
}

libQuend::Gui::Button* GuiInterface::createButton()
{
    return new Gui::Button;
}

libQuend::Gui::WebBrowser* GuiInterface::createWebBrowser()
{
    return new Gui::WebBrowser;
}

void GuiInterface::destroyWindow(libQuend::Gui::Window* window)
{
    // The virtual destructor reaches Gui::Window, which deletes its dock too; null does nothing.
    delete window;
}

void GuiInterface::syncMenus()
{
    // The callback receives the address of the list itself, not a copy.
    if (m_window && m_rebuildMenus)
        m_rebuildMenus(&m_menus);
}

QMainWindow* GuiInterface::getWindow() const
{
    return m_window.data();
}
