#pragma once

#include "flowtype.h"

#include <cstdint>
#include <string>
#include <vector>

namespace libQuend {

class FunctionalModel;

/// What the model checker reads of a model, copied out of it: the names, kinds and links of
/// its functions and flows in the model's order, each element known by its key
/// (FunctionalModelItem::getKey). It holds nothing of the model itself, so it may be checked on
/// another thread while the model goes on changing, or after the model is gone. Taking it costs
/// one pass over the model's lists and a copy of each name, nothing more: a flow's ends are
/// told by their functions' addresses at the time, compared within this copy and never followed.
struct CheckInput
{
    struct FunctionEntry
    {
        std::uint64_t key;
        const void* address; ///< only to match flows' ends within this copy
        std::string name;    ///< the functionality as stored
    };
    struct FlowEntry
    {
        std::uint64_t key;
        std::string name; ///< as stored
        FlowType kind;
        const void* from; ///< address of the function the flow leaves; null for a free start
        const void* to;   ///< address of the function the flow enters; null for a free end
    };

    std::vector<FunctionEntry> functions;
    std::vector<FlowEntry> flows;

    static CheckInput of(const FunctionalModel& model);
};

} // namespace libQuend
