/*
 * Hands out the library's two vocabulary lists in Qt types and derives display texts, page paths
 * and titles from their entries. Each list is built on first use and then returned by reference.
 * The tree shape comes from the entries' parent indices alone, and the lineage and children
 * functions walk those. An index belongs to one list, so it must be passed on with the same
 * VocabularyTree it came from.
 */
#include "editors/vocabulary.h"

#include <libQuend/vocabulary.h>

#include <algorithm>

namespace {

// The lists are the library's, copied once into Qt's types for the widgets.
QList<VocabularyEntry> buildList(const libQuend::Vocabulary& source)
{
    QList<VocabularyEntry> entries;
    entries.reserve(source.size());
    // The order must stay that of the source, because parent is a position in this same list;
    // skipping or sorting entries would make it point at the wrong ones.
    for (const libQuend::VocabularyEntry& entry : source.entries())
        entries.append({entry.level, QString::fromStdString(entry.name), QString::fromStdString(entry.page), entry.parent});
    return entries;
}

} // namespace

const QList<VocabularyEntry>& functionVocabulary()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<VocabularyEntry> entries = buildList(libQuend::Vocabulary::functions());
    return entries;
}

const QList<VocabularyEntry>& flowVocabulary()
{
    static const QList<VocabularyEntry> entries = buildList(libQuend::Vocabulary::flows());
    return entries;
}

const QList<VocabularyEntry>& vocabulary(VocabularyTree tree)
{
    return tree == VocabularyTree::Function ? functionVocabulary() : flowVocabulary();
}

QString displayText(const VocabularyEntry& entry)
{
    return QString(entry.level, QLatin1Char(' ')) + entry.name;
}

QStringList displayTexts(const QList<VocabularyEntry>& entries)
{
    QStringList texts;
    texts.reserve(entries.size());
    for (const VocabularyEntry& entry : entries)
        texts.append(displayText(entry));
    return texts;
}

QStringList entryNames(const QList<VocabularyEntry>& entries)
{
    QStringList names;
    names.reserve(entries.size());
    for (const VocabularyEntry& entry : entries)
        names.append(entry.name);
    return names;
}

QString entryName(const QString& displayText)
{
    // Undoes displayText(): only the outer spaces go, so "  Electrical Energy" keeps its inner
    // one. A name without indentation passes unchanged.
    return displayText.trimmed();
}

int indexOfName(const QList<VocabularyEntry>& entries, const QString& name)
{
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const VocabularyEntry& entry) { return entry.name == name; });
    return found == entries.cend() ? -1 : int(found - entries.cbegin());
}

int indexOfPage(VocabularyTree tree, const QString& page)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const VocabularyEntry& entry) { return entry.page == page; });
    return found == entries.cend() ? -1 : int(found - entries.cbegin());
}

QString treeRootName(VocabularyTree tree)
{
    return tree == VocabularyTree::Function ? QStringLiteral("Function") : QStringLiteral("Flow");
}

static QString treeFolder(VocabularyTree tree)
{
    return QStringLiteral(":/dictionary/") + treeRootName(tree).toLower() + QLatin1Char('/');
}

QString treeRootPagePath(VocabularyTree tree)
{
    return treeFolder(tree) + QStringLiteral("index.html");
}

QString entryPagePath(VocabularyTree tree, int index)
{
    // at() needs a valid index, so a -1 from a failed lookup has to be caught before calling this.
    return treeFolder(tree) + vocabulary(tree).at(index).page + QStringLiteral(".html");
}

QString entryShortName(VocabularyTree tree, int index)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    const QString& name = entries.at(index).name;
    if (tree == VocabularyTree::Function)
        return name;
    const QList<int> lineage = entryLineage(tree, index);
    // The group word is the level-0 ancestor's name with a space in front. For "Human Energy" the
    // suffix " Energy" matches and 7 characters are cut, leaving "Human". The group "Energy" has
    // no leading space, so it does not match and stays whole.
    const QString groupWord = QLatin1Char(' ') + entries.at(lineage.first()).name;
    return name.endsWith(groupWord) ? name.chopped(groupWord.size()) : name;
}

QString entryTitlePath(VocabularyTree tree, int index)
{
    QStringList parts{treeRootName(tree)};
    for (int step : entryLineage(tree, index))
        parts.append(entryShortName(tree, step));
    return parts.join(QStringLiteral(" - "));
}

QList<int> entryLineage(VocabularyTree tree, int index)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    QList<int> lineage;
    // Climbs from the entry to its level-0 ancestor, whose parent of -1 ends the loop; prepending
    // puts that ancestor first. A negative index gives an empty list, which entryTitlePath() turns
    // into the root name alone.
    for (int step = index; step >= 0; step = entries.at(step).parent)
        lineage.prepend(step);
    return lineage;
}

QList<int> entryChildren(VocabularyTree tree, int index)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    QList<int> children;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).parent == index)
            children.append(i);
    }
    return children;
}
