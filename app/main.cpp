#include "app/arrangerunner.h"
#include "app/commandline.h"
#include "app/messagehandler.h"
#include "app/velmoraapp.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    // Options mean a run without windows, which must work without a display too.
    if (CommandLine::hasOptions(CommandLine::arguments(argc, argv)))
        CommandLine::selectPlatformWithoutDisplay();

    // Before the application object, so that what Qt says while starting goes through it too.
    qInstallMessageHandler(customMsgHandler);
    VelmoraApp app(argc, argv);
    VelmoraApp::setIdentity();
    VelmoraApp::writeSettingsDefaults();

    // The application object has taken out Qt's own options by now.
    const QStringList arguments = QCoreApplication::arguments();
    if (CommandLine::hasOptions(arguments))
        return CommandLine(arguments).run(stdout, stderr);

    app.createMainWindow();
    const int status = app.exec();
    // An arrangement cancelled or left behind by a closed window may still be inside Graphviz;
    // the process must not tear down under it.
    ArrangeRunner::waitForWorkers();
    return status;
}
