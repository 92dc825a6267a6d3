#pragma once

#include "ui_dialogManagePlugins.h"

#include <QDialog>
#include <QPointer>

class VelmoraWindow;

/// The dialog in which the user loads, lists and unloads the plugins of one window's model.
/// Modal for the whole application; it closes itself when its window goes.
class ManagePlugins : public QDialog, private Ui::dialogManagePlugins
{
    Q_OBJECT

public:
    /// The window is not owned.
    explicit ManagePlugins(VelmoraWindow* window);

public slots:
    void loadPlugin();
    void unloadPlugin();
    void refreshPluginList();

private:
    QPointer<VelmoraWindow> m_window;
};
