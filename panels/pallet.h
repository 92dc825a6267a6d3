#pragma once

#include "ui_widgetPallet.h"

#include <QString>
#include <QWidget>

class QDrag;
class QListWidgetItem;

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
/// the list of the model files in a folder; a double click asks (openRequested) for the file in
/// a new window. Built without a parent; the window's dock adopts it. The window is not owned.
class Pallet : public QWidget, public Ui::widgetPallet
{
    Q_OBJECT

public:
    explicit Pallet(QWidget* window);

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

signals:
    /// A model file of the list is to be opened in a window of its own.
    void openRequested(const QString& path);

private:
    void dragFrom(QAbstractButton* button, DragableType type);

    QWidget* m_window;
};
