#pragma once

#include "plugins/guiinterface.h"

#include <functional>

class QString;

/// Host services for plugins of a model loaded without a window: what a plugin would show in
/// a message box goes to the given writer, a save dialog answers as if cancelled, and plugin
/// windows are made but never shown.
class ConsoleGuiInterface : public GuiInterface
{
public:
    using Writer = std::function<void(const QString& title, const QString& text)>;

    explicit ConsoleGuiInterface(Writer writer);

    void messageBox(std::string title, std::string text) override;
    std::string saveDialog(std::string caption, std::string directory) override;

private:
    Writer m_writer;
};
