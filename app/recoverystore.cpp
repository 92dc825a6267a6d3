/*
 * Keeps each recovery copy as two files sharing one id: the model document and an ini file that
 * describes it. Writing puts the document down first and the ini file second; orphaned() starts
 * from the ini files and skips one whose document is gone. A copy is left out of that list as long
 * as the process that wrote it still runs this same program.
 */
#include "app/recoverystore.h"

#include "fileformat/modeldocument.h"
#include "scene/functionalmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString documentSuffix = QStringLiteral(".velmora");
const QString infoSuffix = QStringLiteral(".ini");

QString documentPath(const QString& id)
{
    return RecoveryStore::folder() + QLatin1Char('/') + id + documentSuffix;
}

QString infoPath(const QString& id)
{
    return RecoveryStore::folder() + QLatin1Char('/') + id + infoSuffix;
}

// A process id alone may have been reused: the copy's writer is running only when that
// process is this same program.
bool isRunning(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!executable.exists())
        return false;
    // Both sides are resolved paths, so a program started through a symbolic link still matches.
    return executable.symLinkTarget() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

int RecoveryStore::autosaveInterval()
{
    bool ok = false;
    const int seconds = QSettings().value(QStringLiteral("autosaveInterval"), 60).toInt(&ok);
    // Text that is no number gives 60 and a negative number gives 0: "abc" becomes 60, -5 becomes
    // 0.
    return ok ? std::max(seconds, 0) : 60;
}

QString RecoveryStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

bool RecoveryStore::write(const QString& id, const FunctionalModel& model, const QString& originalFile)
{
    return writeDocument(id, modelDocument(model), originalFile);
}

bool RecoveryStore::writeDocument(const QString& id, const std::string& document, const QString& originalFile)
{
    // mkpath() also succeeds when the folder is already there, so it can run before each write.
    if (!QDir().mkpath(folder()))
        return false;
    if (!saveDocumentBytes(documentPath(id), document, nullptr))
        return false;
    QSettings info(infoPath(id), QSettings::IniFormat);
    info.setValue(QStringLiteral("original"), originalFile);
    info.setValue(QStringLiteral("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    info.setValue(QStringLiteral("pid"), QCoreApplication::applicationPid());
    // Forces the file out now, so that status() can report a failed write.
    info.sync();
    return info.status() == QSettings::NoError;
}

void RecoveryStore::remove(const QString& id)
{
    QFile::remove(documentPath(id));
    QFile::remove(infoPath(id));
}

QList<RecoveryStore::Entry> RecoveryStore::orphaned()
{
    QList<Entry> entries;
    const QDir dir(folder());
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*") + infoSuffix}, QDir::Files)) {
        // Drops only the last suffix: "ab.12.ini" gives the id "ab.12".
        const QString id = file.completeBaseName();
        if (!QFileInfo::exists(documentPath(id)))
            continue;
        const QSettings info(file.filePath(), QSettings::IniFormat);
        // A missing pid reads as 0, which is not this process's id.
        if (isRunning(info.value(QStringLiteral("pid")).toLongLong()))
            continue;
        entries.append(Entry{id, documentPath(id), info.value(QStringLiteral("original")).toString(),
                             QDateTime::fromString(info.value(QStringLiteral("written")).toString(), Qt::ISODate)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.written < b.written; });
    return entries;
}
