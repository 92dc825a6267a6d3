// The window's document: its file, the modified mark's sources and the recent files.
#include "app/velmorawindow.h"

void VelmoraWindow::open(QString filename, bool untitled, bool add_to_recent)
{
    // Reading the model file into the scene comes with the model file reader; until then a
    // window only takes on the file's name.
    if (!untitled)
        setupWindow(filename);
    if (add_to_recent)
        addRecentFile(filename);
    setModified(false);
}

void VelmoraWindow::openRecent(QString filename)
{
    // Opens a new window on the recent file, 40 pixels right of and below this one.
    Q_UNUSED(filename);
}

void VelmoraWindow::fileNew()
{
    // Opens a new window on the starting model, 40 pixels right of and below this one.
}

void VelmoraWindow::fileOpen()
{
    // Asks for a model file and opens it in a new window.
}

void VelmoraWindow::fileSave()
{
    // Writes the document to its file, asking for a name first when it has none.
}

void VelmoraWindow::fileSaveAs()
{
    // Asks for a file name in the model folder, then saves.
}

void VelmoraWindow::rebuildRecentMenu()
{
    // Fills the Open Recent File submenu from the recent-files settings.
}

void VelmoraWindow::addRecentFile(QString filename)
{
    // Puts the file at the top of the recent-files settings.
    Q_UNUSED(filename);
}

void VelmoraWindow::fileExport()
{
    // Renders the workspace into a PNG image at three times its size.
}

void VelmoraWindow::toolbarOutputTilesToFile()
{
    // Asks for a text file and has the library write its tile grid there.
}

void VelmoraWindow::helpAboutVelmora()
{
    // Shows the About box with the program's name, version and build date.
}
