#include "panels/dictionary.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// The panel as a user meets it: shown, with its form's widgets found by object name.
struct Panel
{
    Dictionary widget;
    QListWidget* listList = widget.findChild<QListWidget*>(QStringLiteral("listList"));
    QListWidget* listResults = widget.findChild<QListWidget*>(QStringLiteral("listResults"));
    QLineEdit* lineSearch = widget.findChild<QLineEdit*>(QStringLiteral("lineSearch"));
    QTabWidget* tabWidget = widget.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QTextBrowser* browser = widget.findChild<QTextBrowser*>(QStringLiteral("browser"));

    Panel()
    {
        widget.resize(375, 631);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            qFatal("the dictionary panel was never shown");
    }

    QString title() const { return browser->documentTitle(); }

    void clickItem(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(text));
        const QRect rect = list->visualItemRect(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void showTab(QWidget* tab) { tabWidget->setCurrentWidget(tab); }
};

QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Clicks the first link whose text is linkText, at the middle of its text.
bool clickLink(QTextBrowser* browser, const QString& linkText)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.text() != linkText)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            const QPoint point = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}

} // namespace

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTheHelpIndexWithBothTopics()
    {
        Panel panel;
        const QStringList topics{QStringLiteral("Index"), QStringLiteral("KeyGuide")};
        QCOMPARE(texts(panel.listList), topics);
        QCOMPARE(texts(panel.listResults), topics);
        QCOMPARE(panel.tabWidget->currentWidget()->objectName(), QStringLiteral("tab_list"));
        QCOMPARE(panel.tabWidget->tabText(0), QStringLiteral("List"));
        QCOMPARE(panel.tabWidget->tabText(1), QStringLiteral("Search"));
        QCOMPARE(panel.browser->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
        QCOMPARE(panel.title(), QStringLiteral("Help Index"));
    }

    void searchFiltersTheTopics_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("guide in lower case") << "guide" << QStringList{"KeyGuide"};
        QTest::newRow("guide in upper case") << "GUIDE" << QStringList{"KeyGuide"};
        QTest::newRow("guide in mixed case") << "gUiDe" << QStringList{"KeyGuide"};
        QTest::newRow("x only in index") << "x" << QStringList{"Index"};
        QTest::newRow("e in both, in list order") << "e" << QStringList{"Index", "KeyGuide"};
        QTest::newRow("no match leaves none") << "zebra" << QStringList{};
        QTest::newRow("whole key") << "keyguide" << QStringList{"KeyGuide"};
        QTest::newRow("longer than any key") << "KeyGuides" << QStringList{};
    }

    void searchFiltersTheTopics()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, results);

        Panel panel;
        panel.showTab(panel.widget.findChild<QWidget*>(QStringLiteral("tab_search")));
        QTest::keyClicks(panel.lineSearch, typed);
        QCOMPARE(texts(panel.listResults), results);
        QCOMPARE(texts(panel.listList), (QStringList{"Index", "KeyGuide"}));

        panel.lineSearch->selectAll();
        QTest::keyClick(panel.lineSearch, Qt::Key_Backspace);
        QCOMPARE(texts(panel.listResults), (QStringList{"Index", "KeyGuide"}));
    }

    void clickingATopicShowsItsPage_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("title");
        QTest::newRow("key guide from the list") << "listList" << "Index" << "KeyGuide" << "KeyGuide";
        QTest::newRow("key guide from the results") << "listResults" << "Index" << "KeyGuide" << "KeyGuide";
        QTest::newRow("index from the list") << "listList" << "KeyGuide" << "Index" << "Help Index";
        QTest::newRow("index from the results") << "listResults" << "KeyGuide" << "Index" << "Help Index";
    }

    void clickingATopicShowsItsPage()
    {
        QFETCH(QString, listName);
        QFETCH(QString, from);
        QFETCH(QString, topic);
        QFETCH(QString, title);

        Panel panel;
        QListWidget* list = panel.widget.findChild<QListWidget*>(listName);
        panel.showTab(list->parentWidget());
        panel.widget.displayTopic(from);
        QVERIFY(panel.title() != title);

        panel.clickItem(list, topic);
        QCOMPARE(panel.title(), title);
    }

    void losingTheSelectionKeepsThePage()
    {
        Panel panel;
        panel.showTab(panel.listResults->parentWidget());
        panel.clickItem(panel.listResults, QStringLiteral("KeyGuide"));
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));

        // The search empties the results, and with them their selection.
        QTest::keyClicks(panel.lineSearch, QStringLiteral("x"));
        QCOMPARE(texts(panel.listResults), QStringList{"Index"});
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));

        panel.listList->clearSelection();
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));
    }

    void unknownTopicKeepsThePage()
    {
        Panel panel;
        panel.widget.displayTopic(QStringLiteral("KeyGuide"));
        panel.widget.displayTopic(QStringLiteral("Nonsense"));
        panel.widget.displayTopic(QString());
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));
        QCOMPARE(panel.browser->source(), QUrl(QStringLiteral("qrc:/help/keyguide.html")));
    }

    // Every spelling of a link to a page opens that page in the browser; a link to no page
    // leaves the reader where he is.
    void linksOpenThePageTheyName_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("source");
        QTest::newRow("resource path") << "qrc:/help/index.html" << ":/help/keyguide.html"
                                       << "qrc:/help/keyguide.html";
        QTest::newRow("qrc url") << "qrc:/help/index.html" << "qrc:/help/keyguide.html"
                                 << "qrc:/help/keyguide.html";
        QTest::newRow("relative in the same folder") << "qrc:/help/keyguide.html" << "index.html"
                                                     << "qrc:/help/index.html";
        QTest::newRow("relative through the parent folder") << "qrc:/help/keyguide.html" << "../help/index.html"
                                                           << "qrc:/help/index.html";
        QTest::newRow("resource path with an anchor") << "qrc:/help/index.html" << ":/help/keyguide.html#top"
                                                      << "qrc:/help/keyguide.html#top";
        QTest::newRow("missing page keeps the page") << "qrc:/help/keyguide.html" << ":/help/missing.html"
                                                     << "qrc:/help/keyguide.html";
        QTest::newRow("folder keeps the page") << "qrc:/help/keyguide.html" << ":/help/"
                                               << "qrc:/help/keyguide.html";
        QTest::newRow("web address keeps the page") << "qrc:/help/keyguide.html" << "https://example.org/"
                                                    << "qrc:/help/keyguide.html";
    }

    void linksOpenThePageTheyName()
    {
        QFETCH(QString, from);
        QFETCH(QString, href);
        QFETCH(QString, source);

        Panel panel;
        panel.browser->setSource(QUrl(from));
        QCOMPARE(panel.browser->source(), QUrl(from));
        QTextCursor cursor(panel.browser->document());
        cursor.insertHtml(QStringLiteral("<p><a href=\"%1\">the link</a></p>").arg(href));

        QVERIFY(clickLink(panel.browser, QStringLiteral("the link")));
        QCOMPARE(panel.browser->source(), QUrl(source));
    }
};

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
