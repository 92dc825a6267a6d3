#pragma once

#include <QtGlobal>

class QFont;
class QPainter;

/// How much a paint shows at the painter's scale. Zoomed out so far that a line of label text
/// would be under MinimumTextPixels high, boxes and flows are drawn without any text, and
/// without the finish (smoothing, arrow heads) that no one could see at that size.
class LevelOfDetail
{
public:
    static constexpr qreal MinimumTextPixels = 4;

    /// True when text in the painter's font is at least MinimumTextPixels high on the device.
    static bool showsText(const QPainter* painter);
    /// The same for text in \a font at a given scale (device pixels per scene unit).
    static bool showsText(qreal scale, const QFont& font);
    /// The same for a given scale and text height (scene units).
    static bool showsText(qreal scale, qreal textHeight);
    /// The height of a line of text in the font; measured once for a run of asks in one font.
    static qreal lineHeight(const QFont& font);
};
