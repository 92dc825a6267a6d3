#pragma once

class FunctionalModel;
class QMainWindow;
class QMenu;

// Adds the Check dock on the model to a main window: the dock (shown or hidden from the Window
// menu), "Show Problems" in the View menu and the count of findings in the status bar.
void addCheckDock(QMainWindow* window, FunctionalModel* model, QMenu* windowMenu, QMenu* viewMenu);
