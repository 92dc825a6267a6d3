#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QVariant>

// Selected flows, function handles and the flow being drawn share this colour.
inline const QColor HighlightColour(80, 151, 224, 255);

// The colour an item is highlighted with: the one stored as its data 0 (the mark of the removal
// tool), else the shared one. Items store none by default: a value per item costs a large model
// megabytes.
inline QColor highlightOf(const QGraphicsItem& item)
{
    const QVariant stored = item.data(0);
    return stored.isValid() ? stored.value<QColor>() : HighlightColour;
}
