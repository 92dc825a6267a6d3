#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the message boxes a test provokes, so that no test waits for a person.
// While it lives it watches for an active modal widget; each QMessageBox gets the next
// answer of the list (the last one again once the list is used up) and its title and text
// are recorded. Any other modal dialog is rejected and recorded by its window title.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QList<QMessageBox::StandardButton> answers, QObject* parent = nullptr)
        : QObject(parent)
        , m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalAnswerer::answer);
        m_poll.start(10);
    }
    explicit ModalAnswerer(QMessageBox::StandardButton answer, QObject* parent = nullptr)
        : ModalAnswerer(QList<QMessageBox::StandardButton>{answer}, parent)
    {
    }

    // "title|text" of every box answered, in order.
    QStringList seen() const { return m_seen; }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_lastAnswered)
            return;
        m_lastAnswered = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_seen << box->windowTitle() + QLatin1Char('|') + box->text();
            const QMessageBox::StandardButton choice =
                m_answers.isEmpty() ? QMessageBox::Cancel : m_answers.at(qMin(m_used, m_answers.size() - 1));
            ++m_used;
            if (QAbstractButton* button = box->button(choice))
                button->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            m_seen << dialog->windowTitle();
            dialog->reject();
        }
    }

    QList<QMessageBox::StandardButton> m_answers;
    QStringList m_seen;
    int m_used = 0;
    QTimer m_poll;
    QPointer<QWidget> m_lastAnswered;
};
