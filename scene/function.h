#pragma once

#include "scene/functionalmodelitem.h"

#include <libQuend/function.h>

#include <QColor>
#include <QRectF>
#include <QTextOption>

#include <cstddef>
#include <optional>

class Flow;
class QFont;

/// The box of one function. The library part holds what is saved (position, size,
/// functionality, flows); the item draws it, grows the box to fit its label, moves it
/// through the library (which snaps) and resizes it by its bottom-right corner.
/// A registered function belongs to the library model: remove it through the scene.
class Function : public FunctionalModelItem, public libQuend::Function
{
    Q_OBJECT

public:
    /// Side of the square in the bottom-right corner that resizes the box.
    static constexpr int ResizeCornerSize = 10;
    /// The fill of a selected box.
    static inline const QColor SelectedFill{191, 210, 242, 255};
    /// Fitting a box to its label widens it at most to this, then makes it taller.
    static constexpr qreal MaximumFittedWidth = 240;
    /// Space between the box's edge and its label.
    static constexpr qreal LabelMargin = 1;

    /// How a label wraps in its box: between words, and inside a word longer than a line.
    static QTextOption labelOption();
    /// The size a box of `size` needs for `label`: as wide as the widest word (never wider
    /// than MaximumFittedWidth unless it already is), then as tall as the wrapped label.
    /// Never smaller than `size`.
    static QSizeF fittedSize(const QString& label, const QFont& font, const QSizeF& size);

    Function(QGraphicsItem* parent, FunctionalModel* model);
    ~Function() override;

    /// Follows the library's position and size; the next paint re-routes the flows.
    void sync() override;
    /// The same for the box alone, for a caller that brings the flows up to date itself (a
    /// group move routes them all in one batch). True when the item moved or changed size.
    bool followLibraryBox();
    void recreateToolTip();
    /// The text drawn in the box: functionality, primary input, and for a conversion
    /// " to " and the primary output.
    QString getLabel() const;
    bool isHovered() const { return m_hovered; }
    /// True when the item covers exactly the library's box (a nudge moves only the item).
    bool coversLibraryBox() const;
    /// True when a press at this item point would resize the box rather than move it.
    bool isInResizeCorner(const QPointF& itemPoint) const;

    QRectF boundingRect() const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    friend class FlowLabelPlacer;
    friend class FunctionalModel;
    // Tells the scene whether the item still covers the library's box.
    void notePlacement();
    void updateFlowLines(bool changed);

    QRectF m_boundingRect;
    bool m_hovered = false;
    bool m_resizing = false;
    // Where the label placer holds the function among those it noted, and the box as its last
    // placement saw it (where the box was, once it moves).
    std::size_t m_labelSlot = std::size_t(-1);
    std::optional<QRectF> m_labelBox;
    // Counted by the scene among the registered functions whose item does not cover the box.
    bool m_offItsBox = false;
};
