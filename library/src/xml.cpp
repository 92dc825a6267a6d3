/*
 * Converts text to and from the forms that XML 1.0 can carry, and also checks names and prints
 * floats. The writers walk their input as code points through forEachCodePoint, so broken UTF-8
 * reaches them as U+FFFD and never as raw bytes. Referenced text has its ampersands escaped twice:
 * the XML parser removes one layer and replaceXMLReferences the other. Attribute text has a single
 * layer and must not go through that second step.
 */
#include "libQuend/xml.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace libQuend {
namespace Xml {

namespace {

// Does not check cp, so callers must keep it at or below 0x10FFFF and out of the surrogate range.
// For U+00E9 the two-byte branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Characters XML 1.0 can carry (as themselves or as character references).
bool isXmlChar(std::uint32_t cp)
{
    // This leaves out the controls other than tab, line feed and carriage return, the surrogates,
    // and U+FFFE and U+FFFF.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is invalid.
std::size_t decodeUtf8(const std::string& text, std::size_t i, std::uint32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    // Smallest code point that needs this many bytes, used below to refuse overlong forms.
    std::uint32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; the check also keeps the loop from
    // reading past the end.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The bytes C0 80 decode to 0, which is below the two-byte minimum of 0x80, so they are
    // refused. Encoded surrogates and values past U+10FFFF fail here too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Walks a text as code points, invalid sequences and non-XML characters reported as they are.
template <typename Visit>
void forEachCodePoint(const std::string& text, Visit visit)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t length = decodeUtf8(text, i, cp);
        if (length == 0) {
            visit(0xFFFD, false);
            // Moves on by one byte only, so a valid character after a broken lead byte is not
            // lost. A truncated E2 82 is therefore reported as two replacement characters.
            ++i;
            continue;
        }
        visit(cp, true);
        i += length;
    }
}

// Line breaks and tabs are written as numeric references because a parser would otherwise
// normalise them to spaces in an attribute value. Callers must have dealt with characters XML
// cannot carry first.
void appendMarkupEscaped(std::string& out, std::uint32_t cp)
{
    switch (cp) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\n': out += "&#10;"; break;
    case '\t': out += "&#9;"; break;
    case '\r': out += "&#13;"; break;
    default: appendUtf8(out, cp);
    }
}

} // namespace

// Works in one pass and does not rescan its output, so a doubly escaped ampersand loses just one
// layer. Whatever is not a known name or a valid number is copied unchanged.
std::string replaceXMLReferences(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semicolon = text.find(';', i + 1);
        // At most 11 characters may stand between the ampersand and the semicolon. A lone
        // ampersand in ordinary text with a semicolon far behind it stays literal.
        if (semicolon == std::string::npos || semicolon - i > 12) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, semicolon - i - 1);
        static const std::pair<const char*, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool replaced = false;
        for (const auto& [entity, character] : named) {
            if (name == entity) {
                out += character;
                replaced = true;
                break;
            }
        }
        if (!replaced && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* begin = name.data() + (hex ? 2 : 1);
            const char* end = name.data() + name.size();
            std::uint32_t cp = 0;
            auto [ptr, ec] = std::from_chars(begin, end, cp, hex ? 16 : 10);
            // The number must use up the whole name, so trailing letters, a missing digit or an
            // overflow leave the text as it was. Control characters are let through on purpose of
            // the round trip, since appendReferencedText writes them as such references.
            if (ec == std::errc() && ptr == end && begin != end && cp <= 0x10FFFF
                && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, cp);
                replaced = true;
            }
        }
        // On success the loop's increment steps past the semicolon. Otherwise only the ampersand
        // is copied, so a valid reference starting before that same semicolon still gets its turn.
        if (replaced)
            i = semicolon;
        else
            out += text[i];
    }
    return out;
}

std::string escapeReferencedText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    appendReferencedText(out, text);
    return out;
}

// For text that is read back through replaceXMLReferences after parsing. Without the second layer
// on ampersands, text that merely looks like a reference would be turned into the character it
// names.
void appendReferencedText(std::string& out, const std::string& text)
{
    // The validity flag can be ignored because an invalid sequence arrives as U+FFFD, which XML
    // can carry.
    forEachCodePoint(text, [&](std::uint32_t cp, bool) {
        if (cp == '&') {
            out += "&amp;amp;";
        } else if (!isXmlChar(cp) && cp < 0x20) {
            // Not even a character reference can carry these; the reference survives one
            // parse as text and replaceXMLReferences turns it back.
            out += "&amp;#" + std::to_string(cp) + ";";
        } else if (!isXmlChar(cp)) {
            // Only U+FFFE and U+FFFF get here, as the decoder already refuses surrogates and
            // larger values. They are not recoverable on reading.
            appendUtf8(out, 0xFFFD);
        } else {
            appendMarkupEscaped(out, cp);
        }
    });
}

// For values that the XML parser alone decodes. Control characters XML cannot carry are dropped,
// while U+FFFE and U+FFFF become U+FFFD, so such text does not come back unchanged.
std::string escapeAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    forEachCodePoint(text, [&](std::uint32_t cp, bool) {
        if (!isXmlChar(cp)) {
            if (cp >= 0x20)
                appendUtf8(out, 0xFFFD);
            return;
        }
        appendMarkupEscaped(out, cp);
    });
    return out;
}

// Repairs the encoding only: valid control characters stay. The result can be longer than the
// input, since one bad byte becomes the three bytes of U+FFFD.
std::string sanitizeUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](std::uint32_t cp, bool) { appendUtf8(out, cp); });
    return out;
}

bool isValidName(const std::string& name)
{
    if (name.empty())
        return false;
    // The model reader parses without namespaces, yet still takes a name as an optional
    // prefix, one colon and a local part. Its character classes are wider than XML's
    // NameStartChar (private use, non-characters as U+FDD0) and narrower in ASCII; these
    // are its classes, less the characters XML cannot carry at all.
    const auto wide = [](std::uint32_t cp) {
        return (cp >= 0x7D && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    };
    const auto letter = [](std::uint32_t cp) {
        return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == '$' || cp == '@' || cp == '\\'
            || cp == '_' || cp == '`' || cp == '{';
    };
    // A caret is accepted only as the first character; digits, hyphen and dot only after it.
    const auto startChar = [&](std::uint32_t cp) { return letter(cp) || cp == '^' || wide(cp); };
    const auto nameChar = [&](std::uint32_t cp) {
        return letter(cp) || wide(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9');
    };
    bool first = true;
    bool afterColon = false;
    bool colonSeen = false;
    bool valid = true;
    forEachCodePoint(name, [&](std::uint32_t cp, bool decoded) {
        if (!decoded) {
            valid = false;
        } else if (cp == ':') {
            // Refuses an empty prefix and a second colon. After a colon first is already false, so
            // the local part may begin with a digit: "a:1" passes, while ":a" and "a:b:c" do not.
            if (first || colonSeen)
                valid = false;
            colonSeen = true;
            afterColon = true;
            return;
        } else if (!(first ? startChar(cp) : nameChar(cp))) {
            valid = false;
        }
        first = false;
        afterColon = false;
    });
    // If afterColon is still set at the end, the local part is empty, as in "a:".
    return valid && !afterColon;
}

std::string formatFloat(float value)
{
    std::string out;
    appendFloat(out, value);
    return out;
}

void appendFloat(std::string& out, float value)
{
    char buffer[32];
    const auto [ptr, ec] = std::isfinite(value) ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                                : std::to_chars_result{buffer, std::errc::invalid_argument};
    if (ec == std::errc())
        out.append(buffer, ptr);
    else
        out += '0';
}

} // namespace Xml
} // namespace libQuend
