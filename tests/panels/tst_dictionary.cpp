/*
 * Tests the dictionary panel and the pages compiled into the program. Some tests drive a shown
 * panel by mouse and keyboard and judge the result by the browser's title and source. Others parse
 * the HTML resources directly and compare titles, links and nested lists with what the vocabulary
 * tables predict, using helpers that turn a tree and an index into a page path and a short name.
 * These rely on a panel having been built once at the start. The last test runs the page generator
 * as a separate process on altered copies of its prose.
 */
#include "editors/vocabulary.h"
#include "panels/dictionary.h"
#include "panels/helpbrowser.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

// The panel as a user meets it: shown, with its form's widgets found by object name.
struct Panel
{
    // Must stay the first member: members are initialised in the order of declaration, and the
    // finders below search this widget.
    Dictionary widget;
    QListWidget* listList = widget.findChild<QListWidget*>(QStringLiteral("listList"));
    QListWidget* listResults = widget.findChild<QListWidget*>(QStringLiteral("listResults"));
    QLineEdit* lineSearch = widget.findChild<QLineEdit*>(QStringLiteral("lineSearch"));
    QTabWidget* tabWidget = widget.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QTextBrowser* browser = widget.findChild<QTextBrowser*>(QStringLiteral("browser"));

    Panel()
    {
        // Sized before it is shown, since the places that get clicked are computed from the
        // layout.
        widget.resize(375, 631);
        widget.show();
        // QVERIFY would only leave the constructor and let the test go on with a panel that is not
        // on screen, so the program is stopped instead.
        if (!QTest::qWaitForWindowExposed(&widget))
            qFatal("the dictionary panel was never shown");
    }

    // The title comes from the loaded page itself, so it tells which page the reader sees.
    QString title() const { return browser->documentTitle(); }

    // A failed check here returns from this function only; the test is marked as failed, but its
    // next line still runs.
    void clickItem(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(text));
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the list. Nothing scrolls here, so the item has to be in view already.
        const QRect rect = list->visualItemRect(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Called before clicking or typing on a tab, because only the current tab's widgets are
    // visible.
    void showTab(QWidget* tab) { tabWidget->setCurrentWidget(tab); }
};

// Keeps the order of the rows, so that comparisons check the order as well as the content.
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
            // A link broken into several fragments by its formatting has no single fragment equal
            // to linkText and is therefore not found.
            if (!fragment.charFormat().isAnchor() || fragment.text() != linkText)
                continue;
            QTextCursor cursor(browser->document());
            // For "Convert", with 7 characters, the cursor lands 3 characters in, away from the
            // edges of the link.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            // cursorRect() depends on the scroll position, so scrolling has to come before the
            // point is computed.
            browser->ensureCursorVisible();
            const QPoint point = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            // Returns at once, because the click may have replaced the document that block and it
            // point into. True says that the click was sent, not that a page opened.
            return true;
        }
    }
    return false;
}

// One page of the compiled-in set, read as the browser reads it.
struct Page
{
    QString path;
    QTextDocument document;

    explicit Page(const QString& resourcePath)
        : path(resourcePath)
    {
        QFile file(resourcePath);
        // A constructor has no result to report a failure with, so a page that cannot be read ends
        // the whole run.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open %s", qPrintable(resourcePath));
        document.setHtml(QString::fromUtf8(file.readAll()));
    }

    QString title() const { return document.metaInformation(QTextDocument::DocumentTitle); }

    // Lists one target per anchor fragment in reading order, so the same page can occur more than
    // once.
    QStringList links() const
    {
        QStringList hrefs;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor())
                    hrefs.append(it.fragment().charFormat().anchorHref());
            }
        }
        return hrefs;
    }
};

// An item of a nested list on a page: its nesting depth (1 for the outer list), its text, where
// it links to and whether it is set in bold.
struct ListItem
{
    // Stays 0 for a block outside a list.
    int depth = 0;
    QString text;
    // Empty when the item is plain text, as is expected of the entry a page is about.
    QString href;
    bool bold = false;

    bool operator==(const ListItem& other) const
    {
        return depth == other.depth && text == other.text && href == other.href && bold == other.bold;
    }
};

// QCOMPARE picks this overload up to print items that differ, and it frees the text with delete[],
// which is why qstrdup() allocates it. An item may print as 2 "Convert"
// :/dictionary/function/convert.html.
char* toString(const ListItem& item)
{
    return qstrdup(qPrintable(QStringLiteral("%1 \"%2\" %3%4")
                                  .arg(item.depth)
                                  .arg(item.text, item.href, item.bold ? QStringLiteral(" bold") : QString())));
}

ListItem listItem(const QTextBlock& block)
{
    ListItem item;
    // The indent of the list format serves as the nesting depth: 1 for an outer list, 2 for a list
    // inside it.
    item.depth = block.textList() ? block.textList()->format().indent() : 0;
    item.text = block.text().trimmed();
    bool allBold = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        // With several links in one item the last one wins.
        if (format.isAnchor())
            item.href = format.anchorHref();
        // One fragment with visible text that is not bold makes the item not bold. Fragments of
        // white space are skipped, so their format does not matter.
        if (!it.fragment().text().trimmed().isEmpty())
            allBold = allBold && format.fontWeight() >= QFont::Bold;
    }
    item.bold = allBold;
    return item;
}

// The list items that follow the first block whose text is \a heading, up to the next block that
// is no list item.
QList<ListItem> listAfter(const QTextDocument& document, const QString& heading, QTextCharFormat* headingFormat = nullptr)
{
    QTextBlock block = document.begin();
    while (block.isValid() && block.text().trimmed() != heading)
        block = block.next();
    // Without the heading the result is empty and headingFormat is left as it was.
    if (!block.isValid())
        return {};
    // Only the first fragment of the heading is looked at.
    if (headingFormat)
        *headingFormat = block.begin().fragment().charFormat();
    QList<ListItem> items;
    // Starts right after the heading, so a plain paragraph between heading and list gives an empty
    // result.
    for (block = block.next(); block.isValid() && block.textList(); block = block.next())
        items.append(listItem(block));
    return items;
}

// The result ends in a slash, so a file name can be appended directly. addEntryRows() also counts
// on both folders beginning with ":/dictionary/".
QString treeFolder(VocabularyTree tree)
{
    return tree == VocabularyTree::Function ? QStringLiteral(":/dictionary/function/")
                                            : QStringLiteral(":/dictionary/flow/");
}

// For a function entry whose page is "convert" this gives ":/dictionary/function/convert.html".
// The index must be valid for the tree.
QString pagePathOf(VocabularyTree tree, int index)
{
    return treeFolder(tree) + vocabulary(tree).at(index).page + QStringLiteral(".html");
}

// Names below a flow group carry the group's word; pages name entries without it.
QString shortNameOf(VocabularyTree tree, int index)
{
    const QList<VocabularyEntry>& entries = vocabulary(tree);
    int group = index;
    // Climbs until an entry has a negative parent, which marks the top-level group. A group itself
    // stops at once, with group equal to index.
    while (entries.at(group).parent >= 0)
        group = entries.at(group).parent;
    const QString name = entries.at(index).name;
    const QString word = QLatin1Char(' ') + entries.at(group).name;
    // Below a group "Energy", "Thermal Energy" ends in " Energy", so 14 minus 7 characters leave
    // "Thermal". The group keeps its own name, and function names are not shortened.
    if (tree == VocabularyTree::Flow && group != index && name.endsWith(word))
        return name.left(name.size() - word.size());
    return name;
}

// Every page of the set: the help pages, the two roots and one page per entry.
QStringList allPages()
{
    // No table lists the help pages, so they are spelled out. A new one that is linked from the
    // set must be added here, or the tests of links and reachability fail.
    QStringList pages{QStringLiteral(":/help/index.html"), QStringLiteral(":/help/keyguide.html"),
                      QStringLiteral(":/help/checks.html")};
    for (VocabularyTree tree : {VocabularyTree::Function, VocabularyTree::Flow}) {
        pages.append(treeFolder(tree) + QStringLiteral("index.html"));
        for (int i = 0; i < vocabulary(tree).size(); ++i)
            pages.append(pagePathOf(tree, i));
    }
    return pages;
}

// Gives both entry page tests the same rows, one for each entry of each tree.
void addEntryRows()
{
    QTest::addColumn<VocabularyTree>("tree");
    QTest::addColumn<int>("index");
    for (VocabularyTree tree : {VocabularyTree::Function, VocabularyTree::Flow}) {
        for (int i = 0; i < vocabulary(tree).size(); ++i) {
            // The 13 characters of ":/dictionary/" are cut off, which leaves row names such as
            // "function/convert".
            const QString row = treeFolder(tree).mid(13) + vocabulary(tree).at(i).page;
            QTest::newRow(qPrintable(row)) << tree << i;
        }
    }
}

} // namespace

// Lets the enum travel through a QVariant in the test data. It has to stand outside the unnamed
// namespace above.
Q_DECLARE_METATYPE(VocabularyTree)

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The panel brings its pages into the program.
        Dictionary panel;
        // Checked here because the tests built on Page open the same resources without creating a
        // panel of their own.
        QVERIFY(QFile::exists(QStringLiteral(":/dictionary/function/index.html")));
    }

    void listsEveryPageStartingOnTheHelpIndex()
    {
        Panel panel;
        const QStringList topics = texts(panel.listList);
        // Two help topics and 99 for the vocabulary, in which the names of the two roots are
        // included. Adding or removing an entry changes the number.
        QCOMPARE(topics.size(), 2 + 99);
        QCOMPARE(topics.mid(0, 3), (QStringList{"Index", "KeyGuide", "Function"}));
        // Index and KeyGuide take rows 0 and 1 and Function row 2. With 10 functions they would
        // fill rows 3 to 12 and Flow would be row 13.
        QCOMPARE(topics.indexOf("Flow"), 2 + 1 + int(functionVocabulary().size()));
        // Equal sizes mean that no title occurs twice, so a title is enough to name a page, as
        // displayTopic() and clickItem() need.
        QCOMPARE(QSet<QString>(topics.cbegin(), topics.cend()).size(), topics.size());
        // Before a search the results hold the full list too.
        QCOMPARE(texts(panel.listResults), topics);
        QCOMPARE(panel.widget.topics(), topics);
        QCOMPARE(panel.tabWidget->currentWidget()->objectName(), QStringLiteral("tab_list"));
        QCOMPARE(panel.tabWidget->tabText(0), QStringLiteral("List"));
        QCOMPARE(panel.tabWidget->tabText(1), QStringLiteral("Search"));
        // The browser reports a qrc URL, while QFile and the vocabulary helpers use the ":/"
        // spelling of the same resource.
        QCOMPARE(panel.browser->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
        QCOMPARE(panel.title(), QStringLiteral("Help Index"));
    }

    // Regression: the search knew only the two help topics.
    void searchFindsTitlesFirstThenWordsOfThePages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("firstResults");
        QTest::addColumn<QString>("alsoFound");
        QTest::newRow("a verb in lower case") << "sense" << QStringList{"Sense"} << QString();
        QTest::newRow("the start of a verb") << "Conv" << QStringList{"Convert"} << QString();
        // Both titles contain the typed word whatever its case, and they are expected in the order
        // of the topic list.
        QTest::newRow("mixed case") << "gUiDe" << QStringList{"KeyGuide", "Guide"} << QString();
        QTest::newRow("a word only in the text") << "heat" << QStringList{} << "Thermal Energy";
        QTest::newRow("a word of an example") << "centrifuge" << QStringList{} << "Separate";
        QTest::newRow("no match leaves none") << "zebra" << QStringList{} << QString();
        // The title has to contain the typed text; a typed text that contains a title is no match.
        QTest::newRow("longer than any title") << "KeyGuides" << QStringList{} << QString();
    }

    void searchFindsTitlesFirstThenWordsOfThePages()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, firstResults);
        QFETCH(QString, alsoFound);

        Panel panel;
        const QStringList all = texts(panel.listList);
        panel.showTab(panel.widget.findChild<QWidget*>(QStringLiteral("tab_search")));
        QTest::keyClicks(panel.lineSearch, typed);
        const QStringList results = texts(panel.listResults);
        // Compares only as many results as the row names, since hits from the page texts may
        // follow.
        QCOMPARE(results.mid(0, firstResults.size()), firstResults);
        // After the expected titles no result may carry the typed text in its title. This shows
        // both that title matches come first and that firstResults names them all.
        for (const QString& result : results.mid(firstResults.size()))
            QVERIFY2(!result.contains(typed, Qt::CaseInsensitive), qPrintable(result));
        // Only a row with both expectations empty demands an empty list. For "sense" further pages
        // may be found by their text, and the test accepts them.
        if (alsoFound.isEmpty() && firstResults.isEmpty())
            QVERIFY(results.isEmpty());
        else if (!alsoFound.isEmpty())
            QVERIFY2(results.contains(alsoFound), qPrintable(results.join(", ")));
        // Searching must filter the results only, not the list on the other tab.
        QCOMPARE(texts(panel.listList), all);

        // Emptying the field through key presses must bring back the full list.
        panel.lineSearch->selectAll();
        QTest::keyClick(panel.lineSearch, Qt::Key_Backspace);
        QCOMPARE(texts(panel.listResults), all);
    }

    void aFoundPageOpensOnAClick()
    {
        Panel panel;
        // The parent of the result list serves as the tab page, which is what setCurrentWidget()
        // needs.
        panel.showTab(panel.listResults->parentWidget());
        QTest::keyClicks(panel.lineSearch, QStringLiteral("heat"));
        panel.clickItem(panel.listResults, QStringLiteral("Thermal Energy"));
        // The list shows the full name "Thermal Energy", while the page title ends in the short
        // name.
        QVERIFY2(panel.title().endsWith(QStringLiteral("Thermal")), qPrintable(panel.title()));
    }

    void lookUpOpensAVocabularyName_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("a function") << int(VocabularyTree::Function) << "Convert" << "Function - Convert";
        // The leading spaces have to be ignored for the name to match.
        QTest::newRow("a display text with its spaces") << int(VocabularyTree::Function) << "  Divide"
                                                        << "Function - Branch - Separate - Divide";
        QTest::newRow("not in the vocabulary keeps the page") << int(VocabularyTree::Function) << "Frobnicate"
                                                              << "Help Index";
        // The tree given to lookUp() limits the search: the same name succeeds in the function
        // tree two rows up.
        QTest::newRow("a function name is no flow") << int(VocabularyTree::Flow) << "Convert" << "Help Index";
    }

    void lookUpOpensAVocabularyName()
    {
        QFETCH(int, tree);
        QFETCH(QString, name);
        QFETCH(QString, title);
        Panel panel;
        // The title "Help Index" doubles as the mark of a failed look-up. The panel starts on that
        // page, so lookUp() must return false and leave it there.
        QCOMPARE(panel.widget.lookUp(VocabularyTree(tree), name), title != QStringLiteral("Help Index"));
        QCOMPARE(panel.title(), title);
    }

    void theKeyGuideNamesThePlatformsKeys()
    {
        Panel panel;
        panel.widget.displayTopic(QStringLiteral("KeyGuide"));
        const QString text = panel.browser->toPlainText();
        // Key names are written as placeholders such as {Shift}; a brace still in the text would
        // mean that one was not replaced.
        QVERIFY(!text.contains(QLatin1Char('{')));
        QVERIFY(text.contains(HelpBrowser::platformKeyName(Qt::Key_Control) + QStringLiteral("+T")));
#ifndef Q_OS_MACOS
        // Fixed names are compared only outside macOS; the check above asks platformKeyName() and
        // so holds on each platform.
        QCOMPARE(HelpBrowser::platformKeyName(Qt::Key_Control), QStringLiteral("Ctrl"));
        QCOMPARE(HelpBrowser::withPlatformKeys(QStringLiteral("{Shift}+{Menu}")), QStringLiteral("Shift+Menu"));
#endif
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
        // The starting page must differ from the target, or the last comparison would pass even if
        // the click did nothing.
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
        QTest::keyClicks(panel.lineSearch, QStringLiteral("index"));
        // Shows that the results were rebuilt for the new text, while the browser still has the
        // page chosen before.
        QCOMPARE(texts(panel.listResults).first(), QStringLiteral("Index"));
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));

        // The same rule for the other list: clearing its selection must not load anything.
        panel.listList->clearSelection();
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));
    }

    void unknownTopicKeepsThePage()
    {
        Panel panel;
        panel.widget.displayTopic(QStringLiteral("KeyGuide"));
        panel.widget.displayTopic(QStringLiteral("Nonsense"));
        // An empty name counts as unknown too and must not blank the browser.
        panel.widget.displayTopic(QString());
        QCOMPARE(panel.title(), QStringLiteral("KeyGuide"));
        // Title and source are both checked, so neither the content nor the address may have
        // moved.
        QCOMPARE(panel.browser->source(), QUrl(QStringLiteral("qrc:/help/keyguide.html")));
    }

    // Every spelling of a link to a page opens that page in the browser; a link to no page
    // leaves the reader where he is.
    void linksOpenThePageTheyName_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("source");
        // The link is a resource path and not a URL, yet the browser has to end up on the matching
        // qrc address.
        QTest::newRow("resource path") << "qrc:/help/index.html" << ":/help/keyguide.html"
                                       << "qrc:/help/keyguide.html";
        QTest::newRow("qrc url") << "qrc:/help/index.html" << "qrc:/help/keyguide.html"
                                 << "qrc:/help/keyguide.html";
        // Relative links count from the folder of the current page: "index.html" seen from
        // qrc:/help/keyguide.html means qrc:/help/index.html.
        QTest::newRow("relative in the same folder") << "qrc:/help/keyguide.html" << "index.html"
                                                     << "qrc:/help/index.html";
        QTest::newRow("relative through the parent folder") << "qrc:/help/keyguide.html" << "../help/index.html"
                                                           << "qrc:/help/index.html";
        // The part after # has to survive the change from path to URL.
        QTest::newRow("resource path with an anchor") << "qrc:/help/index.html" << ":/help/keyguide.html#top"
                                                      << "qrc:/help/keyguide.html#top";
        // In this row and the next two the expected source equals the starting page, as the link
        // leads to no page.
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
        // Makes sure the starting page is loaded, since relative links are resolved against it.
        QCOMPARE(panel.browser->source(), QUrl(from));
        QTextCursor cursor(panel.browser->document());
        // A new cursor stands at the start of the document, so the link goes to the top of the
        // loaded page and the page's address stays the base for it.
        cursor.insertHtml(QStringLiteral("<p><a href=\"%1\">the link</a></p>").arg(href));

        QVERIFY(clickLink(panel.browser, QStringLiteral("the link")));
        QCOMPARE(panel.browser->source(), QUrl(source));
    }

    void walkingTheLinksFromTheHelpIndex_data()
    {
        // The link texts are followed in this order. rootLink is the link back to the root of the
        // tree and stays empty where the walk ends outside the trees.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rootLink");
        QTest::addColumn<QString>("rootSource");
        QTest::newRow("functions to convert") << QStringList{"Functions", "Convert"} << "Function - Convert"
                                              << "Function" << "qrc:/dictionary/function/index.html";
        QTest::newRow("functions down to allow DOF")
            << QStringList{"Functions", "Channel", "Guide", "Allow DOF"} << "Function - Channel - Guide - Allow DOF"
            << "Function" << "qrc:/dictionary/function/index.html";
        QTest::newRow("flows to discrete") << QStringList{"Flows", "Signal", "Control", "Discrete"}
                                           << "Flow - Signal - Control - Discrete" << "Flow"
                                           << "qrc:/dictionary/flow/index.html";
        QTest::newRow("key guide") << QStringList{"Quick Key Guide"} << "KeyGuide" << QString() << QString();
    }

    void walkingTheLinksFromTheHelpIndex()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, title);
        QFETCH(QString, rootLink);
        QFETCH(QString, rootSource);

        Panel panel;
        // Each click has to load the page on which the next link is looked for, so the first link
        // not found ends the walk and is named in the message.
        for (const QString& link : clicks)
            QVERIFY2(clickLink(panel.browser, link), qPrintable(link));
        QCOMPARE(panel.title(), title);
        if (rootLink.isEmpty())
            return;

        QVERIFY(clickLink(panel.browser, rootLink));
        QCOMPARE(panel.browser->source(), QUrl(rootSource));
        // The title of a root page is the same word as the link that leads to it.
        QCOMPARE(panel.title(), rootLink);
    }

    void everyLinkNamesAPageOfTheSet_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString& path : allPages())
            QTest::newRow(qPrintable(path)) << path;
    }

    void everyLinkNamesAPageOfTheSet()
    {
        QFETCH(QString, path);
        const QStringList pages = allPages();
        const Page page(path);
        QVERIFY2(!page.title().isEmpty(), "no title");
        // The comparison is by text, so pages must spell their links as resource paths such as
        // ":/help/index.html". A relative link would fail here although the browser could follow
        // it.
        for (const QString& href : page.links())
            QVERIFY2(pages.contains(href), qPrintable(href));
    }

    void everyPageCanBeReachedFromTheHelpIndex()
    {
        // The list is both the queue and the result: it grows while next walks through it, and the
        // loop ends when no page adds a new link.
        QStringList reached{QStringLiteral(":/help/index.html")};
        for (int next = 0; next < reached.size(); ++next) {
            for (const QString& href : Page(reached.at(next)).links()) {
                // The first condition ends cycles between pages that link to each other. The
                // second keeps Page from stopping the program on a target that does not exist.
                if (!reached.contains(href) && QFile::exists(href))
                    reached.append(href);
            }
        }
        QStringList expected = allPages();
        expected.sort();
        reached.sort();
        // Works in both directions: a page that no link leads to is missing from reached, and a
        // linked page that allPages() does not name is surplus.
        QCOMPARE(reached, expected);
    }

    void entryPagesFollowTheTree_data() { addEntryRows(); }

    void entryPagesFollowTheTree()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(int, index);

        const QList<VocabularyEntry>& entries = vocabulary(tree);
        const Page page(pagePathOf(tree, index));
        QList<int> lineage;
        // Prepending while climbing puts the top-level group first and the entry itself last, as
        // in Channel, Guide, Allow DOF.
        for (int step = index; step >= 0; step = entries.at(step).parent)
            lineage.prepend(step);

        QStringList titleParts{treeRootName(tree)};
        // The root opens the hierarchy at depth 1, with a link to its index page.
        QList<ListItem> hierarchy{{1, treeRootName(tree), treeFolder(tree) + QStringLiteral("index.html"), false}};
        for (int depth = 0; depth < lineage.size(); ++depth) {
            const int step = lineage.at(depth);
            titleParts.append(shortNameOf(tree, step));
            // The page's own entry is bold and has no link; its ancestors are linked and not bold.
            // The root already has depth 1, so position 0 of the lineage stands at depth 2.
            if (step == index)
                hierarchy.append({depth + 2, shortNameOf(tree, step), QString(), true});
            else
                hierarchy.append({depth + 2, shortNameOf(tree, step), pagePathOf(tree, step), false});
        }
        // Adds direct children only, one level below the entry. With a lineage of 3 the entry
        // stands at depth 4 and its children at depth 5.
        for (int child = 0; child < entries.size(); ++child) {
            if (entries.at(child).parent == index)
                hierarchy.append({int(lineage.size()) + 2, shortNameOf(tree, child), pagePathOf(tree, child), false});
        }

        // The title spells out the same path, for example "Function - Channel - Guide - Allow
        // DOF".
        QCOMPARE(page.title(), titleParts.join(QStringLiteral(" - ")));
        QTextCharFormat heading;
        QCOMPARE(listAfter(page.document, QStringLiteral("Hierarchy"), &heading), hierarchy);
        QVERIFY(heading.fontWeight() >= QFont::Bold);
        QVERIFY(heading.fontUnderline());
    }

    void entryPagesDefineTheTerm_data() { addEntryRows(); }

    void entryPagesDefineTheTerm()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(int, index);

        const Page page(pagePathOf(tree, index));
        const QString name = shortNameOf(tree, index);
        const QTextBlock paragraph = page.document.begin();
        // The page has to open with the term and a colon, as in "Convert : ".
        QVERIFY2(paragraph.text().startsWith(name + QStringLiteral(" : ")), qPrintable(paragraph.text()));
        // The first fragment is the name alone, so the bold type must end before the colon.
        QCOMPARE(paragraph.begin().fragment().text(), name);
        QVERIFY(paragraph.begin().fragment().charFormat().fontWeight() >= QFont::Bold);

        const QString text = paragraph.text();
        const int example = text.indexOf(QStringLiteral("Example: "));
        // Also catches a missing example, for which indexOf() gives -1. For "Convert" the
        // definition starts at 10 and the example may start at 28 at the earliest, which leaves at
        // least 18 characters between them.
        QVERIFY2(example > name.size() + 20, "the definition is missing");
        bool italicInExample = false;
        for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
            // Fragment positions count from the start of the document, while example counts from
            // the start of the paragraph.
            const int start = it.fragment().position() - paragraph.position();
            italicInExample = italicInExample || (start > example && it.fragment().charFormat().fontItalic());
        }
        QVERIFY2(italicInExample, "the example sets no term in italics");

        const QTextBlock correspondents = paragraph.next();
        // The paragraph of correspondents is optional, so a page without it passes at this point.
        if (!correspondents.text().startsWith(QStringLiteral("Correspondents : ")))
            return;
        for (auto it = correspondents.begin(); !it.atEnd(); ++it) {
            const QString fragment = it.fragment().text();
            // A fragment is a run of one format, so the label and the commas stand apart from the
            // italic terms between them. Anything else that is not italic fails.
            const bool isSeparator = fragment == QLatin1String("Correspondents : ") || fragment == QLatin1String(", ");
            QVERIFY2(isSeparator || it.fragment().charFormat().fontItalic(), qPrintable(fragment));
        }
    }

    void rootPagesListTheWholeTree_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::addColumn<bool>("introduction");
        QTest::newRow("function") << VocabularyTree::Function << true;
        QTest::newRow("flow") << VocabularyTree::Flow << false;
    }

    void rootPagesListTheWholeTree()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(bool, introduction);

        const Page page(treeFolder(tree) + QStringLiteral("index.html"));
        const QString root = treeRootName(tree);
        QCOMPARE(page.title(), root);
        const QTextBlock heading = page.document.begin();
        QCOMPARE(heading.text(), root);
        QVERIFY(heading.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
        // With an introduction the block after the heading is a plain paragraph; without one the
        // list begins there.
        QCOMPARE(!heading.next().textList(), introduction);

        // The root is at depth 1, bold and without a link, since this is its own page.
        QList<ListItem> expected{{1, root, QString(), true}};
        // The vocabulary's own order must be the order on the page. An entry of level 0 stands at
        // depth 2, just below the root.
        for (int i = 0; i < vocabulary(tree).size(); ++i)
            expected.append({vocabulary(tree).at(i).level + 2, shortNameOf(tree, i), pagePathOf(tree, i), false});
        QList<ListItem> items;
        for (QTextBlock block = heading.next(); block.isValid(); block = block.next()) {
            // Skips blocks outside a list, such as the introduction.
            if (block.textList())
                items.append(listItem(block));
        }
        QCOMPARE(items, expected);
    }

    // The build stops on prose that does not fit the vocabulary instead of shipping broken pages.
    void pageGeneratorRefusesProseThatDoesNotFit_data()
    {
        // An empty page leaves the prose as it is, an empty field removes the entry named by page,
        // and otherwise value replaces that field of the entry.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        // The unchanged prose must pass, which shows that the errors in the other rows come from
        // the change made and not from the way the copy is written.
        QTest::newRow("the prose as shipped") << QString() << QString() << QString() << QString();
        QTest::newRow("entry without prose") << "function/convert" << QString() << QString()
                                             << "function/convert: no prose";
        QTest::newRow("prose for no entry") << "flow/plutonium" << "definition" << "A metal."
                                            << "flow/plutonium: prose for no entry of the vocabulary";
        QTest::newRow("link to no page") << "function/branch" << "definition" << "See [[nowhere]]."
                                         << "function/branch: link to unknown page \"nowhere\"";
        // human-en is a page of the flow tree, so a link to it from a function entry must not be
        // found: links are looked up within their own tree.
        QTest::newRow("link into the wrong tree") << "function/branch" << "definition" << "See [[human-en]]."
                                                  << "function/branch: link to unknown page \"human-en\"";
        QTest::newRow("example without italics") << "function/mix" << "example" << "The blender mixes."
                                                 << "function/mix: the example sets no term in italics";
        QTest::newRow("unbalanced italics") << "flow/gas" << "definition" << "A *gas without end."
                                            << "flow/gas: unbalanced markup";
        // The field is present but empty, which has to be refused just like a missing definition.
        QTest::newRow("sub-entry without definition") << "function/separate" << "definition" << ""
                                                      << "function/separate: only group entries may go without a definition";
    }

    void pageGeneratorRefusesProseThatDoesNotFit()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);

        // The shipped prose is only read. Changes are made in memory and written to a temporary
        // copy.
        QFile shipped(QStringLiteral(VELMORA_DICTIONARY_PROSE));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QJsonObject prose = QJsonDocument::fromJson(shipped.readAll()).object();
        if (!page.isEmpty()) {
            // "function/mix" splits into the tree "function" and the entry "mix".
            const QString tree = page.section(QLatin1Char('/'), 0, 0);
            const QString name = page.section(QLatin1Char('/'), 1);
            // value() returns copies, so each changed level has to be inserted back into the one
            // above it, from the inside out; otherwise the change would be lost.
            QJsonObject treeProse = prose.value(tree).toObject();
            QJsonObject entries = treeProse.value(QStringLiteral("entries")).toObject();
            if (field.isEmpty()) {
                entries.remove(name);
            } else {
                // For an entry that does not exist this starts from an empty object, which is how
                // the plutonium row adds one.
                QJsonObject entry = entries.value(name).toObject();
                entry.insert(field, value);
                entries.insert(name, entry);
            }
            treeProse.insert(QStringLiteral("entries"), entries);
            prose.insert(tree, treeProse);
        }

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile spoilt(folder.filePath(QStringLiteral("entries.json")));
        QVERIFY(spoilt.open(QIODevice::WriteOnly));
        spoilt.write(QJsonDocument(prose).toJson());
        // Closing writes out buffered data before the generator opens the file.
        spoilt.close();

        QProcess generator;
        // The arguments are the prose to read and the folder for the pages, both inside the
        // temporary folder, which is removed when the test ends.
        generator.start(QStringLiteral(VELMORA_PAGE_GENERATOR),
                        {spoilt.fileName(), folder.filePath(QStringLiteral("pages"))});
        // Waits without a time limit; the result is false if the program could not be started.
        QVERIFY(generator.waitForFinished(-1));
        const QString errors = QString::fromLocal8Bit(generator.readAllStandardError());
        if (error.isEmpty()) {
            // A good run must be silent as well as succeed, so a mere warning fails this row.
            QCOMPARE(errors, QString());
            QCOMPARE(generator.exitCode(), 0);
            // One page and the resource list stand for the whole output here.
            QVERIFY(QFile::exists(folder.filePath(QStringLiteral("pages/flow/human-en.html"))));
            QVERIFY(QFile::exists(folder.filePath(QStringLiteral("pages/dictionary.qrc"))));
        } else {
            // The message may be surrounded by other text, such as further errors caused by the
            // same change.
            QVERIFY2(errors.contains(error), qPrintable(errors));
            QCOMPARE(generator.exitCode(), 1);
        }
    }
};

// Supplies main() with the application object the widgets need; the include below brings in the
// moc code for the class defined above.
QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
