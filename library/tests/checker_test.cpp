#include "modelreader.h"

#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/modelchecker.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

using namespace libQuend;

namespace {

std::unique_ptr<ReadModel> readFixture(const std::string& name)
{
    std::ifstream file(std::string(CHECK_FIXTURE_DIR) + "/" + name + ".velmora");
    std::stringstream text;
    text << file.rdbuf();
    auto model = std::make_unique<ReadModel>();
    std::string error;
    if (!file || !readDocument(text.str(), *model, &error))
        ADD_FAILURE() << "cannot read fixture " << name << ": " << error;
    return model;
}

std::vector<CheckFinding> findingsOf(const std::vector<CheckFinding>& findings, const std::string& rule)
{
    std::vector<CheckFinding> found;
    for (const CheckFinding& finding : findings) {
        if (rule == finding.rule->id)
            found.push_back(finding);
    }
    return found;
}

// Each rule's fixture: how often the rule fires there, and on which element first.
struct RuleCase
{
    const char* rule;
    std::size_t count;
    const char* firstElement;
};

const RuleCase ruleCases[] = {
    {"flow-unattached", 1, "flow 4 \"Liquid Material\""},
    {"flow-kind-mismatch", 1, "flow 2 \"Liquid Material\""},
    {"convert-input-missing", 1, "function 2 \"Convert Electrical Energy to Thermal Energy\""},
    {"convert-output-missing", 1, "function 2 \"Convert Electrical Energy to Thermal Energy\""},
    {"function-no-input", 1, "function 3 \"Supply\""},
    {"function-no-output", 1, "function 3 \"Store\""},
    {"import-not-from-outside", 1, "function 2 \"Import\""},
    {"export-not-to-outside", 1, "function 2 \"Export\""},
    {"unnamed-function", 1, "function 2"},
    {"unnamed-flow", 1, "flow 2"},
    {"untyped-flow", 1, "flow 2 \"Liquid Material\""},
    {"name-not-in-vocabulary", 2, "function 1 \"Bring In\""},
    {"material-not-conserved", 1, "flow 1 \"Liquid Material\""},
    {"energy-not-conserved", 1, "flow 4 \"Electrical Energy\""},
    {"sense-without-signal-out", 1, "function 3 \"Detect\""},
    {"indicate-without-signal-in", 1, "function 3 \"Display\""},
    {"disconnected-parts", 1, "function 3 \"Import\""},
    {"black-box", 1, ""},
};

class RuleFixture : public ::testing::TestWithParam<RuleCase>
{
};

} // namespace

TEST(ModelChecker, TableListsEachRuleOnceBySeverityWithItsTexts)
{
    std::set<std::string> ids;
    CheckSeverity previous = CheckSeverity::Error;
    for (const CheckRule& rule : ModelChecker::rules()) {
        EXPECT_TRUE(ids.insert(rule.id).second) << rule.id;
        EXPECT_GE(int(rule.severity), int(previous)) << rule.id << " is out of severity order";
        previous = rule.severity;
        EXPECT_NE(std::string(rule.reason), "") << rule.id;
        EXPECT_NE(std::string(rule.example), "") << rule.id;
        EXPECT_EQ(ModelChecker::rule(rule.id), &rule);
    }
    EXPECT_EQ(ids.size(), std::size(ruleCases)) << "every rule needs a fixture case";
    EXPECT_EQ(ModelChecker::rule("no-such-rule"), nullptr);
}

TEST_P(RuleFixture, FiresOnItsOwnFixtureAndOnNoOther)
{
    const RuleCase& wanted = GetParam();
    const CheckRule* rule = ModelChecker::rule(wanted.rule);
    ASSERT_NE(rule, nullptr);

    const auto own = readFixture(wanted.rule);
    const std::vector<CheckFinding> found = findingsOf(ModelChecker::check(*own), wanted.rule);
    ASSERT_EQ(found.size(), wanted.count);
    EXPECT_EQ(found.front().elementLabel(), wanted.firstElement);
    EXPECT_FALSE(found.front().message.empty());

    // A summary of the model is given for every model; only faults are kept to their fixture.
    if (rule->describesModel)
        return;
    std::vector<std::string> others{"clean"};
    for (const RuleCase& other : ruleCases)
        others.push_back(other.rule);
    for (const std::string& other : others) {
        if (other == wanted.rule)
            continue;
        const auto model = readFixture(other);
        EXPECT_TRUE(findingsOf(ModelChecker::check(*model), wanted.rule).empty()) << "fires on " << other;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleFixture, ::testing::ValuesIn(ruleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             std::string name = info.param.rule;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

TEST(ModelChecker, CleanModelGivesOnlyItsBlackBox)
{
    const auto model = readFixture("clean");
    const std::vector<CheckFinding> findings = ModelChecker::check(*model);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_STREQ(findings.front().rule->id, "black-box");
    EXPECT_EQ(findings.front().element, CheckElement::Model);
    EXPECT_EQ(findings.front().elementKey, 0u);
    EXPECT_EQ(findings.front().message,
              "inputs Material: Liquid Material, Particulate Material; Energy: Solar Energy; "
              "outputs Material: Liquid Material; Energy: Thermal Energy; Signal: Visual Signal");
}

TEST(ModelChecker, ElementsWithErrorsHoldOnlyTheFaultyElements)
{
    const auto model = readFixture("flow-kind-mismatch");
    const std::list<Flow*> list = model->getFlows();
    const std::vector<Flow*> flows(list.begin(), list.end());
    const auto marked = ModelChecker::elementsWithErrors(ModelChecker::check(*model));
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked.count(flows.at(1)->getKey()), 1u);

    // Warnings carry no mark.
    const auto warned = readFixture("function-no-input");
    EXPECT_TRUE(ModelChecker::elementsWithErrors(ModelChecker::check(*warned)).empty());
}

TEST(ModelChecker, ConversionIsReadFromTheNameInAnyLetterCase)
{
    struct Case
    {
        const char* name;
        bool inputMissing;
        bool outputMissing;
    };
    const Case cases[] = {
        {"Convert", false, false},
        {"convert electrical energy to thermal energy", false, true},
        {"Convert Energy to Thermal Energy", false, true},
        {"Convert Solar Energy to Energy", true, true},
        {"  Convert Chemical Energy  ", true, false},
        {"Converter", false, false},
    };
    for (const Case& c : cases) {
        FunctionalModel model(500, 500, nullptr);
        Function* convert = model.addFunction(Point(100, 100));
        convert->setFunctionality(c.name);
        Flow* in = model.addFlow(Energy, Point(20, 120), convert);
        in->setName("Electrical Energy");
        const std::vector<CheckFinding> findings = ModelChecker::check(model);
        EXPECT_EQ(findingsOf(findings, "convert-input-missing").size(), c.inputMissing ? 1u : 0u) << c.name;
        EXPECT_EQ(findingsOf(findings, "convert-output-missing").size(), c.outputMissing ? 1u : 0u) << c.name;
    }
}
