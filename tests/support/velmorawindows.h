#pragma once

#include "app/velmorawindow.h"

#include <QApplication>
#include <QList>
#include <QPointer>

// Deletes every main window still open, so that a test leaves no top-level widget behind.
inline void deleteAllVelmoraWindows()
{
    // A window takes other top-level widgets (its recent-files menu) with it.
    QList<QPointer<VelmoraWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<VelmoraWindow*>(widget))
            windows << window;
    for (const QPointer<VelmoraWindow>& window : windows)
        delete window.data();
}
