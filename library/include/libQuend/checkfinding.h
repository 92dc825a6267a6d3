#pragma once

#include "checkrule.h"

#include <cstdint>
#include <string>

namespace libQuend {

/// What a finding of the model checker is about.
enum class CheckElement { Model, Function, Flow };

/// One thing the model checker found. It names its element by key and place, never by
/// address, so it stays safe to keep after the element is gone.
struct CheckFinding
{
    const CheckRule* rule = nullptr; ///< a row of ModelChecker::rules(), never null once found
    std::string message;             ///< one sentence about this element, without the rule id
    CheckElement element = CheckElement::Model;
    std::uint64_t elementKey = 0; ///< FunctionalModelItem::getKey of the element; 0 for the model
    int elementNumber = 0; ///< 1-based place of the element in its model list; 0 for none
    std::string elementName; ///< the element's name as stored, blanks around it dropped

    /// "function 3 \"Import\"", "flow 7", or empty for the whole model.
    std::string elementLabel() const;
};

} // namespace libQuend
