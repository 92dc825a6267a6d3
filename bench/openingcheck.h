#pragma once

#include "app/velmorawindow.h"
#include "panels/checkpanel.h"

#include <QCoreApplication>

// Lets the model check that opening a window starts finish, as it would in use, so that a
// measure taken next neither waits for it nor misses its findings.
inline void letOpeningCheckFinish(const VelmoraWindow* window)
{
    const CheckPanel* panel = window->findChild<CheckPanel*>();
    while (panel && (panel->isChecking() || panel->isCheckPending()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
