#pragma once

#include <list>
#include <memory>
#include <string>

namespace libQuend {

class Event;
class FunctionalModel;
class ManagedPlugin;

/// Loads plugins for one model (FunctionalModel::getPluginManager). Unloads every plugin in
/// its destructor, in the reverse order of loading.
class PluginManager
{
public:
    PluginManager() = default;
    ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    /// Loads the shared library at path, checks its interface version, creates the plugin
    /// and sets it up for the model. Null when the file is missing, is not a plugin, has
    /// another interface version, or is already loaded from that path; getLastError() then
    /// says why.
    ManagedPlugin* addPlugin(const std::string& path, FunctionalModel* model);
    /// Tears down and unloads the plugin loaded from path; false when there is none.
    bool removePlugin(const std::string& path);
    /// The plugin loaded from path, or null.
    ManagedPlugin* getPlugin(const std::string& path) const;
    /// The loaded plugins in loading order.
    std::list<ManagedPlugin*> getPlugins() const;
    /// Passes the event to every loaded plugin, in loading order.
    void sendEvent(const Event* event);

    /// One <plugin name="..."/> line per plugin (4 spaces per indent level), the name being
    /// the file's base name without its suffix, so a reader finds the file again by
    /// name + ".so" (or ".dll") in the plugin folder.
    std::string outputToXml(unsigned indent) const;

    /// Why the last addPlugin failed; empty after a success.
    const std::string& getLastError() const { return m_lastError; }

    /// The name outputToXml writes for a plugin path.
    static std::string pluginName(const std::string& path);

private:
    std::list<std::unique_ptr<ManagedPlugin>> m_plugins;
    std::string m_lastError;
};

} // namespace libQuend
