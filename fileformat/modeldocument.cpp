#include "fileformat/modeldocument.h"

#include "scene/functionalmodel.h"

#include <libQuend/pluginmanager.h>

#include <QIODevice>
#include <QSaveFile>

#include <string>

namespace {

bool writeDocument(QIODevice* device, const std::string& document)
{
    // A device may take part of it and refuse the rest; the refusal is what sets its error.
    qint64 done = 0;
    while (done < qint64(document.size())) {
        const qint64 written = device->write(document.data() + done, qint64(document.size()) - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

std::string modelDocument(const FunctionalModel& model)
{
    // The library writes UTF-8 already; it goes out as it is, without a round trip through
    // QString.
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE velmora>\n"
                           "<velmora version=\"5\">\n";
    document += model.getPluginManager()->outputToXml(1);
    model.appendXml(document, 1);
    document += "</velmora>\n";
    return document;
}

bool writeModelDocument(QIODevice* device, const FunctionalModel& model)
{
    return writeDocument(device, modelDocument(model));
}

bool saveModelDocument(const QString& path, const FunctionalModel& model, QString* error)
{
    return saveDocumentBytes(path, modelDocument(model), error);
}

bool saveDocumentBytes(const QString& path, const std::string& document, QString* error)
{
    // Unbuffered: a buffered write that fails only when commit() flushes it can leave an
    // empty file in place of the old one on a full disk.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeDocument(&file, document);
    // Read at the failure: commit() and the discarding of the new file reset it.
    QString reason = written ? QString() : file.errorString();
    if (written) {
        written = file.commit();
        if (!written)
            reason = file.errorString();
    }
    if (error)
        *error = reason;
    return written;
}
