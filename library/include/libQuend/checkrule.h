#pragma once

namespace libQuend {

/// How much a finding of the model checker matters: an error is a model that cannot be
/// right, a warning one that is probably incomplete, an info a plain observation.
enum class CheckSeverity { Error, Warning, Info };

/// One row of the model checker's table. The texts are constant for the life of the program.
struct CheckRule
{
    const char* id;            ///< stable, lower case with hyphens: "flow-unattached"
    CheckSeverity severity;
    const char* reason;        ///< one sentence: what the rule looks for and why it matters
    const char* example;       ///< one sentence: a model that breaks the rule
    const char* source;        ///< where the rule comes from
    bool describesModel;       ///< true for a summary given for any model, not a fault
};

/// "error", "warning" or "info".
const char* severityName(CheckSeverity severity);

} // namespace libQuend
