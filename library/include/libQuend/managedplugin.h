#pragma once

#include <string>

namespace libQuend {

class Plugin;

/// A plugin loaded by a PluginManager, which owns it; valid until it is removed.
class ManagedPlugin
{
public:
    ManagedPlugin(std::string location, void* handle, Plugin* plugin, void (*destroy)(Plugin*));
    ~ManagedPlugin();
    ManagedPlugin(const ManagedPlugin&) = delete;
    ManagedPlugin& operator=(const ManagedPlugin&) = delete;

    std::string getName() const;
    std::string getDescription() const;
    std::string getAuthor() const;
    std::string getVersion() const;
    /// The path the plugin was loaded from, as given to PluginManager::addPlugin.
    std::string getLocation() const { return m_location; }
    Plugin* getPlugin() const { return m_plugin; }

private:
    std::string m_location;
    void* m_handle;
    Plugin* m_plugin;
    void (*m_destroy)(Plugin*);
};

} // namespace libQuend
