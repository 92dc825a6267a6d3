/*
 * Holds two fixed vocabularies, one of functions and one of flows, each a tree of up to three
 * levels, and answers name, page and ancestry queries on them. Static rows are copied into
 * entries, after which the constructor derives every parent, and for flows the kind, from the
 * rows' order and levels. Entries refer to one another by index, with -1 for none, so the order of
 * the rows is part of the data. Each vocabulary is built on first use and then shared as a
 * constant.
 */
#include "libQuend/vocabulary.h"

#include <algorithm>

namespace libQuend {

namespace {

// A row gives no parent: the tables are written with each entry ahead of its descendants, so level
// and place are enough to find it.
struct Row
{
    // Must be 0, 1 or 2, because the constructor uses it unchecked as an index into an array of
    // three.
    int level;
    const char* name;
    const char* page;
};

// Moving a row can change its parent. Divide, Extract and Remove belong to Separate only because
// they follow it; put Distribute above them and they would become its children.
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

// Turns a table into entries, with the row count deduced from the array so that it cannot drift
// from the table. The parent of -1 and the kind Untyped are placeholders: the constructor replaces
// the parent, and the kind only for flow names.
template<std::size_t N>
std::vector<VocabularyEntry> entriesOf(const Row (&rows)[N])
{
    std::vector<VocabularyEntry> entries;
    entries.reserve(N);
    for (const Row& row : rows)
        entries.push_back({row.level, row.name, row.page, -1, Untyped});
    return entries;
}

} // namespace

// Fills in the entries in one forward pass, which works because a parent stands before its
// children. The first entry must have level 0: a deeper one would get parent -1, and with
// flowNames that value would then be used as an index.
Vocabulary::Vocabulary(std::vector<VocabularyEntry> entries, bool flowNames)
    : m_entries(std::move(entries))
{
    // The parent follows from the levels alone (the nearest earlier entry one level up), so
    // the tables cannot hold a parent that contradicts them.
    int lastAtLevel[3] = {-1, -1, -1};
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        VocabularyEntry& entry = m_entries[i];
        // In the function table Divide is entry 2 at level 2, so it takes lastAtLevel[1], which is
        // 1 for Separate. Distribute, entry 5 at level 1, takes lastAtLevel[0], which is 0 for
        // Branch.
        entry.parent = entry.level > 0 ? lastAtLevel[entry.level - 1] : -1;
        // Slots for deeper levels are not reset, so a level 2 row directly after a level 0 row
        // would be hung under a level 1 row of the previous group. The tables must not skip a
        // level on the way down.
        lastAtLevel[entry.level] = int(i);
        // A flow group's name is its kind's name; everything below inherits the kind.
        if (flowNames)
            entry.kind = entry.level == 0 ? convertStringToFlowType(entry.name) : m_entries[std::size_t(entry.parent)].kind;
        m_folded.emplace(foldName(entry.name), int(i));
    }
}

// The local static is initialised once, even when several threads make the first call together.
// Function entries keep the kind Untyped.
const Vocabulary& Vocabulary::functions()
{
    static const Vocabulary vocabulary(entriesOf(functionRows), false);
    return vocabulary;
}

// Passing true makes the group names Material, Signal and Energy go through
// convertStringToFlowType, and the entries below them take over the result.
const Vocabulary& Vocabulary::flows()
{
    static const Vocabulary vocabulary(entriesOf(flowRows), true);
    return vocabulary;
}

// Matches the stored spelling exactly, letter case and blanks included, unlike find. Returns -1
// when there is no match.
int Vocabulary::indexOf(const std::string& name) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const VocabularyEntry& entry) { return entry.name == name; });
    return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
}

// Folds the query the same way as the constructor folded the keys, so " solar ENERGY " finds Solar
// Energy. Blanks inside the name still have to match.
int Vocabulary::find(const std::string& name) const
{
    const auto found = m_folded.find(foldName(name));
    return found == m_folded.end() ? -1 : found->second;
}

// Compares the page exactly and returns the first match in table order, or -1.
int Vocabulary::indexOfPage(const std::string& page) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const VocabularyEntry& entry) { return entry.page == page; });
    return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
}

// An entry counts as within itself, and a negative index or ancestor gives false. The walk ends
// because a parent's index is smaller than its child's.
bool Vocabulary::isWithin(int index, int ancestor) const
{
    if (ancestor < 0)
        return false;
    for (int step = index; step >= 0; step = at(step).parent) {
        if (step == ancestor)
            return true;
    }
    return false;
}

// Gives the path from the top group down to the entry, both included: index 2 of the functions
// yields 0, 1, 2. A negative index yields an empty path.
std::vector<int> Vocabulary::lineage(int index) const
{
    std::vector<int> steps;
    for (int step = index; step >= 0; step = at(step).parent)
        steps.push_back(step);
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// Finds direct children only, in table order. Passing -1 returns the top groups, since that is
// their parent value.
std::vector<int> Vocabulary::children(int index) const
{
    std::vector<int> found;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].parent == index)
            found.push_back(int(i));
    }
    return found;
}

// Trims blanks at both ends and lowers ASCII letters without consulting the locale. Other bytes
// stay as they are, so UTF-8 sequences survive.
std::string Vocabulary::foldName(const std::string& name)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t begin = 0;
    std::size_t end = name.size();
    // The bounds check stops the scan in a name made only of blanks, which folds to an empty
    // string.
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    std::string folded = name.substr(begin, end - begin);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

} // namespace libQuend
