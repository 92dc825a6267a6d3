/*
 * Converts flow kinds to and from text. Reading takes a kind's name in any letter case, or a whole
 * decimal number, and falls back to Untyped for other text; writing gives the name, or the digits
 * when the value has none.
 */
#include "libQuend/flowtype.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace libQuend {

namespace {

std::string trimmed(const std::string& text)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    auto first = std::find_if(text.begin(), text.end(), notBlank);
    // Text of blanks alone puts first at the end and last at the beginning, so the test below
    // yields an empty string.
    auto last = std::find_if(text.rbegin(), text.rend(), notBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

} // namespace

FlowType convertStringToFlowType(const std::string& text)
{
    const std::string value = trimmed(text);
    static const std::pair<const char*, FlowType> names[] = {
        {"Untyped", Untyped}, {"Material", Material}, {"Energy", Energy}, {"Signal", Signal}};
    for (const auto& [name, type] : names) {
        if (equalsIgnoringCase(value, name))
            return type;
    }
    int number = 0;
    const char* begin = value.data();
    const char* end = begin + value.size();
    // std::from_chars accepts a minus sign but no plus, so " +2 " is read as 2 only because of
    // this skip.
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, number);
    // Trailing characters, as in "2x", leave ptr short of end, and the text then counts as
    // Untyped; so does a number too large for int.
    if (ec == std::errc() && ptr == end && begin != end)
        return static_cast<FlowType>(number);
    return Untyped;
}

std::string convertFlowTypeToString(FlowType type)
{
    switch (type) {
    case Untyped: return "Untyped";
    case Material: return "Material";
    case Energy: return "Energy";
    case Signal: return "Signal";
    }
    return std::to_string(static_cast<int>(type));
}

} // namespace libQuend
