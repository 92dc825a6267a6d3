#pragma once

#include "fileformat/modeldocument.h"

#include <QBuffer>

// The document a save would write for the model, to compare states byte for byte.
inline QByteArray documentOf(const FunctionalModel& model)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeModelDocument(&buffer, model);
    return buffer.data();
}
