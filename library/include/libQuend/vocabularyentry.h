#pragma once

#include "flowtype.h"

#include <string>

namespace libQuend {

/// One entry of a vocabulary list. Every entry is a selectable name; the levels form a tree
/// at most three deep.
struct VocabularyEntry
{
    int level;         ///< 0, 1 or 2
    std::string name;  ///< what a model stores: "Separate", "Electrical Energy"
    std::string page;  ///< file name of the entry's dictionary page, without ".html"
    int parent;        ///< index of the parent in the same list; -1 at level 0
    FlowType kind;     ///< the kind of the entry's group for flow names; Untyped for verbs
};

} // namespace libQuend
