#pragma once

#include "checkrule.h"

#include <string>

namespace libQuend {

class Flow;
class Function;
class FunctionalModelItem;

/// One thing the model checker found. The element pointers refer to the checked model and are
/// valid only as long as that element lives; at most one of them is set.
struct CheckFinding
{
    const CheckRule* rule = nullptr; ///< a row of ModelChecker::rules(), never null once found
    std::string message;             ///< one sentence about this element, without the rule id
    const Function* function = nullptr;
    const Flow* flow = nullptr;
    int elementNumber = 0; ///< 1-based place of the element in its model list; 0 for none
    std::string elementName; ///< the element's name as stored, blanks around it dropped

    /// The function or flow the finding is about; null for a finding about the whole model.
    const FunctionalModelItem* element() const;
    /// "function 3 \"Import\"", "flow 7", or empty for the whole model.
    std::string elementLabel() const;
};

} // namespace libQuend
