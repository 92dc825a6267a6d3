#pragma once

#include "ui_dialogConfiguration.h"

#include <QDialog>

/// Edits eight settings: the plugin and model folders, the starting model and the defaults of
/// new models and flows. Shows the stored values when made; Save writes all eight and closes,
/// Cancel closes without writing. Open windows keep what they already read.
class Configuration : public QDialog, private Ui::dialogConfiguration
{
    Q_OBJECT

public:
    Configuration();

public slots:
    void save();
    void browsePluginDir();
    void browseModelDir();
    void browseStartingModel();
};
