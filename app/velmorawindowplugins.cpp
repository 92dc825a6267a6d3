// The window's side of plugins: loading them into its model and showing their menus.
#include "app/velmorawindow.h"

#include "plugins/manageplugins.h"

#include <libQuend/functionpointer.h>
#include <libQuend/gui/menu.h>
#include <libQuend/pluginmanager.h>

#include <QAction>
#include <QMenu>

void VelmoraWindow::addPlugin(const QString& path)
{
    libQuend::PluginManager* manager = m_model->getPluginManager();
    if (!manager->addPlugin(path.toStdString(), m_model))
        showStatusMessage(tr("The plugin did not load: %1").arg(QString::fromStdString(manager->getLastError())));
}

void VelmoraWindow::removePlugin(const QString& path)
{
    m_model->getPluginManager()->removePlugin(path.toStdString());
    // A plugin that gave its menus back without asking for a menu rebuild would leave entries
    // behind whose callables are gone.
    std::vector<libQuend::Gui::Menu*> menus = m_gui.getMenus();
    recreatePluginMenu(&menus);
}

void VelmoraWindow::recreatePluginMenu(std::vector<libQuend::Gui::Menu*>* menus)
{
    // The old submenus go later, not now: a plugin entry that changes the plugin's menus
    // runs this from inside its own action's triggered signal.
    const QList<QMenu*> oldSubmenus = m_pluginsMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    m_pluginsMenu->clear();
    for (QMenu* submenu : oldSubmenus)
        submenu->deleteLater();

    m_pluginsMenu->addAction(m_managePluginsAction);
    m_pluginsMenu->addSeparator();
    if (!menus)
        return;

    for (const libQuend::Gui::Menu* description : *menus) {
        if (!description)
            continue;
        auto* submenu = new QMenu(QString::fromStdString(description->getName()), m_pluginsMenu);
        for (const libQuend::Gui::Menu::Item& item : description->getItems()) {
            auto* action = new QAction(QString::fromStdString(item.first), submenu);
            libQuend::FunctionPointer0<bool>* function = item.second;
            connect(action, &QAction::triggered, this, [this, function] { callPointer(function); });
            submenu->addAction(action);
        }
        m_pluginsMenu->addMenu(submenu);
    }
}

void VelmoraWindow::callPointer(libQuend::FunctionPointer0<bool>* function)
{
    if (function)
        function->call();
}

void VelmoraWindow::pluginManagePlugins()
{
    // A fresh dialog each time; it blocks the application by its own modality, so it is
    // shown, not run.
    auto* dialog = new ManagePlugins(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
