#include "app/version.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Velmora %1").arg(velmoraVersion()));
    label.show();
    return app.exec();
}
