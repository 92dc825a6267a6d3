// The library's XML text helpers: whatever bytes a caller stores, the text they write is
// well-formed XML that our reader (QXmlStreamReader without namespaces) reads back to the
// stored text, less only what XML cannot carry.
#include <libQuend/textbox.h>
#include <libQuend/xml.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace libQuend;

[[noreturn]] void fail(const char* what, const std::string& input, const std::string& document)
{
    std::fprintf(stderr, "xml helper fault: %s\n--- input (%zu bytes) ---\n%s\n--- document ---\n%s\n", what,
                 input.size(), input.c_str(), document.c_str());
    std::abort();
}

// UTF-8 to UTF-16 keeping a leading U+FEFF: inside an attribute or element it is a character
// like any other, and the reader keeps it (QString::fromStdString would drop it).
QString decodeUtf8(const std::string& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text.data(), qsizetype(text.size())));
}

// The stored text as the reader can have it back: invalid UTF-8 and the non-characters
// U+FFFE and U+FFFF become U+FFFD; control characters below 0x20 other than tab, line feed
// and carriage return go (dropControls) or stay.
QString carried(const std::string& text, bool dropControls)
{
    const QString decoded = decodeUtf8(Xml::sanitizeUtf8(text));
    QString out;
    for (QChar c : decoded) {
        const char16_t u = c.unicode();
        if (u == 0xFFFE || u == 0xFFFF)
            out += QChar(0xFFFD);
        else if (dropControls && u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        else
            out += c;
    }
    return out;
}

struct Parsed
{
    bool wellFormed = false;
    QXmlStreamAttributes attributes;
    QString text;
};

Parsed parse(const std::string& document)
{
    QXmlStreamReader xml(QByteArray::fromStdString(document));
    xml.setNamespaceProcessing(false);
    Parsed parsed;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("r"))
            parsed.attributes = xml.attributes();
        else if (token == QXmlStreamReader::Characters)
            parsed.text += xml.text();
    }
    parsed.wellFormed = !xml.hasError();
    return parsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // Attribute values: one as the reader takes it, one it passes through replaceXMLReferences.
    const std::string document = "<r plain=\"" + Xml::escapeAttribute(input) + "\" referenced=\""
        + Xml::escapeReferencedText(input) + "\"/>";
    Parsed parsed = parse(document);
    if (!parsed.wellFormed)
        fail("attribute values are not well-formed", input, document);
    if (parsed.attributes.value(QLatin1String("plain")).toString() != carried(input, true))
        fail("escapeAttribute does not read back", input, document);
    const std::string referenced = parsed.attributes.value(QLatin1String("referenced")).toString().toStdString();
    if (decodeUtf8(Xml::replaceXMLReferences(referenced)) != carried(input, false))
        fail("escapeReferencedText does not read back", input, document);

    // A text box's HTML comes back as it was, less what XML cannot carry.
    TextBox box(nullptr);
    box.setHtmlText(input);
    const std::string boxDocument = box.writeXml(0, 0.0f, 0.0f);
    Parsed boxParsed = parse(boxDocument);
    if (!boxParsed.wellFormed)
        fail("a text box is not well-formed", input, boxDocument);
    if (boxParsed.text != carried(input, true))
        fail("a text box does not read back", input, boxDocument);

    // Names: one the writer would use reads back as that very name.
    if (Xml::isValidName(input)) {
        const std::string named = "<r " + input + "=\"v\"/>";
        Parsed withName = parse(named);
        if (!withName.wellFormed || withName.attributes.size() != 1
            || withName.attributes.first().qualifiedName().toString().toStdString() != input)
            fail("a name the writer takes does not read back", input, named);
    }

    // Numbers: the shortest text of a float reads back to the same float.
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        const std::string text = Xml::formatFloat(value);
        const float back = std::strtof(text.c_str(), nullptr);
        if (std::isfinite(value) ? std::memcmp(&back, &value, sizeof value) != 0 && !(back == 0.0f && value == 0.0f)
                                 : text != "0")
            fail("a float does not read back", input, text);
    }
    return 0;
}
