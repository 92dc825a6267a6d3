#pragma once

#include "app/recoverystore.h"
#include "layout/alignment.h"
#include "plugins/guiinterface.h"
#include "scene/functionalmodel.h"
#include "scene/pluginhost.h"

#include <QFuture>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class ArrangeRunner;
class Canvas;
class Dictionary;
class ModelFragment;
class ModelGeometry;
class Pallet;
class QAbstractButton;
class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class QUndoStack;

namespace libQuend {
template <typename R>
class FunctionPointer0;
namespace Gui {
class Menu;
}
} // namespace libQuend

// One main window per open model: it owns the model scene, shows it in a canvas and
// carries the menus, the tool bar with the tool modes, the palette and the dictionary.
// It deletes itself when closed.
class VelmoraWindow : public QMainWindow, public PluginHost
{
    Q_OBJECT

public:
    // A null filename loads the starting model as an untitled document; any other value,
    // even an empty one, is opened as the window's file.
    // An empty window when loadStartingModel is false.
    VelmoraWindow(QWidget* parent, QString filename, bool loadStartingModel = true);
    /// A window on a recovery copy: titled with its original file, modified, and keeping the
    /// copy up to date until it is saved or discarded.
    static VelmoraWindow* openRecovered(const RecoveryStore::Entry& entry);
    ~VelmoraWindow() override;

    FunctionalModel* getModel() const override { return m_model; }
    DrawingMode getDrawingMode() const;
    QString currentFileName() const { return m_currentFileName; }

    // Title "Velmora - <file name without its folders>[*]"; the name becomes the current
    // file name.
    void setupWindow(const QString& name);

    QUndoStack* undoStack() const { return m_undoStack; }

    void addPlugin(const QString& path) override;

    /// The settings group that holds the window's place and dock layout for the screens
    /// attached now.
    static QString windowLayoutKey();
    void removePlugin(const QString& path) override;

    /// The tool hint shown while no message is; what each tool does, in one line.
    static QString toolHint(DrawingMode mode);
    /// The menu of what applies at a scene point (its element's commands, or the view's);
    /// the caller owns it.
    QMenu* createContextMenu(const QPointF& scenePos);
    /// Writes the recovery copy of a modified window (the interval does it); never in the
    /// middle of an edit. The document is built here and written to disk on a worker.
    void autosave();
    /// Waits until the recovery copy being written, if any, is on disk.
    void finishAutosave();

public slots:
    void open(QString filename, bool untitled = false, bool add_to_recent = true);
    void openRecent(QString filename);
    /// A new window beside this one on the file (a null name: the starting model).
    VelmoraWindow* openBeside(const QString& filename);
    void drawingModeChanged();
    void resetDrawingMode();
    void setModified(bool modified);
    // Rebuilds the Plugins menu from the host services' menu list; null keeps only its head.
    void recreatePluginMenu(std::vector<libQuend::Gui::Menu*>* menus);
    void palletResize();
    /// Shows a line in the status bar for a while; the tool hint returns after it.
    void showStatusMessage(const QString& message);
    void showContextMenu(const QPoint& viewportPos);

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private slots:
    void fileNew();
    void fileSave();
    void fileSaveAs();
    void fileOpen();
    void fileExport();
    void fileConfigure();
    void fileClose();
    void fileQuit();
    void editCut();
    void editCopy();
    void editPaste();
    void editDuplicate();
    void editSelectAll();
    void viewResetZoom();
    void viewZoomIn();
    void viewZoomOut();
    void windowResizeWorkspace();
    void pluginManagePlugins();
    void helpAboutVelmora();
    void helpKeyGuide();
    void helpDictionary();
    void viewFitModel();
    void toolbarSwitchGridDisplay();
    void toolbarSwitchGridSnap();
    void toolbarRedraw();
    void toolbarOutputInfoToConsole();
    void toolbarOutputTilesToFile();
    void openAt(QAction* action);
    void rebuildRecentMenu();
    void addRecentFile(QString filename);
    void arrangeModel();
    void arrangeSelection();

private:
    // Deletes the recovery copy, once the one being written (if any) is complete.
    void removeRecoveryCopy();
    // Writes the document to the file; on success it becomes the window's file.
    bool saveTo(const QString& filename);
    // Save, or Save As for an untitled document; true when the document was written.
    bool saveDocument();
    // The modified mark: unsaved edits on the stack, or a document that never was saved
    // whole (one that failed to load).
    void updateModifiedMark();
    // Starts a clean history that records every later edit of the model.
    void startHistory();
    void setupHistory();


private:
    enum ToolbarButton { GridDisplay, GridSnap, ZoomIn, ZoomOut, ZoomReset, Redraw, ToolbarButtonCount };

    void setupPallet();
    void setupDictionary();
    void setupActions();
    void setupToolbars();
    // Place, size and dock layout: as last left on these screens, else a default.
    void restoreWindowLayout();
    void applyDefaultLayout();
    void saveWindowLayout();
    // Status bar, the Fit Model entry and the Help entries (velmorawindowstatus.cpp).
    void setupStatus();
    void showZoom(qreal zoom);
    Dictionary* dictionary() const;
    QAction* createAction(const QString& text, const QString& shortcut, void (VelmoraWindow::*slot)());
    QAction* createToolModeAction(const QString& text, const QString& key);
    void callPointer(libQuend::FunctionPointer0<bool>* function);
    void startIconDrag();
    void showPathMenu();

    // Arrange menu (velmorawindowarrange.cpp).
    void setupArrangeMenu();
    void setupArrangeToolBar();
    void updateArrangeActions();
    void startArrange(const QList<libQuend::Function*>& scope);
    // Lines up or spaces out the selected functions, as one edit.
    void alignSelection(AlignEdge edge);
    void distributeSelection(Qt::Orientation orientation);
    void moveFunctionsTo(const QList<libQuend::Function*>& functions, const QVector<QPointF>& corners, EditKind kind);

    // Clipboard (velmorawindowclipboard.cpp).
    void setupClipboard();
    void updatePasteAction();
    // Puts the selected elements on the clipboard; false when nothing is selected.
    bool copySelectionToClipboard();
    // Puts the fragment into the model at the place asked for or the nearest free one further
    // down and right, selects what it added and returns where its corner went.
    QPointF placeFragment(const ModelFragment& fragment, QPointF topLeft, EditKind kind);
    // The one place an arrangement reaches the model, so that it can become an undoable edit.
    // Cancelled in `runner` while it was applied, the edit is taken back at once instead.
    void applyArrangement(const ModelGeometry& after, ArrangeRunner* runner);

    // Built first: the scene hands it to the library model, which keeps it for its plugins,
    // so it must outlive the scene.
    GuiInterface m_gui;

    Canvas* m_canvas = nullptr;
    FunctionalModel* m_model = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_arrangeMenu = nullptr;
    QMenu* m_pluginsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;

    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_configureAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_quitAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    QAction* m_resetZoomAction = nullptr;
    QAction* m_resizeWorkspaceAction = nullptr;
    QAction* m_managePluginsAction = nullptr;
    QAction* m_drawFunctionsAction = nullptr;
    QAction* m_drawFlowsAction = nullptr;
    QAction* m_selectionToolAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_arrangeModelAction = nullptr;
    QAction* m_arrangeSelectionAction = nullptr;
    QList<QAction*> m_alignActions;
    QToolBar* m_arrangeToolBar = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_duplicateAction = nullptr;
    // The last paste: a fragment pasted again at the same place goes further down and right.
    // What it read is kept too: the same clipboard pasted again is not read again.
    struct LastPaste {
        QByteArray fragment;
        QPointF asked;
        QPointF placed;
        std::shared_ptr<const ModelFragment> read;
    } m_lastPaste;
    bool m_arranging = false;
    // The runner whose arrangement is being applied now, while it is.
    QPointer<ArrangeRunner> m_applyingRunner;
    bool m_arrangeActionsQueued = false;

    std::array<QAbstractButton*, ToolbarButtonCount> m_toolbarButtons{};

    QAction* m_exportAction = nullptr;
    QAction* m_aboutAction = nullptr;

    QActionGroup* m_toolModeGroup = nullptr;
    QToolBar* m_toolBar = nullptr;

    QDockWidget* m_palletDock = nullptr;
    Pallet* m_pallet = nullptr;
    QDockWidget* m_dictionaryDock = nullptr;

    QUndoStack* m_undoStack = nullptr;
    QDockWidget* m_historyDock = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    bool m_unsavedContent = false;
    QString m_recoveryId;
    QTimer m_autosaveTimer;
    QFuture<bool> m_autosaveWrite;
    QLabel* m_toolHint = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QAction* m_fitModelAction = nullptr;
    QAction* m_keyGuideAction = nullptr;
    QAction* m_dictionaryAction = nullptr;

    QString m_currentFileName;
    QIcon m_fileIcon;
};
