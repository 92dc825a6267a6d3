/*
 * Returns values fixed at compile time: the version macro and the compilation date.
 */
#include "app/version.h"

QString velmoraVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

QString velmoraBuildDate()
{
    return QStringLiteral(__DATE__);
}
