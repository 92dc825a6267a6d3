#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <string>

class FunctionalModel;

/// Recovery copies of modified models, so that a run that ends abnormally (a crash, a kill,
/// a power cut) loses at most the last autosave interval. Each copy is a model document
/// written atomically under the application data folder's "recovery", with the original
/// file, the time and the writing process beside it.
class RecoveryStore
{
public:
    struct Entry {
        QString id;
        QString recoveryFile;
        QString originalFile;
        QDateTime written;
    };

    /// Seconds between autosaves of a modified window: the "autosaveInterval" setting, 60
    /// when it is missing, 0 for none.
    static int autosaveInterval();
    static QString folder();
    /// Writes the model's copy; false (and the old copy kept) when it cannot be written.
    static bool write(const QString& id, const FunctionalModel& model, const QString& originalFile);
    /// The same for a document already built: it reads no model, so it may run on a worker.
    static bool writeDocument(const QString& id, const std::string& document, const QString& originalFile);
    static void remove(const QString& id);
    /// Copies whose writing process is no longer running: left by a run that did not end
    /// normally. Oldest first.
    static QList<Entry> orphaned();
};
