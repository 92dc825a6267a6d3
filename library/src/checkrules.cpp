/*
 * Holds the catalogue of rules for checking a model and the lookups around it. rules() builds the
 * table once and hands out the same one on each call; rule() searches it by id and returns a
 * pointer into it. severityName() turns a rule's severity into a word. The rows only describe the
 * rules in text and severity; no model is examined here, so changing a sentence changes what is
 * said and not what is tested.
 */
#include "libQuend/checkrule.h"
#include "libQuend/modelchecker.h"

namespace libQuend {

namespace {

// The rows share these source strings, so a new wording here reaches each rule that cites the
// source.
const char* const FunctionalBasis = "Hirtz, Stone, McAdams, Szykman and Wood (2002), the functional basis";
const char* const Grammar = "Sridharan and Campbell (2005), grammar rules for function structures";
const char* const SignalGrammar = "Nagel, Bohm, Stone and McAdams (2007), the signal grammar";

} // namespace

// The one table of rules. Its order is the order of findings: errors, warnings, infos.
const std::vector<CheckRule>& ModelChecker::rules()
{
    // Built on the first call, which C++ guarantees to happen once even with several threads, and
    // kept until the program ends; references and row pointers stay valid that long. A row gives,
    // by position, the id, severity, reason, example, source and a flag that is true for black-box
    // alone. There are 4 errors, then 12 warnings, then 2 infos. A new warning therefore belongs
    // before disconnected-parts, and one appended at the end would break the order that the
    // findings follow.
    static const std::vector<CheckRule> table = {
        {"flow-unattached", CheckSeverity::Error,
         "A flow has to leave or enter at least one function; with both ends free it belongs to no part of the "
         "system.",
         "An arrow left lying on the canvas after its function was deleted.", Grammar, false},
        {"flow-kind-mismatch", CheckSeverity::Error,
         "A flow named from the vocabulary must be of that name's kind: an energy name on a material flow says two "
         "different things about the same arrow.",
         "A flow named \"Electrical Energy\" whose kind is Material.", FunctionalBasis, false},
        {"convert-input-missing", CheckSeverity::Error,
         "A function named \"Convert X to Y\" needs an input flow named X, or a name below X in the vocabulary; "
         "without it there is nothing to convert.",
         "\"Convert Electrical Energy to Thermal Energy\" fed only with Human Energy.", FunctionalBasis, false},
        {"convert-output-missing", CheckSeverity::Error,
         "A function named \"Convert X to Y\" needs an output flow named Y, or a name below Y in the vocabulary; "
         "without it the converted flow goes nowhere.",
         "\"Convert Electrical Energy to Thermal Energy\" whose only output is Mechanical Energy.", FunctionalBasis,
         false},
        {"function-no-input", CheckSeverity::Warning,
         "Every function transforms what flows into it; a function without any input flow acts on nothing.",
         "A Store function that no flow enters.", Grammar, false},
        {"function-no-output", CheckSeverity::Warning,
         "Every function gives something on to the next one or to the surroundings; a function without any output "
         "flow is a dead end.",
         "A Guide function that no flow leaves.", Grammar, false},
        {"import-not-from-outside", CheckSeverity::Warning,
         "An Import brings a flow across the system's boundary, so at least one of its inputs should start outside "
         "the system (a free start).",
         "An Import fed only by the output of another function.", Grammar, false},
        {"export-not-to-outside", CheckSeverity::Warning,
         "An Export sends a flow out across the system's boundary, so at least one of its outputs should end "
         "outside the system (a free end).",
         "An Export whose only output enters another function.", Grammar, false},
        {"unnamed-function", CheckSeverity::Warning,
         "A function without a name says nothing about what it does.", "A box drawn and never named.",
         FunctionalBasis, false},
        {"unnamed-flow", CheckSeverity::Warning,
         "A flow without a name says nothing about what passes along it.", "An arrow drawn and never named.",
         FunctionalBasis, false},
        {"untyped-flow", CheckSeverity::Warning,
         "Every flow is material, energy or a signal; a flow of no kind cannot be checked or conserved.",
         "A flow named \"water\" whose kind was never set.", FunctionalBasis, false},
        {"name-not-in-vocabulary", CheckSeverity::Warning,
         "Names from the vocabulary let others read and compare models; a name outside it may be a typing slip "
         "or a word the vocabulary has under another name.",
         "A function named \"Heat\" where \"Convert Electrical Energy to Thermal Energy\" is meant.",
         FunctionalBasis, false},
        {"material-not-conserved", CheckSeverity::Warning,
         "Material that enters the system has to leave it or be stored: a material name that enters, never leaves "
         "under the same name and reaches no Store function has vanished.",
         "Water imported into a kettle model that no flow carries out and no Store holds.", Grammar, false},
        {"energy-not-conserved", CheckSeverity::Warning,
         "Energy that enters the system has to leave it or be stored; when energy enters while no energy flow "
         "leaves and none ends in a Store function, the model loses it.",
         "Electrical energy converted to heat that no flow carries out of the system.", Grammar, false},
        {"sense-without-signal-out", CheckSeverity::Warning,
         "Sensing turns something into information, so a function of the Sense branch should put out a signal.",
         "A Detect function whose only output is material.", SignalGrammar, false},
        {"indicate-without-signal-in", CheckSeverity::Warning,
         "Indicating shows information, so a function of the Indicate branch should take in a signal.",
         "A Display function fed only with electrical energy.", SignalGrammar, false},
        {"disconnected-parts", CheckSeverity::Info,
         "The functions of one product form one connected structure; a group that no flow joins to the rest may "
         "be a forgotten flow or a second model.",
         "Two chains of functions with no flow between them.", Grammar, false},
        {"black-box", CheckSeverity::Info,
         "The flows that cross the system's boundary, by kind and name, are the model seen as one black box; "
         "compare them with the overall function the model is meant to have.",
         "Inputs Material: Liquid Material; Energy: Electrical Energy. Outputs Material: Liquid Material.",
         FunctionalBasis, true},
    };
    return table;
}

// Finds a rule by its exact id: "black-box" gives its row, while "Black-Box" or an empty id gives
// null. Callers have to test the result before using it. The row belongs to the table and must not
// be deleted.
const CheckRule* ModelChecker::rule(const std::string& id)
{
    // With id a std::string, the comparison is by text and not by address. The first match wins,
    // so ids have to be unique: a second row with the same id could not be reached from here.
    for (const CheckRule& row : rules()) {
        if (id == row.id)
            return &row;
    }
    // Reached after all 18 rows have been compared without a match.
    return nullptr;
}

// Returns a string literal in lower case, which stays valid for the whole run and is not the
// caller's to free.
const char* severityName(CheckSeverity severity)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a severity is added.
    switch (severity) {
    case CheckSeverity::Error:
        return "error";
    case CheckSeverity::Warning:
        return "warning";
    // Info leaves the switch and takes the return below. That return also serves a value outside
    // the three enumerators, so the function ends with a valid string in each case.
    case CheckSeverity::Info:
        break;
    }
    return "info";
}

} // namespace libQuend
