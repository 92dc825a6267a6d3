#pragma once

// Small helpers shared by the plugin-hosting suites.

#include <QApplication>
#include <QPointer>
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

} // namespace PluginTest
