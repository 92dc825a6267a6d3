// The document icon in the title bar, on platforms that report drags of it: a plain drag
// carries the file, with Control it shows the file's folders to open.
#include "app/velmorawindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStyle>
#include <QUrl>

bool VelmoraWindow::event(QEvent* e)
{
    if (e->type() != QEvent::IconDrag || !isActiveWindow())
        return QMainWindow::event(e);

    e->accept();
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    if (modifiers == Qt::NoModifier)
        startIconDrag();
    else if (modifiers == Qt::ControlModifier)
        showPathMenu();
    else
        e->ignore();
    return true;
}

void VelmoraWindow::startIconDrag()
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(m_currentFileName)});
    drag->setMimeData(data);
    const QPixmap pixmap = style()->standardIcon(QStyle::SP_FileIcon, nullptr, this).pixmap(32, 32);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() - 5, 5));
    drag->exec(Qt::CopyAction | Qt::LinkAction);
}

void VelmoraWindow::showPathMenu()
{
    QMenu menu(this);
    connect(&menu, &QMenu::triggered, this, &VelmoraWindow::openAt);

    const QFileInfo file(m_currentFileName);
    // The file's own entry carries no folder: choosing it does nothing.
    menu.addAction(m_fileIcon, file.fileName());

    // Each entry carries its folder's full path, so a folder whose name also occurs earlier
    // in the path, or a file named by a relative path, still opens the folder chosen.
    const QStringList parts = file.absolutePath().split(QLatin1Char('/'));
    for (int i = parts.size() - 1; i >= 0; --i) {
        QString folder = parts.mid(0, i + 1).join(QLatin1Char('/'));
        QAction* entry;
        if (parts.at(i).isEmpty()) {
            entry = menu.addAction(style()->standardIcon(QStyle::SP_DriveHDIcon, nullptr, this), QStringLiteral("/"));
            if (folder.isEmpty())
                folder = QStringLiteral("/");
        } else {
            entry = menu.addAction(style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this), parts.at(i));
        }
        entry->setData(folder);
    }

    menu.exec(QPoint(QCursor::pos().x() - 20, frameGeometry().y()));
}

void VelmoraWindow::openAt(QAction* action)
{
    const QString path = action ? action->data().toString() : QString();
    if (path.isEmpty())
        return;
#ifdef Q_OS_MACOS
    const int openFolderTimeoutMs = 30000;
    QProcess process;
    process.start(QStringLiteral("/usr/bin/open"), {path});
    process.waitForFinished(openFolderTimeoutMs);
#else
    // Elsewhere /usr/bin/open may be another program entirely (on Debian it is openvt).
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
