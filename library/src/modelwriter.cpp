// The model body of the document: FunctionalModel::outputToXml.
#include "libQuend/flow.h"
#include "libQuend/function.h"
#include "libQuend/functionalmodel.h"
#include "libQuend/textbox.h"
#include "libQuend/xml.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace libQuend {

namespace {


void indent(std::string& out, unsigned level)
{
    out.append(4 * static_cast<std::size_t>(level), ' ');
}

void openAttribute(std::string& out, const char* name)
{
    out += ' ';
    out += name;
    out += "=\"";
}

void attribute(std::string& out, const char* name, const std::string& escapedValue)
{
    openAttribute(out, name);
    out += escapedValue;
    out += '"';
}

// The document is megabytes of these: each value goes straight into it.
void numberAttribute(std::string& out, const char* name, float value)
{
    openAttribute(out, name);
    Xml::appendFloat(out, value);
    out += '"';
}

void textAttribute(std::string& out, const char* name, const std::string& text)
{
    openAttribute(out, name);
    Xml::appendReferencedText(out, text);
    out += '"';
}

std::string wholeNumber(float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return "0";
    return std::to_string(static_cast<unsigned long long>(std::min(value, 4.0e9f)));
}

// Item attributes whose names XML can carry and that the reader will not take for its own.
void itemAttributes(std::string& out, const FunctionalModelItem& item, bool (*isOwn)(const std::string&))
{
    for (const auto& [key, value] : item.getAttributes()) {
        if (isOwn(key) || !Xml::isValidName(key))
            continue;
        out += ' ' + key + "=\"" + Xml::escapeAttribute(value) + '"';
    }
}

// A point inside the function's box that no earlier function contains, so that the reader's
// look-up finds this function again.
Point pointInside(const FunctionalModel& model, const Function& function)
{
    const Point origin = function.getPosition();
    const float w = function.getWidth(), h = function.getHeight();
    const Point centre(origin.getX() + w / 2.0f, origin.getY() + h / 2.0f);
    if (model.getFunction(centre) == &function)
        return centre;
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 8; ++j) {
            const Point p(origin.getX() + w * static_cast<float>(i) / 8.0f, origin.getY() + h * static_cast<float>(j) / 8.0f);
            if (model.getFunction(p) == &function)
                return p;
        }
    }
    return centre;
}

} // namespace

std::string FunctionalModel::outputToXml(unsigned level) const
{
    std::string out;
    appendXml(out, level);
    return out;
}

void FunctionalModel::appendXml(std::string& out, unsigned level) const
{
    // The reader widens a workspace to hold everything in it (a box fitted to its label may
    // reach past it); writing that size lets a file read and saved again come out the same.
    const Extent least = calcMinExtent();
    const float width = std::max(m_width, static_cast<float>(least.width));
    const float height = std::max(m_height, static_cast<float>(least.height));
    appendXml(out, level, width, height, m_functions, m_flows, m_textBoxes, nullptr);
}

void FunctionalModel::appendPartXml(std::string& out, unsigned level, const ModelPart& part) const
{
    // Written in the model's own order, so that a part reads back as the model would.
    std::unordered_set<const Function*> functions(part.functions.begin(), part.functions.end());
    std::unordered_set<const Flow*> flows(part.flows.begin(), part.flows.end());
    std::unordered_set<const TextBox*> boxes(part.textBoxes.begin(), part.textBoxes.end());
    std::vector<const Function*> orderedFunctions;
    std::vector<const Flow*> orderedFlows;
    std::vector<const TextBox*> orderedBoxes;
    float width = 0.0f, height = 0.0f;
    for (const Function* f : m_functions) {
        if (!functions.count(f))
            continue;
        orderedFunctions.push_back(f);
        width = std::max(width, f->getPosition().getX() + f->getWidth());
        height = std::max(height, f->getPosition().getY() + f->getHeight());
    }
    for (const Flow* flow : m_flows) {
        if (!flows.count(flow))
            continue;
        orderedFlows.push_back(flow);
        for (const Point& p : flow->getPoints()) {
            width = std::max(width, p.getX());
            height = std::max(height, p.getY());
        }
    }
    for (const TextBox* box : m_textBoxes) {
        if (!boxes.count(box))
            continue;
        orderedBoxes.push_back(box);
        width = std::max(width, box->getPosition().getX());
        height = std::max(height, box->getPosition().getY());
    }
    appendXml(out, level, std::ceil(width), std::ceil(height), orderedFunctions, orderedFlows, orderedBoxes, &functions);
}

template <typename Functions, typename Flows, typename TextBoxes>
void FunctionalModel::appendXml(std::string& out, unsigned level, float width, float height, const Functions& functions,
                                const Flows& flows, const TextBoxes& textBoxes,
                                const std::unordered_set<const Function*>* ends) const
{
    // Room for a typical document up front: growing a string of megabytes by doubling
    // copies it over and over.
    std::size_t points = 0;
    for (const Flow* flow : flows)
        points += flow->getPoints().size();
    out.reserve(out.size() + 160 * functions.size() + 360 * flows.size() + 48 * points + 256);

    indent(out, level);
    out += "<functionmodel";
    numberAttribute(out, "width", width);
    numberAttribute(out, "height", height);
    out += ">\n";
    for (const Function* f : functions) {
        indent(out, level + 1);
        out += "<function";
        numberAttribute(out, "x", f->getPosition().getX());
        numberAttribute(out, "y", f->getPosition().getY());
        attribute(out, "width", wholeNumber(f->getWidth()));
        attribute(out, "height", wholeNumber(f->getHeight()));
        textAttribute(out, "functionality", f->getFunctionality());
        if (const Flow* primary = f->getPrimaryInputFlow())
            textAttribute(out, "primary_input", primary->getName() + ":" + primary->getDescription());
        itemAttributes(out, *f, &Function::isOwnAttributeName);
        out += "/>\n";
    }

    // Most functions are the end of several flows: each one's point is looked up once.
    std::unordered_map<const Function*, Point> inside;
    inside.reserve(functions.size());
    const auto pointOf = [&](const Function& function) {
        const auto known = inside.find(&function);
        return known != inside.end() ? known->second : inside.emplace(&function, pointInside(*this, function)).first->second;
    };
    for (const Flow* flow : flows) {
        indent(out, level + 1);
        out += "<flow";
        // An end on a function the part leaves out is written as a free end where it is.
        const auto inPart = [ends](const Function* f) { return f && (!ends || ends->count(f)); };
        if (const Function* previous = flow->getPreviousFunction(); inPart(previous)) {
            const Point p = pointOf(*previous);
            numberAttribute(out, "prev_x", p.getX());
            numberAttribute(out, "prev_y", p.getY());
        }
        if (const Function* next = flow->getNextFunction(); inPart(next)) {
            const Point p = pointOf(*next);
            numberAttribute(out, "next_x", p.getX());
            numberAttribute(out, "next_y", p.getY());
        }
        attribute(out, "type", convertFlowTypeToString(flow->getType()));
        attribute(out, "manual_flow", flow->getManualAdjust() ? "1" : "0");
        textAttribute(out, "name", flow->getName());
        textAttribute(out, "description", flow->getDescription());
        attribute(out, "manual_text", flow->getTextMovable() ? "1" : "0");
        if (flow->getTextMovable()) {
            numberAttribute(out, "text_x", flow->getTextPosition().getX());
            numberAttribute(out, "text_y", flow->getTextPosition().getY());
        }
        attribute(out, "display_text", flow->getDisplayText() ? "1" : "0");
        itemAttributes(out, *flow, &Flow::isOwnAttributeName);
        out += ">\n";
        for (const Point& p : flow->getPoints()) {
            indent(out, level + 2);
            out += "<flowpoint";
            numberAttribute(out, "x", p.getX());
            numberAttribute(out, "y", p.getY());
            out += "/>\n";
        }
        indent(out, level + 1);
        out += "</flow>\n";
    }

    for (const TextBox* box : textBoxes)
        out += box->writeXml(level + 1, box->getPosition().getX(), box->getPosition().getY());

    indent(out, level);
    out += "</functionmodel>\n";
}

} // namespace libQuend
