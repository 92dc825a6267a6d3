#pragma once

#include "ui_widgetPallet.h"

#include <QString>
#include <QWidget>

class QDrag;
class QListWidgetItem;
class VelmoraWindow;

/// What a palette drag creates; DragFlow (a flow of no kind) has no button and starts no drag.
enum DragableType {
    DragFunction = 0,
    DragFlow = 1,
    DragFlowEnergy = 2,
    DragFlowMaterial = 3,
    DragFlowSignal = 4,
    DragTextBox = 5,
};

/// The tool panel of a main window's dock: buttons that drag new elements onto the canvas and
/// the list of the model files in a folder, each opened in a new window by a double click.
/// Built without a parent; the window's dock adopts it. The window is not owned.
class Pallet : public QWidget, public Ui::widgetPallet
{
    Q_OBJECT

public:
    explicit Pallet(VelmoraWindow* window);

    /// Builds and runs one drag; returns when it is dropped or cancelled.
    void createDragable(DragableType type);
    /// The drag a type starts, not yet run: source the window, plain text payload, the type's
    /// image. Null for DragFlow, for values outside the enumeration and without a window.
    QDrag* makeDrag(DragableType type) const;

public slots:
    void functionPressed();
    void flowEnergyPressed();
    void flowMaterialPressed();
    void flowSignalPressed();
    void textboxPressed();
    /// Lists the model files of the folder, or of the folder shown when it is empty.
    void rebuildDirList(QString directory = QString());
    void directoryBrowsePressed();
    void directoryItemDoubleClicked(QListWidgetItem* item);

private:
    void dragFrom(QAbstractButton* button, DragableType type);

    VelmoraWindow* m_window;
};
