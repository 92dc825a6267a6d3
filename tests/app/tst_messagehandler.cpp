/*
 * Checks the application's Qt message handler at two levels. The function that writes messages is
 * called directly on temporary files, so its output and its verdict on ending the process can be
 * compared row by row. For the installed handler, the program starts itself again with an
 * environment variable set, and that child sends a warning and then a critical message, which must
 * crash it. main() looks at the variable first, which keeps the child from running the tests and
 * starting children of its own.
 */
#include "app/messagehandler.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// Set by the parent test and looked up in main(); its presence alone selects the child's path,
// whatever its value.
const char* const childModeVariable = "VELMORA_MESSAGE_HANDLER_CHILD";

// Returns all that was written to the stream, from its beginning. The stream must be open for both
// writing and reading, as those from tmpfile() are.
QByteArray readBack(std::FILE* stream)
{
    // An update stream needs a flush or a repositioning between writing and reading; the rewind
    // then goes back to the first byte.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray text;
    char buffer[256];
    size_t n;
    // A text of 300 bytes arrives as 256 and then 44; the following read gives 0 and ends the
    // loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, int(n));
    return text;
}

} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void writesOneLinePerMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("expectedErr");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::addColumn<bool>("endsProcess");

        // The rows below change the letter case or add one character to this text, to show that
        // just the exact message is marked as ignored.
        const QString dragLeave = QStringLiteral("QGraphicsView::dragLeaveEvent: drag leave received before drag enter");

        QTest::newRow("debug goes to standard error")
            << int(QtDebugMsg) << "loading" << QByteArray("[qtdeb] loading\n") << QByteArray() << false;
        QTest::newRow("warning goes to standard error")
            << int(QtWarningMsg) << "odd" << QByteArray("[qtwar] odd\n") << QByteArray() << false;
        QTest::newRow("drag-leave warning is printed and marked as ignored")
            << int(QtWarningMsg) << dragLeave << QByteArray("[qtwar] ") + dragLeave.toLatin1() + "\n"
            << QByteArray("[qtwar] Ignoring\n") << false;
        QTest::newRow("drag-leave warning in other letter case is not marked")
            << int(QtWarningMsg) << dragLeave.toLower() << QByteArray("[qtwar] ") + dragLeave.toLower().toLatin1() + "\n"
            << QByteArray() << false;
        QTest::newRow("drag-leave warning with more text is not marked")
            << int(QtWarningMsg) << dragLeave + QLatin1Char('!')
            << QByteArray("[qtwar] ") + dragLeave.toLatin1() + "!\n" << QByteArray() << false;
        QTest::newRow("missing runtime folder is not shown")
            << int(QtWarningMsg) << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"
            << QByteArray() << QByteArray() << false;
        // The function reports by its result that the process should end and doesn't end it
        // itself, which is why this row can run inside the test program.
        QTest::newRow("critical ends the process")
            << int(QtCriticalMsg) << "broken" << QByteArray("[qtcrt] broken\n") << QByteArray() << true;
        QTest::newRow("fatal ends the process")
            << int(QtFatalMsg) << "gone" << QByteArray("[qtfata] gone\n") << QByteArray() << true;
        QTest::newRow("info writes nothing") << int(QtInfoMsg) << "hello" << QByteArray() << QByteArray() << false;
        // Would come out garbled if the message were used as a format string.
        QTest::newRow("message text with a percent sign is written as it is")
            << int(QtDebugMsg) << "100% %s" << QByteArray("[qtdeb] 100% %s\n") << QByteArray() << false;
    }

    void writesOneLinePerMessage()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QByteArray, expectedErr);
        QFETCH(QByteArray, expectedOut);
        QFETCH(bool, endsProcess);

        std::FILE* err = std::tmpfile();
        std::FILE* out = std::tmpfile();
        QVERIFY(err && out);
        const bool ends = writeQtMessage(QtMsgType(type), message, err, out);
        const QByteArray errText = readBack(err);
        const QByteArray outText = readBack(out);
        // Closed before the comparisons, since a failed QCOMPARE returns at once. Closing also
        // deletes a file made by tmpfile().
        std::fclose(err);
        std::fclose(out);

        QCOMPARE(errText, expectedErr);
        QCOMPARE(outText, expectedOut);
        QCOMPARE(ends, endsProcess);
    }

    // The installed handler really stops the program on a critical message.
    void criticalMessageAbortsTheProcess()
    {
        QProcess child;
        // Starts from the full environment because setProcessEnvironment() replaces everything the
        // child would otherwise inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childModeVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // The abort is expected: leave no core file behind.
        child.setChildProcessModifier([] {
            // Runs in the child between fork and exec; a resource limit survives exec, so it holds
            // for the program started.
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));

        // A process ended by a signal, as abort() does, is reported as CrashExit and not as an
        // exit code.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The whole text is compared: the warning must come first and must not have stopped the
        // child.
        QCOMPARE(child.readAllStandardError(), QByteArray("[qtwar] still running\n[qtcrt] model is broken\n"));
        QVERIFY(!child.readAllStandardOutput().contains("survived"));
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(childModeVariable)) {
        qInstallMessageHandler(customMsgHandler);
        // Qt's message functions work without an application object, so the child needs none.
        qWarning("still running");
        qCritical("model is broken");
        // Reached only if the critical message returns; the parent looks for this word.
        std::puts("survived");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestMessageHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagehandler.moc"
