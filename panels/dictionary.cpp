#include "panels/dictionary.h"

#include "editors/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

#include <array>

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

const std::array<VocabularyTree, 2> trees{VocabularyTree::Function, VocabularyTree::Flow};

QString pageAddress(const QString& resourcePath)
{
    return QStringLiteral("qrc") + resourcePath;
}

// A name found in both trees ("Signal") is told apart by its tree.
QString topicKey(VocabularyTree tree, const QString& name)
{
    const VocabularyTree other = tree == VocabularyTree::Function ? VocabularyTree::Flow : VocabularyTree::Function;
    const bool shared = indexOfName(vocabulary(other), name) >= 0 || name == treeRootName(other);
    return shared ? name + QStringLiteral(" (") + treeRootName(tree) + QLatin1Char(')') : name;
}

// The prose of a page: its text without markup and without the hierarchy lists, which only
// repeat other pages' names.
QString proseOf(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression lists(QStringLiteral("<ul[\\s\\S]*</ul>"));
    QString html = QString::fromUtf8(file.readAll());
    html.remove(lists);
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace

Dictionary::Dictionary(QWidget* parent)
    : QWidget(parent)
{
    initialiseHelpResources();
    setupUi(this);

    addTopic(QStringLiteral("Index"), QStringLiteral("qrc:/help/index.html"));
    addTopic(QStringLiteral("KeyGuide"), QStringLiteral("qrc:/help/keyguide.html"));
    for (VocabularyTree tree : trees) {
        addTopic(topicKey(tree, treeRootName(tree)), pageAddress(treeRootPagePath(tree)));
        const QList<VocabularyEntry>& entries = vocabulary(tree);
        for (int index = 0; index < entries.size(); ++index)
            addTopic(topicKey(tree, entries.at(index).name), pageAddress(entryPagePath(tree, index)));
    }
    listList->addItems(m_topicKeys);
    listResults->addItems(m_topicKeys);

    connect(listList, &QListWidget::itemSelectionChanged, this, &Dictionary::displayListListSelection);
    connect(listResults, &QListWidget::itemSelectionChanged, this, &Dictionary::displayListResultsSelection);
    connect(lineSearch, &QLineEdit::textChanged, this, &Dictionary::searchTextChanged);

    // The browser cannot resolve resource-path links by itself; the panel follows every link.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, &Dictionary::followLink);

    displayTopic(QStringLiteral("Index"));
}

void Dictionary::addTopic(const QString& key, const QString& address)
{
    m_topics.addItem(key.toStdString(), address.toStdString());
    m_topicKeys.append(key);
}

QStringList Dictionary::topics() const
{
    return m_topicKeys;
}

bool Dictionary::lookUp(VocabularyTree tree, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (indexOfName(vocabulary(tree), trimmed) < 0 && trimmed != treeRootName(tree))
        return false;
    displayTopic(topicKey(tree, trimmed));
    return true;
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
    listResults->clear();
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        listResults->addItems(m_topicKeys);
        return;
    }
    readPageTexts();
    const QRegularExpression wordStart(QStringLiteral("\\b") + QRegularExpression::escape(wanted),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList inTitles;
    QStringList inText;
    for (int i = 0; i < m_topicKeys.size(); ++i) {
        const QString& topic = m_topicKeys.at(i);
        if (topic.contains(wanted, Qt::CaseInsensitive))
            inTitles.append(topic);
        else if (m_pageTexts[std::size_t(i)].contains(wordStart))
            inText.append(topic);
    }
    listResults->addItems(inTitles);
    listResults->addItems(inText);
}

void Dictionary::readPageTexts()
{
    if (!m_pageTexts.empty())
        return;
    m_pageTexts.reserve(std::size_t(m_topicKeys.size()));
    for (const QString& topic : m_topicKeys) {
        const QUrl address(QString::fromStdString(m_topics.getData(topic.toStdString())));
        m_pageTexts.push_back(proseOf(QLatin1Char(':') + address.path()));
    }
}

void Dictionary::followLink(const QUrl& link)
{
    // A link to no page of the set keeps the page the user is reading.
    const QUrl page = pageUrl(link);
    if (page.isValid() && !page.isEmpty())
        browser->setSource(page);
}
