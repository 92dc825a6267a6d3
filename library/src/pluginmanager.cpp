/*
 * Loads plugin libraries from disk and owns them until they are removed or the manager is
 * destroyed. addPlugin vets the path, the entry points and the interface version before it creates
 * the plugin, wraps it with its library handle in a ManagedPlugin and then sets it up. A failed
 * step returns nullptr and leaves its message in m_lastError. The ManagedPlugin destructor undoes
 * this in reverse, so dropping an entry from m_plugins is all that unloading takes. The path
 * string given at loading identifies a plugin in the later calls.
 */
#include "libQuend/pluginmanager.h"

#include "libQuend/functionalmodel.h"
#include "libQuend/managedplugin.h"
#include "libQuend/plugin.h"
#include "libQuend/xml.h"

#include <algorithm>
#include <dlfcn.h>
#include <sys/stat.h>

namespace libQuend {

ManagedPlugin::ManagedPlugin(std::string location, void* handle, Plugin* plugin, void (*destroy)(Plugin*))
    : m_location(std::move(location))
    , m_handle(handle)
    , m_plugin(plugin)
    , m_destroy(destroy)
{
}

ManagedPlugin::~ManagedPlugin()
{
    // Both calls run code inside the library, so they must come before dlclose. The object goes
    // back to the library's own destroy function, which matches the create function that made it.
    if (m_plugin) {
        m_plugin->tearDown();
        m_destroy(m_plugin);
    }
    if (m_handle)
        dlclose(m_handle);
}

// These getters forward to the plugin without a null check; addPlugin wraps only a plugin that
// create really returned.
std::string ManagedPlugin::getName() const { return m_plugin->getName(); }
std::string ManagedPlugin::getDescription() const { return m_plugin->getDescription(); }
std::string ManagedPlugin::getAuthor() const { return m_plugin->getAuthor(); }
std::string ManagedPlugin::getVersion() const { return m_plugin->getVersion(); }

PluginManager::~PluginManager()
{
    // Unloads one at a time from the back, so the plugin loaded last is torn down first.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

ManagedPlugin* PluginManager::addPlugin(const std::string& path, FunctionalModel* model)
{
    m_lastError.clear();
    if (getPlugin(path)) {
        m_lastError = "The plugin " + path + " is already loaded.";
        return nullptr;
    }
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes, while a directory or a
    // missing path stops here.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_lastError = "No plugin file at " + path + ".";
        return nullptr;
    }
    // A first, lazy look: the entry points are checked before the library is bound for good.
    // Its constructors have run once dlopen returns, whatever follows; a library that is not
    // a plugin is closed again and, without RTLD_NODELETE, unmapped.
    void* probe = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!probe) {
        // Called once and kept, because dlerror clears its message when read; it may also return
        // null, from which a std::string must not be built.
        const char* reason = dlerror();
        m_lastError = "Not a loadable library: " + std::string(reason ? reason : path);
        return nullptr;
    }
    const bool entryPoints = dlsym(probe, "velmora_plugin_abi_version") && dlsym(probe, "velmora_plugin_create")
        && dlsym(probe, "velmora_plugin_destroy");
    if (!entryPoints) {
        dlclose(probe);
        m_lastError = path + " is not a Velmora plugin (its entry points are missing).";
        return nullptr;
    }
    // Closed before the real opening, so that this one binds every symbol afresh.
    dlclose(probe);
    // RTLD_LOCAL keeps two plugins' symbols apart; RTLD_NOW reports missing symbols here.
    // RTLD_NODELETE keeps the code mapped after unloading: menus, callables and widgets a
    // plugin left behind still have their code when the host deletes them.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        m_lastError = "Not a loadable library: " + std::string(reason ? reason : path);
        return nullptr;
    }
    using AbiFunction = int (*)();
    using CreateFunction = Plugin* (*)();
    using DestroyFunction = void (*)(Plugin*);
    auto abi = reinterpret_cast<AbiFunction>(dlsym(handle, "velmora_plugin_abi_version"));
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "velmora_plugin_create"));
    auto destroy = reinterpret_cast<DestroyFunction>(dlsym(handle, "velmora_plugin_destroy"));
    if (!abi || !create || !destroy) {
        dlclose(handle);
        m_lastError = path + " is not a Velmora plugin (its entry points are missing).";
        return nullptr;
    }
    // Asked before create, so that no object with a different interface layout is ever made or
    // called.
    const int version = abi();
    if (version != PluginAbiVersion) {
        dlclose(handle);
        m_lastError = path + " was built for plugin interface " + std::to_string(version) + "; this program offers "
            + std::to_string(PluginAbiVersion) + ".";
        return nullptr;
    }
    Plugin* plugin = create();
    if (!plugin) {
        dlclose(handle);
        m_lastError = path + " did not create its plugin.";
        return nullptr;
    }
    // The manager takes ownership before setUp runs, so getPlugin already finds the plugin during
    // its own setup.
    m_plugins.push_back(std::make_unique<ManagedPlugin>(path, handle, plugin, destroy));
    plugin->setUp(model, model ? model->getGuiInterface() : nullptr);
    return m_plugins.back().get();
}

bool PluginManager::removePlugin(const std::string& path)
{
    auto it = std::find_if(m_plugins.begin(), m_plugins.end(),
                           [&](const auto& managed) { return managed->getLocation() == path; });
    if (it == m_plugins.end())
        return false;
    // Erasing runs the ManagedPlugin destructor, so pointers handed out earlier for this plugin
    // become invalid.
    m_plugins.erase(it);
    return true;
}

ManagedPlugin* PluginManager::getPlugin(const std::string& path) const
{
    // Compares the text exactly; two spellings of one file count as different paths.
    for (const auto& managed : m_plugins)
        if (managed->getLocation() == path)
            return managed.get();
    return nullptr;
}

std::list<ManagedPlugin*> PluginManager::getPlugins() const
{
    std::list<ManagedPlugin*> plugins;
    for (const auto& managed : m_plugins)
        plugins.push_back(managed.get());
    return plugins;
}

void PluginManager::sendEvent(const Event* event)
{
    if (!event)
        return;
    for (const auto& managed : m_plugins)
        managed->getPlugin()->handleEvent(*event);
}

std::string PluginManager::pluginName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* suffix : {".so", ".dll", ".dylib"}) {
        const std::string s(suffix);
        // The strict comparison keeps a file named just ".so" from becoming empty. For
        // "/opt/plugins/libfoo.so" the name is "libfoo.so", 9 characters; the last 3 match and
        // "libfoo" remains. At most one suffix is removed.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            name.erase(name.size() - s.size());
            break;
        }
    }
    return name;
}

std::string PluginManager::outputToXml(unsigned indent) const
{
    std::string out;
    // Each indent level is four spaces, so indent 2 gives eight. Only the bare name is written,
    // without directory or suffix.
    for (const auto& managed : m_plugins)
        out += std::string(4 * static_cast<std::size_t>(indent), ' ') + "<plugin name=\""
            + Xml::escapeAttribute(pluginName(managed->getLocation())) + "\"/>\n";
    return out;
}

} // namespace libQuend
