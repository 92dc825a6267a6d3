/*
 * Supplies the pens for flow lines and the brush for their heads, with width, dash and colour
 * chosen by flow kind and hovering changing the pen's colour alone.
 */
#include "scene/flowstyle.h"

#include "scene/highlightcolour.h"

#include <QColor>

namespace FlowStyle {

QPen penOfKind(libQuend::FlowType kind)
{
    const QColor black(0, 0, 0, 255);
    QPen pen;
    // Switching on the int lets the plain value 4 share the Untyped pen; other unlisted values get
    // a solid black line of QPen's default width.
    switch (int(kind)) {
    case libQuend::Material:
        pen = QPen(QBrush(black), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    case libQuend::Energy:
        pen = QPen(QBrush(black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    case libQuend::Signal:
        pen = QPen(QBrush(black), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        // Lengths count in pen widths, so at width 1 this is 3 on, 4 off.
        pen.setDashPattern({3, 4});
        break;
    case libQuend::Untyped:
    case 4:
        pen = QPen(QBrush(QColor(255, 0, 0, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    default:
        pen = QPen(QBrush(black), QPen().widthF(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        break;
    }
    return pen;
}

QPen pen(libQuend::FlowType kind, bool hovered)
{
    QPen pen = penOfKind(kind);
    if (hovered)
        pen.setColor(HighlightColour);
    return pen;
}

QBrush headBrush()
{
    return QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern);
}

} // namespace FlowStyle
