/*
 * Sets up the application object and decides which windows a start brings up. The constructor sets
 * the identity first; createMainWindow() opens the command line's file, arms a timer for the
 * default window and queues the recovery offer for the event loop. These paths meet in
 * m_startWindow: open(), called for the command line or for a file-open event, clears it, and
 * newWindow() does nothing once it is false.
 */
#include "app/velmoraapp.h"

#include "app/iconresources.h"
#include "app/recoverystore.h"
#include "app/velmorawindow.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {
const int startUpDelayMs = 100;
}

VelmoraApp::VelmoraApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // QSettings and the application data folder derive their locations from these names, so they
    // are set before the rest.
    setIdentity();
    m_arguments = QCoreApplication::arguments();
    initialiseIconResources();
    setWindowIcon(QIcon(QStringLiteral(":/icons/velmora.png")));
}

void VelmoraApp::setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarnwell.org"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
}

void VelmoraApp::writeSettingsDefaults()
{
    const QString folder = QCoreApplication::applicationDirPath();
    QSettings settings;
    // Written without a check, so it follows the program to a new folder; the two settings below
    // keep a value that is already there.
    settings.setValue(QStringLiteral("pluginDirectory"), QDir::toNativeSeparators(folder + QStringLiteral("/plugins")));
    if (!settings.contains(QStringLiteral("modelDirectory")))
        settings.setValue(QStringLiteral("modelDirectory"), QDir::toNativeSeparators(folder + QStringLiteral("/models")));
    if (!settings.contains(QStringLiteral("startingModel")))
        settings.setValue(QStringLiteral("startingModel"), folder + QStringLiteral("/models/default.velmora"));
}

QString VelmoraApp::commandLineFile(const QStringList& arguments)
{
    // Element 0 is the program itself, so a file needs at least two: {"velmora", "a.velmora"}
    // gives "a.velmora".
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1String("-psn"), Qt::CaseSensitive))
        return QString();
    return arguments.at(1);
}

void VelmoraApp::createMainWindow()
{
    const QString file = commandLineFile(m_arguments);
    if (!file.isNull())
        open(file);

    m_startUpTimer.setSingleShot(true);
    m_startUpTimer.setInterval(startUpDelayMs);
    // The unique connection keeps a second call from making one timeout open two windows.
    connect(&m_startUpTimer, &QTimer::timeout, this, &VelmoraApp::newWindow, Qt::UniqueConnection);
    m_startUpTimer.start();
    QTimer::singleShot(0, this, [this] {
        if (offerRecovery() > 0)
            m_startWindow = false;
    });
}

int VelmoraApp::offerRecovery()
{
    const QList<RecoveryStore::Entry> entries = RecoveryStore::orphaned();
    if (entries.isEmpty())
        return 0;
    QStringList lines;
    for (const RecoveryStore::Entry& entry : entries) {
        // An empty original means the model had no file name when the copy was written.
        const QString name = entry.originalFile.isEmpty() ? tr("Untitled") : entry.originalFile;
        lines << tr("%1 (saved %2)").arg(name, QLocale().toString(entry.written.toLocalTime(), QLocale::ShortFormat));
    }
    QMessageBox box(QMessageBox::Question, tr("Recover Unsaved Changes"),
                    tr("Velmora did not close normally. These models have changes that were never saved:"));
    box.setInformativeText(lines.join(QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Open | QMessageBox::Discard | QMessageBox::Cancel);
    box.button(QMessageBox::Open)->setText(tr("Restore"));
    box.button(QMessageBox::Cancel)->setText(tr("Not Now"));
    box.setDefaultButton(QMessageBox::Open);
    // Escape and the title bar count as Cancel, which reaches the last return and leaves the
    // copies alone.
    const int answer = box.exec();
    if (answer == QMessageBox::Open) {
        // Each window takes over the id of its entry, so the copy goes on serving that window.
        for (const RecoveryStore::Entry& entry : entries)
            VelmoraWindow::openRecovered(entry)->show();
        return int(entries.size());
    }
    if (answer == QMessageBox::Discard) {
        for (const RecoveryStore::Entry& entry : entries)
            RecoveryStore::remove(entry.id);
    }
    return 0;
}

void VelmoraApp::newWindow()
{
    // Tested when the timer fires, not when it is armed, so a file opened in between still
    // prevents the default window.
    if (!m_startWindow)
        return;
    auto* window = new VelmoraWindow(nullptr, QString());
    window->show();
}

void VelmoraApp::open(const QString& filename)
{
    m_startWindow = false;
    auto* window = new VelmoraWindow(nullptr, filename);
    window->show();
}

bool VelmoraApp::event(QEvent* e)
{
    // The platform sends this event when a file is opened with the application already running, as
    // macOS does.
    if (e->type() == QEvent::FileOpen) {
        open(static_cast<QFileOpenEvent*>(e)->file());
        return true;
    }
    return QApplication::event(e);
}
