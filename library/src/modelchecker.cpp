/*
 * Checks a model against a table of rules and returns the findings. The constructor of Check first
 * copies names, kinds and links into two vectors of facts that refer to each other by index, so
 * the passes never touch the model itself. Each pass called by run() reads those facts and reports
 * through add(), which keeps one bucket per rule. The buckets are joined at the end, so findings
 * come out in the order of the rule table, whatever pass found them.
 */
#include "libQuend/modelchecker.h"

#include "libQuend/vocabulary.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace libQuend {

namespace {

// A fixed set of characters, so the result does not depend on the locale and a negative char needs
// no cast, as it would with std::isspace.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// What the passes need to know of one flow. Its position in m_flows is its index, and from and to
// are positions in m_functions.
struct FlowFacts
{
    std::uint64_t key;
    std::string name;   // blanks around dropped
    std::string folded; // as Vocabulary::find compares
    int vocabulary;     // index in the flow vocabulary, -1 for none
    FlowType kind;
    int from; // index of the function it leaves, -1 for a free start
    int to;   // index of the function it enters, -1 for a free end
};

// What the passes need to know of one function; inputs and outputs hold positions in m_flows, in
// the order the flows were listed.
struct FunctionFacts
{
    std::uint64_t key;
    std::string name;
    int vocabulary; // index in the function vocabulary, -1 for none
    std::vector<int> inputs;
    std::vector<int> outputs;
    // What a name "Convert X to Y" converts; both empty for any other name.
    std::string convertsFrom;
    std::string convertsTo;
};

// One check of one model: the facts gathered once, then one pass per rule.
class Check
{
public:
    explicit Check(const CheckInput& input);
    std::vector<CheckFinding> run();

private:
    void checkFlows();
    void checkFunctions();
    void checkConversion(std::size_t index, const FunctionFacts& function);
    void checkMaterial();
    void checkEnergy();
    void checkParts();
    void describeBoundary();

    void addFor(const char* rule, std::size_t function, std::string message);
    void addForFlow(const char* rule, std::size_t flow, std::string message);
    CheckFinding& add(const char* rule, std::string message);

    bool anyFlow(const std::vector<int>& flows, FlowType kind) const;
    // True when one of the flows carries the named flow: the name itself, or for a vocabulary
    // name, any name below it.
    bool carries(const std::vector<int>& flows, const std::string& name) const;
    bool isStore(int function) const;

    // The two vocabularies must stay declared above the indices below: members are initialised in
    // the order of declaration, and the indices are looked up through m_verbs.
    const Vocabulary& m_verbs = Vocabulary::functions();
    const Vocabulary& m_nouns = Vocabulary::flows();
    const int m_import = m_verbs.indexOf("Import");
    const int m_export = m_verbs.indexOf("Export");
    const int m_store = m_verbs.indexOf("Store");
    const int m_sense = m_verbs.indexOf("Sense");
    const int m_indicate = m_verbs.indexOf("Indicate");

    std::vector<FunctionFacts> m_functions;
    std::vector<FlowFacts> m_flows;
    // Findings by rule, in the table's order.
    std::vector<std::vector<CheckFinding>> m_found;
};

Check::Check(const CheckInput& input)
    : m_found(ModelChecker::rules().size())
{
    // Maps a function's address to its index. Functions have to be gathered before flows, since
    // the ends of a flow are turned into indices through this map.
    std::unordered_map<const void*, int> numbers;
    numbers.reserve(input.functions.size());
    m_functions.reserve(input.functions.size());
    for (const CheckInput::FunctionEntry& function : input.functions) {
        numbers.emplace(function.address, int(m_functions.size()));
        FunctionFacts facts{function.key, trimmed(function.name), -1, {}, {}, {}, {}};
        facts.vocabulary = m_verbs.find(facts.name);
        const std::string folded = Vocabulary::foldName(facts.name);
        static const std::string convert = "convert ";
        // The name is already trimmed, so a bare "Convert" has no blank after it and does not
        // match; it stays an ordinary name with nothing to convert.
        if (folded.compare(0, convert.size(), convert) == 0) {
            const std::string rest = facts.name.substr(convert.size());
            // Positions found in the folded name are used on the original one, which relies on
            // foldName keeping every character in its place. For "Convert Electrical Energy to
            // Heat" the prefix takes 8 characters and " to " is found at 25: the first 17
            // characters of rest give "Electrical Energy", and the text from 17 + 4 = 21 on gives
            // "Heat". The first " to " is the one that splits.
            const std::size_t to = folded.find(" to ", convert.size());
            if (to == std::string::npos) {
                facts.convertsFrom = trimmed(rest);
            } else {
                facts.convertsFrom = trimmed(rest.substr(0, to - convert.size()));
                facts.convertsTo = trimmed(rest.substr(to - convert.size() + 4));
            }
        }
        m_functions.push_back(std::move(facts));
    }

    m_flows.reserve(input.flows.size());
    // A flow's end on a function that is not in the model's list counts as free.
    const auto numberOf = [&](const void* function) {
        const auto found = function ? numbers.find(function) : numbers.end();
        return found == numbers.end() ? -1 : found->second;
    };
    for (const CheckInput::FlowEntry& flow : input.flows) {
        FlowFacts facts{flow.key, trimmed(flow.name), {}, -1, flow.kind, numberOf(flow.from), numberOf(flow.to)};
        facts.folded = Vocabulary::foldName(facts.name);
        facts.vocabulary = m_nouns.find(facts.name);
        // The position this flow will have once it is pushed below; the functions' lists store it
        // already.
        const int index = int(m_flows.size());
        if (facts.from >= 0)
            m_functions[std::size_t(facts.from)].outputs.push_back(index);
        if (facts.to >= 0)
            m_functions[std::size_t(facts.to)].inputs.push_back(index);
        m_flows.push_back(std::move(facts));
    }
}

std::vector<CheckFinding> Check::run()
{
    // Functions are checked before flows, so under a rule that both use, such as
    // name-not-in-vocabulary, the functions come first.
    checkFunctions();
    checkFlows();
    checkMaterial();
    checkEnergy();
    checkParts();
    describeBoundary();

    std::size_t total = 0;
    for (const std::vector<CheckFinding>& ofRule : m_found)
        total += ofRule.size();
    std::vector<CheckFinding> findings;
    findings.reserve(total);
    // The findings are moved out of the buckets, so a Check object is good for a single run.
    for (std::vector<CheckFinding>& ofRule : m_found)
        std::move(ofRule.begin(), ofRule.end(), std::back_inserter(findings));
    return findings;
}

// Files a finding under its rule, using the row's offset in the rule table as the bucket number.
// The rule name must therefore be one that the table holds. The returned reference lasts only
// until the next finding of the same rule, which may make the bucket reallocate.
CheckFinding& Check::add(const char* rule, std::string message)
{
    const CheckRule* row = ModelChecker::rule(rule);
    std::vector<CheckFinding>& bucket = m_found[std::size_t(row - ModelChecker::rules().data())];
    bucket.emplace_back();
    bucket.back().rule = row;
    bucket.back().message = std::move(message);
    return bucket.back();
}

void Check::addFor(const char* rule, std::size_t function, std::string message)
{
    CheckFinding& finding = add(rule, std::move(message));
    finding.element = CheckElement::Function;
    finding.elementKey = m_functions[function].key;
    // Numbers shown to the user count from one, while indices count from zero: index 0 becomes
    // function 1.
    finding.elementNumber = int(function) + 1;
    finding.elementName = m_functions[function].name;
}

void Check::addForFlow(const char* rule, std::size_t flow, std::string message)
{
    CheckFinding& finding = add(rule, std::move(message));
    finding.element = CheckElement::Flow;
    finding.elementKey = m_flows[flow].key;
    finding.elementNumber = int(flow) + 1;
    finding.elementName = m_flows[flow].name;
}

bool Check::anyFlow(const std::vector<int>& flows, FlowType kind) const
{
    return std::any_of(flows.begin(), flows.end(), [&](int flow) { return m_flows[std::size_t(flow)].kind == kind; });
}

bool Check::carries(const std::vector<int>& flows, const std::string& name) const
{
    // A name the flow vocabulary knows is matched by its place in the hierarchy, so a more
    // specific flow satisfies it. Any other name has to equal the flow's name after folding. With
    // no flows at all the answer is false.
    const int entry = m_nouns.find(name);
    const std::string folded = Vocabulary::foldName(name);
    return std::any_of(flows.begin(), flows.end(), [&](int index) {
        const FlowFacts& flow = m_flows[std::size_t(index)];
        return entry >= 0 ? m_nouns.isWithin(flow.vocabulary, entry) : flow.folded == folded;
    });
}

bool Check::isStore(int function) const
{
    // A negative index stands for a free end and is no store; the test also keeps it from being
    // used as a subscript.
    return function >= 0 && m_verbs.isWithin(m_functions[std::size_t(function)].vocabulary, m_store);
}

void Check::checkFlows()
{
    for (std::size_t i = 0; i < m_flows.size(); ++i) {
        const FlowFacts& flow = m_flows[i];
        if (flow.from < 0 && flow.to < 0)
            addForFlow("flow-unattached", i, "both ends of the flow are free");
        // An untyped flow contradicts no name, so it is left to the untyped-flow rule below. The
        // findings of this loop do not exclude each other: one flow may collect several.
        if (flow.vocabulary >= 0 && flow.kind != Untyped && flow.kind != m_nouns.at(flow.vocabulary).kind) {
            const FlowType named = m_nouns.at(flow.vocabulary).kind;
            addForFlow("flow-kind-mismatch", i,
                       quoted(flow.name) + " is a name of kind " + convertFlowTypeToString(named)
                           + ", but the flow's kind is " + convertFlowTypeToString(flow.kind));
        }
        if (flow.name.empty())
            addForFlow("unnamed-flow", i, "the flow has no name");
        if (flow.kind == Untyped)
            addForFlow("untyped-flow", i, "the flow has no kind");
        // An empty name has been reported as unnamed-flow already and is not reported a second
        // time here.
        if (!flow.name.empty() && flow.vocabulary < 0)
            addForFlow("name-not-in-vocabulary", i, quoted(flow.name) + " is not a name of the flow vocabulary");
    }
}

// A name that is no conversion has both parts empty and passes without a finding; "Convert X"
// without a target has only its input checked.
void Check::checkConversion(std::size_t index, const FunctionFacts& function)
{
    if (!function.convertsFrom.empty() && !carries(function.inputs, function.convertsFrom))
        addFor("convert-input-missing", index, "no input flow carries " + function.convertsFrom);
    if (!function.convertsTo.empty() && !carries(function.outputs, function.convertsTo))
        addFor("convert-output-missing", index, "no output flow carries " + function.convertsTo);
}

void Check::checkFunctions()
{
    for (std::size_t i = 0; i < m_functions.size(); ++i) {
        const FunctionFacts& function = m_functions[i];
        const int entry = function.vocabulary;
        checkConversion(i, function);
        if (function.inputs.empty())
            addFor("function-no-input", i, "no flow enters the function");
        if (function.outputs.empty())
            addFor("function-no-output", i, "no flow leaves the function");
        // A free start is what counts as outside the system. none_of is true for an empty list, so
        // an Import function without inputs gets this finding as well as function-no-input; Export
        // works the same way with its outputs.
        if (m_verbs.isWithin(entry, m_import)
            && std::none_of(function.inputs.begin(), function.inputs.end(),
                            [&](int flow) { return m_flows[std::size_t(flow)].from < 0; }))
            addFor("import-not-from-outside", i, "no input of the function starts outside the system");
        if (m_verbs.isWithin(entry, m_export)
            && std::none_of(function.outputs.begin(), function.outputs.end(),
                            [&](int flow) { return m_flows[std::size_t(flow)].to < 0; }))
            addFor("export-not-to-outside", i, "no output of the function ends outside the system");
        if (function.name.empty())
            addFor("unnamed-function", i, "the function has no name");
        // "Convert X to Y" is the vocabulary's own way to say what a conversion does.
        const bool namedConversion = !function.convertsFrom.empty() && m_nouns.find(function.convertsFrom) >= 0
            && (function.convertsTo.empty() || m_nouns.find(function.convertsTo) >= 0);
        // A conversion escapes this finding only if its source, and its target when it has one,
        // are in the flow vocabulary; otherwise the whole name is reported.
        if (!function.name.empty() && entry < 0 && !namedConversion)
            addFor("name-not-in-vocabulary", i, quoted(function.name) + " is not a name of the function vocabulary");
        // anyFlow is false for an empty list, so a Sense function without outputs is reported here
        // too, as is an Indicate function without inputs below.
        if (m_verbs.isWithin(entry, m_sense) && !anyFlow(function.outputs, Signal))
            addFor("sense-without-signal-out", i, "no output of the function is a signal");
        if (m_verbs.isWithin(entry, m_indicate) && !anyFlow(function.inputs, Signal))
            addFor("indicate-without-signal-in", i, "no input of the function is a signal");
    }
}

// Reports each material name that enters the system, never leaves it under the same name and
// reaches no store. Chains to a store go by kind, not by name: if Water enters a function that
// passes Mud on to a Store function, and both are material, Water counts as stored.
void Check::checkMaterial()
{
    // Functions from which some chain of material flows reaches a Store function.
    std::vector<char> reachesStore(m_functions.size(), 0);
    std::vector<int> pending;
    for (std::size_t i = 0; i < m_functions.size(); ++i) {
        if (isStore(int(i))) {
            reachesStore[i] = 1;
            pending.push_back(int(i));
        }
    }
    // Walks backwards from the stores along material flows. A function is marked before it is
    // pushed, so it enters the list once at most and loops in the model cannot keep the walk
    // going.
    while (!pending.empty()) {
        const int function = pending.back();
        pending.pop_back();
        for (int input : m_functions[std::size_t(function)].inputs) {
            const FlowFacts& flow = m_flows[std::size_t(input)];
            if (flow.kind == Material && flow.from >= 0 && !reachesStore[std::size_t(flow.from)]) {
                reachesStore[std::size_t(flow.from)] = 1;
                pending.push_back(flow.from);
            }
        }
    }

    std::unordered_set<std::string> leaving;
    // Only a flow that starts at a function and ends free counts as leaving; one with both ends
    // free says nothing about the system.
    for (const FlowFacts& flow : m_flows) {
        if (flow.kind == Material && flow.from >= 0 && flow.to < 0)
            leaving.insert(flow.folded);
    }
    // One finding per name, about the first flow that brings it in.
    std::unordered_map<std::string, std::size_t> entering;
    std::vector<std::string> order;
    std::unordered_map<std::string, bool> stored;
    for (std::size_t i = 0; i < m_flows.size(); ++i) {
        const FlowFacts& flow = m_flows[i];
        // Unnamed flows are passed over because there is no name to match against what leaves.
        if (flow.kind != Material || flow.from >= 0 || flow.to < 0 || flow.name.empty() || leaving.count(flow.folded))
            continue;
        // emplace keeps the first flow of a name, and order remembers when each name was first
        // seen, since walking an unordered_map would give no dependable order of findings.
        if (entering.emplace(flow.folded, i).second)
            order.push_back(flow.folded);
        // One stored flow is enough for its name: if two Water flows enter and just one reaches a
        // store, Water is not reported. A name seen for the first time starts as false.
        stored[flow.folded] = stored[flow.folded] || reachesStore[std::size_t(flow.to)];
    }
    for (const std::string& name : order) {
        if (stored[name])
            continue;
        const std::size_t flow = entering[name];
        addForFlow("material-not-conserved", flow,
                   m_flows[flow].name + " enters the system but never leaves it and reaches no Store function");
    }
}

// Looser than the material rule, as names play no part: a single energy flow that leaves, or ends
// in a store, settles the matter for the whole model. The report has to wait until the loop is
// over because a later flow may still do so.
void Check::checkEnergy()
{
    int firstEntering = -1;
    for (std::size_t i = 0; i < m_flows.size(); ++i) {
        const FlowFacts& flow = m_flows[i];
        if (flow.kind != Energy)
            continue;
        if (flow.from >= 0 && flow.to < 0)
            return; // some energy leaves
        // The start does not matter here, so energy that comes from outside straight into a Store
        // function counts as stored.
        if (flow.to >= 0 && isStore(flow.to))
            return; // some energy is stored
        if (flow.from < 0 && flow.to >= 0 && firstEntering < 0)
            firstEntering = int(i);
    }
    if (firstEntering >= 0) {
        const std::string& name = m_flows[std::size_t(firstEntering)].name;
        addForFlow("energy-not-conserved", std::size_t(firstEntering),
                   "energy enters the system" + (name.empty() ? std::string() : " (" + name + ")")
                       + " but no energy flow leaves it and none ends in a Store function");
    }
}

// Finds groups of functions that no flow joins, by merging the two ends of each flow in a parent
// table. Direction is ignored, and a flow with a free end joins nothing. The largest group is
// taken as the main one and every other group gets one finding, placed on its first function.
void Check::checkParts()
{
    if (m_functions.size() < 2)
        return;
    std::vector<int> parent(m_functions.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int function) {
        while (parent[std::size_t(function)] != function) {
            // Pointing each visited entry at its grandparent shortens the chain, so later lookups
            // take fewer steps.
            parent[std::size_t(function)] = parent[std::size_t(parent[std::size_t(function)])];
            function = parent[std::size_t(function)];
        }
        return function;
    };
    for (const FlowFacts& flow : m_flows) {
        if (flow.from >= 0 && flow.to >= 0)
            parent[std::size_t(root(flow.from))] = root(flow.to);
    }

    // Groups in the order of their first function, with their sizes.
    std::unordered_map<int, std::size_t> groupOfRoot;
    std::vector<std::size_t> first;
    std::vector<std::size_t> size;
    for (std::size_t i = 0; i < m_functions.size(); ++i) {
        // The candidate number is used only if the root is new; otherwise emplace leaves the map
        // alone and returns the group already stored. Either way the count below goes to the right
        // group.
        const auto found = groupOfRoot.emplace(root(int(i)), first.size());
        if (found.second) {
            first.push_back(i);
            size.push_back(0);
        }
        ++size[found.first->second];
    }
    if (first.size() < 2)
        return;
    // max_element returns the first of equal sizes, so a tie goes to the group that starts
    // earliest. With five functions where 1-2 and 3-4 are joined and 5 stands alone, the sizes are
    // 2, 2 and 1: the first group is the main one, and functions 3 and 5 get the findings.
    const std::size_t main = std::size_t(std::max_element(size.begin(), size.end()) - size.begin());
    for (std::size_t group = 0; group < first.size(); ++group) {
        if (group == main)
            continue;
        addFor("disconnected-parts", first[group],
               "a group of " + std::to_string(size[group]) + (size[group] == 1 ? " function" : " functions")
                   + " starting here is not joined to the largest group of " + std::to_string(size[main])
                   + " functions (" + std::to_string(first.size()) + " groups in all)");
    }
}

// Sums up what crosses the system's boundary in one finding about the model as a whole, for
// example "inputs Material: Water; Energy: Heat; outputs none".
void Check::describeBoundary()
{
    // Kinds in a fixed order, names in the order they first appear.
    const FlowType kinds[] = {Material, Energy, Signal, Untyped};
    const auto describe = [&](bool inputs) {
        std::string text;
        std::unordered_set<std::string> seen;
        for (FlowType kind : kinds) {
            std::string names;
            for (const FlowFacts& flow : m_flows) {
                // Exactly one end must be free, so a flow with both ends free appears on neither
                // side.
                const bool crosses = inputs ? flow.from < 0 && flow.to >= 0 : flow.from >= 0 && flow.to < 0;
                // Untyped also takes in values outside the named kinds, so a flow with such a kind
                // is still listed, under "no kind".
                const bool ofKind = kind == Untyped ? flow.kind != Material && flow.kind != Energy && flow.kind != Signal
                                                    : flow.kind == kind;
                if (!crosses || !ofKind)
                    continue;
                // The kind is part of the key, so one name may show up under two kinds. Within a
                // kind, names that fold alike appear once, in their first spelling, and unnamed
                // flows share one entry.
                const std::string key = convertFlowTypeToString(kind) + ":" + flow.folded;
                if (!seen.insert(key).second)
                    continue;
                names += (names.empty() ? "" : ", ") + (flow.name.empty() ? std::string("(unnamed)") : flow.name);
            }
            if (!names.empty())
                text += (text.empty() ? "" : "; ") + (kind == Untyped ? std::string("no kind") : convertFlowTypeToString(kind))
                    + ": " + names;
        }
        return text.empty() ? std::string("none") : text;
    };
    const std::string inputs = describe(true);
    const std::string outputs = describe(false);
    // A flow called "none" cannot be mistaken for an empty side, because listed names always
    // follow their kind and a colon.
    if (inputs == "none" && outputs == "none")
        return;
    add("black-box", "inputs " + inputs + "; outputs " + outputs);
}

} // namespace

// Gives a label such as flow 3 "Water", without the quoted part if the element has no name, and an
// empty string for a finding about the whole model.
std::string CheckFinding::elementLabel() const
{
    if (element == CheckElement::Model)
        return std::string();
    std::string label = std::string(element == CheckElement::Function ? "function " : "flow ") + std::to_string(elementNumber);
    if (!elementName.empty())
        label += " " + quoted(elementName);
    return label;
}

std::vector<CheckFinding> ModelChecker::check(const FunctionalModel& model)
{
    return check(CheckInput::of(model));
}

std::vector<CheckFinding> ModelChecker::check(const CheckInput& input)
{
    return Check(input).run();
}

// Collects the keys of functions and flows with at least one finding of severity Error. Both kinds
// of element share the one set, so their keys must not coincide, and the rule pointer of each
// finding must be set, as add() does.
std::unordered_set<std::uint64_t> ModelChecker::elementsWithErrors(const std::vector<CheckFinding>& findings)
{
    std::unordered_set<std::uint64_t> elements;
    for (const CheckFinding& finding : findings) {
        if (finding.rule->severity == CheckSeverity::Error && finding.element != CheckElement::Model)
            elements.insert(finding.elementKey);
    }
    return elements;
}

} // namespace libQuend
