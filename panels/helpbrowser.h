#pragma once

#include <QTextBrowser>

/// The dictionary's page browser. Pages name keys by placeholders ("{Ctrl}", "{Alt}",
/// "{Shift}", "{Menu}"), which it replaces with what the keys are called on this platform,
/// so one key guide serves every keyboard.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    /// The page text with every key placeholder replaced by its platform name.
    static QString withPlatformKeys(QString html);
    /// The name of a modifier or key as this platform's keyboards print it: "Ctrl" on Linux
    /// and Windows, "Command" on a Mac.
    static QString platformKeyName(Qt::Key key);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
