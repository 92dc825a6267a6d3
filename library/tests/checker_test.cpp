/*
 * Tests the rule table of ModelChecker and the two rules that read a conversion from a function's
 * name. The table test looks at order, uniqueness and look-up by id, while the conversion test
 * runs a list of names against small models and filters the findings by rule.
 */
#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/modelchecker.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace libQuend;

namespace {

// Comparing through std::string compares the characters of the id and not its address.
std::vector<CheckFinding> findingsOf(const std::vector<CheckFinding>& findings, const std::string& rule)
{
    std::vector<CheckFinding> found;
    for (const CheckFinding& finding : findings) {
        if (rule == finding.rule->id)
            found.push_back(finding);
    }
    return found;
}

} // namespace

TEST(ModelChecker, TableListsEachRuleOnceBySeverityWithItsTexts)
{
    std::set<std::string> ids;
    CheckSeverity previous = CheckSeverity::Error;
    for (const CheckRule& rule : ModelChecker::rules()) {
        // The insertion reports false when the id is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(ids.insert(rule.id).second) << rule.id;
        EXPECT_GE(int(rule.severity), int(previous)) << rule.id << " is out of severity order";
        previous = rule.severity;
        EXPECT_NE(std::string(rule.reason), "") << rule.id;
        EXPECT_NE(std::string(rule.example), "") << rule.id;
        // Compares addresses, so the look-up has to return the element of the table itself and not
        // a copy.
        EXPECT_EQ(ModelChecker::rule(rule.id), &rule);
    }
    EXPECT_EQ(ModelChecker::rule("no-such-rule"), nullptr);
}

// Each model has one input, Electrical Energy, and no output, so a name that states a target
// should lack its output. Bare Convert states neither side, and Converter must not be taken for
// the verb.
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
        // A new model for each name keeps the findings of one case out of the next.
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
