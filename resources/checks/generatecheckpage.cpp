// Writes the help page that lists the model checker's rules, and its resource collection, from
// the checker's own table, so the page always says what the checker does.
//
//   generatecheckpage <output folder>

#include <libQuend/checkrule.h>
#include <libQuend/modelchecker.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Makes text fit for HTML content and quoted attributes. Working character by character keeps the
// inserted ampersands from being escaped again: "a<b & c" becomes "a&lt;b &amp; c". Bytes of
// multi-byte UTF-8 characters take the default branch and are copied as they are.
std::string escaped(const std::string& text)
{
    std::string html;
    for (char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// Assembles the whole page in memory: a fixed introduction, then one section per severity filled
// from the checker's rules.
std::string page()
{
    using libQuend::CheckSeverity;
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Model Checks</title>\n</head>\n<body>\n"
        "<h2>Model Checks</h2>\n"
        "<p>Velmora checks the open model against the rules below while you edit it. The <i>Check</i> dock "
        "(Window menu) lists what it finds, grouped by severity; click a line to select the element it is about. "
        "View &gt; Show Problems puts a small red mark on every element with an error. From a terminal, "
        "<code>velmora --check MODEL...</code> prints the same findings, or <code>--format json</code> as JSON; "
        "it exits with 0 when no model has an error, 1 when one has and 2 when a model cannot be read.</p>\n"
        "<p>A function named <i>Convert X to Y</i>, with X and Y from the flow vocabulary, says which conversion it "
        "makes; the conversion rules read X and Y from that name. Names are compared without regard to letter "
        "case or blanks around them.</p>\n";
    const struct
    {
        CheckSeverity severity;
        const char* title;
    } groups[] = {{CheckSeverity::Error, "Errors"}, {CheckSeverity::Warning, "Warnings"}, {CheckSeverity::Info, "Information"}};
    // The rule table is scanned once per group, so rules keep their table order within a section.
    // A rule whose severity has no entry in groups would not appear on the page, and a group
    // without rules still gets its heading and an empty list.
    for (const auto& group : groups) {
        html += std::string("<h3>") + group.title + "</h3>\n<dl>\n";
        for (const libQuend::CheckRule& rule : libQuend::ModelChecker::rules()) {
            if (rule.severity != group.severity)
                continue;
            // The rule texts are escaped, while the group titles are literals and go in directly.
            // A full stop is added after the source, so the table's text should not end with one.
            html += "<dt><b>" + escaped(rule.id) + "</b></dt>\n<dd>" + escaped(rule.reason) + "<br>\nExample: <i>"
                + escaped(rule.example) + "</i><br>\nAfter: " + escaped(rule.source) + ".</dd>\n";
        }
        html += "</dl>\n";
    }
    return html + "</body>\n</html>\n";
}

bool write(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as "\n" on every platform. The folder must already exist, as the
    // stream does not create it.
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closed before the test so that errors in flushing the last buffered data are noticed too. A
    // failed open also ends up in the message below.
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The collection names the page by a relative path, so both files must be in the same folder.
    // If the page cannot be written, the collection is not attempted.
    const bool written = write(folder + "/checks.html", page())
        && write(folder + "/checks.qrc", "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/help\">\n"
                                         "    <file>checks.html</file>\n</qresource>\n</RCC>\n");
    // A failed write gives 1, distinct from the 2 for wrong usage.
    return written ? 0 : 1;
}
