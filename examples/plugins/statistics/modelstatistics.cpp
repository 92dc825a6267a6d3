/*
 * Takes a snapshot of a model's counts and renders it as plain text lines, as an HTML page and as
 * a data: URL. of() copies what it needs into plain values, so summaryLines() and htmlReport()
 * work without the model. Names from the model go through escapeHtml() on their way into the page.
 * The finished page can be passed to htmlDataUrl() to be shown without a file.
 */
#include "modelstatistics.h"

#include <libQuend/flow.h>
#include <libQuend/flowtype.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/textbox.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

// Past this many rows the report lists the rest as a count, so the page stays small enough
// for a data: URL.
constexpr std::size_t MaxFunctionRows = 500;

// The caller supplies both wordings whole, so a verb can be part of them: a count of 1 with
// "function has" gives "1 function has". Zero takes the plural.
std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string displayName(const std::string& name)
{
    return name.empty() ? "(unnamed)" : name;
}

} // namespace

ModelStatistics ModelStatistics::of(const libQuend::FunctionalModel* model)
{
    ModelStatistics stats;
    if (!model)
        return stats;

    stats.width = model->getWidth();
    stats.height = model->getHeight();

    // The map keeps its keys sorted by name, and the stable sort below preserves that order among
    // equal counts. With B used twice and C and A once, the result is B, A, C; a plain sort would
    // not guarantee A before C.
    std::map<std::string, std::size_t> names;
    for (const libQuend::Function* function : model->getFunctions()) {
        ++stats.functions;
        FunctionRow row;
        row.name = function->getFunctionality();
        row.inputs = function->getInputFlows().size();
        row.outputs = function->getOutputFlows().size();
        // Both sides must be empty: a function with an input but no output still counts as
        // connected.
        if (row.inputs == 0 && row.outputs == 0)
            ++stats.unconnectedFunctions;
        // Nameless functions are counted together under the placeholder, while the row keeps the
        // empty name and gets the placeholder only when the report is written.
        ++names[displayName(row.name)];
        stats.functionRows.push_back(row);
    }
    stats.functionNames.assign(names.begin(), names.end());
    std::stable_sort(stats.functionNames.begin(), stats.functionNames.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    for (const libQuend::Flow* flow : model->getFlows()) {
        ++stats.flows;
        // Each flow lands in exactly one of the four kinds, so their counts add up to the number
        // of flows.
        switch (flow->getType()) {
        case libQuend::Energy:
            ++stats.energyFlows;
            break;
        case libQuend::Material:
            ++stats.materialFlows;
            break;
        case libQuend::Signal:
            ++stats.signalFlows;
            break;
        default:
            ++stats.untypedFlows;
            break;
        }
        // These two tests are independent of each other and of the kind. A flow with no function
        // at either end counts as both an input and an output, so the two totals can exceed the
        // number of flows.
        if (!flow->getPreviousFunction())
            ++stats.systemInputs;
        if (!flow->getNextFunction())
            ++stats.systemOutputs;
    }
    stats.textBoxes = model->getTextBoxes().size();
    return stats;
}

std::vector<std::string> ModelStatistics::summaryLines() const
{
    return {
        "Functions: " + std::to_string(functions),
        "    unconnected: " + std::to_string(unconnectedFunctions),
        "Flows: " + std::to_string(flows),
        "    energy: " + std::to_string(energyFlows),
        "    material: " + std::to_string(materialFlows),
        "    signal: " + std::to_string(signalFlows),
        "    untyped: " + std::to_string(untypedFlows),
        "    into the system: " + std::to_string(systemInputs),
        "    out of the system: " + std::to_string(systemOutputs),
        "Text boxes: " + std::to_string(textBoxes),
    };
}

std::string ModelStatistics::htmlReport() const
{
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Model statistics</title>\n"
            "<style>\n"
            "body { font-family: sans-serif; font-size: 13px; margin: 10px; color: #222; }\n"
            "h1 { font-size: 16px; margin: 0 0 8px 0; }\n"
            "h2 { font-size: 14px; margin: 14px 0 6px 0; }\n"
            "table { border-collapse: collapse; }\n"
            "td, th { padding: 2px 8px; border-bottom: 1px solid #ddd; text-align: left; }\n"
            "td.n { text-align: right; }\n"
            ".energy { color: #000; } .material { color: #1d4f91; } .signal { color: #2e7d32; }\n"
            "</style></head><body>\n";
    html << "<h1>Model statistics</h1>\n";
    // The casts drop the fraction, so 1024.7 shows as 1024, and keep large sizes readable: a
    // stream prints the float 1234567 as 1.23457e+06 by default.
    html << "<p>" << plural(functions, "function", "functions") << ", " << plural(flows, "flow", "flows") << ", "
         << plural(textBoxes, "text box", "text boxes") << " on a workspace of " << static_cast<long>(width)
         << " &times; " << static_cast<long>(height) << ".</p>\n";

    html << "<h2>Flows by kind</h2>\n<table>\n"
         << "<tr class=\"energy\"><td>Energy</td><td class=\"n\">" << energyFlows << "</td></tr>\n"
         << "<tr class=\"material\"><td>Material</td><td class=\"n\">" << materialFlows << "</td></tr>\n"
         << "<tr class=\"signal\"><td>Signal</td><td class=\"n\">" << signalFlows << "</td></tr>\n"
         << "<tr><td>Untyped</td><td class=\"n\">" << untypedFlows << "</td></tr>\n"
         << "<tr><td>Into the system</td><td class=\"n\">" << systemInputs << "</td></tr>\n"
         << "<tr><td>Out of the system</td><td class=\"n\">" << systemOutputs << "</td></tr>\n"
         << "</table>\n";

    if (!functionNames.empty()) {
        html << "<h2>Function names</h2>\n<table>\n";
        for (const auto& [name, count] : functionNames)
            html << "<tr><td>" << escapeHtml(name) << "</td><td class=\"n\">" << count << "</td></tr>\n";
        html << "</table>\n";
    }

    if (!functionRows.empty()) {
        html << "<h2>Functions</h2>\n<table>\n<tr><th>Function</th><th>In</th><th>Out</th></tr>\n";
        // With 620 functions the table gets 500 rows and the line after it reports 120 more.
        const std::size_t shown = std::min(functionRows.size(), MaxFunctionRows);
        for (std::size_t i = 0; i < shown; ++i) {
            const FunctionRow& row = functionRows[i];
            html << "<tr><td>" << escapeHtml(displayName(row.name)) << "</td><td class=\"n\">" << row.inputs
                 << "</td><td class=\"n\">" << row.outputs << "</td></tr>\n";
        }
        html << "</table>\n";
        if (shown < functionRows.size())
            html << "<p>&hellip; and " << functionRows.size() - shown << " more.</p>\n";
    }
    if (unconnectedFunctions > 0)
        html << "<p>" << plural(unconnectedFunctions, "function has", "functions have") << " no flows.</p>\n";
    html << "</body></html>\n";
    return html.str();
}

std::string escapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Going character by character means the ampersands of inserted entities are not escaped
    // again. UTF-8 text passes through intact, since the bytes of its multi-byte characters are
    // all above the ASCII range and match none of the cases.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string htmlDataUrl(const std::string& html)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string url = "data:text/html;charset=utf-8;base64,";
    // Base64 turns every started group of three bytes into four characters: 4 bytes give (4 + 2) /
    // 3 * 4 = 8.
    url.reserve(url.size() + (html.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round to a huge
    // number for a text shorter than two bytes.
    for (; i + 2 < html.size(); i += 3) {
        // Packs three bytes into 24 bits and reads them back as four 6-bit indices: 0x3C 0x21 0x44
        // gives 15, 2, 5, 4, hence "PCFE". The casts to unsigned char matter where char is signed,
        // since a UTF-8 byte above 0x7F would otherwise extend its sign over the neighbouring
        // bits.
        const unsigned v = static_cast<unsigned char>(html[i]) << 16 | static_cast<unsigned char>(html[i + 1]) << 8
            | static_cast<unsigned char>(html[i + 2]);
        url += alphabet[v >> 18 & 63];
        url += alphabet[v >> 12 & 63];
        url += alphabet[v >> 6 & 63];
        url += alphabet[v & 63];
    }
    // One or two bytes may be left over. The missing ones count as zero bits and padding fills the
    // group to four characters: the single byte "A" becomes "QQ==", while two bytes give three
    // characters and one "=".
    const std::size_t rest = html.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(html[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(html[i + 1]) << 8;
        url += alphabet[v >> 18 & 63];
        url += alphabet[v >> 12 & 63];
        url += rest == 2 ? alphabet[v >> 6 & 63] : '=';
        url += '=';
    }
    return url;
}
