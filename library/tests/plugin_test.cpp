/*
 * Runs the plugin manager against real shared libraries and checks the menu, widget and dictionary
 * classes that plugins work with. A fake host stands in for the user interface and counts menu
 * updates, while a recorder plugin keeps a log that the tests read straight from the loaded
 * library. Loading, event delivery and unloading are followed through that log and the host's
 * menus. The refusal tests use files that each fail at a different point of loading.
 */
#include <libQuend/dictionary.h>
#include <libQuend/event.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/gui/button.h>
#include <libQuend/gui/listbox.h>
#include <libQuend/gui/menu.h>
#include <libQuend/gui/webbrowser.h>
#include <libQuend/gui/window.h>
#include <libQuend/guiinterface.h>
#include <libQuend/managedplugin.h>
#include <libQuend/pluginmanager.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace libQuend;

namespace {

const std::string pluginDir = FIXTURE_PLUGIN_DIR;
const std::string recorderPath = pluginDir + "/libvelmora_recorder.so";

// A host that only counts what plugins ask of it.
struct FakeHost : GuiInterface
{
    int syncs = 0;
    void messageBox(std::string, std::string) override {}
    std::string saveDialog(std::string, std::string) override { return {}; }
    Gui::Window* createWindow() override { return nullptr; }
    Gui::ListBox* createListBox() override { return nullptr; }
    Gui::Button* createButton() override { return nullptr; }
    Gui::WebBrowser* createWebBrowser() override { return nullptr; }
    void destroyWindow(Gui::Window* window) override { delete window; }
    void syncMenus() override { ++syncs; }
};

// RTLD_NOLOAD yields a handle only if the library is already mapped, so this reads the log of the
// running plugin and never loads a fresh copy. dlclose gives back just the reference taken here.
// Tests also call this after the plugin was removed, so they rely on the recorder staying mapped
// beyond that.
const std::vector<std::string>& recorderLog()
{
    void* handle = dlopen(recorderPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    using LogFunction = const std::vector<std::string>* (*)();
    auto log = reinterpret_cast<LogFunction>(dlsym(handle, "velmora_recorder_log"));
    dlclose(handle);
    return *log();
}

} // namespace

TEST(PluginManager, LoadsDeliversEventsAndUnloadsARealPlugin)
{
    FakeHost host;
    FunctionalModel model(500, 500, &host);
    PluginManager* manager = model.getPluginManager();
    ASSERT_NE(manager, nullptr);

    ManagedPlugin* plugin = manager->addPlugin(recorderPath, &model);
    ASSERT_NE(plugin, nullptr) << manager->getLastError();
    EXPECT_EQ(plugin->getName(), "Recorder");
    EXPECT_EQ(plugin->getDescription(), "Records events");
    EXPECT_EQ(plugin->getAuthor(), "Velmora tests");
    EXPECT_EQ(plugin->getVersion(), "1.0");
    EXPECT_EQ(plugin->getLocation(), recorderPath);
    EXPECT_EQ(manager->getPlugin(recorderPath), plugin);
    EXPECT_EQ(manager->getPlugins().size(), 1u);
    EXPECT_EQ(host.getMenus().size(), 1u);
    EXPECT_EQ(host.syncs, 1);

    // The log belongs to the library and may already hold entries from loading or from earlier
    // tests, so growth is measured from here.
    const auto logStart = recorderLog().size();
    Event event(EventDrawingModeChanged, "Drawing Mode Changed");
    manager->sendEvent(&event);
    ASSERT_EQ(recorderLog().size(), logStart + 1);
    EXPECT_EQ(recorderLog().back(), "1:Drawing Mode Changed");

    // The plugin's menu entry runs its callable.
    host.getMenus().front()->getItems().front().second->call();
    EXPECT_EQ(recorderLog().back(), "Mark");

    // The plugin is written by its base name, without folder or .so, and level 1 indents by four
    // spaces.
    EXPECT_EQ(manager->outputToXml(1), "    <plugin name=\"libvelmora_recorder\"/>\n");

    // Unloading must end with tearDown in the log and take the plugin's menu away from the host; a
    // second removal finds nothing and returns false.
    EXPECT_TRUE(manager->removePlugin(recorderPath));
    EXPECT_EQ(recorderLog().back(), "tearDown");
    EXPECT_EQ(manager->getPlugin(recorderPath), nullptr);
    EXPECT_TRUE(host.getMenus().empty());
    EXPECT_FALSE(manager->removePlugin(recorderPath));
    EXPECT_EQ(manager->outputToXml(1), "");
}

TEST(PluginManager, ModelDestructorUnloadsItsPlugins)
{
    // Declared outside the inner scope so that the host outlives the model, whose destructor still
    // has to unload a plugin that put a menu there.
    FakeHost host;
    {
        FunctionalModel model(500, 500, &host);
        ASSERT_NE(model.getPluginManager()->addPlugin(recorderPath, &model), nullptr);
    }
    EXPECT_EQ(recorderLog().back(), "tearDown");
}

TEST(PluginManager, RefusesBadFilesWithAReason)
{
    struct Case { const char* name; std::string path; const char* reasonPart; };
    const Case cases[] = {
        {"missing file", pluginDir + "/libnothing.so", "No plugin file"},
        {"a folder", pluginDir, "No plugin file"},
        {"not a library", std::string(FIXTURE_PLUGIN_DIR "/../CMakeCache.txt"), "Not a loadable library"},
        {"library without entry points", pluginDir + "/libvelmora_notaplugin.so", "not a Velmora plugin"},
        {"other interface version", pluginDir + "/libvelmora_wrongabi.so", "plugin interface 42"},
    };
    for (const Case& c : cases) {
        FunctionalModel model(500, 500, nullptr);
        EXPECT_EQ(model.getPluginManager()->addPlugin(c.path, &model), nullptr) << c.name;
        // Only a part of the message is compared, so its wording around that part may change
        // freely.
        EXPECT_NE(model.getPluginManager()->getLastError().find(c.reasonPart), std::string::npos)
            << c.name << ": " << model.getPluginManager()->getLastError();
        EXPECT_TRUE(model.getPluginManager()->getPlugins().empty());
    }
}

TEST(PluginManager, ALibraryWithoutEntryPointsIsUnmappedAgain)
{
    const std::string path = pluginDir + "/libvelmora_notaplugin.so";
    FunctionalModel model(500, 500, nullptr);
    ASSERT_EQ(model.getPluginManager()->addPlugin(path, &model), nullptr);
    // With RTLD_NOLOAD this is a pure question: null says the library is no longer mapped. If it
    // still is, the call has taken one more reference, which is given back below.
    void* stillMapped = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(stillMapped, nullptr) << "a refused library must not stay mapped for the life of the process";
    if (stillMapped)
        dlclose(stillMapped);
}

TEST(PluginManager, SamePathTwiceIsRefused)
{
    FunctionalModel model(500, 500, nullptr);
    PluginManager* manager = model.getPluginManager();
    // Loading works without a host as well, so the refusal that follows is due to the repeated
    // path alone.
    ASSERT_NE(manager->addPlugin(recorderPath, &model), nullptr);
    EXPECT_EQ(manager->addPlugin(recorderPath, &model), nullptr);
    EXPECT_NE(manager->getLastError().find("already loaded"), std::string::npos);
    EXPECT_EQ(manager->getPlugins().size(), 1u);
}

TEST(PluginManager, NamesAPluginByItsFileBaseName)
{
    // Both kinds of slash end the folder part and the extension is cut off, but a lib prefix
    // stays.
    EXPECT_EQ(PluginManager::pluginName("/usr/lib/velmora/plugins/libstats.so"), "libstats");
    EXPECT_EQ(PluginManager::pluginName("C:\\plugins\\stats.dll"), "stats");
    EXPECT_EQ(PluginManager::pluginName("plain"), "plain");
}

TEST(GuiInterfaceMenus, CreateFindsByNameAndDestroyDeletesCallables)
{
    // Static, because a local class cannot use the automatic variables of the function around it;
    // hence the reset before use.
    static int deleted = 0;
    struct Counted : FunctionPointer0<bool>
    {
        bool call() override { return true; }
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    {
        FakeHost host;
        Gui::Menu* tools = host.createMenu("Tools");
        EXPECT_EQ(host.createMenu("Tools"), tools);
        tools->addItem("One", new Counted);
        tools->addItem("Two", nullptr);
        host.createMenu("Other")->addItem("Three", new Counted);
        ASSERT_EQ(host.getMenus().size(), 2u);
        EXPECT_EQ(tools->getItems()[1].first, "Two");
        // Tools holds one counted callable and one null entry, so destroying it must raise the
        // count to exactly 1 and cope with the null. Three follows when the host goes.
        host.destroyMenu("Tools");
        EXPECT_EQ(deleted, 1);
        host.destroyMenu("Unknown");
        ASSERT_EQ(host.getMenus().size(), 1u);
        EXPECT_EQ(host.getMenus().front()->getName(), "Other");
    }
    EXPECT_EQ(deleted, 2) << "the host's menus go with it";
}

TEST(GuiInterfaceWidgets, DestroyWidgetDeletesThroughTheBase)
{
    static int deleted = 0;
    struct List : Gui::ListBox
    {
        void addItem(std::string) override {}
        void setAutoScrolling(bool) override {}
        void clearList() override {}
        ~List() override { ++deleted; }
    };
    struct Press : Gui::Button
    {
        void setCaption(std::string) override {}
    };
    FakeHost host;
    // The host receives a base pointer, so the count rises only if the destructor is reached
    // virtually; the null passed next must change nothing.
    host.destroyWidget(new List);
    host.destroyWidget(nullptr);
    EXPECT_EQ(deleted, 1);
    Press press;
    int clicks = 0;
    press.setOnClick(new CallableFunctionPointer0<bool>([&] { return ++clicks > 0; }));
    ASSERT_NE(press.getOnClick(), nullptr);
    (*press.getOnClick())();
    EXPECT_EQ(clicks, 1);
}

TEST(Dictionary, IteratesKeysInInsertionOrderEndingWithEmpty)
{
    Dictionary dictionary;
    dictionary.addItem("Index", "qrc:/help/index.html");
    dictionary.addItem("KeyGuide", "qrc:/help/keyguide.html");
    // Adding a key again replaces its data but keeps its first place, so Index still comes before
    // KeyGuide and appears once.
    dictionary.addItem("Index", "qrc:/help/other.html");
    EXPECT_EQ(dictionary.getData("Index"), "qrc:/help/other.html");
    EXPECT_EQ(dictionary.getData("Missing"), "");
    std::vector<std::string> keys;
    // An empty key marks the end of the iteration, so an item stored under an empty key would stop
    // this loop early.
    for (dictionary.iteratorReset(); !dictionary.iteratorGetKey().empty(); dictionary.iteratorNext())
        keys.push_back(dictionary.iteratorGetKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"Index", "KeyGuide"}));
    // Stepping on past the end must stay at the end and not wrap round to Index.
    dictionary.iteratorNext();
    EXPECT_EQ(dictionary.iteratorGetKey(), "");
}
