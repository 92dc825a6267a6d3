#pragma once

// Small helpers shared by the plugin-hosting suites.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Qt WebEngine needs shared OpenGL contexts before the application object exists.
#define VELMORA_PLUGINS_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char** argv)                                                              \
    {                                                                                            \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                              \
        QApplication app(argc, argv);                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                 \
        TestObject test;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&test, argc, argv);                                                  \
    }

namespace PluginTest {

/// Waits (from the event loop) for the next modal widget, hands it to `answer`, which must
/// close it. Gives up after about thirty seconds, so a missing box fails instead of hanging.
inline void answerNextModal(std::function<void(QWidget*)> answer, int attemptsLeft = 3000)
{
    QTimer::singleShot(10, [answer = std::move(answer), attemptsLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            answer(modal);
            return;
        }
        if (attemptsLeft > 0)
            answerNextModal(std::move(answer), attemptsLeft - 1);
    });
}

/// While it lives, every message box that opens is recorded as "title|text" and closed with
/// its first button, so a box the code should not show fails a check instead of hanging.
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher() { qApp->installEventFilter(this); }
    ~MessageBoxWatcher() override { qApp->removeEventFilter(this); }

    QStringList seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && !m_answered.contains(box)) {
            m_answered << box;
            m_seen << box->windowTitle() + '|' + box->text();
            QPointer<QMessageBox> guard(box);
            QTimer::singleShot(0, box, [guard] {
                if (guard && !guard->buttons().isEmpty())
                    guard->buttons().first()->click();
                else if (guard)
                    guard->reject();
            });
        }
        return false;
    }

private:
    QStringList m_seen;
    QList<QPointer<QMessageBox>> m_answered;
};

} // namespace PluginTest
