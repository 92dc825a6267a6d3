#pragma once

#include <QApplication>
#include <QStringList>
#include <QTimer>

// The application object: decides which main windows exist at start-up. It keeps no list
// of windows; each window deletes itself when closed and the event loop ends after the last.
class VelmoraApp : public QApplication
{
    Q_OBJECT

public:
    VelmoraApp(int& argc, char** argv);

    // Names the application and its organisation for the settings store.
    static void setIdentity();
    // The folder and starting-model defaults: the plugin folder is reset at every start,
    // the model folder and starting model only when missing.
    static void writeSettingsDefaults();
    // The model file named on a command line, or a null string when there is none. Only the
    // first argument counts; one beginning with "-psn" is a process serial number the
    // platform adds, not a file.
    static QString commandLineFile(const QStringList& arguments);

    // Opens the command line's file, if any, and arms the timer that shows the default
    // window unless a file was opened first.
    void createMainWindow();
    // Opens one new window on the file.
    void open(const QString& filename);
    // Offers, in one dialog, the recovery copies a run that did not end normally left:
    // Restore opens each in a window, Discard deletes them, closing the dialog keeps them for
    // the next start. Returns the number of windows opened.
    static int offerRecovery();

    // The single start-up timer; its timeout runs newWindow().
    const QTimer& startUpTimer() const { return m_startUpTimer; }

protected:
    bool event(QEvent* e) override;

protected slots:
    void newWindow();

private:
    QStringList m_arguments;
    bool m_startWindow = true;
    QTimer m_startUpTimer;
};
