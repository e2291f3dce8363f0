// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer's two windows: the help window, a browser over a book's pages with buttons
// for the topics, the contents, back and forward; and "Help Topics", with the contents, the
// keyword index and the full-text search. Both are non-modal and owned by the main form, so
// the game goes on beside them.

#include "core/text/Text.h"
#include "ui/help/HelpBook.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The help window: a browser with buttons for the topics dialog, the contents, back and forward.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner);

    void ShowPage(const THelpBook& book, const QString& page);
    // The page on using help; the book (when one is known) stays reachable by the buttons.
    void ShowHelpOnHelp(const std::optional<THelpBook>& book);
    void ShowMissing(const Bytes& helpFile);

    QTextBrowser* Browser() const { return browser_; }
    const std::optional<THelpBook>& Book() const { return book_; }

signals:
    void TopicsRequested();

private:
    void SetBook(const std::optional<THelpBook>& book);
    // On screen in front, beside the game the first time.
    void Present();
    void PlaceBesideOwner();

    QTextBrowser* browser_;
    QPushButton* topicsButton_;
    QPushButton* contentsButton_;
    QPushButton* backButton_;
    QPushButton* forwardButton_;
    std::optional<THelpBook> book_;
    bool placed_ = false;
};

// "Help Topics": the contents, the keyword index with its filter box, and the full-text search.
// Choosing an entry closes it and asks for the topic to be shown in the help window.
class THelpTopicsDialog : public QDialog {
    Q_OBJECT
public:
    explicit THelpTopicsDialog(QWidget* owner);

    void SetBook(const THelpBook& book);
    const std::optional<THelpBook>& Book() const { return book_; }

signals:
    void TopicChosen(const QString& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FilterIndex(const QString& text);
    void RunSearch(const QString& text);
    void DisplayChosen();
    void ChooseIndexItem(QTreeWidgetItem* item);

    QTabWidget* tabs_;
    QListWidget* contentsList_;
    QLineEdit* indexFilter_;
    QTreeWidget* indexList_;
    QLineEdit* searchEdit_;
    QListWidget* searchResults_;
    QLabel* searchCount_;
    QPushButton* displayButton_;
    std::optional<THelpBook> book_;
};
