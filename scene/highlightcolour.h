#pragma once

#include <QColor>

// Selected flows, function handles and the flow being drawn share this colour.
inline const QColor HighlightColour(80, 151, 224, 255);
