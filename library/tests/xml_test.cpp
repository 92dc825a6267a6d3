#include "modelreader.h"

#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/textbox.h>
#include <libQuend/xml.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <charconv>
#include <cstring>
#include <random>

using namespace libQuend;

TEST(FlowTypeText, NamesInAnyCaseAndDecimalNumbers)
{
    struct Case { const char* text; int type; };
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
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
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
    ReadModel model;
    TextBox box(&model);
    box.setHtmlText("<i>Text</i>");
    EXPECT_EQ(box.writeXml(1, 120, 35.5f), "    <textbox x=\"120\" y=\"35.5\"><![CDATA[<i>Text</i>]]></textbox>\n");
    box.setHtmlText("a]]>b");
    EXPECT_EQ(box.writeXml(0, 0, 0), "<textbox x=\"0\" y=\"0\"><![CDATA[a]]]]><![CDATA[>b]]></textbox>\n");
}

namespace {

// Texts made of the pieces that break naive writers.
std::string randomText(std::mt19937& rng)
{
    static const char* pieces[] = {"a", "Z", " ", "&", "<", ">", "\"", "'", "\n", "\t", "\r", "]]>", "]]",
                                   "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "&amp;", "&#10;", "&lt;",
                                   ":", "--", "<![CDATA[", "\\", "%s", "0"};
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string text;
    for (int n = length(rng); n > 0; --n)
        text += pieces[pick(rng)];
    return text;
}

float randomFloat(std::mt19937& rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

ReadModel* buildRandomModel(std::mt19937& rng)
{
    auto* model = new ReadModel;
    model->resizeModel(randomFloat(rng, 100, 5000), randomFloat(rng, 100, 5000));
    std::vector<Function*> functions;
    const int count = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < count; ++i) {
        // One function per 300 x 200 cell, placed anywhere in its cell's first half.
        Function* f = model->addFunction(Point(300.0f * i + randomFloat(rng, 0, 100), randomFloat(rng, 0, 100)));
        if (!f) {
            ADD_FAILURE() << "function " << i << " refused";
            continue;
        }
        f->setFunctionality(randomText(rng));
        model->resizeFunction(f, std::uniform_int_distribution<unsigned>(20, 150)(rng), std::uniform_int_distribution<unsigned>(20, 90)(rng));
        f->setAttribute("note:string", randomText(rng));
        f->setAttribute("weight:double", randomText(rng));
        functions.push_back(f);
    }
    if (functions.empty())
        return model;
    std::uniform_int_distribution<std::size_t> which(0, functions.size() - 1);
    for (int i = 0; i < 2 * count; ++i) {
        Function* a = std::bernoulli_distribution(0.8)(rng) ? functions[which(rng)] : nullptr;
        Function* b = std::bernoulli_distribution(0.8)(rng) ? functions[which(rng)] : nullptr;
        if (a && a == b)
            continue;
        std::vector<Point> points;
        for (int n = std::uniform_int_distribution<int>(2, 6)(rng); n > 0; --n)
            points.emplace_back(randomFloat(rng, -50, 3000), randomFloat(rng, -50, 800));
        auto* flow = new Flow(model, static_cast<FlowType>(std::uniform_int_distribution<int>(0, 6)(rng)), a, b, points);
        model->addFlow(flow);
        flow->setManualAdjust(std::bernoulli_distribution(0.5)(rng));
        flow->setName(randomText(rng));
        flow->setDescription(randomText(rng));
        flow->setDisplayText(std::bernoulli_distribution(0.5)(rng));
        flow->setTextMovable(std::bernoulli_distribution(0.5)(rng));
        flow->setTextPosition(Point(randomFloat(rng, 0, 900), randomFloat(rng, 0, 900)));
        flow->setAttribute("colour:string", randomText(rng));
        if (b && std::bernoulli_distribution(0.5)(rng))
            b->setPrimaryInputFlow(flow);
    }
    for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i) {
        auto* box = new TextBox(model);
        box->setHtmlText(randomText(rng));
        box->setPosition(Point(std::round(randomFloat(rng, 0, 900)), std::round(randomFloat(rng, 0, 900))));
        model->addTextBox(box);
    }
    return model;
}

void expectSameModel(const ReadModel& a, const ReadModel& b)
{
    // The workspace comes back widened to hold everything in it.
    EXPECT_EQ(std::max(a.getWidth(), float(a.calcMinWidth())), b.getWidth());
    EXPECT_EQ(std::max(a.getHeight(), float(a.calcMinHeight())), b.getHeight());
    const auto fa = a.getFunctions(), fb = b.getFunctions();
    ASSERT_EQ(fa.size(), fb.size());
    for (auto i = fa.begin(), j = fb.begin(); i != fa.end(); ++i, ++j) {
        EXPECT_EQ((*i)->getPosition(), (*j)->getPosition());
        EXPECT_EQ((*i)->getWidth(), (*j)->getWidth());
        EXPECT_EQ((*i)->getHeight(), (*j)->getHeight());
        EXPECT_EQ((*i)->getFunctionality(), (*j)->getFunctionality());
        EXPECT_EQ((*i)->getAttributes(), (*j)->getAttributes());
        EXPECT_EQ((*i)->getPrimaryInputFlow() == nullptr, (*j)->getPrimaryInputFlow() == nullptr);
        if ((*i)->getPrimaryInputFlow() && (*j)->getPrimaryInputFlow()) {
            EXPECT_EQ((*i)->getPrimaryInputFlow()->getName(), (*j)->getPrimaryInputFlow()->getName());
        }
    }
    const auto la = a.getFlows(), lb = b.getFlows();
    ASSERT_EQ(la.size(), lb.size());
    for (auto i = la.begin(), j = lb.begin(); i != la.end(); ++i, ++j) {
        EXPECT_EQ((*i)->getType(), (*j)->getType());
        EXPECT_EQ((*i)->getName(), (*j)->getName());
        EXPECT_EQ((*i)->getDescription(), (*j)->getDescription());
        EXPECT_EQ((*i)->getManualAdjust(), (*j)->getManualAdjust());
        EXPECT_EQ((*i)->getDisplayText(), (*j)->getDisplayText());
        EXPECT_EQ((*i)->getTextMovable(), (*j)->getTextMovable());
        if ((*i)->getTextMovable()) {
            EXPECT_EQ((*i)->getTextPosition(), (*j)->getTextPosition());
        }
        EXPECT_EQ((*i)->getAttributes(), (*j)->getAttributes());
        EXPECT_EQ((*i)->getPoints().size(), (*j)->getPoints().size());
        EXPECT_EQ((*i)->getStartPoint(), (*j)->getStartPoint());
        EXPECT_EQ((*i)->getEndPoint(), (*j)->getEndPoint());
        EXPECT_EQ((*i)->getPreviousFunction() == nullptr, (*j)->getPreviousFunction() == nullptr);
        EXPECT_EQ((*i)->getNextFunction() == nullptr, (*j)->getNextFunction() == nullptr);
    }
    const auto ta = a.getTextBoxes(), tb = b.getTextBoxes();
    ASSERT_EQ(ta.size(), tb.size());
    for (auto i = ta.begin(), j = tb.begin(); i != ta.end(); ++i, ++j) {
        EXPECT_EQ((*i)->getHtmlText(), (*j)->getHtmlText());
        EXPECT_EQ((*i)->getPosition(), (*j)->getPosition());
    }
}

std::string document(const FunctionalModel& model)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE velmora>\n<velmora version=\"5\">\n"
        + model.outputToXml(1) + "</velmora>\n";
}

} // namespace

TEST(ModelBody, RandomModelsReadBackUnchangedAndWriteAgainIdentically)
{
    std::mt19937 rng(20261213);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<ReadModel> original(buildRandomModel(rng));
        const std::string first = document(*original);
        ReadModel copy;
        std::string error;
        ASSERT_TRUE(readDocument(first, copy, &error)) << error << "\n" << first;
        expectSameModel(*original, copy);
        EXPECT_EQ(document(copy), first);
    }
}

TEST(ModelBody, WhateverACallerStoredTheOutputIsWellFormed)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string junk;
        for (int n = 0; n < 40; ++n)
            junk += static_cast<char>(byte(rng));
        ReadModel model;
        Function* f = model.addFunction(Point(0, 0));
        f->setFunctionality(junk);
        f->setAttribute(junk, junk);
        f->setAttribute("x", "not a position");
        f->setAttribute("ok:string", junk);
        Flow* flow = model.addFlow(Energy, f, Point(300, 300));
        flow->setName(junk);
        flow->setDescription(junk);
        auto* box = new TextBox(&model);
        box->setHtmlText(junk);
        model.addTextBox(box);

        ReadModel copy;
        std::string error;
        ASSERT_TRUE(readDocument(document(model), copy, &error)) << error;
        ASSERT_EQ(copy.getFunctions().size(), 1u);
        const Function* back = copy.getFunctions().front();
        EXPECT_EQ(back->getPosition(), Point(0, 0)) << "a stored attribute named x must not move the box";
        EXPECT_EQ(back->getAttributes().count("ok:string"), 1u);
    }
}

TEST(ModelBody, FlowEndsFindTheirFunctionEvenInsideACoveringBox)
{
    ReadModel model;
    Function* small = model.addFunction(Point(100, 100));
    auto* big = new Function(&model);
    big->setPosition(Point(50, 50));
    model.addFunction(big);
    model.resizeFunction(big, 300, 200);
    Flow* flow = model.addFlow(Energy, big, Point(600, 100));
    model.addFlow(Energy, small, Point(600, 300));

    ReadModel copy;
    ASSERT_TRUE(readDocument(document(model), copy, nullptr));
    ASSERT_EQ(copy.getFlows().size(), 2u);
    const Function* bigCopy = copy.getFunctions().back();
    EXPECT_EQ(copy.getFlows().front()->getPreviousFunction(), bigCopy);
    EXPECT_EQ(copy.getFlows().front()->getStartPoint(), flow->getStartPoint());
}

TEST(ModelBody, ABoxGrownPastTheWorkspaceSavesAWorkspaceThatHoldsIt)
{
    // A box fitted to its label may reach past the workspace; the reader would widen it, so a
    // file read and saved again would differ from the first save.
    ReadModel model;
    model.resizeModel(500, 300);
    Function* f = model.addFunction(Point(450, 250));
    model.resizeFunction(f, 120, 70);
    const std::string first = document(model);
    EXPECT_NE(first.find("<functionmodel width=\"570\" height=\"320\">"), std::string::npos) << first;

    ReadModel copy;
    ASSERT_TRUE(readDocument(first, copy, nullptr));
    EXPECT_EQ(document(copy), first);
}
