/*
 * Collects what the checks need from a model into plain rows, functions and flows each in the
 * model's own order.
 */
#include "libQuend/checkinput.h"

#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/functionalmodel.h"

namespace libQuend {

CheckInput CheckInput::of(const FunctionalModel& model)
{
    CheckInput input;
    const std::list<Function*>& functions = model.getFunctions();
    input.functions.reserve(functions.size());
    // Each row carries the function's address besides its key, because flow rows name their ends
    // by pointer.
    for (const Function* function : functions)
        input.functions.push_back({function->getKey(), function, function->getFunctionality()});

    const std::list<Flow*>& flows = model.getFlows();
    input.flows.reserve(flows.size());
    for (const Flow* flow : flows)
        input.flows.push_back(
            {flow->getKey(), flow->getName(), flow->getType(), flow->getPreviousFunction(), flow->getNextFunction()});
    return input;
}

} // namespace libQuend
