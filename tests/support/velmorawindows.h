#pragma once

#include "app/velmorawindow.h"

#include <QAction>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

// The top-level widgets of one class that are open now (main windows, dialogs).
template <typename T>
QList<T*> topLevelWidgetsOf()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<T*>(widget))
            found << typed;
    return found;
}

// The window's action with this text (a menu entry, a tool), or null.
inline QAction* findAction(const QWidget* window, const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Deletes every main window still open, so that a test leaves no top-level widget behind.
inline void deleteAllVelmoraWindows()
{
    // A window takes other top-level widgets (its recent-files menu) with it.
    QList<QPointer<VelmoraWindow>> windows;
    for (VelmoraWindow* window : topLevelWidgetsOf<VelmoraWindow>())
        windows << window;
    for (const QPointer<VelmoraWindow>& window : windows)
        delete window.data();
}
