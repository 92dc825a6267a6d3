/*
 * Rebuilds a model from an XML document in one forward pass over a pull parser. Functions are
 * created at their start tag, while flows and text boxes are held back until their end tag, when
 * their points or text have been gathered. Flow ends are resolved by looking up the function at a
 * stored coordinate, so functions must come before the flows that touch them. Primary inputs are
 * settled last, at the end of the root element, when the flows exist.
 */
#include "modelreader.h"

#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/textbox.h>
#include <libQuend/xml.h>

#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

using namespace libQuend;

namespace {

std::string value(const QXmlStreamAttributes& atts, const char* name)
{
    return atts.value(QLatin1String(name)).toString().toStdString();
}

// A missing or unreadable number comes out as 0, because toFloat returns 0 on failure; callers
// that must tell the two apart ask given() first.
float number(const QXmlStreamAttributes& atts, const char* name)
{
    return atts.value(QLatin1String(name)).toString().toFloat();
}

bool given(const QXmlStreamAttributes& atts, const char* name)
{
    return atts.hasAttribute(QLatin1String(name)) && !atts.value(QLatin1String(name)).isEmpty();
}

} // namespace

bool readDocument(const std::string& document, ReadModel& model, std::string* error)
{
    QXmlStreamReader xml(QByteArray::fromStdString(document));
    xml.setNamespaceProcessing(false);
    QXmlStreamAttributes flowAtts, boxAtts;
    std::vector<Point> points;
    QString text;
    std::vector<std::pair<Function*, std::string>> primaryInputs;
    // Paired with endBatch after the loop. A parse error also makes atEnd() true, so the batch is
    // closed on that path too.
    model.beginBatch();

    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.qualifiedName().toString();
            const QXmlStreamAttributes atts = xml.attributes();
            if (name == "functionmodel") {
                model.resizeModel(number(atts, "width"), number(atts, "height"));
            } else if (name == "function") {
                // Null means the position was refused. The element is then skipped with its
                // attributes, and reading goes on.
                Function* f = model.addFunction(Point(number(atts, "x"), number(atts, "y")));
                if (!f)
                    continue;
                // Qt has already resolved the references of the XML layer, so this pass deals with
                // those still left in the text.
                f->setFunctionality(Xml::replaceXMLReferences(value(atts, "functionality")));
                // Width and height are applied one at a time, each call passing the current value
                // of the other, so a document that gives just one keeps the default for the rest.
                if (given(atts, "width"))
                    model.resizeFunction(f, static_cast<unsigned>(std::trunc(number(atts, "width"))), static_cast<unsigned>(f->getHeight()));
                if (given(atts, "height"))
                    model.resizeFunction(f, static_cast<unsigned>(f->getWidth()), static_cast<unsigned>(std::trunc(number(atts, "height"))));
                if (given(atts, "primary_input"))
                    primaryInputs.emplace_back(f, value(atts, "primary_input"));
                for (const QXmlStreamAttribute& a : atts) {
                    const QString key = a.qualifiedName().toString();
                    if (!Function::isOwnAttributeName(key.toStdString()))
                        f->setAttribute(key.toStdString(), a.value().toString().toStdString());
                }
            } else if (name == "flow") {
                flowAtts = atts;
            } else if (name == "flowpoint") {
                points.emplace_back(number(atts, "x"), number(atts, "y"));
            } else if (name == "textbox") {
                boxAtts = atts;
                // Character data is collected everywhere, including the whitespace between
                // elements, so it must be dropped here or it would end up in the box.
                text.clear();
            } else if (name == "plugin") {
                model.pluginNames.push_back(value(atts, "name"));
            }
        } else if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            const QString name = xml.qualifiedName().toString();
            if (name == "flow") {
                // Both coordinates are needed for a lookup; with either one missing or empty the
                // end stays free and its place comes from the points.
                Function* from = given(flowAtts, "prev_x") && given(flowAtts, "prev_y")
                    ? model.getFunction(Point(number(flowAtts, "prev_x"), number(flowAtts, "prev_y"))) : nullptr;
                Function* to = given(flowAtts, "next_x") && given(flowAtts, "next_y")
                    ? model.getFunction(Point(number(flowAtts, "next_x"), number(flowAtts, "next_y"))) : nullptr;
                auto* flow = new Flow(&model, convertStringToFlowType(value(flowAtts, "type")), from, to, points);
                model.addFlow(flow);
                flow->setManualAdjust(flowAtts.value(QLatin1String("manual_flow")).toInt() != 0);
                flow->setDescription(Xml::replaceXMLReferences(value(flowAtts, "description")));
                flow->setName(Xml::replaceXMLReferences(value(flowAtts, "name")));
                const int manualText = flowAtts.value(QLatin1String("manual_text")).toInt();
                flow->setTextMovable(manualText != 0);
                // Only 1 carries a stored position. Another non-zero value makes the text movable
                // but leaves its position alone.
                if (manualText == 1)
                    flow->setTextPosition(Point(number(flowAtts, "text_x"), number(flowAtts, "text_y")));
                if (!flowAtts.value(QLatin1String("display_text")).isEmpty())
                    flow->setDisplayText(flowAtts.value(QLatin1String("display_text")).toInt() != 0);
                for (const QXmlStreamAttribute& a : flowAtts)
                    if (!Flow::isOwnAttributeName(a.qualifiedName().toString().toStdString()))
                        flow->setAttribute(a.qualifiedName().toString().toStdString(), a.value().toString().toStdString());
                // The next flow must start with an empty list, or it would inherit these points.
                points.clear();
            } else if (name == "textbox") {
                auto* box = new TextBox(&model);
                box->setPosition(Point(number(boxAtts, "x"), number(boxAtts, "y")));
                box->setHtmlText(text.toStdString());
                model.addTextBox(box);
            } else if (name == "functionmodel") {
                for (const auto& [function, wanted] : primaryInputs) {
                    const std::string target = Xml::replaceXMLReferences(wanted);
                    // The wanted flow is identified by its name and description joined with a
                    // colon, so name P1 and description heat match P1:heat. Flows that do not
                    // enter this function are not considered.
                    for (Flow* in : function->getInputFlows())
                        if (in->getName() + ":" + in->getDescription() == target)
                            function->setPrimaryInputFlow(in);
                }
            }
        }
    }
    model.endBatch();
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
        return false;
    }
    return true;
}
