/*
 * Checks that size, maximised state and dock placement pass from one window to the next through
 * the settings. Most tests open a window, change it, close it through closeWindow() so that its
 * layout is stored, and compare a second window with it. Settings are cleared before each test, so
 * the first window shows the default layout. Values to compare must be read before the first
 * window is closed, because closing destroys it.
 */
#include "app/velmorawindow.h"
#include "scene/canvas.h"
#include "support/velmorawindows.h"

#include <QDockWidget>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QtTest>

namespace {

QDockWidget* dockTitled(QMainWindow* window, const QString& title)
{
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        if (dock->windowTitle() == title)
            return dock;
    return nullptr;
}

// Waits only until the window is exposed, not active, since these tests send no keys.
VelmoraWindow* showNewWindow()
{
    auto* window = new VelmoraWindow(nullptr, QString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window was not shown");
    return window;
}

// Closes a window the way the user does, so that it records its layout.
void closeWindow(VelmoraWindow* window)
{
    QPointer<VelmoraWindow> closing = window;
    window->close();
    // Carries out the scheduled deletion now, so that the next window opens after this one has
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    void init() { QSettings().clear(); }

    void cleanup()
    {
        // The windows go first and the settings are cleared last, so nothing written while a
        // window disappears is left over.
        deleteAllVelmoraWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings().clear();
    }

    // Regression: a fixed 1100 x 750 left the canvas a strip about 515 wide between the docks.
    void withoutARecordTheCanvasGetsMostOfTheScreen()
    {
        VelmoraWindow* window = showNewWindow();
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(window->frameGeometry().width() <= available.width(), qPrintable(QStringLiteral("%1 of %2, minimum %3").arg(window->frameGeometry().width()).arg(available.width()).arg(window->minimumSizeHint().width())));
        // On a screen with 1920 usable pixels across, the canvas must get at least 1152 of them,
        // with both docks taking their share from the rest.
        QVERIFY2(window->centralWidget()->width() >= 0.6 * available.width(),
                 qPrintable(QStringLiteral("canvas %1 of %2").arg(window->centralWidget()->width()).arg(available.width())));
    }

    void aWindowOpensAsTheLastOneWasLeft_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("dictionaryShown");
        QTest::addColumn<bool>("dictionaryOnTheLeft");
        QTest::newRow("a smaller window") << false << true << false;
        QTest::newRow("dictionary closed") << false << false << false;
        QTest::newRow("dictionary moved beside the palette") << false << true << true;
        QTest::newRow("maximised") << true << true << false;
    }

    void aWindowOpensAsTheLastOneWasLeft()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, dictionaryShown);
        QFETCH(bool, dictionaryOnTheLeft);

        VelmoraWindow* first = showNewWindow();
        const QRect available = first->screen()->availableGeometry();
        // Three quarters of the usable area, for example 1440 x 810 out of 1920 x 1080, fits on
        // the screen. Multiplying before dividing keeps the integer result exact to the pixel.
        const QSize size(available.width() * 3 / 4, available.height() * 3 / 4);
        first->resize(size);
        QDockWidget* dictionary = dockTitled(first, "Dictionary");
        dictionary->setVisible(dictionaryShown);
        if (dictionaryOnTheLeft)
            first->addDockWidget(Qt::LeftDockWidgetArea, dictionary);
        if (maximised)
            first->showMaximized();
        // Both docks in one column may ask for more height than was given.
        first->layout()->activate();
        // Measured and not taken from the requested size, because the docks may have forced a
        // greater height.
        const QSize left = first->size();
        const Qt::DockWidgetArea dictionaryArea = first->dockWidgetArea(dictionary);
        QVERIFY(!dictionaryOnTheLeft || dictionaryArea == Qt::LeftDockWidgetArea);
        // Only the width has to be as requested; a failure here would mean that the starting point
        // was already wrong.
        QVERIFY(maximised || left.width() == size.width());
        closeWindow(first);

        VelmoraWindow* second = showNewWindow();
        QCOMPARE(second->isMaximized(), maximised);
        // A maximised window gets its size from the screen, so only its state is compared.
        if (!maximised)
            QCOMPARE(second->size(), left);
        dictionary = dockTitled(second, "Dictionary");
        QCOMPARE(dictionary->isVisible(), dictionaryShown);
        // Compared for a hidden dictionary too, since a closed dock still has its area.
        QCOMPARE(second->dockWidgetArea(dictionary), dictionaryArea);
    }

    void aRecordThatDoesNotFitIsLeftAside_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("made on other screens") << "other screens";
        QTest::newRow("damaged") << "damaged";
    }

    void aRecordThatDoesNotFitIsLeftAside()
    {
        QFETCH(QString, fault);
        VelmoraWindow* first = showNewWindow();
        const QSize defaultSize = first->size();
        // Half the default size, so a record that was wrongly applied would show in the second
        // window.
        first->resize(defaultSize / 2);
        closeWindow(first);

        QSettings settings;
        const QString key = VelmoraWindow::windowLayoutKey();
        // Makes sure that a record was written under this key; without one, the default size below
        // would prove nothing.
        QVERIFY(settings.contains(key + "/geometry"));
        if (fault == QLatin1String("other screens")) {
            settings.setValue("windowLayout/3840x2160+0+0/geometry", settings.value(key + "/geometry"));
            // Removing the key takes everything below it along, so the copy under the other screen
            // name is the only geometry left.
            settings.remove(key);
        } else {
            // The key stays but its bytes are no valid geometry, so the window has to fall back
            // when restoring fails.
            settings.setValue(key + "/geometry", QByteArray("not a geometry"));
        }
        settings.sync();

        VelmoraWindow* second = showNewWindow();
        QCOMPARE(second->size(), defaultSize);
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
