/*
 * Fills a small form from a flow and writes each change back to that flow as it happens. The
 * constructor builds the fields, and setFlow then binds the flow, fills them, connects the change
 * slots and shows the frame. The name has two ways in: a picked entry goes to flowChanged, while
 * typed text is handled by applyTypedText, which passes a vocabulary entry on to flowChanged.
 * There kindOfName may also set the kind, and showKind keeps the kind chooser in step. The slots
 * reach the flow through getFlow and do nothing when it returns null.
 */
#include "editors/floweditwidget.h"

#include "editors/vocabulary.h"
#include "scene/flow.h"
#include "scene/flowstyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The kind a name stands for, by the group words flow names carry (case-sensitive).
libQuend::FlowType kindOfName(const QString& name)
{
    // The order decides for names with several words: a name holding both "Energy" and "Mixture"
    // is Energy, because the material words are tried last.
    if (name.contains(QLatin1String("Energy")))
        return libQuend::Energy;
    if (name.contains(QLatin1String("Signal")))
        return libQuend::Signal;
    static const char* const materialWords[] = {"Material", "Mixture", "Object", "Particulate", "Composite", "Plasma"};
    for (const char* word : materialWords) {
        if (name.contains(QLatin1String(word)))
            return libQuend::Material;
    }
    // Untyped here means the name gives no hint. flowChanged then leaves the flow's stored kind
    // alone.
    return libQuend::Untyped;
}

// A short stroke in the pen the canvas draws a flow of this kind with.
QIcon kindSwatch(libQuend::FlowType kind)
{
    QPixmap swatch(24, 10);
    // A new pixmap has undefined contents, so it is cleared before anything is painted.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(FlowStyle::penOfKind(kind));
    // In the 24 by 10 pixmap this leaves two free pixels at either end, and y = 5 puts the stroke
    // at mid-height.
    painter.drawLine(2, 5, 21, 5);
    return QIcon(swatch);
}

} // namespace

// A null flow leaves the editor built but unbound: it is not placed or shown and its slots are not
// connected until setFlow gets a flow.
FlowEditWidget::FlowEditWidget(QGraphicsView* view, Flow* flow)
    : EditorWidget(view, EditorFlow)
    , m_view(view)
    , m_layout(new QVBoxLayout(this))
    , m_fields(new QFormLayout)
    , m_flowType(new QComboBox(this))
    , m_flowKind(new QComboBox(this))
    , m_description(new QLineEdit(this))
    , m_textMovable(new QCheckBox(tr("Text Movable"), this))
    , m_manualAdjust(new QCheckBox(tr("Manually Adjust Flow"), this))
    , m_displayText(new QCheckBox(tr("Display Text"), this))
{
    m_flowType->setObjectName(QStringLiteral("comboFlowType"));
    m_flowKind->setObjectName(QStringLiteral("comboFlowKind"));
    m_description->setObjectName(QStringLiteral("editDescription"));
    m_textMovable->setObjectName(QStringLiteral("checkTextMovable"));
    m_manualAdjust->setObjectName(QStringLiteral("checkManualAdjust"));
    m_displayText->setObjectName(QStringLiteral("checkDisplayText"));
    // Must come before the validator and completer are set, since a combo box without a line edit
    // takes neither. applyTypedText also reads that line edit.
    m_flowType->setEditable(true);

    m_flowType->setToolTip(tr("The flow's name, from the list or typed.\n"
                              "A name that contains Material, Energy or Signal also sets the kind."));
    // QT_TR_NOOP only marks the strings for translation; the tr calls in the loop below look them
    // up at run time.
    const struct {
        libQuend::FlowType kind;
        const char* text;
        const char* tip;
    } kinds[] = {
        {libQuend::Untyped, QT_TR_NOOP("Untyped"), QT_TR_NOOP("No kind yet: the flow is drawn red")},
        {libQuend::Material, QT_TR_NOOP("Material"), QT_TR_NOOP("Matter: drawn black and thick")},
        {libQuend::Energy, QT_TR_NOOP("Energy"), QT_TR_NOOP("Energy: drawn black and thin")},
        {libQuend::Signal, QT_TR_NOOP("Signal"), QT_TR_NOOP("Information: drawn black and dashed")},
    };
    for (const auto& entry : kinds) {
        // The kind is stored as the entry's data, so showKind and flowKindChanged go by value and
        // the entries can be reordered freely.
        m_flowKind->addItem(kindSwatch(entry.kind), tr(entry.text), int(entry.kind));
        // The entry just added is the last one, at count() - 1.
        m_flowKind->setItemData(m_flowKind->count() - 1, tr(entry.tip), Qt::ToolTipRole);
    }
    m_flowKind->setToolTip(tr("The flow's kind: Material, Energy or Signal.\n"
                              "A name that names its kind sets it; choose here to set it yourself.\n"
                              "Untyped: no kind yet. An untyped flow is drawn red."));
    m_description->setToolTip(tr("Shown beside the flow when Display Text is on"));

    m_fields->addRow(tr("&Name:"), m_flowType);
    m_fields->addRow(tr("&Kind:"), m_flowKind);
    m_fields->addRow(tr("&Description:"), m_description);
    // The form layout was created without a parent; this call hands it to m_layout.
    m_layout->addLayout(m_fields);
    m_layout->addWidget(m_textMovable);
    m_layout->addWidget(m_manualAdjust);
    m_layout->addWidget(m_displayText);

    const QStringList flowTexts = displayTexts(flowVocabulary());
    m_flowValidator.addValidEntries(flowTexts);
    m_flowType->addItems(flowTexts);
    m_flowType->setValidator(&m_flowValidator);

    // The completer offers the bare names, while the drop-down list shows the display texts.
    // entryName leads from a display text back to the name.
    m_completer = new QCompleter(entryNames(flowVocabulary()), m_flowType);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_flowType->setCompleter(m_completer);
    keepTypedTextUntilConfirmed(m_flowType);

    if (flow)
        setFlow(flow);
    m_flowType->setFocus();
}

FlowEditWidget::~FlowEditWidget() = default;

Flow* FlowEditWidget::getFlow() const
{
    // A null item stays null through the cast, so callers need one test for both "nothing bound"
    // and "not a flow".
    return dynamic_cast<Flow*>(getEditedItem());
}

void FlowEditWidget::setFlow(Flow* flow)
{
    // Done ahead of the null test, so that passing null really unbinds the editor.
    setEditedItem(flow);
    if (!flow)
        return;

    // A name stored with the conversion field's leading spaces, or in other case, still finds
    // its entry.
    const QString name = QString::fromStdString(flow->getName());
    const QString wanted = name.trimmed();
    int match = -1;
    // An empty name skips the search and leaves match at -1. Otherwise the first entry with the
    // same name wins: a stored "  solid" is trimmed to "solid" and finds an entry named "Solid".
    for (int i = 0; i < m_flowType->count() && !wanted.isEmpty(); ++i) {
        if (entryName(m_flowType->itemText(i)).compare(wanted, Qt::CaseInsensitive) == 0) {
            match = i;
            break;
        }
    }
    // Adding the entries made the first one current. Setting -1 for an unmatched name clears that,
    // so the field does not show a name the flow does not have.
    m_flowType->setCurrentIndex(match);
    // Reset at each binding; otherwise a name left from an earlier flow could make flowChanged
    // ignore a real choice.
    m_unlistedName.clear();
    if (match < 0 && !name.isEmpty()) {
        // Shown as it is, so closing with the field untouched keeps the name.
        m_unlistedName = name;
        m_flowType->setEditText(name);
    }

    showKind(flow->getType());
    m_description->setText(QString::fromStdString(flow->getDescription()));
    m_textMovable->setChecked(flow->getTextMovable());
    m_manualAdjust->setChecked(flow->getManualAdjust());
    m_displayText->setChecked(flow->getDisplayText());

    // Only attributes whose key has the type "string" get a field. The reverse lookup in
    // m_attributeFields skips a key that already has one, so binding again adds no duplicate rows.
    for (const auto& [libraryKey, libraryValue] : flow->getAttributes()) {
        const QString key = QString::fromStdString(libraryKey);
        QString attributeName;
        QString type;
        splitAttributeKey(key, &attributeName, &type);
        if (type != QLatin1String("string") || m_attributeFields.key(key, nullptr))
            continue;
        auto* field = new QLineEdit(QString::fromStdString(libraryValue), this);
        field->setObjectName(key);
        m_fields->addRow(attributeName + QLatin1Char(':'), field);
        // The map runs from field to key, because the shared slot attributeStringChanged knows
        // only which field sent the signal.
        m_attributeFields.insert(field, key);
        connect(field, &QLineEdit::textChanged, this, &FlowEditWidget::attributeStringChanged);
    }

    // Connected only now: filling the fields above must write nothing back to the flow.
    if (!m_fieldsConnected) {
        // Without this flag a second setFlow would connect the signals again, and one change would
        // run its slot twice.
        m_fieldsConnected = true;
        // The combo boxes use activated, which is emitted for a user's choice but not for
        // setCurrentIndex. So showKind can move the kind chooser without running flowKindChanged.
        connect(m_flowType, &QComboBox::activated, this, &FlowEditWidget::flowChanged);
        connect(m_flowKind, &QComboBox::activated, this, &FlowEditWidget::flowKindChanged);
        connect(m_description, &QLineEdit::textChanged, this, &FlowEditWidget::flowDescriptionChanged);
        connect(m_textMovable, &QCheckBox::stateChanged, this, &FlowEditWidget::flowTextMovableChanged);
        connect(m_manualAdjust, &QCheckBox::stateChanged, this, &FlowEditWidget::flowManualAdjust);
        connect(m_displayText, &QCheckBox::stateChanged, this, &FlowEditWidget::flowTextDisplay);
    }

    // Attribute rows may have been added above, so the frame is fitted to its contents before it
    // is placed.
    adjustSize();
    moveToScenePoint(m_view, QPointF(flow->getEditWidgetOrigin().toPoint()));
    show();
}

// Runs for an entry the user picks and for typed text that applyTypedText found in the list. The
// index refers to the list, so the text comes from the entry and not from the edit field.
void FlowEditWidget::flowChanged(int flowIdx)
{
    Flow* flow = getFlow();
    if (!flow || flowIdx < 0)
        return;
    const QString text = m_flowType->itemText(flowIdx);
    // Return on the unlisted name the editor opened with confirms it: name and kind stay.
    if (!m_unlistedName.isEmpty() && text == m_unlistedName)
        return;
    flow->setName(entryName(text).toStdString());
    // A name without a kind word leaves the kind the user may have chosen.
    const libQuend::FlowType kind = kindOfName(text);
    if (kind != libQuend::Untyped) {
        // A kind word overrides a kind chosen earlier: picking an entry that contains "Signal"
        // turns a Material flow into a Signal flow, and the chooser follows.
        flow->setType(kind);
        showKind(kind);
    }
    flow->update();
}

void FlowEditWidget::flowKindChanged(int kindIdx)
{
    Flow* flow = getFlow();
    if (!flow || kindIdx < 0)
        return;
    // The entry's data holds the kind as an int, as the constructor stored it.
    flow->setType(libQuend::FlowType(m_flowKind->itemData(kindIdx).toInt()));
    flow->update();
}

// findData returns -1 for a kind without an entry, which leaves the chooser empty while the flow
// keeps its kind.
void FlowEditWidget::showKind(libQuend::FlowType kind)
{
    // Kinds other than the four (read from a file) show as no entry.
    m_flowKind->setCurrentIndex(m_flowKind->findData(int(kind)));
}

// Runs at each edit of the text, so the repainted flow follows the typing.
void FlowEditWidget::flowDescriptionChanged(QString desc)
{
    if (Flow* flow = getFlow()) {
        flow->setDescription(desc.toStdString());
        flow->update();
    }
}

// The state arrives as an int; with these two-state boxes it is Qt::Checked or Qt::Unchecked.
void FlowEditWidget::flowTextMovableChanged(int state)
{
    if (Flow* flow = getFlow())
        flow->setTextMovable(state == Qt::Checked);
}

void FlowEditWidget::flowTextDisplay(int state)
{
    if (Flow* flow = getFlow()) {
        // Name lookup starts in the library base class here, so a member of the same name in the
        // scene's Flow cannot hide this one.
        libQuend::Flow* element = flow;
        element->setDisplayText(state == Qt::Checked);
    }
}

void FlowEditWidget::flowManualAdjust(int state)
{
    if (Flow* flow = getFlow()) {
        flow->setManualAdjust(state == Qt::Checked);
        flow->update();
    }
}

// Shared by the attribute fields. It must be reached through a signal, since sender() is null in a
// plain call.
void FlowEditWidget::attributeStringChanged(QString text)
{
    writeAttribute(sender(), text);
}

// Escape leaves by the discarding path and Return by a plain close. The keypad's Enter has its own
// key code, Qt::Key_Enter, and is ignored here like other keys.
void FlowEditWidget::keyPressEvent(QKeyEvent* event)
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

void FlowEditWidget::applyTypedText()
{
    Flow* flow = getFlow();
    if (!flow)
        return;
    // Kept untrimmed, because m_unlistedName holds the stored name with its spaces and the two
    // must compare equal when the field was not touched.
    const QString typed = m_flowType->lineEdit()->text();
    if (typed.trimmed().isEmpty()) {
        // Blank text counts as empty and clears the name; the kind stays as it is.
        flow->setName(std::string());
    } else if (m_unlistedName.isEmpty() || typed != m_unlistedName) {
        const int index = m_flowType->findText(typed, Qt::MatchFixedString);
        if (index < 0)
            m_flowType->setEditText(typed); // not a name of the vocabulary: nothing to apply
        else
            flowChanged(index);
    }
    flow->update();
}

void FlowEditWidget::closeEvent(QCloseEvent* event)
{
    // The item may be gone by the time the editor closes; then there is nothing to repaint.
    if (QGraphicsItem* item = getEditedItem())
        item->update();
    EditorWidget::closeEvent(event);
}
