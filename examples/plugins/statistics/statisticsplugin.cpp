// Model statistics: counts a model's functions and flows by kind in a docked window, keeps a
// log of the editor's events, shows an HTML report and writes it to a file.
#include "modelstatistics.h"

#include <libQuend/event.h>
#include <libQuend/functionpointer.h>
#include <libQuend/gui/button.h>
#include <libQuend/gui/listbox.h>
#include <libQuend/gui/menu.h>
#include <libQuend/gui/webbrowser.h>
#include <libQuend/gui/window.h>
#include <libQuend/guiinterface.h>
#include <libQuend/plugin.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const MenuName = "Statistics";
const char* const BoxTitle = "Model Statistics";

// Adapts a procedure to the bool callback that menu items and buttons take; the result is true
// whatever the procedure did. The callbacks made in this class capture its this pointer, so they
// must not run after the plugin is gone.
libQuend::FunctionPointer0<bool>* action(std::function<void()> run)
{
    return new libQuend::CallableFunctionPointer0<bool>([run = std::move(run)] {
        run();
        return true;
    });
}

// Connects the host's menu, events and window to ModelStatistics. The window and its widgets are
// created together in showWindow() and their pointers cleared together in closeWindow(), so
// m_window alone tells whether there is something to refresh. The counts are taken anew for each
// use and not kept.
class StatisticsPlugin : public libQuend::Plugin
{
public:
    std::string getName() const override { return "Model Statistics"; }
    std::string getDescription() const override
    {
        return "Counts functions and flows by kind and writes an HTML report of the model";
    }
    std::string getAuthor() const override { return "Velmora"; }
    std::string getVersion() const override { return "1.0"; }

    void setUp(libQuend::FunctionalModel* model, libQuend::GuiInterface* gui) override
    {
        m_model = model;
        m_gui = gui;
        // Without a GUI no menu is made, so the menu actions, which use m_gui unchecked, cannot be
        // reached. Events are still logged, because refresh() returns early when there is no
        // window.
        if (!m_gui)
            return;
        libQuend::Gui::Menu* menu = m_gui->createMenu(MenuName);
        menu->addItem("Show Statistics", action([this] { showWindow(); }));
        menu->addItem("Summary...", action([this] { showSummary(); }));
        menu->addItem("Save Report...", action([this] { saveReport(); }));
        m_gui->syncMenus();
    }

    void handleEvent(const libQuend::Event& event) override
    {
        if (event.getType() != libQuend::EventDrawingModeChanged)
            return;
        // Numbered from the log's size before the insertion, so the first is "Event 1". The log is
        // kept apart from the window, and one opened later lists the earlier events too.
        m_events.push_back("Event " + std::to_string(m_events.size() + 1) + ": " + event.getText());
        // The tool changes when the user has finished one step, a good moment to recount.
        refresh();
    }

    void tearDown() override
    {
        // A null m_gui also marks a finished teardown, so a second call does nothing.
        if (!m_gui)
            return;
        // Has to come before m_gui is cleared, since the widgets and the window are given back
        // through it.
        closeWindow();
        m_gui->destroyMenu(MenuName);
        m_gui->syncMenus();
        m_gui = nullptr;
    }

private:
    // A window closed by the user cannot be shown again through the host, so each request
    // gives the old one back and builds a fresh one.
    void showWindow()
    {
        closeWindow();
        m_window = m_gui->createWindow();
        m_window->setTitle(BoxTitle);

        m_list = m_gui->createListBox();
        m_list->setAutoScrolling(true);

        m_refresh = m_gui->createButton();
        m_refresh->setCaption("Refresh");
        m_refresh->setOnClick(action([this] { refresh(); }));

        m_report = m_gui->createWebBrowser();

        m_window->addWidget(m_list);
        m_window->addWidget(m_refresh);
        m_window->addWidget(m_report);
        m_window->resize(320, 560);
        // Comes last because refresh() checks only m_window and then uses the list and the web
        // view without a test.
        refresh();
    }

    void closeWindow()
    {
        // The widgets go before the window that holds them. The casts give the braced list a
        // single element type, which the loop needs to deduce it.
        for (libQuend::Gui::Widget* widget : {static_cast<libQuend::Gui::Widget*>(m_list),
                                              static_cast<libQuend::Gui::Widget*>(m_refresh),
                                              static_cast<libQuend::Gui::Widget*>(m_report)})
            m_gui->destroyWidget(widget);
        m_gui->destroyWindow(m_window);
        // Cleared so that a later event finds no window in refresh() instead of using destroyed
        // widgets.
        m_list = nullptr;
        m_refresh = nullptr;
        m_report = nullptr;
        m_window = nullptr;
    }

    void refresh()
    {
        if (!m_window)
            return;
        // One snapshot feeds both the list and the page, so their numbers agree.
        const ModelStatistics stats = ModelStatistics::of(m_model);
        m_list->clearList();
        for (const std::string& line : stats.summaryLines())
            m_list->addItem(line);
        for (const std::string& line : m_events)
            m_list->addItem(line);
        m_report->setSite(htmlDataUrl(stats.htmlReport()));
    }

    void showSummary()
    {
        // Counts afresh, so the summary works with no statistics window open.
        const ModelStatistics stats = ModelStatistics::of(m_model);
        std::string text;
        for (const std::string& line : stats.summaryLines())
            text += line + "\n";
        m_gui->messageBox(BoxTitle, text);
    }

    void saveReport()
    {
        // getenv() returns null when the variable is unset, and a std::string must not be built
        // from null; the dialog then gets an empty string.
        const char* home = std::getenv("HOME");
        std::string path = m_gui->saveDialog("Save Statistics Report", home ? home : "");
        if (path.empty())
            return;
        const std::size_t slash = path.find_last_of('/');
        // Looks for a dot only after the last slash, so a dot in a folder name does not pass for
        // an extension: "/home/my.dir/report" becomes "/home/my.dir/report.html", while
        // "report.txt" stays as it is.
        if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
            path += ".html";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << ModelStatistics::of(m_model).htmlReport();
        // Closing flushes the buffer, so a write that fails only then still sets the stream's
        // error state before the test below. A failed open is caught by the same test.
        out.close();
        if (!out)
            m_gui->messageBox(BoxTitle, "The report could not be written to " + path + ".");
    }

    libQuend::FunctionalModel* m_model = nullptr;
    libQuend::GuiInterface* m_gui = nullptr;
    libQuend::Gui::Window* m_window = nullptr;
    libQuend::Gui::ListBox* m_list = nullptr;
    libQuend::Gui::Button* m_refresh = nullptr;
    libQuend::Gui::WebBrowser* m_report = nullptr;
    std::vector<std::string> m_events;
};

} // namespace

VELMORA_PLUGIN(StatisticsPlugin)
