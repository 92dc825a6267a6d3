#include "plugins/webbrowser.h"

#include <QDir>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

namespace Gui {

namespace {

// A plugin window never shrinks below its widgets' size hints; the web view's own hint
// (640 x 480) would make every window holding one far larger than the plugin asked for.
class PluginWebView : public QWebEngineView
{
public:
    // Shares spare room with list boxes instead of leaving it all to them.
    PluginWebView() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding); }
    QSize sizeHint() const override { return {240, 180}; }
};

} // namespace

WebBrowser::WebBrowser()
    : m_view(new PluginWebView)
{
}

WebBrowser::~WebBrowser()
{
    delete m_view.data();
}

QWidget* WebBrowser::getQtWidget() const
{
    return m_view.data();
}

void WebBrowser::setSite(std::string url)
{
    if (!m_view)
        return;
    const QString text = QString::fromStdString(url);
    QUrl address(text);
    // QUrl reads "/tmp/report.html" as a relative URL the view cannot load.
    if (address.scheme().isEmpty() && QDir::isAbsolutePath(text))
        address = QUrl::fromLocalFile(text);
    m_view->load(address);
}

} // namespace Gui
