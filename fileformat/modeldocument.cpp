#include "fileformat/modeldocument.h"

#include "scene/functionalmodel.h"

#include <libQuend/pluginmanager.h>

#include <QIODevice>

#include <string>

bool writeModelDocument(QIODevice* device, const FunctionalModel& model)
{
    // The library writes UTF-8 already; it goes out as it is, without a round trip through
    // QString.
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE velmora>\n"
                           "<velmora version=\"5\">\n";
    document += model.getPluginManager()->outputToXml(1);
    model.appendXml(document, 1);
    document += "</velmora>\n";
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
