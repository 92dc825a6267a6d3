#pragma once

#include <QApplication>
#include <QByteArray>

namespace benchdetail {

// Runs before the application is made: the platform is read at its construction.
struct OffscreenUnlessAsked
{
    OffscreenUnlessAsked()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

} // namespace benchdetail

// The application of a benchmark that drives windows: offscreen unless a platform is asked for
// (run it under xvfb-run with QT_QPA_PLATFORM=xcb to watch), and named apart from the editor so
// that it never reads or changes a user's settings.
class BenchApplication : private benchdetail::OffscreenUnlessAsked, public QApplication
{
public:
    BenchApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
        setOrganizationName(QStringLiteral("Tarnwell"));
        setApplicationName(QStringLiteral("VelmoraBench"));
    }
};
