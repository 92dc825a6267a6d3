#pragma once

#include "ui_dialogManagePlugins.h"

#include <QDialog>
#include <QPointer>

class PluginHost;

/// The dialog in which the user loads, lists and unloads the plugins of one window's model.
/// Modal for the whole application; it closes itself when its window goes.
class ManagePlugins : public QDialog, private Ui::dialogManagePlugins
{
    Q_OBJECT

public:
    /// The host is the window showing the model: a QObject too, not owned. The dialog closes
    /// when it goes and leaves it alone from then on.
    explicit ManagePlugins(PluginHost* host);

public slots:
    void loadPlugin();
    void unloadPlugin();
    void refreshPluginList();

private:
    // The host while it lives: null once it is gone.
    PluginHost* host() const;

    PluginHost* m_host;
    QPointer<QObject> m_hostObject;
};
