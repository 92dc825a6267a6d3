#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the file dialogs a test provokes, so that no test waits for a person: each dialog
// that becomes the active modal widget is recorded by its title and its file types, then
// accepted on the given path (a folder or a file) or, with an empty path, cancelled. A dialog
// that will not take the answer is recorded and cancelled, so a test fails instead of hanging.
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
        QWidget* modal = QApplication::activeModalWidget();
        // A complaint of the dialog about the answer: recorded and closed, never waited on.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_seen << QStringLiteral("complaint ") + box->text();
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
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
        if (folders) {
            dialog->setDirectory(m_choice);
        } else {
            // Typed, as a person would: selectFile() leaves the name field alone while that
            // field has the focus, which depends on when the dialog became active.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(m_choice);
        }
        static_cast<QDialog*>(dialog)->accept(); // public there, protected in QFileDialog
        // A dialog that refused the answer would wait for ever: turn it into a visible failure.
        if (dialog->isVisible()) {
            m_seen << QStringLiteral("refused ") + m_choice;
            dialog->reject();
        }
    }

    QString m_choice;
    QStringList m_seen;
    QTimer m_poll;
    QPointer<QFileDialog> m_lastAnswered;
};
