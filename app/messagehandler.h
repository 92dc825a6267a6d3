#pragma once

#include <QtGlobal>

#include <cstdio>

class QMessageLogContext;
class QString;

// Qt's diagnostics as one prefixed line each on standard error; critical and fatal
// messages end the process at once.
void customMsgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The writing half of customMsgHandler, with the streams given so it can be checked.
// Returns true when the message must end the process.
bool writeQtMessage(QtMsgType type, const QString& message, std::FILE* err, std::FILE* out);
