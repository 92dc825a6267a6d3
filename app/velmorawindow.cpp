/*
 * Builds one editor window around a model and its canvas, and keeps its undo history, modified
 * mark and recovery copy in step. Edits arrive from the model as change records and go onto the
 * undo stack. The stack's clean state and m_unsavedContent together decide whether the window
 * counts as modified, which in turn governs autosaving, removal of the recovery copy and the
 * question asked on closing. The setup methods depend on each other's results, so the
 * constructor's order matters: history and docks before the menus, menus before the tool bar. Tool
 * modes live in an exclusive group of checkable actions, from which the model's drawing mode is
 * derived.
 */
#include "app/velmorawindow.h"

#include "app/arrangerunner.h"
#include "app/checkdock.h"
#include "app/iconresources.h"
#include "commands/modeleditcommand.h"
#include "editors/editoropener.h"
#include "fileformat/modeldocument.h"
#include "panels/configuration.h"
#include "panels/dictionary.h"
#include "panels/pallet.h"
#include "panels/resizeworkspace.h"
#include "scene/canvas.h"

#include <libQuend/event.h>
#include <libQuend/pluginmanager.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QUndoStack>
#include <QUuid>
#include <QUndoView>

namespace {

// Doubles as the marker for a window without a file: m_currentFileName is compared with it to
// choose the icon and to decide which original name an autosave records. It is therefore kept
// untranslated.
const QString untitledName = QStringLiteral("Untitled");

// The modifier named in the tool-mode tooltips.
const QString shortcutModifierName = QStringLiteral("Ctrl");

} // namespace

// The host services call back into recreatePluginMenu() through the lambda, which captures this
// window; m_gui is a member, so it must not be used by the model once the window's members are
// gone (see the destructor).
VelmoraWindow::VelmoraWindow(QWidget* parent, QString filename, bool loadStartingModel)
    : QMainWindow(parent)
    , m_gui(this, [this](std::vector<libQuend::Gui::Menu*>* menus) { recreatePluginMenu(menus); })
{
    initialiseIconResources();
    // Closing frees the window, so it has to be created with new, as openRecovered() does.
    setAttribute(Qt::WA_DeleteOnClose);

    m_canvas = new Canvas(this);
    m_model = new FunctionalModel(m_canvas, &m_gui);
    EditorOpener::install(m_model);
    connect(m_model, &FunctionalModel::selectToolRequested, this, &VelmoraWindow::resetDrawingMode);
    m_canvas->setUp(m_model);
    m_canvas->setInteractive(true);
    setCentralWidget(m_canvas);
    // Has to precede setupActions(), which puts the undo and redo actions and the history dock's
    // toggle into the menus.
    setupHistory();

    setupWindow(untitledName);

    setupPallet();
    setupDictionary();
    setupActions();
    setupToolbars();
    // Needs the Window and View menus, so it can only follow setupActions().
    addCheckDock(this, m_model, m_windowMenu, m_viewMenu);
    setupStatus();
    setupClipboard();

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::VerticalTabs);
    // Qt matches saved dock and tool bar positions by object name, so this comes after the docks
    // and the tool bar have been created and named.
    restoreWindowLayout();
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon, nullptr, this);

    // Before any element joins: the scene's first activation then has none to tell.
    m_model->activateAhead();
    // Null and empty differ here: a null name asks for the starting model, while an empty but
    // non-null one goes to the other branch and is passed to open().
    if (filename.isNull() && loadStartingModel) {
        const QString startingModel = QSettings().value(QStringLiteral("startingModel")).toString();
        if (!startingModel.isEmpty())
            open(startingModel, true, false);
    } else if (!filename.isNull()) {
        open(filename, false, true);
    }
    // Loading the first document must not be something the user can undo, so the history begins
    // only now.
    startHistory();
}

// Creates the undo stack and everything that follows it: the recorder, the autosave timer, the two
// actions and the history dock. It runs before any document is opened, because opening one and
// startHistory() both rely on the stack.
void VelmoraWindow::setupHistory()
{
    m_undoStack = new QUndoStack(this);
    connect(m_model, &FunctionalModel::editRecorded, this,
            [this](std::shared_ptr<libQuend::ChangeRecord> record, EditKind kind) {
                // An arrangement cancelled while it was applied never happened.
                if (m_applyingRunner && m_applyingRunner->isCancelled()) {
                    // Taken back in one go: events handled halfway (descriptions finding
                    // their spots) would meet a model half restored.
                    m_model->setProgressCallback({});
                    // The model already holds the cancelled change when its record arrives;
                    // applying the record backwards restores the earlier state, and returning
                    // without a push leaves no trace in the history.
                    m_model->applyRecord(*record, false);
                    return;
                }
                // QUndoStack::push() calls the command's redo() at once, although the model
                // already holds this edit. Pushing also drops any commands that could still have
                // been redone.
                m_undoStack->push(new ModelEditCommand(m_model, std::move(record), kind));
            });
    connect(m_undoStack, &QUndoStack::cleanChanged, this, &VelmoraWindow::updateModifiedMark);
    // Each window gets its own id, so that two windows, even on the same file, never overwrite
    // each other's recovery copy.
    m_recoveryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &VelmoraWindow::autosave);
    if (const int seconds = RecoveryStore::autosaveInterval())
        m_autosaveTimer.start(seconds * 1000);
    // Edits still open (an editor, a change this event has not finished) are recorded first.
    m_undoAction = new QAction(tr("Undo"), this);
    m_undoAction->setShortcut(QKeySequence::Undo);
    // The stack starts empty and canUndoChanged reports only changes, so the initial state has to
    // be set by hand. The same goes for Redo below.
    m_undoAction->setEnabled(false);
    connect(m_undoAction, &QAction::triggered, this, [this] {
        m_model->finishEdits();
        m_undoStack->undo();
    });
    connect(m_undoStack, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    // The text is empty when nothing is left to undo, and the plain label returns; with a command
    // named "Move" the action reads "Undo Move".
    connect(m_undoStack, &QUndoStack::undoTextChanged, this, [this](const QString& text) {
        m_undoAction->setText(text.isEmpty() ? tr("Undo") : tr("Undo %1").arg(text));
    });
    m_redoAction = new QAction(tr("Redo"), this);
    m_redoAction->setShortcut(QKeySequence::Redo);
    m_redoAction->setEnabled(false);
    connect(m_redoAction, &QAction::triggered, this, [this] {
        m_model->finishEdits();
        m_undoStack->redo();
    });
    connect(m_undoStack, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
    connect(m_undoStack, &QUndoStack::redoTextChanged, this, [this](const QString& text) {
        m_redoAction->setText(text.isEmpty() ? tr("Redo") : tr("Redo %1").arg(text));
    });
    m_historyDock = new QDockWidget(tr("Undo History"), this);
    m_historyDock->setObjectName(QStringLiteral("undoHistoryDock"));
    m_historyDock->setWidget(new QUndoView(m_undoStack, m_historyDock));
    addDockWidget(Qt::RightDockWidgetArea, m_historyDock);
    // Hidden by default; the toggle action in the Window menu brings it up.
    m_historyDock->hide();
}

// Makes the current content the starting point of the history. Recording is off while the stack is
// emptied and is switched on again afterwards.
void VelmoraWindow::startHistory()
{
    m_model->setRecordingEdits(false);
    m_undoStack->clear();
    m_undoStack->setClean();
    m_model->setRecordingEdits(true);
    // Called directly because cleanChanged is not emitted when the stack was clean already, while
    // m_unsavedContent may still call for the mark.
    updateModifiedMark();
}

// Opens a recovery copy as if it were the original file with unsaved changes. The caller gets a
// window that has not been shown by this method.
VelmoraWindow* VelmoraWindow::openRecovered(const RecoveryStore::Entry& entry)
{
    auto* window = new VelmoraWindow(nullptr, QString(), false);
    window->open(entry.recoveryFile, true, false);
    // Replaces the recovery file's name with the original one, so that the title and the current
    // file name point at the user's document. An empty original means the model had never been
    // saved.
    window->setupWindow(entry.originalFile.isEmpty() ? untitledName : entry.originalFile);
    // Must come before the id changes: it removes whatever was stored under the window's own fresh
    // id. After the next line the same call would delete the very copy being restored.
    window->removeRecoveryCopy();
    // Taking over the id makes later autosaves replace the restored copy, and a save or a regular
    // close remove it.
    window->m_recoveryId = entry.id;
    // The restored content is not in the original file yet. Marking it also keeps
    // updateModifiedMark() from removing the copy.
    window->setModified(true);
    return window;
}

// Runs on each timer tick. A tick that finds nothing to save, an edit in progress or a write still
// running does nothing, and the next one tries again.
void VelmoraWindow::autosave()
{
    // Read again at every tick, so a changed setting takes effect without reopening the window; 0
    // stops the timer.
    const int seconds = RecoveryStore::autosaveInterval();
    if (seconds == 0) {
        m_autosaveTimer.stop();
        return;
    }
    // The timer counts in milliseconds: a setting of 60 gives 60000. Setting the interval of a
    // running timer also restarts its count.
    m_autosaveTimer.setInterval(seconds * 1000);
    if (!isWindowModified() || m_model->isEditInProgress())
        return;
    // A copy still being written is left to finish; the next interval takes the newer state.
    if (m_autosaveWrite.isRunning())
        return;
    // An untitled model is recorded with an empty original name, which openRecovered() turns back
    // into "Untitled".
    const QString original = m_currentFileName == untitledName ? QString() : m_currentFileName;
    // The captures are evaluated here on the GUI thread, so the document is a finished snapshot
    // before the worker starts. The worker owns its id, name and document and touches neither the
    // model nor this window.
    m_autosaveWrite = QtConcurrent::run([id = m_recoveryId, original, document = modelDocument(*m_model)] {
        return RecoveryStore::writeDocument(id, document, original);
    });
}

void VelmoraWindow::finishAutosave()
{
    // Returns at once when no autosave has been started; otherwise it blocks the GUI thread until
    // the file is written.
    m_autosaveWrite.waitForFinished();
}

void VelmoraWindow::removeRecoveryCopy()
{
    // A write that finished after the removal would leave a copy of a saved document behind.
    finishAutosave();
    RecoveryStore::remove(m_recoveryId);
}

// The single place where the modified state is worked out. Content counts as unsaved either
// because it was flagged so (a restored copy) or because the undo stack has moved away from its
// clean point; undoing back to that point clears only the second reason.
void VelmoraWindow::updateModifiedMark()
{
    const bool modified = m_unsavedContent || !m_undoStack->isClean();
    if (!modified)
        removeRecoveryCopy();
    if (modified || m_currentFileName != untitledName)
        setWindowIcon(m_fileIcon);
    // Shows or hides the "[*]" placeholder that setupWindow() puts into the title, and is what
    // autosave() and closeEvent() ask later.
    setWindowModified(modified);
}

VelmoraWindow::~VelmoraWindow()
{
    // The history goes while this window is whole: clearing it signals the Undo and Redo texts.
    m_undoStack->disconnect(this);
    // The commands hold a pointer to the model, so they are deleted before it rather than later
    // with the window's other children.
    delete m_undoStack;
    m_undoStack = nullptr;
    // The scene goes first: unloading its plugins may still reach this window's docks and
    // menus through the host services.
    // A window that closes took its decision about its changes: the copy is not needed.
    removeRecoveryCopy();
    // Deleted by hand because m_gui, which the model was given, is a member and would be destroyed
    // before Qt gets round to the child objects.
    delete m_model;
    m_model = nullptr;
    // Created without a parent, and adding it to the File menu does not pass on ownership.
    delete m_recentMenu;
}

void VelmoraWindow::setupWindow(const QString& name)
{
    // Only the part after the last separator is shown: "/models/pump" gives "pump". Without a
    // separator lastIndexOf() returns -1, so mid(0) keeps the whole name.
    const QString shownName = name.mid(name.lastIndexOf(QDir::separator()) + 1);
    setWindowTitle(QStringLiteral("Velmora - ") + shownName + QStringLiteral("[*]"));
    m_currentFileName = name;
    // The constructor calls this before m_fileIcon is loaded, which works because it passes the
    // untitled name and so takes the empty icon.
    setWindowIcon(name == untitledName ? QIcon() : m_fileIcon);
}

void VelmoraWindow::setupPallet()
{
    m_palletDock = new QDockWidget(tr("Pallet"), this);
    m_palletDock->setObjectName(QStringLiteral("palletDock"));
    m_palletDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_pallet = new Pallet(this);
    m_pallet->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_palletDock->setWidget(m_pallet);
    addDockWidget(Qt::LeftDockWidgetArea, m_palletDock);
    // Docking and floating both emit this signal; see palletResize() for the effect.
    connect(m_palletDock, &QDockWidget::topLevelChanged, this, &VelmoraWindow::palletResize);
    connect(m_pallet, &Pallet::openRequested, this, &VelmoraWindow::openBeside);
}

void VelmoraWindow::setupDictionary()
{
    m_dictionaryDock = new QDockWidget(tr("Dictionary"), this);
    m_dictionaryDock->setObjectName(QStringLiteral("dictionaryDock"));
    m_dictionaryDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // setWidget() makes the dock the parent of the dictionary, which is then freed with it.
    m_dictionaryDock->setWidget(new Dictionary());
    addDockWidget(Qt::RightDockWidgetArea, m_dictionaryDock);
}

// An empty shortcut leaves the action without one, for callers that have none or set a standard
// key afterwards. The window owns the action.
QAction* VelmoraWindow::createAction(const QString& text, const QString& shortcut, void (VelmoraWindow::*slot)())
{
    auto* action = new QAction(text, this);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Only builds the action: with "Draw Functions" and "D" it gets the shortcut Ctrl+D and the
// tooltip "Draw Functions (Ctrl+D)". setupToolbars() groups and connects it.
QAction* VelmoraWindow::createToolModeAction(const QString& text, const QString& key)
{
    auto* action = new QAction(text, this);
    action->setShortcut(QKeySequence(shortcutModifierName + QLatin1Char('+') + key));
    action->setToolTip(text + QStringLiteral(" (") + shortcutModifierName + QLatin1Char('+') + key
                       + QLatin1Char(')'));
    action->setCheckable(true);
    return action;
}

// Creates the actions and tool bar buttons first, then fills the menus. The undo and redo actions
// and the docks it refers to must exist by now.
void VelmoraWindow::setupActions()
{
    m_recentMenu = new QMenu(tr("Open Recent File"));

    m_fileMenu = menuBar()->addMenu(tr("File"));
    m_editMenu = menuBar()->addMenu(tr("Edit"));
    m_viewMenu = menuBar()->addMenu(tr("View"));
    m_toolsMenu = menuBar()->addMenu(tr("Tools"));
    m_arrangeMenu = menuBar()->addMenu(tr("Arrange"));
    m_windowMenu = menuBar()->addMenu(tr("Window"));
    m_pluginsMenu = menuBar()->addMenu(tr("Plugins"));
    m_helpMenu = menuBar()->addMenu(tr("Help"));

    m_newAction = createAction(tr("New"), QStringLiteral("Ctrl+N"), &VelmoraWindow::fileNew);
    m_openAction = createAction(tr("Open..."), QStringLiteral("Ctrl+O"), &VelmoraWindow::fileOpen);
    m_saveAction = createAction(tr("Save..."), QStringLiteral("Ctrl+S"), &VelmoraWindow::fileSave);
    m_saveAsAction = createAction(tr("Save As..."), QStringLiteral("Alt+Ctrl+S"), &VelmoraWindow::fileSaveAs);
    m_exportAction = createAction(tr("Export..."), QStringLiteral("Ctrl+E"), &VelmoraWindow::fileExport);
    m_configureAction = createAction(tr("Configure..."), QString(), &VelmoraWindow::fileConfigure);
    m_closeAction = createAction(tr("Close"), QStringLiteral("Ctrl+W"), &VelmoraWindow::fileClose);
    m_quitAction = createAction(tr("Quit"), QStringLiteral("Ctrl+Q"), &VelmoraWindow::fileQuit);
    m_cutAction = createAction(tr("Cut"), QStringLiteral("Ctrl+X"), &VelmoraWindow::editCut);
    m_copyAction = createAction(tr("Copy"), QStringLiteral("Ctrl+C"), &VelmoraWindow::editCopy);
    m_pasteAction = createAction(tr("Paste"), QStringLiteral("Ctrl+V"), &VelmoraWindow::editPaste);
    m_pasteAction->setEnabled(false);
    // Ctrl+D already belongs to Draw Functions; sharing it would make the shortcut ambiguous and
    // trigger neither action.
    m_duplicateAction = createAction(tr("Duplicate"), QStringLiteral("Ctrl+Shift+D"), &VelmoraWindow::editDuplicate);
    m_selectAllAction = createAction(tr("Select All"), QString(), &VelmoraWindow::editSelectAll);
    // The standard key follows the platform's own binding, which is why no shortcut text is given
    // above.
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    m_zoomInAction = createAction(tr("Zoom In"), QString(), &VelmoraWindow::viewZoomIn);
    m_zoomOutAction = createAction(tr("Zoom Out"), QString(), &VelmoraWindow::viewZoomOut);
    m_resetZoomAction = createAction(tr("Actual Size"), QStringLiteral("Ctrl+0"), &VelmoraWindow::viewResetZoom);
    // Shown in the menu, so the keys can be found; "+" and "-" alone still zoom the canvas.
    m_zoomInAction->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(QStringLiteral("Ctrl+="))});
    m_zoomOutAction->setShortcuts(QKeySequence::ZoomOut);
    m_resizeWorkspaceAction =
        createAction(tr("Resize Workspace..."), QString(), &VelmoraWindow::windowResizeWorkspace);
    m_managePluginsAction = createAction(tr("Manage Plugins..."), QString(), &VelmoraWindow::pluginManagePlugins);
    m_aboutAction = createAction(tr("About Velmora"), QString(), &VelmoraWindow::helpAboutVelmora);

    m_selectionToolAction = createToolModeAction(tr("Selection Tool"), QStringLiteral("T"));
    m_drawFunctionsAction = createToolModeAction(tr("Draw Functions"), QStringLiteral("D"));
    m_drawFlowsAction = createToolModeAction(tr("Draw Flows"), QStringLiteral("F"));
    m_removeAction = createToolModeAction(tr("Remove"), QStringLiteral("R"));

    auto* gridDisplay = new QToolButton(this);
    gridDisplay->setCheckable(true);
    gridDisplay->setIcon(QIcon(QStringLiteral(":/icons/show_hide_grid.png")));
    gridDisplay->setToolTip(tr("Show/Hide the grid"));
    // The button starts from the model's state. Afterwards a click flips both the button and the
    // model, so they stay in step only if they begin equal.
    gridDisplay->setChecked(m_model->gridShown());
    m_toolbarButtons[GridDisplay] = gridDisplay;

    auto* gridSnap = new QToolButton(this);
    gridSnap->setCheckable(true);
    gridSnap->setIcon(QIcon(QStringLiteral(":/icons/snap_grid.png")));
    gridSnap->setToolTip(tr("Turn on/off snap to grid"));
    gridSnap->setChecked(m_model->gridSnapped());
    m_toolbarButtons[GridSnap] = gridSnap;

    auto* zoomIn = new QToolButton(this);
    zoomIn->setIcon(QIcon(QStringLiteral(":/icons/zoom_in.png")));
    zoomIn->setToolTip(tr("Zooms in the view"));
    m_toolbarButtons[ZoomIn] = zoomIn;

    auto* zoomOut = new QToolButton(this);
    zoomOut->setIcon(QIcon(QStringLiteral(":/icons/zoom_out.png")));
    zoomOut->setToolTip(tr("Zooms out the view"));
    m_toolbarButtons[ZoomOut] = zoomOut;

    auto* zoomReset = new QToolButton(this);
    zoomReset->setIcon(QIcon(QStringLiteral(":/icons/zoom_reset.png")));
    zoomReset->setToolTip(tr("Resets the view"));
    m_toolbarButtons[ZoomReset] = zoomReset;

    auto* redraw = new QPushButton(tr("Redraw"), this);
    redraw->setToolTip(tr("Redraws the current model"));
    m_toolbarButtons[Redraw] = redraw;

    rebuildRecentMenu();

    m_fileMenu->addAction(m_newAction);
    m_fileMenu->addAction(m_openAction);
    m_fileMenu->addMenu(m_recentMenu);
    m_fileMenu->addAction(m_saveAction);
    m_fileMenu->addAction(m_saveAsAction);
    m_fileMenu->addAction(m_exportAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_configureAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_closeAction);
    m_fileMenu->addAction(m_quitAction);

    m_editMenu->addAction(m_undoAction);
    m_editMenu->addAction(m_redoAction);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_cutAction);
    m_editMenu->addAction(m_copyAction);
    m_editMenu->addAction(m_pasteAction);
    m_editMenu->addAction(m_duplicateAction);
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_selectAllAction);

    m_viewMenu->addAction(m_zoomInAction);
    m_viewMenu->addAction(m_zoomOutAction);
    m_viewMenu->addAction(m_resetZoomAction);

    // The tool bar's tool modes, where their shortcuts show.
    m_toolsMenu->addAction(m_selectionToolAction);
    m_toolsMenu->addAction(m_drawFunctionsAction);
    m_toolsMenu->addAction(m_drawFlowsAction);
    m_toolsMenu->addAction(m_removeAction);

    m_windowMenu->addAction(m_resizeWorkspaceAction);
    m_windowMenu->addAction(m_historyDock->toggleViewAction());
    m_windowMenu->addSeparator();
    m_windowMenu->addAction(m_palletDock->toggleViewAction());
    m_windowMenu->addAction(m_dictionaryDock->toggleViewAction());

    setupArrangeMenu();
    // The same routine the host services were given in the constructor, called here without any
    // plugin menus.
    recreatePluginMenu(nullptr);

    m_helpMenu->addAction(m_aboutAction);
}

// Puts the tool modes and buttons made by setupActions() on the tool bar and connects them, so it
// has to run after that method.
void VelmoraWindow::setupToolbars()
{
    m_toolBar = addToolBar(tr("Tools"));
    m_toolBar->setObjectName(QStringLiteral("toolsToolBar"));

    m_toolModeGroup = new QActionGroup(m_toolBar);
    m_toolModeGroup->setExclusive(true);
    const QList<QAction*> toolModes = {m_selectionToolAction, m_drawFunctionsAction, m_drawFlowsAction,
                                       m_removeAction};
    for (QAction* action : toolModes)
        m_toolModeGroup->addAction(action);

    m_toolBar->setIconSize(QSize(16, 16));
    for (QAction* action : toolModes)
        m_toolBar->addAction(action);
    for (QAbstractButton* button : m_toolbarButtons)
        m_toolBar->addWidget(button);

    // QAction::changed is emitted by the action being switched off as well as by the one switched
    // on, so drawingModeChanged() runs more than once per switch and has to bear being repeated.
    for (QAction* action : toolModes)
        connect(action, &QAction::changed, this, &VelmoraWindow::drawingModeChanged);

    // clicked comes only from the user, not from setChecked(), so restoring a button's state in
    // code would not flip the model.
    connect(m_toolbarButtons[GridDisplay], &QAbstractButton::clicked, this, &VelmoraWindow::toolbarSwitchGridDisplay);
    connect(m_toolbarButtons[GridSnap], &QAbstractButton::clicked, this, &VelmoraWindow::toolbarSwitchGridSnap);
    connect(m_toolbarButtons[ZoomIn], &QAbstractButton::clicked, this, &VelmoraWindow::viewZoomIn);
    connect(m_toolbarButtons[ZoomOut], &QAbstractButton::clicked, this, &VelmoraWindow::viewZoomOut);
    connect(m_toolbarButtons[ZoomReset], &QAbstractButton::clicked, this, &VelmoraWindow::viewResetZoom);
    connect(m_toolbarButtons[Redraw], &QAbstractButton::clicked, this, &VelmoraWindow::toolbarRedraw);

    // Done after the connections, so that this first check already passes the selection mode on to
    // the model.
    m_selectionToolAction->setChecked(true);
    setupArrangeToolBar();
}

// The checked action is the only record of the mode in this window. With none checked, as can
// happen in the middle of a switch, selection is the fallback.
DrawingMode VelmoraWindow::getDrawingMode() const
{
    if (m_selectionToolAction->isChecked())
        return SelectMode;
    if (m_drawFunctionsAction->isChecked())
        return FunctionMode;
    if (m_drawFlowsAction->isChecked())
        return FlowMode;
    if (m_removeAction->isChecked())
        return RemoveMode;
    return SelectMode;
}

void VelmoraWindow::drawingModeChanged()
{
    m_model->setDrawingMode(getDrawingMode());
    // The first call comes from setupToolbars(), which the constructor runs before setupStatus(),
    // so there may be no hint to update yet.
    if (m_toolHint)
        m_toolHint->setText(toolHint(getDrawingMode()));
    // Sent after the model has its new mode, so a plugin that asks finds the current one. The
    // event lives on the stack and is gone when this method returns.
    const libQuend::Event event(libQuend::EventDrawingModeChanged, "Drawing Mode Changed");
    m_model->getPluginManager()->sendEvent(&event);
}

void VelmoraWindow::resetDrawingMode()
{
    // Checking this action already unchecks the others through the exclusive group; the lines
    // below then change nothing.
    m_selectionToolAction->setChecked(true);
    m_drawFunctionsAction->setChecked(false);
    m_drawFlowsAction->setChecked(false);
    m_removeAction->setChecked(false);
}

void VelmoraWindow::setModified(bool modified)
{
    // Set before the stack is touched: setClean() can emit cleanChanged, and updateModifiedMark()
    // then reads this flag straight away.
    m_unsavedContent = modified;
    if (!modified)
        m_undoStack->setClean();
    // Needed even after setClean(), which signals nothing if the stack was already at its clean
    // point. For true the stack is left alone, so undoing everything does not remove the mark.
    updateModifiedMark();
}

void VelmoraWindow::palletResize()
{
    // Qt raises the size to the dock's minimum, so asking for 1 by 1 shrinks it to just fit the
    // pallet.
    m_palletDock->resize(1, 1);
}

void VelmoraWindow::toolbarSwitchGridDisplay()
{
    m_model->showGrid(!m_model->gridShown());
    // Grid changes concern the whole scene, so all of it is repainted.
    m_model->update(m_model->sceneRect());
}

void VelmoraWindow::toolbarSwitchGridSnap()
{
    m_model->snapGrid(!m_model->gridSnapped());
    m_model->update(m_model->sceneRect());
}

void VelmoraWindow::toolbarRedraw()
{
    // Without a rectangle the whole scene is scheduled for repainting; the model itself is not
    // changed.
    m_model->update();
}

void VelmoraWindow::viewResetZoom()
{
    m_canvas->resetZoom();
}

void VelmoraWindow::viewZoomIn()
{
    m_canvas->zoomIn();
}

void VelmoraWindow::viewZoomOut()
{
    m_canvas->zoomOut();
}

// Cut, copy and paste have no model operations behind them yet; paste stays disabled.

void VelmoraWindow::fileClose()
{
    close();
}

void VelmoraWindow::fileQuit()
{
    // Stops at the first window that refuses to close.
    QApplication::closeAllWindows();
}

// Accepting leads to the destructor, because the window deletes itself on close, and with it the
// recovery copy goes. Accepting is therefore limited to an unmodified window, an explicit Discard
// or a save that succeeded; a failed or abandoned save keeps the window open.
void VelmoraWindow::closeEvent(QCloseEvent* e)
{
    // An arrangement being applied lets the event loop run; the window must outlive it.
    if (m_applyingRunner) {
        // The runner is still on the call stack below this event, inside its progress callback,
        // and will go on using the model when the event returns.
        e->ignore();
        showStatusMessage(tr("The window closes when the arrangement is done or cancelled."));
        return;
    }
    if (!isWindowModified()) {
        e->accept();
        return;
    }
    const QString shownName = m_currentFileName.mid(m_currentFileName.lastIndexOf(QDir::separator()) + 1);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("File modified"), tr("Save the changes to \"%1\" before closing?").arg(shownName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Anything but Discard or a save that succeeded keeps the window: a box closed by its
    // title bar loses nothing.
    if (answer == QMessageBox::Discard || (answer == QMessageBox::Save && saveDocument())) {
        e->accept();
        return;
    }
    e->ignore();
}

void VelmoraWindow::fileConfigure()
{
    // Parentless and not modal, so it outlives this window; it goes when closed.
    auto* dialog = new Configuration();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void VelmoraWindow::windowResizeWorkspace()
{
    auto* dialog = new ResizeWorkspace(m_model);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
