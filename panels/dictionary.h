#pragma once

#include "ui_dictionary.h"

#include <libQuend/dictionary.h>

#include <QStringList>
#include <QWidget>

#include <vector>

class QUrl;
enum class VocabularyTree;

/// The help panel of a main window's dock: a list of every help and dictionary page, a search
/// over their titles and their text, and an HTML browser on the compiled-in pages. Starts on the
/// help index.
class Dictionary : public QWidget, private Ui::dictionary
{
    Q_OBJECT

public:
    explicit Dictionary(QWidget* parent = nullptr);

    /// Every topic in list order: the help pages, then each tree's root and entries.
    QStringList topics() const;
    /// Shows the dictionary page of a vocabulary name; false (page kept) for a name of no entry.
    bool lookUp(VocabularyTree tree, const QString& name);

public slots:
    void displayListListSelection();
    void displayListResultsSelection();
    /// Shows the page of a topic key; an unknown key leaves the current page.
    void displayTopic(QString text);
    /// Lists in the results the topics whose title contains \a text, then those whose page has
    /// a word starting with it, ignoring letter case; every topic for an empty text.
    void searchTextChanged(QString text);

private slots:
    void followLink(const QUrl& link);

private:
    void addTopic(const QString& key, const QString& address);
    void displayFirstSelected(const QListWidget* list);
    // The words of each topic's page, read on the first search.
    void readPageTexts();

    libQuend::Dictionary m_topics;
    QStringList m_topicKeys;
    std::vector<QString> m_pageTexts;
};
