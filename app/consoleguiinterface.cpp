/*
 * Passes a plugin's messages to the writer and answers save dialogs with an empty path.
 */
#include "app/consoleguiinterface.h"

#include <QString>

ConsoleGuiInterface::ConsoleGuiInterface(Writer writer)
    : GuiInterface(nullptr)
    , m_writer(std::move(writer))
{
}

void ConsoleGuiInterface::messageBox(std::string title, std::string text)
{
    // Without a writer the message is dropped.
    if (m_writer)
        m_writer(QString::fromStdString(title), QString::fromStdString(text));
}

std::string ConsoleGuiInterface::saveDialog(std::string caption, std::string directory)
{
    (void)caption;
    (void)directory;
    return std::string();
}
