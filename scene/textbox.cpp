/*
 * Keeps an HTML text box on the scene in step with its library element, in both directions. sync
 * copies position and HTML from the element to the item, while itemChange and setHtmlText write to
 * the element. m_shownHtml holds the HTML last given to the hidden text item, which supplies the
 * bounds and does the drawing.
 */
#include "scene/textbox.h"

#include "scene/functionalmodel.h"
#include "scene/levelofdetail.h"
#include "scene/safetextdocument.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

TextBox::TextBox(FunctionalModel* model)
    : libQuend::FunctionalModelItem(model)
    , FunctionalModelItem(model)
    , libQuend::TextBox(model)
    , m_textItem(this)
{
    // The box paints its text itself; drawn a second time as a child it would look bolder.
    m_textItem.setVisible(false);
    setHtmlText("<i>Text</i>");
    setZValue(StackingOrder);
    joinScene();
}

TextBox::~TextBox() = default;

void TextBox::sync()
{
    const libQuend::Point position = getPosition();
    const QPointF libraryPosition(position.getX(), position.getY());
    if (pos() != libraryPosition)
        setPos(libraryPosition);
    // Setting HTML lays the document out again, so it is done only when the text differs from what
    // is shown.
    if (getHtmlText() != m_shownHtml) {
        prepareGeometryChange();
        m_shownHtml = getHtmlText();
        SafeTextDocument::setHtml(&m_textItem, QString::fromStdString(m_shownHtml));
        update();
    }
}

void TextBox::setHtmlText(const std::string& html)
{
    // New text can change the box's size, so the old area is noted while the text item still holds
    // the old HTML.
    noteLabelArea();
    prepareGeometryChange();
    libQuend::TextBox::setHtmlText(html);
    m_shownHtml = html;
    SafeTextDocument::setHtml(&m_textItem, QString::fromStdString(html));
    noteLabelArea();
    update();
}

void TextBox::noteLabelArea()
{
    // Flow descriptions keep clear of the box: where it was and where it is.
    if (auto* model = qobject_cast<FunctionalModel*>(scene()))
        model->noteLabelArea(sceneBoundingRect());
}

QRectF TextBox::boundingRect() const
{
    return m_textItem.boundingRect();
}

void TextBox::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!LevelOfDetail::showsText(painter)) {
        painter->fillRect(boundingRect(), UnreadableFill);
        return;
    }
    // The whole text, whatever part was exposed; the selection state passes through.
    QStyleOptionGraphicsItem whole(*option);
    whole.exposedRect = QRectF();
    m_textItem.paint(painter, &whole, widget);
}

QVariant TextBox::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && getModel()) {
        // The library gets whole units: a move to (10.6, 20.2) stores (11, 20).
        const QPoint rounded = value.toPoint();
        setPosition(libQuend::Point(float(rounded.x()), float(rounded.y())));
    }
    // Before the move sceneBoundingRect still gives the old area, after it the new one.
    if (change == ItemPositionChange || change == ItemPositionHasChanged)
        noteLabelArea();
    else if (change == ItemSelectedChange)
        noteSelectionChange();
    return QGraphicsItem::itemChange(change, value);
}

void TextBox::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    Q_UNUSED(event);
}
