/*
 * Pins how flow types, XML references, floats and text boxes are turned into text or read from it.
 * Tables of input and expected output drive the first two tests, random bit patterns the float
 * test. Malformed input is covered too: it gives a default or stays as it was.
 */
#include <libQuend/flowtype.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/textbox.h>
#include <libQuend/xml.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

using namespace libQuend;

TEST(FlowTypeText, NamesInAnyCaseAndDecimalNumbers)
{
    struct Case { const char* text; int type; };
    // Text that is neither a kind's name nor wholly an int gives 0: "12abc" has a tail, and
    // 99999999999 is beyond a 32-bit int.
    const Case cases[] = {
        {"Untyped", 0}, {"material", 1}, {"ENERGY", 2}, {"SiGnAl", 3}, {" Energy ", 2},
        {"4", 4}, {"17", 17}, {"0", 0}, {"-3", -3}, {"+5", 5},
        {"", 0}, {"Energetic", 0}, {"3.5", 0}, {"12abc", 0}, {"99999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertStringToFlowType(c.text), c.type) << '"' << c.text << '"';
    for (int type : {0, 1, 2, 3, 4, 5, 42, -1})
        EXPECT_EQ(convertStringToFlowType(convertFlowTypeToString(static_cast<FlowType>(type))), type);
    EXPECT_EQ(convertFlowTypeToString(Energy), "Energy");
    EXPECT_EQ(convertFlowTypeToString(static_cast<FlowType>(9)), "9");
}

TEST(XmlReferences, ReplacesKnownReferencesAndKeepsTheRest)
{
    struct Case { const char* in; const char* out; };
    // "&#233;" becomes its two UTF-8 bytes. D800 is a surrogate, not a character, so that
    // reference stays. "&amp;amp;" shrinks to "&amp;" and no further, because replaced text is not
    // read again.
    const Case cases[] = {
        {"plain", "plain"},
        {"a &amp; b", "a & b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#233;", "\xC3\xA9"},
        {"&unknown; & lonely &", "&unknown; & lonely &"},
        {"&#xD800;", "&#xD800;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&amp;amp;", "&amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Xml::replaceXMLReferences(c.in), c.out) << c.in;
}

TEST(XmlFloats, EveryFiniteFloatReadsBackExactly)
{
    // The fixed seed repeats the same bit patterns on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        // Random bits also form infinities and NaN, which are outside the round trip.
        if (!std::isfinite(f))
            continue;
        const std::string text = Xml::formatFloat(f);
        float back = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc()) << text;
        EXPECT_EQ(back, f) << text;
    }
    EXPECT_EQ(Xml::formatFloat(120.0f), "120");
    EXPECT_EQ(Xml::formatFloat(35.5f), "35.5");
    EXPECT_EQ(Xml::formatFloat(std::nanf("")), "0");
}

TEST(TextBoxElement, OneLineWithItsHtmlAsCdata)
{
    FunctionalModel model(500, 500, nullptr);
    TextBox box(&model);
    box.setHtmlText("<i>Text</i>");
    EXPECT_EQ(box.writeXml(1, 120, 35.5f), "    <textbox x=\"120\" y=\"35.5\"><![CDATA[<i>Text</i>]]></textbox>\n");
    // This text holds the CDATA end mark, so it must be split after "]]": the first section ends
    // with those brackets and the second starts with ">".
    box.setHtmlText("a]]>b");
    EXPECT_EQ(box.writeXml(0, 0, 0), "<textbox x=\"0\" y=\"0\"><![CDATA[a]]]]><![CDATA[>b]]></textbox>\n");
}
