#include "scene/levelofdetail.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

// Every item of a paint asks with the same font: its height is measured once.
qreal textHeight(const QFont& font)
{
    static QFont measured;
    static qreal height = -1;
    if (height < 0 || !(font == measured)) {
        measured = font;
        height = QFontMetricsF(font).height();
    }
    return height;
}

} // namespace

bool LevelOfDetail::showsText(const QPainter* painter)
{
    const qreal scale = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    return showsText(scale, textHeight(painter->font()));
}

bool LevelOfDetail::showsText(qreal scale, const QFont& font)
{
    return showsText(scale, textHeight(font));
}

bool LevelOfDetail::showsText(qreal scale, qreal textHeight)
{
    return scale * textHeight >= MinimumTextPixels;
}
