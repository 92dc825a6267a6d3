#pragma once

#include <string>

namespace libQuend {

class Event;
class FunctionalModel;
class GuiInterface;

/// Version of the plugin interface below. The manager calls a plugin's
/// velmora_plugin_abi_version() before anything else and refuses any other number.
constexpr int PluginAbiVersion = 1;

/// What a plugin implements. A plugin library exports, with C linkage:
///   int velmora_plugin_abi_version();          returns PluginAbiVersion
///   libQuend::Plugin* velmora_plugin_create();  a new plugin object
///   void velmora_plugin_destroy(libQuend::Plugin*);
/// VELMORA_PLUGIN(Class) defines all three for a default-constructible class.
class Plugin
{
public:
    virtual ~Plugin() = default;

    virtual std::string getName() const = 0;
    virtual std::string getDescription() const = 0;
    virtual std::string getAuthor() const = 0;
    virtual std::string getVersion() const = 0;

    /// Called once after loading, with the model the plugin was loaded for and the host's
    /// services (null when the model has no host).
    virtual void setUp(FunctionalModel* model, GuiInterface* gui) = 0;
    /// Called for every event the host sends to the model's plugins.
    virtual void handleEvent(const Event& event) = 0;
    /// Called once before the plugin is unloaded; give back windows, widgets and menus here.
    virtual void tearDown() {}
};

} // namespace libQuend

#define VELMORA_PLUGIN(PluginClass)                                                              \
    extern "C" int velmora_plugin_abi_version() { return ::libQuend::PluginAbiVersion; }         \
    extern "C" ::libQuend::Plugin* velmora_plugin_create() { return new PluginClass(); }         \
    extern "C" void velmora_plugin_destroy(::libQuend::Plugin* plugin) { delete plugin; }
