#pragma once

#include "vocabularyentry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace libQuend {

/// One of the two fixed lists of the functional vocabulary: the verbs that name functions and
/// the nouns that name flows. Each list is a tree at most three levels deep, kept in list order
/// (a parent comes before its children). Both are built on first use and live as long as the
/// program; the references handed out stay valid.
class Vocabulary
{
public:
    /// The 52 verbs, from "Branch" to "Position".
    static const Vocabulary& functions();
    /// The 45 nouns in three groups: material (kind Material), signal (Signal), energy (Energy).
    static const Vocabulary& flows();

    const std::vector<VocabularyEntry>& entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    /// The entry at a valid index (0 to size() - 1).
    const VocabularyEntry& at(int index) const { return m_entries[std::size_t(index)]; }

    /// Index of the entry with exactly this name; -1 when there is none.
    int indexOf(const std::string& name) const;
    /// Index of the entry a name typed by a person stands for: blanks around it are ignored and
    /// ASCII letters compare without regard to case. -1 when there is none.
    int find(const std::string& name) const;
    /// Index of the entry whose dictionary page is \a page; -1 when there is none.
    int indexOfPage(const std::string& page) const;

    /// True when \a index is \a ancestor itself or lies below it in the tree; false for -1.
    bool isWithin(int index, int ancestor) const;
    /// The entry and its ancestors, from the level-0 entry down to \a index.
    std::vector<int> lineage(int index) const;
    /// The direct children of an entry in list order; for -1, the level-0 entries.
    std::vector<int> children(int index) const;

    /// A name as find() compares it: without surrounding blanks, ASCII letters in lower case.
    static std::string foldName(const std::string& name);

private:
    // Takes entries in list order with level, name and page filled in and derives the
    // parents; for flow names also the kinds, from the group names.
    Vocabulary(std::vector<VocabularyEntry> entries, bool flowNames);

    std::vector<VocabularyEntry> m_entries;
    std::unordered_map<std::string, int> m_folded;
};

} // namespace libQuend
