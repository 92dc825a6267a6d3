#include "panels/dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Resources compiled into the static core library are only linked in when referenced.
static void initialiseHelpResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        Q_INIT_RESOURCE(dictionary);
        Q_INIT_RESOURCE(checks);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The pages link to each other by resource paths (":/dictionary/flow/gas.html"). A URL parser
// takes such a path for a relative one and the browser merges it into the current page's folder
// ("qrc:/dictionary/flow/:/dictionary/flow/gas.html"), so the resource path is recovered from
// its last ":/" on. "qrc:" URLs and links relative to the current page need no such repair.
// Returns an empty URL for anything that is not a page of the resources.
QUrl pageUrl(const QUrl& link)
{
    QString path;
    if (link.scheme() == QLatin1String("qrc") || link.scheme().isEmpty())
        path = link.path();
    else if (link.isLocalFile())
        path = link.toLocalFile();
    else
        return {};

    const int resourceStart = path.lastIndexOf(QLatin1String(":/"));
    if (resourceStart >= 0)
        path = path.mid(resourceStart + 1);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    path = QDir::cleanPath(path);
    if (!QFileInfo(QLatin1Char(':') + path).isFile())
        return {};

    QUrl page;
    page.setScheme(QStringLiteral("qrc"));
    page.setPath(path);
    page.setFragment(link.fragment());
    return page;
}

} // namespace

Dictionary::Dictionary(QWidget* parent)
    : QWidget(parent)
{
    initialiseHelpResources();
    setupUi(this);

    m_topics.addItem("Index", "qrc:/help/index.html");
    m_topics.addItem("KeyGuide", "qrc:/help/keyguide.html");

    m_topics.iteratorReset();
    for (std::string key = m_topics.iteratorGetKey(); !key.empty(); key = m_topics.iteratorGetKey()) {
        listList->addItem(QString::fromStdString(key));
        listResults->addItem(QString::fromStdString(key));
        m_topics.iteratorNext();
    }

    connect(listList, &QListWidget::itemSelectionChanged, this, &Dictionary::displayListListSelection);
    connect(listResults, &QListWidget::itemSelectionChanged, this, &Dictionary::displayListResultsSelection);
    connect(lineSearch, &QLineEdit::textChanged, this, &Dictionary::searchTextChanged);

    // The browser cannot resolve resource-path links by itself; the panel follows every link.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &Dictionary::followLink);

    displayTopic(QStringLiteral("Index"));
}

void Dictionary::displayListListSelection()
{
    displayFirstSelected(listList);
}

void Dictionary::displayListResultsSelection()
{
    displayFirstSelected(listResults);
}

void Dictionary::displayFirstSelected(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty())
        displayTopic(selected.first()->text());
}

void Dictionary::displayTopic(QString text)
{
    const std::string address = m_topics.getData(text.toStdString());
    if (address.empty())
        return;
    browser->setSource(QUrl(QString::fromStdString(address)));
}

void Dictionary::searchTextChanged(QString text)
{
    m_topics.iteratorReset();
    listResults->clear();
    for (std::string key = m_topics.iteratorGetKey(); !key.empty(); key = m_topics.iteratorGetKey()) {
        const QString topic = QString::fromStdString(key);
        if (topic.contains(text, Qt::CaseInsensitive))
            listResults->addItem(topic);
        m_topics.iteratorNext();
    }
}

void Dictionary::followLink(const QUrl& link)
{
    // A link to no page of the set keeps the page the user is reading.
    const QUrl page = pageUrl(link);
    if (page.isValid() && !page.isEmpty())
        browser->setSource(page);
}
