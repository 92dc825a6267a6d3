#pragma once

#include "scene/functionalmodelitem.h"

#include <libQuend/textbox.h>

#include <QColor>
#include <QGraphicsTextItem>
#include <QString>

/// A free HTML annotation. The library part holds the HTML and the position (whole units);
/// the item renders the HTML and tells the library every new position. The scene keeps it in
/// the library's text-box list; remove it through the scene.
class TextBox : public FunctionalModelItem, public libQuend::TextBox
{
public:
    static constexpr qreal StackingOrder = 5;
    /// What stands for the text where it is too small to read: where it is, not what it says.
    static inline const QColor UnreadableFill{0, 0, 0, 40};

    explicit TextBox(FunctionalModel* model);
    ~TextBox() override;

    /// Follows the library's position.
    void sync() override;
    /// Stores the HTML in the library and shows it at once.
    void setHtmlText(const std::string& html) override;
    const QGraphicsTextItem& getTextItem() const { return m_textItem; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    /// The scene moves the box, with the rest of the selection.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void noteLabelArea();

    QGraphicsTextItem m_textItem;
    std::string m_shownHtml;
};
