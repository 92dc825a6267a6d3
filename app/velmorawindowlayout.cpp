// Where the window stands and how its docks are laid out, kept in the settings store from one
// run to the next, one record per arrangement of screens.
#include "app/velmorawindow.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

const QString layoutGroup = QStringLiteral("windowLayout");
const QString geometryKey = QStringLiteral("geometry");
const QString stateKey = QStringLiteral("state");
// Raised when the docks or tool bars change so that an old record would misplace them.
constexpr int layoutVersion = 1;

// Share of the screen's width the canvas gets in a window opened without a record.
constexpr double canvasShare = 0.6;
// Share of the screen a window opened without a record takes.
constexpr double windowShare = 0.9;
// Room left for the window frame, which is not known before the window is shown.
constexpr int frameAllowance = 8;

// One word per arrangement: a layout made on a laptop alone must not be forced onto the same
// laptop with a monitor beside it, nor the other way round.
QString screenArrangement()
{
    QStringList screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens << QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    }
    screens.sort();
    return screens.join(QLatin1Char(';'));
}

} // namespace

QString VelmoraWindow::windowLayoutKey()
{
    return layoutGroup + QLatin1Char('/') + screenArrangement();
}

void VelmoraWindow::restoreWindowLayout()
{
    QSettings settings;
    settings.beginGroup(windowLayoutKey());
    const QByteArray geometry = settings.value(geometryKey).toByteArray();
    const QByteArray state = settings.value(stateKey).toByteArray();
    settings.endGroup();
    // A record that does not read back (another version, damaged) leaves the default layout.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        if (!state.isEmpty())
            restoreState(state, layoutVersion);
        return;
    }
    applyDefaultLayout();
}

void VelmoraWindow::applyDefaultLayout()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QSize size(int(available.width() * windowShare), int(available.height() * windowShare));

    // The docks' own size hints would leave the canvas a narrow strip between them: they share
    // what the canvas leaves, each no narrower than it can be drawn. The separators and frames
    // around the canvas take a little more than the metric says, hence the margin.
    const int canvasWidth = int(std::ceil(available.width() * canvasShare));
    const int margin = 4 * style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this) + 16;
    const int palletWidth = m_palletDock->minimumSizeHint().width();
    const int dictionaryMinimum = m_dictionaryDock->minimumSizeHint().width();
    if (size.width() - canvasWidth - margin >= palletWidth + dictionaryMinimum) {
        resize(size);
        const int room = size.width() - canvasWidth - margin;
        resizeDocks({m_palletDock, m_dictionaryDock}, {palletWidth, room - palletWidth}, Qt::Horizontal);
    } else {
        // Too narrow for two columns beside the canvas: the dictionary starts closed (Window >
        // Dictionary brings it back, in its place), and the window takes what the canvas and
        // the palette need, short of the window frame.
        m_dictionaryDock->hide();
        size.setWidth(std::min(available.width() - frameAllowance, canvasWidth + margin + palletWidth));
        resize(size);
        resizeDocks({m_palletDock}, {palletWidth}, Qt::Horizontal);
    }
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void VelmoraWindow::saveWindowLayout()
{
    QSettings settings;
    settings.beginGroup(windowLayoutKey());
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(stateKey, saveState(layoutVersion));
    settings.endGroup();
}

void VelmoraWindow::hideEvent(QHideEvent* e)
{
    // A window is hidden when it closes and when the program quits, whichever way it ends.
    if (!e->spontaneous())
        saveWindowLayout();
    QMainWindow::hideEvent(e);
}
