#pragma once

#include "ui_dictionary.h"

#include <libQuend/dictionary.h>

#include <QWidget>

class QUrl;

/// The help panel of a main window's dock: a list of topics, a search over them and an HTML
/// browser on the compiled-in help and dictionary pages. Starts on the help index.
class Dictionary : public QWidget, private Ui::dictionary
{
    Q_OBJECT

public:
    explicit Dictionary(QWidget* parent = nullptr);

public slots:
    void displayListListSelection();
    void displayListResultsSelection();
    /// Shows the page of a topic key; an unknown key leaves the current page.
    void displayTopic(QString text);
    /// Lists in the results every key that contains \a text, ignoring letter case.
    void searchTextChanged(QString text);

private slots:
    void followLink(const QUrl& link);

private:
    void displayFirstSelected(const QListWidget* list);

    libQuend::Dictionary m_topics;
};
