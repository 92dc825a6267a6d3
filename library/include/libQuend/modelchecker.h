#pragma once

#include "checkfinding.h"
#include "checkinput.h"
#include "checkrule.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace libQuend {

class FunctionalModel;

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
    /// The same for what was taken of a model; reads nothing else, so it may run on any thread.
    static std::vector<CheckFinding> check(const CheckInput& input);

    /// The keys of the elements that at least one finding of severity Error is about.
    static std::unordered_set<std::uint64_t> elementsWithErrors(const std::vector<CheckFinding>& findings);
};

} // namespace libQuend
