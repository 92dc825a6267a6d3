/*
 * Shows a model's plugins in a tree and passes the user's load and unload requests to the host.
 * Each action looks up the host afresh, goes from there to the model's plugin manager, and then
 * rebuilds the tree from what the manager reports. The tree is also the source for unloading: the
 * location in a top row's second column identifies the plugin to remove.
 */
#include "plugins/manageplugins.h"

#include "scene/functionalmodel.h"
#include "scene/pluginhost.h"

#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QtDebug>

namespace {

// Null when the host is gone or shows no model, so callers must test the result before using it.
libQuend::PluginManager* pluginManagerOf(const PluginHost* host)
{
    if (!host || !host->getModel())
        return nullptr;
    return host->getModel()->getPluginManager();
}

// The same file reached by another spelling of its path (a link, "//", "..") is the same
// plugin: loading it twice would run two copies against one library.
bool isLoaded(const libQuend::PluginManager* manager, const QString& path)
{
    // The exact spelling is tried first; only when it is unknown are the files on disk compared.
    if (manager->getPlugin(path.toStdString()))
        return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A file that does not exist has an empty canonical path. Without this return it would match a
    // loaded plugin whose own file has since disappeared, as both paths would be empty.
    if (canonical.isEmpty())
        return false;
    // Both sides are resolved: a plugin loaded as "/opt/a/../p.so" matches a choice of
    // "/opt/p.so".
    for (const libQuend::ManagedPlugin* plugin : manager->getPlugins())
        if (QFileInfo(QString::fromStdString(plugin->getLocation())).canonicalFilePath() == canonical)
            return true;
    return false;
}

QTreeWidgetItem* detailRow(QTreeWidgetItem* parent, const QString& label, const std::string& value)
{
    auto* row = new QTreeWidgetItem(parent, QStringList{label, QString::fromStdString(value)});
    // Enabled but not selectable, so that a selection consists of plugin rows.
    row->setFlags(Qt::ItemIsEnabled);
    return row;
}

} // namespace

ManagePlugins::ManagePlugins(PluginHost* host)
    : QDialog(nullptr)
    , m_host(host)
    , m_hostObject(dynamic_cast<QObject*>(host))
{
    setupUi(this);
    connect(buttonLoadPlugin, &QPushButton::clicked, this, &ManagePlugins::loadPlugin);
    connect(buttonUnloadPlugin, &QPushButton::clicked, this, &ManagePlugins::unloadPlugin);
    connect(buttonClose, &QPushButton::clicked, this, &ManagePlugins::close);
    if (m_hostObject)
        connect(m_hostObject, &QObject::destroyed, this, &ManagePlugins::close);

    treePlugins->setColumnCount(2);
    treePlugins->setHeaderLabels(QStringList{QString(), QString()});
    treePlugins->setColumnWidth(0, 200);
    // Long locations keep their file name in view.
    treePlugins->setTextElideMode(Qt::ElideMiddle);
    refreshPluginList();
}

void ManagePlugins::loadPlugin()
{
    QSettings settings;
    const QString directory =
        settings.contains("pluginDirectory") ? settings.value("pluginDirectory").toString() : QString();
    const QString path = QFileDialog::getOpenFileName(
        this, "Load plugin", directory,
        tr("Plugins (*.so *.dylib *.dll);;Shared Objects (*.so);;Dynamic Libraries (*.dylib);;"
           "Dynamic Link Libraries (*.dll);;All Files (*)"));
    if (path.isEmpty())
        return;

    // Looked up after the file dialog has returned, because the window may have gone while that
    // dialog ran its event loop.
    libQuend::PluginManager* manager = pluginManagerOf(host());
    if (!manager)
        return;
    if (isLoaded(manager, path)) {
        QMessageBox::information(this, "Load Plugin", "A plugin with that location has already been loaded!",
                                 QMessageBox::Ok);
    } else {
        host()->addPlugin(path);
        // The list shows what loaded; why a file did not is for the diagnostics.
        if (!manager->getPlugin(path.toStdString()))
            qWarning().noquote() << QString::fromStdString(manager->getLastError());
    }
    refreshPluginList();
}

void ManagePlugins::unloadPlugin()
{
    // The locations are copied out first, so the removal loop does not depend on tree items.
    QStringList locations;
    for (const QTreeWidgetItem* item : treePlugins->selectedItems())
        if (!item->parent())
            locations << item->text(1);
    if (PluginHost* alive = host())
        for (const QString& location : locations)
            alive->removePlugin(location);
    refreshPluginList();
}

PluginHost* ManagePlugins::host() const
{
    // The guarded QObject pointer tells whether the raw pointer may still be used; m_host is not
    // reset when the host dies.
    return m_hostObject ? m_host : nullptr;
}

void ManagePlugins::refreshPluginList()
{
    // Cleared before the manager is looked up, so a missing host or model leaves an empty list
    // rather than stale rows.
    treePlugins->clear();
    const libQuend::PluginManager* manager = pluginManagerOf(host());
    if (!manager)
        return;
    for (const libQuend::ManagedPlugin* plugin : manager->getPlugins()) {
        // unloadPlugin() reads the location back from column 1, so the column order must stay in
        // step with it.
        auto* top = new QTreeWidgetItem(
            treePlugins,
            QStringList{QString::fromStdString(plugin->getName()), QString::fromStdString(plugin->getLocation())});
        detailRow(top, "Name", plugin->getName());
        detailRow(top, "Description", plugin->getDescription());
        detailRow(top, "Author", plugin->getAuthor());
        detailRow(top, "Version", plugin->getVersion());
        detailRow(top, "Location", plugin->getLocation())->setToolTip(1, top->text(1));
        top->setToolTip(1, top->text(1));
    }
}
