/*
 * Builds a dock with a content widget and a vertical layout, into which a plugin's widgets are
 * placed. The dock and the content are held through guarded pointers, and the methods test them
 * because the main window may delete both first.
 */
#include "plugins/window.h"

#include "plugins/widget.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QString>
#include <QVBoxLayout>

#include <climits>

namespace Gui {

Window::Window(QMainWindow* mainWindow)
    : m_dock(new QDockWidget(QString(), mainWindow))
{
    // Named so that the main window can record its layout; a plugin's window is never restored.
    m_dock->setObjectName(QStringLiteral("pluginWindow"));
    m_dock->setFloating(true);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    if (mainWindow)
        mainWindow->addDockWidget(Qt::RightDockWidgetArea, m_dock);

    m_content = new QWidget;
    m_dock->setWidget(m_content);
    // Minimum treats the size hint as the least size, so the content is not squeezed below what
    // its widgets need.
    m_content->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_content->setLayout(new QVBoxLayout);

    if (mainWindow)
        m_dock->show();
}

Window::~Window()
{
    delete m_dock.data();
}

void Window::setTitle(std::string title)
{
    if (m_dock)
        m_dock->setWindowTitle(QString::fromStdString(title));
}

void Window::addWidget(libQuend::Gui::Widget* widget)
{
    // The library's widget is a virtual base, from which static_cast cannot go down; dynamic_cast
    // also turns null and foreign widgets into null.
    auto* hostWidget = dynamic_cast<Gui::Widget*>(widget);
    if (!hostWidget || !m_content)
        return;
    QWidget* qtWidget = hostWidget->getQtWidget();
    if (!qtWidget)
        return;
    // The layout reparents the Qt widget to the content, so it is deleted along with the dock.
    m_content->layout()->addWidget(qtWidget);
}

void Window::resize(unsigned width, unsigned height)
{
    // Capped before the cast, as 4294967295 would otherwise turn into -1.
    if (m_dock)
        m_dock->resize(static_cast<int>(qMin<unsigned>(width, INT_MAX)),
                       static_cast<int>(qMin<unsigned>(height, INT_MAX)));
}

QDockWidget* Window::getDock() const
{
    return m_dock.data();
}

} // namespace Gui
