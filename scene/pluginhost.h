#pragma once

class FunctionalModel;
class QString;

/// What the window showing a model offers to whoever loads or unloads that model's plugins
/// (the file reader, the plugin dialog) without their knowing the window: it reports a plugin
/// that did not load and keeps its plugin menu in step, which the model alone cannot.
class PluginHost
{
public:
    virtual FunctionalModel* getModel() const = 0;
    /// Loads the plugin file into the model; whether it loaded, the model's plugin manager says.
    virtual void addPlugin(const QString& path) = 0;
    virtual void removePlugin(const QString& path) = 0;

protected:
    ~PluginHost() = default;
};
