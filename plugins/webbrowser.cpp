#include "plugins/webbrowser.h"

#include <QDir>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

namespace Gui {

WebBrowser::WebBrowser()
    : m_view(new QWebEngineView)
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
