/*
 * Checks the flow and function vocabularies: their sizes, the kind stored with an entry, name
 * lookup and the tree relation between entries. Positions from indexOf() feed at() and isWithin(),
 * and -1 stands for a name not found. The expected sizes are fixed numbers, so adding or removing
 * an entry means changing them here too.
 */
#include <libQuend/vocabulary.h>

#include <gtest/gtest.h>

#include <string>

using libQuend::Vocabulary;

namespace {

// Word that a flow name must contain for its kind. Other kinds, Untyped among them, give "?", so
// such an entry fails the test unless its name has a question mark.
const char* kindWord(libQuend::FlowType kind)
{
    switch (kind) {
    case libQuend::Material:
        return "Material";
    case libQuend::Energy:
        return "Energy";
    case libQuend::Signal:
        return "Signal";
    default:
        return "?";
    }
}

} // namespace

TEST(Vocabulary, EveryFlowNameCarriesTheWordOfItsKind)
{
    const Vocabulary& flows = Vocabulary::flows();
    ASSERT_EQ(flows.size(), 45);
    for (const libQuend::VocabularyEntry& entry : flows.entries())
        EXPECT_NE(entry.name.find(kindWord(entry.kind)), std::string::npos) << entry.name;
    EXPECT_EQ(flows.at(flows.indexOf("Solar Energy")).kind, libQuend::Energy);
    EXPECT_EQ(flows.at(flows.indexOf("Signal")).kind, libQuend::Signal);
}

TEST(Vocabulary, FunctionNamesHaveNoKind)
{
    const Vocabulary& functions = Vocabulary::functions();
    ASSERT_EQ(functions.size(), 52);
    for (const libQuend::VocabularyEntry& entry : functions.entries())
        EXPECT_EQ(entry.kind, libQuend::Untyped) << entry.name;
}

TEST(Vocabulary, FindIgnoresBlanksAroundAndLetterCase)
{
    const Vocabulary& flows = Vocabulary::flows();
    const int thermal = flows.indexOf("Thermal Energy");
    ASSERT_GE(thermal, 0);
    EXPECT_EQ(flows.find("  thermal ENERGY\t"), thermal);
    // The conversion field stores a name with its indent.
    EXPECT_EQ(flows.find(" Thermal Energy"), thermal);
    // indexOf() is exact, so a lower-case spelling that find() accepts gives -1.
    EXPECT_EQ(flows.indexOf("thermal energy"), -1);
    // Blanks are dropped at the ends only: two inside the name do not match one.
    EXPECT_EQ(flows.find("Thermal  Energy"), -1);
    EXPECT_EQ(flows.find(""), -1);
}

TEST(Vocabulary, IsWithinFollowsTheTreeDownwardOnly)
{
    const Vocabulary& flows = Vocabulary::flows();
    const int energy = flows.indexOf("Energy");
    const int electromagnetic = flows.indexOf("Electromagnetic Energy");
    const int solar = flows.indexOf("Solar Energy");
    EXPECT_TRUE(flows.isWithin(solar, electromagnetic));
    EXPECT_TRUE(flows.isWithin(solar, energy));
    // An entry counts as within itself.
    EXPECT_TRUE(flows.isWithin(solar, solar));
    EXPECT_FALSE(flows.isWithin(electromagnetic, solar));
    EXPECT_FALSE(flows.isWithin(solar, flows.indexOf("Thermal Energy")));
    // -1 on either side gives false, so the result of a failed lookup needs no test first.
    EXPECT_FALSE(flows.isWithin(solar, -1));
    EXPECT_FALSE(flows.isWithin(-1, energy));
}
