#include "libQuend/textbox.h"

#include "libQuend/functionalmodel.h"

#include "libQuend/xml.h"

namespace libQuend {

TextBox::TextBox(FunctionalModel* model)
    : FunctionalModelItem(model)
{
}

void TextBox::setHtmlText(const std::string& html)
{
    if (html == m_html)
        return;
    if (getModel())
        getModel()->noteProperties(this);
    m_html = html;
}

void TextBox::setPosition(const Point& position)
{
    if (position == m_position)
        return;
    if (getModel())
        getModel()->noteGeometry(this);
    m_position = position;
}

std::string TextBox::writeXml(unsigned indent, float x, float y) const
{
    std::string out(4 * indent, ' ');
    out += "<textbox x=\"" + Xml::formatFloat(x) + "\" y=\"" + Xml::formatFloat(y) + "\"><![CDATA[";
    // CDATA carries anything but its own terminator and characters XML cannot hold. Those
    // characters go first, so that no terminator can form once they are gone; a carriage
    // return would be normalised away, so it travels as a reference between sections.
    const std::string sanitized = Xml::sanitizeUtf8(m_html);
    std::string html;
    html.reserve(sanitized.size());
    for (std::size_t i = 0; i < sanitized.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sanitized[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        if (c == 0xEF && i + 2 < sanitized.size() && static_cast<unsigned char>(sanitized[i + 1]) == 0xBF
            && (static_cast<unsigned char>(sanitized[i + 2]) == 0xBE || static_cast<unsigned char>(sanitized[i + 2]) == 0xBF)) {
            html += "\xEF\xBF\xBD"; // U+FFFE and U+FFFF are not XML characters
            i += 2;
            continue;
        }
        html += sanitized[i];
    }
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html.compare(i, 3, "]]>") == 0) {
            out += "]]]]><![CDATA[>";
            i += 2;
        } else if (html[i] == '\r') {
            out += "]]>&#13;<![CDATA[";
        } else {
            out += html[i];
        }
    }
    out += "]]></textbox>\n";
    return out;
}

} // namespace libQuend
