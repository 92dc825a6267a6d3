/*
 * Edits a function's name, its primary input, the name of its output flow when it converts, and
 * its text attributes. setFunction is the centre: it binds the function, rebuilds the list of
 * input flows, shows or hides the conversion row and adds the attribute rows. The constructor
 * calls it for the first function, and functionChanged calls it again after a new name is picked,
 * because the name decides which rows show. The other slots write their one value to the function
 * or its output flow without refilling. Typed names take a separate path through applyTypedText.
 */
#include "editors/functioneditwidget.h"

#include "editors/editorlogging.h"
#include "editors/vocabulary.h"
#include "scene/flow.h"
#include "scene/function.h"

#include <libQuend/flow.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGraphicsView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Entries of the primary-flow field carry the flow they stand for.
QVariant flowData(const libQuend::Flow* flow)
{
    // The address serves as an identity only: it is compared with other addresses and never turned
    // back into a pointer, so an entry may outlive its flow.
    return QVariant::fromValue(reinterpret_cast<quintptr>(flow));
}

// "name / description"; a missing part leaves no stray separator behind.
QString primaryFlowEntry(const libQuend::Flow* flow)
{
    const QString name = QString::fromStdString(flow->getName());
    const QString description = QString::fromStdString(flow->getDescription());
    if (name.isEmpty() && description.isEmpty())
        return QStringLiteral("(unnamed flow)");
    if (description.isEmpty())
        return name;
    if (name.isEmpty())
        return description;
    // A flow named "Liquid" with the description "cold" reads "Liquid / cold"; without a name it
    // reads "cold".
    return name + QStringLiteral(" / ") + description;
}

} // namespace

// A null function leaves the editor built but unbound, neither placed nor connected, until
// setFunction gets a function.
FunctionEditWidget::FunctionEditWidget(QGraphicsView* view, Function* function)
    : EditorWidget(view, EditorFunction)
    , m_view(view)
    , m_layout(new QGridLayout(this))
    , m_functionType(new QComboBox(this))
    , m_primaryFlow(new QComboBox(this))
    , m_conversionFlow(new QComboBox(this))
    , m_conversionLabel(new QLabel(tr("Conversion Flow:"), this))
{
    m_functionType->setObjectName(QStringLiteral("comboType"));
    m_primaryFlow->setObjectName(QStringLiteral("comboPrimaryFlow"));
    m_conversionFlow->setObjectName(QStringLiteral("comboConversionFlow"));
    m_conversionLabel->setObjectName(QStringLiteral("labelConversionFlow"));
    // Needed before the validator and completer are set, because both belong to the line edit that
    // an editable combo box has. applyTypedText reads the same line edit.
    m_functionType->setEditable(true);
    m_primaryFlow->setEditable(true);
    m_conversionFlow->setEditable(true);

    // Rows 0 to 2 are fixed and the attribute rows start at FirstAttributeRow, which is 3. Another
    // fixed row here means raising that constant.
    m_layout->addWidget(new QLabel(tr("Type:"), this), 0, 0);
    m_layout->addWidget(m_functionType, 0, 1);
    m_layout->addWidget(new QLabel(tr("Primary Flow:"), this), 1, 0);
    m_layout->addWidget(m_primaryFlow, 1, 1);
    // This label is kept in a member, unlike the two above, because it is shown and hidden
    // together with its field.
    m_layout->addWidget(m_conversionLabel, 2, 0);
    m_layout->addWidget(m_conversionFlow, 2, 1);

    const QStringList functionTexts = displayTexts(functionVocabulary());
    m_functionValidator.addValidEntries(functionTexts);
    m_functionType->addItems(functionTexts);
    m_functionType->setValidator(&m_functionValidator);

    // Completion works on bare names, while the list itself holds the display texts.
    m_completer = new QCompleter(entryNames(functionVocabulary()), m_functionType);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_functionType->setCompleter(m_completer);
    keepTypedTextUntilConfirmed(m_functionType);

    const QStringList flowTexts = displayTexts(flowVocabulary());
    // These vocabulary texts are placeholders: setFunction replaces them with the function's
    // actual input flows.
    m_primaryFlowValidator.addValidEntries(flowTexts);
    m_primaryFlow->addItems(flowTexts);
    m_primaryFlow->setValidator(&m_primaryFlowValidator);
    m_primaryFlow->setEditable(false);

    m_conversionFlowValidator.addValidEntries(flowTexts);
    m_conversionFlow->addItems(flowTexts);
    m_conversionFlow->setValidator(&m_conversionFlowValidator);
    // From here on the user can only pick an entry, so conversionFlowChanged can rely on the index
    // alone.
    m_conversionFlow->setEditable(false);

    if (function)
        setFunction(function);
    m_functionType->setFocus();
}

FunctionEditWidget::~FunctionEditWidget() = default;

Function* FunctionEditWidget::getFunction() const
{
    // The cast gives null both when nothing is bound and when the item is no function.
    return dynamic_cast<Function*>(getEditedItem());
}

void FunctionEditWidget::setFunction(Function* function)
{
    // Rows of another function's attributes would show its values and write into this one.
    if (function != getEditedItem())
        removeAttributeRows();
    // Must follow the comparison above: once the new function is bound the two are equal, and the
    // old rows would stay. It precedes the null test so that null unbinds.
    setEditedItem(function);
    if (!function)
        return;

    // The list and its validator are emptied and refilled together, so both hold the same entries.
    m_primaryFlow->clear();
    m_primaryFlowValidator.clear();
    for (const libQuend::Flow* flow : function->getInputFlows()) {
        const QString entry = primaryFlowEntry(flow);
        m_primaryFlowValidator.addValidEntry(entry);
        m_primaryFlow->addItem(entry, flowData(flow));
    }

    // Sets the text and not an index, so a name outside the vocabulary shows as well.
    m_functionType->setEditText(QString::fromStdString(function->getFunctionality()));

    const libQuend::Flow* primaryInput = function->getPrimaryInputFlow();
    // Adding entries to the empty list made the first one current. Without a primary input, -1
    // undoes that, so the field does not claim a choice that was never made.
    m_primaryFlow->setCurrentIndex(primaryInput ? m_primaryFlow->findData(flowData(primaryInput)) : -1);

    const libQuend::Flow* output = function->getPrimaryOutputFlow();
    // The comparison is exact, so "convert" does not bring up the row. A function without an
    // output flow has no flow to rename, so it gets no row either.
    const bool conversion = output && function->getFunctionality() == "Convert";
    m_conversionLabel->setVisible(conversion);
    m_conversionFlow->setVisible(conversion);
    // findText matches exactly here, which works because conversionFlowChanged stores the entry's
    // full text. A name that is not in the list gives -1 and an empty field.
    if (conversion)
        m_conversionFlow->setCurrentIndex(m_conversionFlow->findText(QString::fromStdString(output->getName())));

    fillAttributeRows(function);

    // functionChanged calls setFunction over and over. Without the flag each call would add
    // another set of connections, and one choice would run its slot several times.
    if (!m_fieldsConnected) {
        m_fieldsConnected = true;
        connect(m_functionType, &QComboBox::activated, this, &FunctionEditWidget::functionChanged);
        connect(m_primaryFlow, &QComboBox::activated, this, &FunctionEditWidget::primaryFlowChanged);
        connect(m_conversionFlow, &QComboBox::activated, this, &FunctionEditWidget::conversionFlowChanged);
    }

    // The conversion row comes and goes with the name: the frame follows its layout.
    adjustSize();
    moveToScenePoint(m_view, QPointF(function->sceneBoundingRect().toRect().bottomLeft()));
    show();
}

// Deletes the fields and their labels at once and empties the map, so fillAttributeRows can start
// again at the first attribute row.
void FunctionEditWidget::removeAttributeRows()
{
    for (auto it = m_attributeFields.cbegin(); it != m_attributeFields.cend(); ++it) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        // Only the field is remembered. Its label is found through the layout, in column 0 of the
        // same row, so the field must still be in the layout at this point.
        m_layout->getItemPosition(m_layout->indexOf(it.key()), &row, &column, &rowSpan, &columnSpan);
        if (QLayoutItem* label = m_layout->itemAtPosition(row, 0))
            delete label->widget();
        // The map holds dangling keys from here until clear() below. The loop does not change the
        // map, so its iterator stays valid.
        delete it.key();
    }
    m_attributeFields.clear();
}

// The row counter advances for each attribute, including those that get no field. With attributes
// of type string, int, string the fields land in rows 3 and 5, and row 4 stays empty.
void FunctionEditWidget::fillAttributeRows(Function* function)
{
    int row = FirstAttributeRow;
    for (const auto& [libraryKey, libraryValue] : function->getAttributes()) {
        const QString key = QString::fromStdString(libraryKey);
        bool present = false;
        // Fields are the map's keys, so finding an attribute key means walking the values. The
        // walk stops at the first match, and a key that is present gets no second row.
        for (auto it = m_attributeFields.cbegin(); it != m_attributeFields.cend() && !present; ++it) {
            qCDebug(lcEditors).noquote() << QStringLiteral("MAP POS : ") + it.value() + QStringLiteral(" == ") + key;
            present = it.value() == key;
        }
        QString name;
        QString type;
        splitAttributeKey(key, &name, &type);
        if (!present && type == QLatin1String("string")) {
            // A key that appeared since the last fill finds its row taken: it goes below.
            int at = row;
            // With rows 3 and 4 taken by "a" and "c", a new "b" comes second, finds row 4 occupied
            // and goes to rowCount(), which is 5.
            if (m_layout->itemAtPosition(at, 0) || m_layout->itemAtPosition(at, 1))
                at = m_layout->rowCount();
            auto* field = new QLineEdit(QString::fromStdString(libraryValue), this);
            field->setObjectName(key);
            m_layout->addWidget(new QLabel(name + QLatin1Char(':'), this), at, 0);
            m_layout->addWidget(field, at, 1);
            m_attributeFields.insert(field, key);
            connect(field, &QLineEdit::textChanged, this, &FunctionEditWidget::attributeStringChanged);
        }
        ++row;
    }
}

void FunctionEditWidget::functionChanged(int functionIdx)
{
    Function* function = getFunction();
    if (!function || functionIdx < 0)
        return;
    // The list shows display texts; entryName reduces the picked one to the name the function
    // stores.
    function->setFunctionality(entryName(m_functionType->itemText(functionIdx)).toStdString());
    function->update();
    // Refills from the function, so the new name must already be stored. Picking "Convert" shows
    // the conversion row when there is an output flow, and another name hides it. The attribute
    // rows stay, because the function is the same.
    setFunction(function);
}

void FunctionEditWidget::primaryFlowChanged(int flowIdx)
{
    Function* function = getFunction();
    if (!function || flowIdx < 0)
        return;
    // Looked up among the current inputs, so a stale entry can never hand over a dead flow.
    const QVariant chosen = m_primaryFlow->itemData(flowIdx);
    for (libQuend::Flow* flow : function->getInputFlows()) {
        // Both sides are addresses held as integers. If no current input matches, the loop ends
        // and the primary input is left unchanged.
        if (flowData(flow) == chosen) {
            function->setPrimaryInputFlow(flow);
            function->update();
            return;
        }
    }
}

// The conversion flow is the function's primary output, so this slot renames that flow and not the
// function.
void FunctionEditWidget::conversionFlowChanged(int flowIdx)
{
    Function* function = getFunction();
    if (!function || flowIdx < 0)
        return;
    libQuend::Flow* output = function->getPrimaryOutputFlow();
    if (!output)
        return;
    // Kept as shown, leading spaces included, so reopening finds the same entry.
    output->setName(m_conversionFlow->itemText(flowIdx).toStdString());
    // The output is known only as a library flow. It is repainted when it is also a scene item,
    // and skipped otherwise.
    if (auto* item = dynamic_cast<Flow*>(output))
        item->update();
    function->update();
}

// Finds its attribute through the field that sent the signal, so a direct call has no field to
// work with.
void FunctionEditWidget::attributeStringChanged(QString text)
{
    writeAttribute(sender(), text);
}

// Return and Escape both close the editor, but only Escape takes the discarding path. Other keys
// are marked as ignored, so they can travel on to the parent widget.
void FunctionEditWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        discardTypedTextAndClose();
    } else if (event->key() == Qt::Key_Return) {
        close();
    } else {
        event->ignore();
    }
    QFrame::keyPressEvent(event);
}

// Stores the typed name in the function directly. Unlike functionChanged it does not call
// setFunction, so the fields are not refilled.
void FunctionEditWidget::applyTypedText()
{
    Function* function = getFunction();
    if (!function)
        return;
    // Trimming makes a field of blanks count as empty, which clears the function's name.
    const QString typed = m_functionType->lineEdit()->text().trimmed();
    if (typed.isEmpty()) {
        function->setFunctionality(std::string());
    } else {
        // A name of the vocabulary in any letter case takes the entry's spelling; any other
        // name is kept as typed.
        QString name = typed;
        // If the vocabulary has "Convert", typing "convert " stores "Convert", the exact spelling
        // that setFunction tests for.
        for (const QString& entry : entryNames(functionVocabulary())) {
            if (entry.compare(typed, Qt::CaseInsensitive) == 0) {
                name = entry;
                break;
            }
        }
        function->setFunctionality(name.toStdString());
    }
    function->update();
}

void FunctionEditWidget::closeEvent(QCloseEvent* event)
{
    // Null once the function is gone, in which case only the base class handles the close.
    if (QGraphicsItem* item = getEditedItem())
        item->update();
    EditorWidget::closeEvent(event);
}
