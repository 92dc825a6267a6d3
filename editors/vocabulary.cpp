#include "editors/vocabulary.h"

#include <algorithm>

namespace {

struct Row
{
    int level;
    const char* name;
    const char* page;
};

const Row functionRows[] = {
    {0, "Branch", "branch"},
    {1, "Separate", "separate"},
    {2, "Divide", "divide"},
    {2, "Extract", "extract"},
    {2, "Remove", "remove"},
    {1, "Distribute", "distribute"},
    {0, "Channel", "channel"},
    {1, "Import", "import"},
    {1, "Export", "export"},
    {1, "Transfer", "transfer"},
    {2, "Transport", "transport"},
    {2, "Transmit", "transmit"},
    {1, "Guide", "guide"},
    {2, "Translate", "translate"},
    {2, "Rotate", "rotate"},
    {2, "Allow DOF", "allowdof"},
    {0, "Connect", "connect"},
    {1, "Couple", "couple"},
    {2, "Join", "join"},
    {2, "Link", "link"},
    {1, "Mix", "mix"},
    {0, "Control Magnitude", "controlmagnitude"},
    {1, "Actuate", "actuate"},
    {1, "Regulate", "regulate"},
    {2, "Increase", "increase"},
    {2, "Decrease", "decrease"},
    {1, "Change", "change"},
    {2, "Increment", "increment"},
    {2, "Decrement", "decrement"},
    {2, "Shape", "shape"},
    {2, "Condition", "condition"},
    {1, "Stop", "stop"},
    {2, "Prevent", "prevent"},
    {2, "Inhibit", "inhibit"},
    {0, "Convert", "convert"},
    {0, "Provision", "provision"},
    {1, "Store", "store"},
    {2, "Contain", "contain"},
    {2, "Collect", "collect"},
    {1, "Supply", "supply"},
    {0, "Signal", "signal"},
    {1, "Sense", "sense"},
    {2, "Detect", "detect"},
    {2, "Measure", "measure"},
    {1, "Indicate", "indicate"},
    {2, "Track", "track"},
    {2, "Display", "display"},
    {1, "Process", "process"},
    {0, "Support", "support"},
    {1, "Stabilize", "stabilize"},
    {1, "Secure", "secure"},
    {1, "Position", "position"},
};

// Every name below a group carries the group's word; the flow editor derives a flow's kind
// from it, so these names must not lose it.
const Row flowRows[] = {
    {0, "Material", "material"},
    {1, "Human Material", "human"},
    {1, "Gas Material", "gas"},
    {1, "Liquid Material", "liquid"},
    {1, "Solid Material", "solid"},
    {2, "Object Material", "object"},
    {2, "Particulate Material", "particulate"},
    {2, "Composite Material", "composite"},
    {1, "Plasma Material", "plasma"},
    {1, "Mixture Material", "mixture"},
    {2, "Gas-gas Material", "gas-gas"},
    {2, "Liquid-liquid Material", "liquid-liquid"},
    {2, "Solid-solid Material", "solid-solid"},
    {2, "Solid-liquid Material", "solid-liquid"},
    {2, "Liquid-gas Material", "liquid-gas"},
    {2, "Solid-gas Material", "solid-gas"},
    {2, "Solid-liquid-gas Material", "solid-liquid-gas"},
    {2, "Colloidal Material", "colloidal"},
    {0, "Signal", "signal"},
    {1, "Status Signal", "status"},
    {2, "Auditory Signal", "auditory"},
    {2, "Olfactory Signal", "olfactory"},
    {2, "Tactile Signal", "tactile"},
    {2, "Taste Signal", "taste"},
    {2, "Visual Signal", "visual"},
    {1, "Control Signal", "control"},
    {2, "Analog Signal", "analog"},
    {2, "Discrete Signal", "discrete"},
    {0, "Energy", "energy"},
    {1, "Human Energy", "human-en"},
    {1, "Acoustic Energy", "acoustic"},
    {1, "Biological Energy", "biological"},
    {1, "Chemical Energy", "chemical"},
    {1, "Electrical Energy", "electrical"},
    {1, "Electromagnetic Energy", "electromagnetic"},
    {2, "Optical Energy", "optical"},
    {2, "Solar Energy", "solar"},
    {1, "Hydraulic Energy", "hydraulic"},
    {1, "Magnetic Energy", "magnetic"},
    {1, "Mechanical Energy", "mechanical"},
    {2, "Rotational Energy", "rotational"},
    {2, "Translational Energy", "translational"},
    {1, "Pneumatic Energy", "pneumatic"},
    {1, "Radioactive/Nuclear Energy", "radioactive-nuclear"},
    {1, "Thermal Energy", "thermal"},
};

// The parent follows from the levels alone (the nearest earlier entry one level up), so the
// tables cannot hold a parent that contradicts them.
template<std::size_t N>
QList<VocabularyEntry> buildList(const Row (&rows)[N])
{
    QList<VocabularyEntry> entries;
    entries.reserve(int(N));
    int lastAtLevel[3] = {-1, -1, -1};
    for (const Row& row : rows) {
        const int index = int(entries.size());
        const int parent = row.level > 0 ? lastAtLevel[row.level - 1] : -1;
        entries.append({row.level, QString::fromLatin1(row.name), QString::fromLatin1(row.page), parent});
        lastAtLevel[row.level] = index;
    }
    return entries;
}

} // namespace

const QList<VocabularyEntry>& functionVocabulary()
{
    static const QList<VocabularyEntry> entries = buildList(functionRows);
    return entries;
}

const QList<VocabularyEntry>& flowVocabulary()
{
    static const QList<VocabularyEntry> entries = buildList(flowRows);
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
    return treeFolder(tree) + vocabulary(tree).at(index).page + QStringLiteral(".html");
}

QString entryShortName(VocabularyTree tree, int index)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    const QString& name = entries.at(index).name;
    if (tree == VocabularyTree::Function)
        return name;
    const QList<int> lineage = entryLineage(tree, index);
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
