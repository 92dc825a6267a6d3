#pragma once

#include "checkfinding.h"
#include "checkrule.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace libQuend {

class FunctionalModel;
class FunctionalModelItem;

/// Checks a model against the rules of the functional vocabulary. Works on the library's data
/// alone and changes nothing; a check costs time linear in the number of elements.
class ModelChecker
{
public:
    /// Every rule, errors first, then warnings, then infos; constant for the program's life.
    static const std::vector<CheckRule>& rules();
    /// The rule with this id; null for none.
    static const CheckRule* rule(const std::string& id);

    /// The findings for the model in the order of rules(), those of one rule in the model's
    /// order of elements.
    static std::vector<CheckFinding> check(const FunctionalModel& model);

    /// The elements that at least one finding of severity Error is about.
    static std::unordered_set<const FunctionalModelItem*> elementsWithErrors(const std::vector<CheckFinding>& findings);
};

} // namespace libQuend
