#include "app/messagehandler.h"
#include "app/velmoraapp.h"

int main(int argc, char* argv[])
{
    VelmoraApp app(argc, argv);
    VelmoraApp::setIdentity();
    qInstallMessageHandler(customMsgHandler);
    VelmoraApp::writeSettingsDefaults();
    app.createMainWindow();
    return app.exec();
}
