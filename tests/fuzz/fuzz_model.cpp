// Every model the reader takes in, the editor saves as a file that opens again whole: reading
// the save builds as many functions, flows and text boxes, and saving that again writes the
// same bytes. Any input, however damaged, must leave the reader with a message, never a crash.
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "scene/functionalmodel.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct Read
{
    bool whole = false;
    int skipped = 0;
    QStringList messages;
};

Read readInto(FunctionalModel* model, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Read read;
    VelmoraXmlHandler handler(nullptr, model);
    handler.setMessageSink([&](const QString& title, const QString& text) { read.messages << title + ": " + text; });
    read.whole = handler.parse(&buffer);
    read.skipped = handler.skippedElements();
    // As the editor does once a file is read.
    model->resize(QSizeF());
    return read;
}

QByteArray save(const FunctionalModel& model)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeModelDocument(&buffer, model))
        return QByteArray();
    return buffer.data();
}

[[noreturn]] void fail(const char* what, const QByteArray& first, const QByteArray& second, const QStringList& messages)
{
    std::fprintf(stderr, "round trip fault: %s\n--- first save ---\n%s\n--- second ---\n%s\n--- messages ---\n%s\n", what,
                 first.constData(), second.constData(), qPrintable(messages.join('\n')));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings store of its own: no plugin folder, default grid settings.
    static QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    // Never destroyed: libFuzzer leaves through exit(), after Qt's own globals are gone.
    new QApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("VelmoraFuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    FunctionalModel first(nullptr, nullptr);
    const Read firstRead = readInto(&first, input);
    // Painting fits boxes to their labels, which is where boxes grow.
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        first.render(&painter);
    }
    const QByteArray firstSave = save(first);

    FunctionalModel second(nullptr, nullptr);
    const Read secondRead = readInto(&second, firstSave);
    const QByteArray secondSave = save(second);

    if (!secondRead.whole || secondRead.skipped > 0)
        fail("the save did not read whole", firstSave, secondSave, secondRead.messages);
    if (second.getFunctions().size() != first.getFunctions().size() || second.getFlows().size() != first.getFlows().size()
        || second.getTextBoxes().size() != first.getTextBoxes().size())
        fail("the save read back to another number of elements", firstSave, secondSave, secondRead.messages);
    if (secondSave != firstSave)
        fail("saving the reopened save wrote other bytes", firstSave, secondSave, secondRead.messages);
    Q_UNUSED(firstRead);
    return 0;
}
