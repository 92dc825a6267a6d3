// Writes the dictionary's HTML pages and their resource collection from the vocabulary and the
// prose in entries.json. Titles, links and hierarchy blocks come from the vocabulary module, so
// the pages cannot drift from the lists the editors offer.
//
//   generatepages <entries.json> <output folder>
//
// Prose markup: *term* sets a term in italics; [[page]] links to a page of the same tree,
// [[flow:page]] or [[function:page]] to one of the other tree, [[page|text]] with its own text.

#include "editors/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

// Turns each vocabulary tree into a root page and a page per entry, then lists what it generated
// in a resource collection. For each tree, main picks that tree's object from the JSON and passes
// it to rootPage and entryPage, which run the texts through prose, build hierarchies with
// nestedLists and wrap the result with page. Problems with content or output files go through fail
// into one shared list, so a run carries on and reports them together at the end. An error
// therefore doesn't mean that no pages were written; the exit status tells.
const VocabularyTree trees[] = {VocabularyTree::Function, VocabularyTree::Flow};

QStringList errors;

void fail(const QString& message)
{
    errors.append(message);
}

// The lower-cased root name serves as JSON key, output subfolder and link prefix alike, so
// renaming a tree's root changes all three.
QString treeKey(VocabularyTree tree)
{
    return treeRootName(tree).toLower();
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Escapes the text but inserts the path as it stands, so callers pass plain text, not HTML. Both
// values go in through one arg call, which keeps a percent sequence in the path from being taken
// for a placeholder.
QString link(const QString& path, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(path, escaped(text));
}

QString rootLink(VocabularyTree tree)
{
    return link(treeRootPagePath(tree), treeRootName(tree));
}

QString entryLink(VocabularyTree tree, int index)
{
    return link(entryPagePath(tree, index), entryShortName(tree, index));
}

// Turns the prose markup into HTML; \a where names the text in error messages.
QString prose(const QString& text, VocabularyTree tree, const QString& where)
{
    // Group 1 is an italic term, group 2 a link target and group 3 the optional link text. For
    // [[flow:heat|warmth]], group 2 is "flow:heat" and group 3 is "warmth".
    static const QRegularExpression markup(QStringLiteral(R"(\*([^*]+)\*|\[\[([^\]|]+)(?:\|([^\]]+))?\]\])"));
    QString html;
    qsizetype done = 0;
    for (auto it = markup.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The plain text between two matches is escaped piece by piece, because escaping the whole
        // result would also destroy the tags added here.
        html += escaped(text.mid(done, match.capturedStart() - done));
        done = match.capturedEnd();
        // Group 1 needs at least one character to match, so a length above zero tells an italic
        // term from a link.
        if (match.capturedLength(1) > 0) {
            html += QStringLiteral("<i>") + escaped(match.captured(1)) + QStringLiteral("</i>");
            continue;
        }
        QString target = match.captured(2);
        // A target without a prefix stays in the tree of the page being written.
        VocabularyTree targetTree = tree;
        for (VocabularyTree other : trees) {
            const QString prefix = treeKey(other) + QLatin1Char(':');
            if (target.startsWith(prefix)) {
                targetTree = other;
                target = target.mid(prefix.size());
            }
        }
        const int index = indexOfPage(targetTree, target);
        if (index < 0) {
            // The message quotes the target with its prefix, as the author wrote it. The link is
            // then left out of the HTML, its text included.
            fail(QStringLiteral("%1: link to unknown page \"%2\"").arg(where, match.captured(2)));
            continue;
        }
        const QString linkText = match.capturedLength(3) > 0 ? match.captured(3) : vocabulary(targetTree).at(index).name;
        html += link(entryPagePath(targetTree, index), linkText);
    }
    html += escaped(text.mid(done));
    // Matched markers were consumed above, so an asterisk or double bracket still in the output
    // came through as ordinary text, such as the lone one in "a*b".
    if (html.contains(QLatin1Char('*')) || html.contains(QStringLiteral("[[")))
        fail(QStringLiteral("%1: unbalanced markup").arg(where));
    return html;
}

// Nested lists from items in tree order, each with its depth; a depth never grows by more than
// one from one item to the next.
QString nestedLists(const QList<QPair<int, QString>>& items)
{
    QString html;
    int depth = -1;
    for (const auto& [itemDepth, content] : items) {
        if (itemDepth == 0 && depth < 0) {
            // The browser gives the outer list's bottom margin to its last item, which would
            // open a gap above that item's own nested list.
            html += QStringLiteral("<ul style=\"margin-bottom: 0px\">");
        } else if (itemDepth > depth) {
            html += QStringLiteral("\n") + QString(2 * itemDepth, QLatin1Char(' ')) + QStringLiteral("<ul>");
        } else {
            html += QStringLiteral("</li>");
            for (; depth > itemDepth; --depth)
                html += QStringLiteral("</ul></li>");
        }
        depth = itemDepth;
        html += QStringLiteral("\n") + QString(2 * depth + 1, QLatin1Char(' ')) + QStringLiteral("<li>") + content;
    }
    // An empty item list leaves depth at -1 and yields an empty string. Otherwise the innermost
    // item closes first, then each list with its enclosing item, and the outermost list last, as
    // no item holds it.
    if (depth >= 0) {
        html += QStringLiteral("</li>");
        for (; depth > 0; --depth)
            html += QStringLiteral("</ul></li>");
        html += QStringLiteral("</ul>\n");
    }
    return html;
}

// The title is escaped here, while the body must already be HTML. One arg call fills both, so
// percent sequences in the body stay as they are.
QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                          "</head>\n<body>\n%2</body>\n</html>\n")
        .arg(escaped(title), body);
}

QString rootPage(VocabularyTree tree, const QJsonObject& prose_)
{
    QString body = QStringLiteral("<h2>%1</h2>\n").arg(escaped(treeRootName(tree)));
    const QString introduction = prose_.value(QStringLiteral("introduction")).toString();
    if (!introduction.isEmpty())
        body += QStringLiteral("<p>%1</p>\n").arg(prose(introduction, tree, treeKey(tree) + QStringLiteral("/index")));

    // The root takes depth 0, which is why entries are shifted to level + 1.
    QList<QPair<int, QString>> items{{0, QStringLiteral("<b>%1</b>").arg(escaped(treeRootName(tree)))}};
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    for (int i = 0; i < entries.size(); ++i)
        items.append({entries.at(i).level + 1, entryLink(tree, i)});
    body += nestedLists(items);
    return page(treeRootName(tree), body);
}

QString entryPage(VocabularyTree tree, int index, const QJsonObject& text)
{
    const VocabularyEntry& entry = vocabulary(tree).at(index);
    const QString where = treeKey(tree) + QLatin1Char('/') + entry.page;

    QString paragraph = QStringLiteral("<b>%1</b> :").arg(escaped(entryShortName(tree, index)));
    const QString definition = text.value(QStringLiteral("definition")).toString();
    const QString example = text.value(QStringLiteral("example")).toString();
    if (!definition.isEmpty())
        paragraph += QLatin1Char(' ') + prose(definition, tree, where);
    if (!example.isEmpty()) {
        if (!example.contains(QLatin1Char('*')))
            fail(where + QStringLiteral(": the example sets no term in italics"));
        paragraph += QStringLiteral("<br>\nExample: ") + prose(example, tree, where);
    }
    // Level 0 entries are the groups; deeper ones are reported, yet their page is still built.
    if (definition.isEmpty() && entry.level > 0)
        fail(where + QStringLiteral(": only group entries may go without a definition"));
    QString body = QStringLiteral("<p>%1</p>\n").arg(paragraph);

    QStringList synonyms;
    for (const QJsonValue& synonym : text.value(QStringLiteral("correspondents")).toArray())
        synonyms.append(QStringLiteral("<i>%1</i>").arg(escaped(synonym.toString())));
    if (!synonyms.isEmpty())
        body += QStringLiteral("<p>Correspondents : %1</p>\n").arg(synonyms.join(QStringLiteral(", ")));

    body += QStringLiteral("<p><b><u>Hierarchy</u></b></p>\n");
    QList<QPair<int, QString>> items{{0, rootLink(tree)}};
    const QList<int> lineage = entryLineage(tree, index);
    // The lineage runs from the top down to the entry itself, which is set in bold rather than
    // linked. With a lineage of two, the root is at depth 0, the ancestor at 1, the entry at 2 and
    // its children at 3.
    for (int step = 0; step < lineage.size(); ++step) {
        const bool isEntry = lineage.at(step) == index;
        items.append({step + 1, isEntry ? QStringLiteral("<b>%1</b>").arg(escaped(entryShortName(tree, index)))
                                        : entryLink(tree, lineage.at(step))});
    }
    for (int child : entryChildren(tree, index))
        items.append({int(lineage.size()) + 1, entryLink(tree, child)});
    body += nestedLists(items);

    return page(entryTitlePath(tree, index), body);
}

void write(const QString& path, const QString& text)
{
    QFile file(path);
    // QFile buffers its output, so a full disk may only show on flush; without it the error would
    // go unnoticed when the file closes.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <entries.json> <output folder>\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &parseError);
    // Only a parse failure gives a null document. Valid JSON lacking the expected objects passes,
    // and each entry is then reported as having no prose.
    if (document.isNull()) {
        std::fprintf(stderr, "%s: %s at offset %d\n", argv[1], qPrintable(parseError.errorString()),
                     int(parseError.offset));
        return 1;
    }

    const QDir output(QString::fromLocal8Bit(argv[2]));
    QStringList files;
    for (VocabularyTree tree : trees) {
        const QString key = treeKey(tree);
        const QJsonObject treeProse = document.object().value(key).toObject();
        const QJsonObject entries = treeProse.value(QStringLiteral("entries")).toObject();
        if (!output.mkpath(key))
            fail(QStringLiteral("cannot make %1").arg(output.filePath(key)));

        // Paths are kept relative to the output folder, since the collection is written there and
        // resolves its files from its own location.
        files.append(key + QStringLiteral("/index.html"));
        write(output.filePath(files.last()), rootPage(tree, treeProse));

        QSet<QString> described;
        for (int i = 0; i < vocabulary(tree).size(); ++i) {
            const QString& pageName = vocabulary(tree).at(i).page;
            if (!entries.contains(pageName))
                fail(QStringLiteral("%1/%2: no prose").arg(key, pageName));
            described.insert(pageName);
            files.append(key + QLatin1Char('/') + pageName + QStringLiteral(".html"));
            write(output.filePath(files.last()), entryPage(tree, i, entries.value(pageName).toObject()));
        }
        // The reverse check: prose whose page name matches no entry, for instance after an entry
        // was renamed, would otherwise be dropped silently.
        for (const QString& pageName : entries.keys()) {
            if (!described.contains(pageName))
                fail(QStringLiteral("%1/%2: prose for no entry of the vocabulary").arg(key, pageName));
        }
    }

    QString collection = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/dictionary\">\n");
    for (const QString& file : files)
        collection += QStringLiteral("    <file>%1</file>\n").arg(file);
    collection += QStringLiteral("</qresource>\n</RCC>\n");
    write(output.filePath(QStringLiteral("dictionary.qrc")), collection);

    for (const QString& error : errors)
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}
