#pragma once

#include <QPointF>
#include <QString>

#include <string>

class Flow;
class QGraphicsTextItem;

/// The text item that shows a flow's name and description as a child of the flow: builds it
/// when first needed, keeps its text and visibility up to date and puts it where it stands.
/// It moves only the item; what the library stores (the shown flag, a place set by hand) is
/// the flow's.
class FlowDescription
{
public:
    explicit FlowDescription(Flow& flow);
    FlowDescription(const FlowDescription&) = delete;
    FlowDescription& operator=(const FlowDescription&) = delete;

    /// The rich text shown for a name and a description.
    static QString html(const std::string& name, const std::string& description);

    /// Null until the description is first shown; the flow owns it as its child.
    QGraphicsTextItem* item() const { return m_item; }
    /// Builds the item (hidden unless the flow shows its description) and places it.
    void create();
    /// Lets the user drag and select the item while the flow's description is movable; does
    /// nothing before the item is built.
    void applyMovable();
    /// Puts the item at the place set by hand, else where it was last shown (see showAt), else
    /// in the middle of the flow.
    void place();
    /// Shows the item with its top-left corner at the scene point.
    void showAt(const QPointF& scenePos);
    /// Where the item's top-left corner stands in the scene; before the item is built, where a
    /// hidden item would: the flow's origin, or where moveTo put it, moving with the flow.
    QPointF scenePos() const;
    /// Puts the item's top-left corner at the scene point; before the item is built, only what
    /// scenePos() says moves (the item is placed once it has its text, see place()).
    void moveTo(const QPointF& scenePos);
    /// Brings the text and visibility up to date with the flow; builds no text document for a
    /// description that is not shown.
    void refresh();

private:
    Flow& m_flow;
    QGraphicsTextItem* m_item = nullptr;
    // Where the item stands in the flow's coordinates until it is built.
    QPointF m_unbuiltPos;
    QString m_html;
    // Where the scene last showed a description that has no place set by hand.
    QPointF m_shownPos;
    bool m_shown = false;
};
