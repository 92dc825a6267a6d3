#pragma once

#include "plugins/widget.h"

#include <libQuend/gui/webbrowser.h>

#include <QPointer>

class QWebEngineView;

namespace Gui {

/// A web view for plugins.
class WebBrowser : public Gui::Widget, public libQuend::Gui::WebBrowser
{
public:
    WebBrowser();
    ~WebBrowser() override;

    QWidget* getQtWidget() const override;
    /// Loads a URL; an absolute local path without a scheme is loaded as that file.
    void setSite(std::string url) override;

private:
    // Guarded: a plugin window takes the view with it when it goes first.
    QPointer<QWebEngineView> m_view;
};

} // namespace Gui
