// The window's document: opening and saving its file, and the recent files.
#include "app/velmorawindow.h"

#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "panels/pallet.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

namespace {

const QString untitled = QStringLiteral("Untitled");
const QString suffix = QStringLiteral(".velmora");
constexpr int recentFileCount = 5;

QString recentKey(int index)
{
    return QStringLiteral("recentfiles.%1").arg(index);
}

} // namespace

void VelmoraWindow::open(QString filename, bool untitled, bool add_to_recent)
{
    // Bytes, not text: the XML reader decodes them, and text mode would drop every 0x0D byte,
    // including those inside UTF-16 characters.
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, QStringLiteral("Velmora"),
                             tr("Cannot read file %1:\n%2.").arg(filename, file.errorString()), QMessageBox::Ok);
        return;
    }
    QProgressDialog progress(tr("Loading File"), tr("Cancel"), 0, 100, this, Qt::Dialog | Qt::WindowStaysOnTopHint);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(1);

    m_model->setRecordingEdits(false);
    VelmoraXmlHandler handler(this, m_model);
    const bool whole = handler.parse(&file);

    progress.setValue(100);
    m_model->resize(QSizeF());
    if (!whole) {
        // What was read stays on screen, but never as that file: a save must not overwrite
        // the file with the part that could be read.
        setupWindow(::untitled);
        startHistory();
        setModified(true);
        return;
    }
    if (!untitled)
        setupWindow(filename);
    if (add_to_recent)
        addRecentFile(filename);
    startHistory();
    setModified(false);
}

void VelmoraWindow::fileNew()
{
    openBeside(QString());
}

void VelmoraWindow::fileOpen()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                      tr("Velmora files (*.velmora);;All files (*)"));
    if (name.isEmpty())
        return;
    openRecent(name);
}

void VelmoraWindow::openRecent(QString filename)
{
    openBeside(filename);
}

VelmoraWindow* VelmoraWindow::openBeside(const QString& filename)
{
    // A little below and to the right, so the new window does not hide this one exactly.
    auto* window = new VelmoraWindow(nullptr, filename);
    window->move(pos() + QPoint(40, 40));
    window->show();
    return window;
}

void VelmoraWindow::fileSave()
{
    saveDocument();
}

bool VelmoraWindow::saveDocument()
{
    if (m_currentFileName.isEmpty() || m_currentFileName == untitled) {
        fileSaveAs();
        return !isWindowModified() && m_currentFileName != untitled;
    }
    return saveTo(m_currentFileName);
}

void VelmoraWindow::fileSaveAs()
{
    const QSettings settings;
    const QString start = settings.contains(QStringLiteral("modelDirectory"))
        ? settings.value(QStringLiteral("modelDirectory")).toString()
        : suffix;
    QString name = QFileDialog::getSaveFileName(this, tr("Save As"), start, tr("Velmora files (*.velmora)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(suffix))
        name += suffix;
    if (saveTo(name))
        addRecentFile(name);
}

bool VelmoraWindow::saveTo(const QString& filename)
{
    QProgressDialog progress(tr("Saving File"), tr("Cancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(1);

    // Written whole or not at all: a failed or interrupted save leaves the old file as it was.
    QString error;
    const bool written = saveModelDocument(filename, *m_model, &error);
    progress.setValue(100);
    if (!written) {
        QMessageBox::warning(this, QStringLiteral("Velmora"),
                             tr("Cannot write file %1:\n%2.").arg(filename, error), QMessageBox::Ok);
        return false;
    }
    setupWindow(filename);
    setModified(false);
    // A model saved into the listed folder shows up there at once.
    m_pallet->rebuildDirList(QString());
    return true;
}

void VelmoraWindow::addRecentFile(QString filename)
{
    QSettings settings;
    for (int i = recentFileCount; i > 1; --i)
        settings.setValue(recentKey(i), settings.value(recentKey(i - 1)).toString());
    settings.setValue(recentKey(1), filename);
    rebuildRecentMenu();
}

void VelmoraWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QSettings settings;
    for (int i = 1; i <= recentFileCount; ++i) {
        const QString name = settings.value(recentKey(i)).toString();
        if (name.isEmpty())
            continue;
        QAction* action = m_recentMenu->addAction(name);
        connect(action, &QAction::triggered, this, [this, name] { openRecent(name); });
    }
}
