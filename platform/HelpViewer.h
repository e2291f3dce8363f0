#pragma once
// The help viewer: a help window of the program's own that shows the help shipped with the
// program (HTML pages built in as resources), a "Help Topics" dialog with the contents, a keyword
// index and a full-text search, and a page on using the help window itself. It is reached through
// TApplication::HelpCommand. Both windows are non-modal and owned by the main form, so the game
// goes on beside them; a later command reuses the window that is open.

#include "platform/Text.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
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

// One help file as the viewer knows it: its pages in contents order and its keyword index.
class THelpBook {
public:
    struct Topic {
        QString Page;  // file name within the book's folder, "bingo.html"
        QString Title; // the page's <title>
        QString Text;  // its plain text, for the full-text search
    };
    struct Keyword {
        QString Word;
        QStringList Pages;
    };

    // The help that a help file name stands for, compared without regard to case
    // ("Tangomasu.hlp", "TANGOMASU.HLP"), or nothing when the program ships no such help.
    static std::optional<THelpBook> Find(const Bytes& helpFile);
    // Reads a book from a folder of HTML pages with an index file; nothing when the folder holds
    // no contents page.
    static std::optional<THelpBook> Load(const QString& name, const QString& folder);

    QString Name;         // shown in captions: "Tangomasu"
    QString Folder;       // ":/help/"
    QString ContentsPage; // "contents.html"
    QList<Topic> Topics;  // the contents page first, then the pages in the order it links them
    QList<Keyword> Keywords;

    QUrl UrlOf(const QString& page) const;
    QString PageOf(const QUrl& url) const; // empty when the address lies outside the book
    const Topic* TopicOf(const QString& page) const;
    // Topics whose text holds every word of the query, without regard to case or to the width
    // of letters and kana, in contents order. An empty query finds nothing.
    QList<const Topic*> Search(const QString& query) const;
};

// The help window: a browser with buttons for the topics dialog, the contents, back and forward.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner);

    void ShowPage(const THelpBook& book, const QString& page);
    // The page on using help; the book (when one is known) stays reachable by the buttons.
    void ShowHelpOnHelp(const std::optional<THelpBook>& book);
    void ShowMissing(const Bytes& helpFile);

    QTextBrowser* Browser() const { return Browser_; }
    const std::optional<THelpBook>& Book() const { return Book_; }

signals:
    void TopicsRequested();

private:
    void SetBook(const std::optional<THelpBook>& book);
    void PlaceBesideOwner();

    QTextBrowser* Browser_;
    QPushButton* TopicsButton_;
    QPushButton* ContentsButton_;
    QPushButton* BackButton_;
    QPushButton* ForwardButton_;
    std::optional<THelpBook> Book_;
    bool Placed_ = false;
};

// "Help Topics": the contents, the keyword index with its filter box, and the full-text search.
// Choosing an entry closes it and asks for the topic to be shown in the help window.
class THelpTopicsDialog : public QDialog {
    Q_OBJECT
public:
    explicit THelpTopicsDialog(QWidget* owner);

    void SetBook(const THelpBook& book);
    const std::optional<THelpBook>& Book() const { return Book_; }

signals:
    void TopicChosen(const QString& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FilterIndex(const QString& text);
    void RunSearch(const QString& text);
    void DisplayChosen();
    void ChooseIndexItem(QTreeWidgetItem* item);

    QTabWidget* Tabs_;
    QListWidget* ContentsList_;
    QLineEdit* IndexFilter_;
    QTreeWidget* IndexList_;
    QLineEdit* SearchEdit_;
    QListWidget* SearchResults_;
    QLabel* SearchCount_;
    QPushButton* DisplayButton_;
    std::optional<THelpBook> Book_;
};

namespace HelpViewer {
// The windows the viewer has open now, or nullptr.
THelpWindow* Window();
THelpTopicsDialog* TopicsDialog();
} // namespace HelpViewer
