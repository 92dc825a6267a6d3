#pragma once

#include "ui_dialogResizeWorkspace.h"

#include <QDialog>
#include <QPointer>

class FunctionalModel;

/// Sets the width and height of a model's workspace, from the least size that holds every
/// element (as it was when the dialog was made) up to 65535. OK resizes the workspace, Cancel
/// changes nothing. The model is not owned; the dialog closes when the model goes away.
class ResizeWorkspace : public QDialog, private Ui::dialogResizeWorkspace
{
    Q_OBJECT

public:
    static constexpr int MaximumSize = 65535;

    explicit ResizeWorkspace(FunctionalModel* model);

public slots:
    void finished();

private:
    QPointer<FunctionalModel> m_model;
};
