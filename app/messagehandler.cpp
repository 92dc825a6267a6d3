#include "app/messagehandler.h"

#include <QString>

#include <cstdlib>

namespace {

// Raised by QGraphicsView when a drag leaves a view it never entered; harmless, so it is
// marked for anyone reading the log.
const char* const harmlessDragLeaveWarning =
    "QGraphicsView::dragLeaveEvent: drag leave received before drag enter";

// Qt makes itself a private runtime folder when the session has none; saying so on every run
// from a terminal would only alarm.
const char* const missingRuntimeFolderWarning = "QStandardPaths: XDG_RUNTIME_DIR not set";

void writeLine(std::FILE* stream, const char* prefix, const QString& message)
{
    std::fprintf(stream, "%s%s\n", prefix, message.toLocal8Bit().constData());
    std::fflush(stream);
}

} // namespace

bool writeQtMessage(QtMsgType type, const QString& message, std::FILE* err, std::FILE* out)
{
    switch (type) {
    case QtDebugMsg:
        writeLine(err, "[qtdeb] ", message);
        return false;
    case QtWarningMsg:
        if (message.startsWith(QLatin1String(missingRuntimeFolderWarning)))
            return false;
        writeLine(err, "[qtwar] ", message);
        if (message == QLatin1String(harmlessDragLeaveWarning)) {
            std::fputs("[qtwar] Ignoring\n", out);
            std::fflush(out);
        }
        return false;
    case QtCriticalMsg:
        writeLine(err, "[qtcrt] ", message);
        return true;
    case QtFatalMsg:
        writeLine(err, "[qtfata] ", message);
        return true;
    case QtInfoMsg:
        return false;
    }
    return false;
}

void customMsgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context);
    if (writeQtMessage(type, message, stderr, stdout))
        std::abort();
}
