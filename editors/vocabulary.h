#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The functional vocabulary in Qt's types, for the editors and the dictionary pages. The lists
// themselves are the library's (libQuend::Vocabulary); this module only copies them.

/// One entry of a functional vocabulary list. Every entry is a selectable name; the levels form
/// a tree at most three deep.
struct VocabularyEntry
{
    int level;    ///< 0, 1 or 2; the display text starts with this many spaces
    QString name; ///< what the editors store in the model: "Separate", "Electrical Energy"
    QString page; ///< file name of the dictionary page, without ".html"
    int parent;   ///< index of the parent in the same list; -1 at level 0
};

/// The two vocabularies: verbs for functions, nouns for flows.
enum class VocabularyTree { Function, Flow };

/// The 52 function entries, in list order. Constant for the life of the program.
const QList<VocabularyEntry>& functionVocabulary();
/// The 45 flow entries, in list order: the material, signal and energy groups.
const QList<VocabularyEntry>& flowVocabulary();
const QList<VocabularyEntry>& vocabulary(VocabularyTree tree);

/// The level's spaces followed by the name, nothing after it: "  Divide".
QString displayText(const VocabularyEntry& entry);
/// The display texts of a list in list order: what the editors' drop-down lists show.
QStringList displayTexts(const QList<VocabularyEntry>& entries);
/// The names of a list in list order: what completion offers.
QStringList entryNames(const QList<VocabularyEntry>& entries);
/// The name a display text stands for: the text without its surrounding white space.
QString entryName(const QString& displayText);

/// Index of the entry with exactly this name (case-sensitive), -1 when there is none.
int indexOfName(const QList<VocabularyEntry>& entries, const QString& name);
/// Index of the entry whose dictionary page is \a page, -1 when there is none.
int indexOfPage(VocabularyTree tree, const QString& page);

/// "Function" or "Flow": the name of the tree's root page.
QString treeRootName(VocabularyTree tree);
/// The resource path of the tree's root page: ":/dictionary/function/index.html".
QString treeRootPagePath(VocabularyTree tree);
/// The resource path of an entry's page: ":/dictionary/flow/human-en.html".
QString entryPagePath(VocabularyTree tree, int index);
/// The name without the group word that flow names carry: "Human" for "Human Energy",
/// "Control" for "Control Signal"; a group keeps its word ("Material"). Function names stay.
QString entryShortName(VocabularyTree tree, int index);
/// The path from the tree's root to the entry by short names, joined with " - ":
/// "Function - Convert", "Flow - Signal - Control - Discrete".
QString entryTitlePath(VocabularyTree tree, int index);
/// The entry and its ancestors, from the level-0 entry down to \a index.
QList<int> entryLineage(VocabularyTree tree, int index);
/// The direct children of an entry in list order; for -1, the level-0 entries.
QList<int> entryChildren(VocabularyTree tree, int index);
