/*
 * Reads a model document from a device and builds its functions, flows and text boxes in the given
 * model. The parse loop hands each element to a handler for the file's version. In version 1 an
 * element is complete at its start tag; later versions create functions there but collect a flow's
 * points and a text box's text until the end tag. Flows find their functions by coordinates, so a
 * function has to be read before the flows that touch it. An unknown element or version stops the
 * parse, while a function that cannot be added is reported, counted and passed over. What was
 * added before an error stays in the model.
 */
#include "fileformat/velmoraxmlhandler.h"

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/pluginhost.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <libQuend/flowtype.h>
#include <libQuend/pluginmanager.h>
#include <libQuend/xml.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMessageBox>
#include <QSettings>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Coordinates beyond this are taken as damage, not as a drawing.
constexpr float MaximumCoordinate = 1.0e6f;

// The plain decimals a file is made of ("-12", "40.5") read without Qt's locale machinery,
// which cost a model of thousands of elements a noticeable part of its load. Read as a double
// first, as QString::toFloat does, so that both give the same float.
bool readPlainDecimal(QStringView text, float& value)
{
    // The digits go into a fixed buffer on the stack. Longer text is refused here, and the caller
    // then reads it with toFloat.
    constexpr qsizetype Longest = 24;
    if (text.isEmpty() || text.size() > Longest)
        return false;
    char digits[Longest];
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A minus counts only in first place and a point only once, so "1e5", "+3" or " 4" are
        // refused here and left to toFloat.
        const bool digit = c >= u'0' && c <= u'9';
        const bool sign = c == u'-' && i == 0;
        const bool firstPoint = c == u'.' && !point;
        if (!digit && !sign && !firstPoint)
            return false;
        point = point || firstPoint;
        digits[i] = char(c);
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(digits, digits + text.size(), parsed);
    // The loop lets a lone "-" or "." through; from_chars refuses those. The end check makes sure
    // that the whole text was used.
    if (error != std::errc() || end != digits + text.size())
        return false;
    value = float(parsed);
    return true;
}

// Gives a finite value within the bounds for any text: "abc" or a missing attribute becomes 0,
// "2500000" becomes 1000000, and an infinity or NaN becomes 0.
float coordinate(QStringView text)
{
    float value = 0;
    if (!readPlainDecimal(text, value))
        value = text.toFloat();
    if (!std::isfinite(value))
        return 0.0f;
    return std::clamp(value, -MaximumCoordinate, MaximumCoordinate);
}

// Attributes are looked up by Latin-1 names and read straight from the reader's text: a
// model of thousands of elements otherwise builds a QString for every name and every value.
QStringView valueOf(const QXmlStreamAttributes& atts, const char* name)
{
    return atts.value(QLatin1StringView(name));
}

float number(const QXmlStreamAttributes& atts, const char* name)
{
    return coordinate(valueOf(atts, name));
}

// Missing or unreadable text gives 0, which the callers take as "off".
int integer(const QXmlStreamAttributes& atts, const char* name)
{
    return valueOf(atts, name).toInt();
}

// An attribute that is present but empty counts as not given.
bool given(const QXmlStreamAttributes& atts, const char* name)
{
    return !valueOf(atts, name).isEmpty();
}

// The UTF-8 of the text, as QString::toStdString gives it, without a QString in between
// where the text is ASCII.
void assignUtf8(std::string& out, QStringView text)
{
    out.resize(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The first character outside ASCII drops what was copied and converts the whole text
        // again. For "Wärme" the "W" already copied is simply overwritten.
        if (c >= 0x80) {
            out = text.toUtf8().toStdString();
            return;
        }
        out[std::size_t(i)] = char(c);
    }
}

std::string utf8(QStringView text)
{
    std::string out;
    assignUtf8(out, text);
    return out;
}

std::string text(const QXmlStreamAttributes& atts, const char* name)
{
    return utf8(valueOf(atts, name));
}

// The stream reader has already resolved the references of the file itself. An "&" that is still
// there belongs to a second layer, which the library's function handles; text without one skips
// that call.
std::string referencedText(const QXmlStreamAttributes& atts, const char* name)
{
    std::string plain = text(atts, name);
    if (plain.find('&') == std::string::npos)
        return plain;
    return libQuend::Xml::replaceXMLReferences(plain);
}

// Cuts the fraction, so 80.7 gives 80. A negative value gives 0, because converting it to unsigned
// would be undefined.
unsigned wholeSize(float value)
{
    return value <= 0.0f ? 0u : static_cast<unsigned>(std::trunc(value));
}


} // namespace

// The size (-1, -1) equals a default QSizeF, which applySize() takes as "no size given". Unless a
// caller sets another sink, each message opens a modal box. A null host is allowed: plugins then
// go straight to the model's plugin manager.
VelmoraXmlHandler::VelmoraXmlHandler(PluginHost* host, FunctionalModel* model)
    : m_model(model)
    , m_host(host)
    , m_size(-1, -1)
    , m_sink([](const QString& title, const QString& text) {
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
    })
{
}

void VelmoraXmlHandler::setMessageSink(MessageSink sink)
{
    m_sink = std::move(sink);
}

// An empty sink drops the messages; the parse result and the count of skipped elements do not
// depend on it.
void VelmoraXmlHandler::tell(const QString& title, const QString& text)
{
    if (m_sink)
        m_sink(title, text);
}

// Every failure, whether malformed XML or an element refused by a handler, becomes an error of the
// stream reader. That ends the loop, yet the code after it still runs, so the batch is closed on
// both paths before the result is returned.
bool VelmoraXmlHandler::parse(QIODevice* device)
{
    QXmlStreamReader xml(device);
    // Without namespace processing an attribute such as "a:b" needs no declared prefix, and its
    // full name can serve as an attribute key.
    xml.setNamespaceProcessing(false);
    int depth = 0;
    // Stored routes are kept as long as they fit; nothing is routed until the model is whole.
    m_model->beginBatch();
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // The depth is raised before the test, so an element at exactly MaximumDepth is still
            // read. One level deeper, the handler is not called at all.
            if (++depth > MaximumDepth)
                xml.raiseError(QStringLiteral("Elements are nested too deeply"));
            else if (!startElement(xml.namespaceUri(), xml.name(), xml.qualifiedName(), xml.attributes()))
                xml.raiseError(errorString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            endElement(xml.namespaceUri(), xml.name(), xml.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            characters(xml.text());
            break;
        default:
            break;
        }
    }
    // What was read before an error, or from a version without a model end, gets the same rule.
    if (!m_labelsFitted)
        fitFunctionsToLabels();
    m_model->endBatch();
    // Now that the routes are known, the descriptions read without a stored place find theirs.
    m_model->placeFlowLabels();
    if (xml.hasError())
        return fatalError(xml.lineNumber(), xml.columnNumber(), xml.errorString());
    return true;
}

bool VelmoraXmlHandler::startElement(QStringView, QStringView, QStringView qName, const QXmlStreamAttributes& atts)
{
    // An element after the model's end (a damaged file) may add a function or relabel one.
    m_labelsFitted = false;
    // Reading flows changes no function; anything else may.
    if (qName != QLatin1String("flow") && qName != QLatin1String("flowpoint"))
        m_functionsAt.clear();
    // The first element has to be the root, since the version it carries decides how all the
    // others are read.
    if (!m_rootSeen && qName != QLatin1String("velmora")) {
        m_error = QStringLiteral("This file is not a Velmora file");
        return false;
    }
    if (qName == QLatin1String("velmora")) {
        m_version = valueOf(atts, "version").toString();
        // A missing or unreadable version counts as 0 and gets this warning too. The file is
        // refused only at the next element, where no version matches.
        if (m_version.toInt() <= 4)
            tell(QStringLiteral("Velmora"),
                 QStringLiteral("The file you are loading was created by an older version of Velmora. It may not "
                                "load correctly, and saving it will save in the new format, making it unloadable "
                                "on older versions."));
        m_rootSeen = true;
        return true;
    }
    // Versions are compared as text, not as numbers. "05" therefore matches none and ends in the
    // "not supported" message below, while "6" gets the "newer version" one.
    if (m_version == QLatin1String("1"))
        return startVersion1(qName, atts);
    if (m_version == QLatin1String("2") || m_version == QLatin1String("3") || m_version == QLatin1String("4")
        || m_version == QLatin1String("5"))
        return startCurrent(qName, atts);
    if (m_version.toInt() > 5)
        m_error = QStringLiteral("Invalid version : %1. This file was created with a newer version of Velmora.")
                      .arg(m_version);
    else
        m_error = QStringLiteral("Invalid version : %1. This version is not supported by this version of Velmora.")
                      .arg(m_version);
    return false;
}

// Functions and flows of this version are finished here, as endElement() does nothing for it.
// Functions get the default size, since only their position is read.
bool VelmoraXmlHandler::startVersion1(QStringView qName, const QXmlStreamAttributes& atts)
{
    if (qName == QLatin1String("functionmodel"))
        return true;
    if (qName == QLatin1String("function")) {
        const QSizeF size(libQuend::FunctionalModel::DefaultFunctionWidth, libQuend::FunctionalModel::DefaultFunctionHeight);
        Function* f = m_model->addFunction(libQuend::Point(number(atts, "x"), number(atts, "y")), size);
        if (f) {
            m_functionsRead.append(f);
            f->setFunctionality(text(atts, "functionality"));
        } else
            skipFunction(atts, text(atts, "functionality"));
        return true;
    }
    if (qName == QLatin1String("flow")) {
        const QString func = QStringLiteral("func:");
        // Each end is a function found at its point when the x value says "func:", else a free point.
        const auto end = [&](const char* xName, const char* yName, Function*& function, QPointF& point) {
            QString x = valueOf(atts, xName).toString();
            QString y = valueOf(atts, yName).toString();
            function = nullptr;
            if (x.startsWith(func)) {
                x.remove(func);
                y.remove(func);
                function = functionAt(QPointF(coordinate(x), coordinate(y)));
                point = QPointF(0, 0);
            } else {
                point = QPointF(coordinate(x), coordinate(y));
            }
        };
        Function *from = nullptr, *to = nullptr;
        QPointF start, stop;
        end("xprev", "yprev", from, start);
        end("xnext", "ynext", to, stop);
        const libQuend::FlowType type = libQuend::convertStringToFlowType(text(atts, "type"));
        Flow* flow = nullptr;
        // A function found for an end takes precedence over that end's point, so each combination
        // has its own call.
        if (from && to)
            flow = m_model->addFlow(type, from, to);
        else if (from)
            flow = m_model->addFlow(type, from, stop);
        else if (to)
            flow = m_model->addFlow(type, start, to);
        else
            flow = m_model->addFlow(type, start, stop);
        if (flow) {
            m_flowsRead.append(flow);
            flow->setDescription(text(atts, "description"));
            flow->setName(text(atts, "name"));
        } else {
            ++m_skipped;
            tell(QStringLiteral("Loading"),
                 QStringLiteral("The flow \"%1\" was not loaded: it would start and end at the same function or point.")
                     .arg(QString::fromStdString(text(atts, "name"))));
        }
        return true;
    }
    m_error = QStringLiteral("Unknown type : ") + qName.toString();
    return false;
}

bool VelmoraXmlHandler::startCurrent(QStringView qName, const QXmlStreamAttributes& atts)
{
    if (qName == QLatin1String("functionmodel")) {
        m_size = QSizeF();
        // While a fragment is being placed its stored size is ignored, so a paste does not resize
        // the model it goes into.
        if (given(atts, "width") && !m_placing)
            m_size.setWidth(number(atts, "width"));
        if (given(atts, "height") && !m_placing)
            m_size.setHeight(number(atts, "height"));
        applySize();
        return true;
    }
    if (qName == QLatin1String("function")) {
        QSizeF size(libQuend::FunctionalModel::DefaultFunctionWidth, libQuend::FunctionalModel::DefaultFunctionHeight);
        if (given(atts, "width"))
            size.setWidth(wholeSize(number(atts, "width")));
        if (given(atts, "height"))
            size.setHeight(wholeSize(number(atts, "height")));
        const QPointF at = pointOf(atts, "x", "y");
        Function* f = m_model->addFunction(libQuend::Point(float(at.x()), float(at.y())), size);
        if (!f) {
            skipFunction(atts, referencedText(atts, "functionality"));
            return true;
        }
        m_functionsRead.append(f);
        f->setFunctionality(referencedText(atts, "functionality"));
        // The primary input is named by a flow that may not have been read yet, so only the text
        // is kept. finishModel() looks the flow up.
        if (given(atts, "primary_input"))
            m_primaryInputs.insert(f, valueOf(atts, "primary_input").toString());
        // Names the function does not claim as its own are kept as free attributes. The key is a
        // member so that its buffer is reused from one attribute to the next.
        for (const QXmlStreamAttribute& attribute : atts) {
            assignUtf8(m_key, attribute.qualifiedName());
            if (!libQuend::Function::isOwnAttributeName(m_key))
                f->setAttribute(m_key, utf8(attribute.value()));
        }
        return true;
    }
    if (qName == QLatin1String("flow")) {
        // The flow cannot be made yet because its points follow as child elements. The attributes
        // wait here for finishFlow().
        m_flowAttributes = atts;
        return true;
    }
    if (qName == QLatin1String("flowpoint")) {
        m_flowPoints.append(pointOf(atts, "x", "y"));
        m_text.clear();
        return true;
    }
    // Version 2 has no text boxes, so there the element falls through to the unknown type error.
    // The same goes for plugins before version 5.
    if (qName == QLatin1String("textbox") && m_version != QLatin1String("2")) {
        m_textBoxAttributes = atts;
        m_text.clear();
        m_textWanted = true;
        return true;
    }
    if (qName == QLatin1String("plugin") && m_version == QLatin1String("5")) {
        loadPlugin(valueOf(atts, "name").toString());
        return true;
    }
    m_error = QStringLiteral("Unknown type : ") + qName.toString();
    return false;
}

bool VelmoraXmlHandler::endElement(QStringView, QStringView, QStringView qName)
{
    const bool current = m_version == QLatin1String("2") || m_version == QLatin1String("3")
        || m_version == QLatin1String("4") || m_version == QLatin1String("5");
    if (!current)
        return true;
    if (qName == QLatin1String("flow"))
        finishFlow();
    else if (qName == QLatin1String("textbox") && m_version != QLatin1String("2"))
        finishTextBox();
    else if (qName == QLatin1String("functionmodel") && (m_version == QLatin1String("4") || m_version == QLatin1String("5")))
        finishModel();
    return true;
}

void VelmoraXmlHandler::finishFlow()
{
    const QXmlStreamAttributes& atts = m_flowAttributes;
    // An end is attached only when both of its coordinates are given and a function lies there.
    // Otherwise it stays null, and the flow is placed by its points alone.
    Function* from = given(atts, "prev_x") && given(atts, "prev_y")
        ? functionAt(pointOf(atts, "prev_x", "prev_y")) : nullptr;
    Function* to = given(atts, "next_x") && given(atts, "next_y")
        ? functionAt(pointOf(atts, "next_x", "next_y")) : nullptr;
    Flow* flow = m_model->addFlow(libQuend::convertStringToFlowType(text(atts, "type")), from, to, m_flowPoints);
    if (flow) {
        m_flowsRead.append(flow);
        flow->setManualAdjust(integer(atts, "manual_flow") != 0);
        flow->setDescription(referencedText(atts, "description"));
        flow->setName(referencedText(atts, "name"));
        // Three cases: 0 leaves the text fixed, 1 makes it movable and restores the stored
        // position, and another value makes it movable without reading a position.
        const int manualText = integer(atts, "manual_text");
        flow->setTextMovable(manualText != 0);
        if (manualText == 1)
            flow->setTextPosition(pointOf(atts, "text_x", "text_y"));
        // Without the attribute the flow keeps its own default; a plain integer read would turn a
        // missing value into "off".
        if (given(atts, "display_text"))
            flow->setDisplayText(integer(atts, "display_text") != 0);
        for (const QXmlStreamAttribute& attribute : atts) {
            assignUtf8(m_key, attribute.qualifiedName());
            if (!libQuend::Flow::isOwnAttributeName(m_key))
                flow->setAttribute(m_key, utf8(attribute.value()));
        }
    }
    // Cleared even when no flow was made, or the next flow would start with these points.
    m_flowPoints.clear();
}

Function* VelmoraXmlHandler::functionAt(const QPointF& point)
{
    // Most functions are the end of several flows, each naming it by the same point.
    const QPair<qreal, qreal> key(point.x(), point.y());
    // A point where no function was found is remembered as null, so the lookup tests for the entry
    // and not for its value. startElement() empties the cache before an element that could change
    // the answer.
    const auto known = m_functionsAt.constFind(key);
    if (known != m_functionsAt.cend())
        return known.value();
    Function* function = m_model->getFunction(point);
    m_functionsAt.insert(key, function);
    return function;
}

// The text may have arrived in several pieces, which characters() joined. It is complete only at
// the end tag and is then set as HTML.
void VelmoraXmlHandler::finishTextBox()
{
    TextBox* box = m_model->addTextBox(pointOf(m_textBoxAttributes, "x", "y"));
    if (box) {
        m_textBoxesRead.append(box);
        box->setHtmlText(m_text.toStdString());
    }
}

void VelmoraXmlHandler::finishModel()
{
    for (auto it = m_primaryInputs.cbegin(); it != m_primaryInputs.cend(); ++it) {
        // The stored text has the form name, colon, description: a flow named "Heat" with the
        // description "from stove" is matched by "Heat:from stove". If no input matches, the
        // function's primary input is not touched here.
        const std::string wanted = libQuend::Xml::replaceXMLReferences(it.value().toStdString());
        Function* function = it.key();
        for (libQuend::Flow* in : function->getInputFlows()) {
            if (in->getName() + ":" + in->getDescription() == wanted)
                function->setPrimaryInputFlow(in);
        }
    }
    // Labels are whole only now that the primary inputs are known; a box stored too small for
    // its label (a file from another tool, or an older rule) grows as an edit would grow it.
    fitFunctionsToLabels();
    m_model->settleFlows();
    applySize();
}

void VelmoraXmlHandler::fitFunctionsToLabels()
{
    // Only functions read by this handler are fitted, so a paste leaves the boxes already in the
    // model alone. The flag spares parse() a second run, and startElement() resets it.
    m_model->fitToLabels(std::vector<Function*>(m_functionsRead.cbegin(), m_functionsRead.cend()));
    m_labelsFitted = true;
}

// Has to be called before parse(), because coordinates are shifted as they are read.
void VelmoraXmlHandler::placeAt(QPointF offset)
{
    m_placing = true;
    m_offset = offset;
}

// Flow ends go through the same shift as function positions, so a pasted flow looks for its
// function at the new place and not at the old one. The sum is clamped again: 999990 moved by 20
// gives 1000000.
QPointF VelmoraXmlHandler::pointOf(const QXmlStreamAttributes& atts, const char* xName, const char* yName) const
{
    if (!m_placing)
        return QPointF(number(atts, xName), number(atts, yName));
    // Shifted as read and kept to the same bounds as any coordinate read.
    const auto shifted = [](float value, qreal by) {
        return std::clamp(float(double(value) + by), -MaximumCoordinate, MaximumCoordinate);
    };
    return QPointF(shifted(number(atts, xName), m_offset.x()), shifted(number(atts, yName), m_offset.y()));
}

void VelmoraXmlHandler::applySize()
{
    // Without a size the workspace only grows to hold what it has: a caller holding that growth
    // (a paste) then measures the model once, not at each end of the model element.
    if (m_size == QSizeF())
        m_model->growWorkspace();
    else
        m_model->resize(m_size);
}

// Lists functions first, then flows, then text boxes, not in file order. After a failed parse it
// still holds what was added before the error.
QList<QGraphicsItem*> VelmoraXmlHandler::itemsRead() const
{
    QList<QGraphicsItem*> items;
    items.reserve(m_functionsRead.size() + m_flowsRead.size() + m_textBoxesRead.size());
    for (Function* function : m_functionsRead)
        items.append(function);
    for (Flow* flow : m_flowsRead)
        items.append(flow);
    for (TextBox* box : m_textBoxesRead)
        items.append(box);
    return items;
}

bool VelmoraXmlHandler::characters(QStringView ch)
{
    // Only a text box reads its text, and only what follows its start: the white space between
    // the elements before the first one is never read.
    if (m_textWanted)
        m_text += ch;
    return true;
}

bool VelmoraXmlHandler::fatalError(qint64 line, qint64 column, const QString& message)
{
    tell(QStringLiteral("Velmora"), QStringLiteral("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message));
    return false;
}

// Reports the position as the file gives it, without a paste's offset. The count is what lets a
// caller see a skipped element when parse() has returned true.
void VelmoraXmlHandler::skipFunction(const QXmlStreamAttributes& atts, const std::string& functionality)
{
    ++m_skipped;
    tell(QStringLiteral("Loading"),
         QStringLiteral("The function \"%1\" at (%2, %3) overlaps a function read before it and was not loaded.")
             .arg(QString::fromStdString(functionality))
             .arg(double(number(atts, "x")))
             .arg(double(number(atts, "y"))));
}

QString VelmoraXmlHandler::errorString() const
{
    return m_error;
}

// A plugin that cannot be loaded does not stop the parse; it ends in a message and the model is
// read on.
void VelmoraXmlHandler::loadPlugin(const QString& name)
{
    const QSettings settings;
    // A name is a file name in the plugin folder, never a path out of it.
    const bool safe = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
    QString reason;
    if (safe && settings.contains(QStringLiteral("pluginDirectory"))) {
        QString folder = settings.value(QStringLiteral("pluginDirectory")).toString();
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        // For the name "stats" this tries stats.dll, libstats.dll, stats.so and libstats.so, in
        // that order. A file that exists but does not load is not the end: its error is kept and
        // the next name is tried, so the message shows the last error.
        const QStringList candidates = {name + ".dll", "lib" + name + ".dll", name + ".so", "lib" + name + ".so"};
        libQuend::PluginManager* manager = m_model->getPluginManager();
        for (const QString& file : candidates) {
            const QString path = folder + file;
            if (!QFile::exists(path))
                continue;
            if (m_host)
                m_host->addPlugin(path);
            else
                manager->addPlugin(path.toStdString(), m_model);
            // Loaded now, or by an earlier line naming the same file.
            if (manager->getPlugin(path.toStdString()))
                return;
            reason = QString::fromStdString(manager->getLastError());
        }
    }
    QString message = QStringLiteral("Unable to load plugin : ") + name
        + QStringLiteral(" : Model may not load completely and may not work as originally intended.");
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    tell(QStringLiteral("Loading"), message);
}
