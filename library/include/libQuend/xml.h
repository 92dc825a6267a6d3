#pragma once

#include <string>

namespace libQuend {
namespace Xml {

/// Undoes the library's second level of escaping in a text that the XML parser has already
/// unescaped: the references &amp; &lt; &gt; &quot; &apos; &#N; and &#xH; become their
/// characters; anything else is kept as it is.
std::string replaceXMLReferences(const std::string& text);

/// A text escaped for an attribute value that the reader passes through
/// replaceXMLReferences (names, descriptions, functionality, primary input).
std::string escapeReferencedText(const std::string& text);
/// Appends escapeReferencedText(text) to `out`.
void appendReferencedText(std::string& out, const std::string& text);
/// A text escaped for an attribute value that the reader takes as parsed (item attributes).
/// Characters XML 1.0 cannot carry at all are dropped.
std::string escapeAttribute(const std::string& text);
/// Makes a byte string well-formed UTF-8: invalid sequences become U+FFFD.
std::string sanitizeUtf8(const std::string& text);
/// True for exactly the attribute names the model reader reads back as they are (at most one
/// colon, neither first nor last), made only of characters XML can carry. The writer writes
/// an item attribute under these names and no other.
bool isValidName(const std::string& name);
/// Shortest decimal text that reads back to the same float (%.9g, trimmed).
std::string formatFloat(float value);
/// Appends formatFloat(value) to `out`.
void appendFloat(std::string& out, float value);

} // namespace Xml
} // namespace libQuend
