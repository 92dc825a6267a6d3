#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the file dialogs a test provokes, so that no test waits for a person: each dialog
// that becomes the active modal widget is recorded by its title and its file types, then
// accepted on the given path (a folder or a file) or, with an empty path, cancelled.
class FileDialogAnswerer : public QObject
{
public:
    explicit FileDialogAnswerer(QString choice = QString(), QObject* parent = nullptr)
        : QObject(parent)
        , m_choice(std::move(choice))
    {
        connect(&m_poll, &QTimer::timeout, this, &FileDialogAnswerer::answer);
        m_poll.start(10);
    }

    // "title|filters" of every dialog answered, in order.
    QStringList seen() const { return m_seen; }

private:
    void answer()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_lastAnswered)
            return;
        m_lastAnswered = dialog;
        // Folder choosers list no file types.
        const bool folders = dialog->fileMode() == QFileDialog::Directory;
        m_seen << dialog->windowTitle() + QLatin1Char('|')
                      + (folders ? QString() : dialog->nameFilters().join(QStringLiteral(";;")));
        if (m_choice.isEmpty()) {
            dialog->reject();
            return;
        }
        if (folders)
            dialog->setDirectory(m_choice);
        else
            dialog->selectFile(m_choice);
        static_cast<QDialog*>(dialog)->accept(); // public there, protected in QFileDialog
    }

    QString m_choice;
    QStringList m_seen;
    QTimer m_poll;
    QPointer<QFileDialog> m_lastAnswered;
};
