/*
 * Decides whether label text is tall enough on the device to draw, by multiplying a font's line
 * height by the scale.
 */
#include "scene/levelofdetail.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

// Every item of a paint asks with the same font: its height is measured once.
qreal LevelOfDetail::lineHeight(const QFont& font)
{
    thread_local QFont measured;
    thread_local qreal height = -1;
    // The height of -1 forces the first measurement, even if the font asked for equals a default
    // QFont.
    if (height < 0 || !(font == measured)) {
        measured = font;
        height = QFontMetricsF(font).height();
    }
    return height;
}

bool LevelOfDetail::showsText(const QPainter* painter)
{
    const qreal scale = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    return showsText(scale, lineHeight(painter->font()));
}

bool LevelOfDetail::showsText(qreal scale, const QFont& font)
{
    return showsText(scale, lineHeight(font));
}

// The limit itself counts as readable: a 16 unit line at scale 0.25 gives 4 pixels and shows, at
// 0.2 it gives 3.2 and does not.
bool LevelOfDetail::showsText(qreal scale, qreal textHeight)
{
    return scale * textHeight >= MinimumTextPixels;
}
