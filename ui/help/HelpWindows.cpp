// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/HelpWindows.h"

#include "ui/QtText.h"
#include "ui/help/HelpSearch.h"
#include "ui/widgets/Widgets.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

namespace {

// The viewer's own page on using help, shipped beside the program's help.
const char* const kHelpOnHelpFolder = ":/help/";
const char* const kHelpOnHelpPage = "helponhelp.html";

// List and index items keep their page's file name under this role, and DisplayChosen and
// ChooseIndexItem read it back. Titles could not serve for that, as two pages may share one.
constexpr int kPageRole = Qt::UserRole;

// A new control of the topics dialog, named for tests and debugging.
template <class Control> Control* Named(const char* name) {
    // Made without a parent; the layout in TabPage puts it into the dialog's widget tree, which
    // then owns it.
    auto* control = new Control;
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A label whose shortcut letter takes the keyboard to `buddy`.
QLabel* LabelFor(const Bytes& text, QWidget* buddy) {
    auto* label = new QLabel(toQString(text));
    label->setBuddy(buddy);
    return label;
}

// A tab of the topics dialog: `widgets` in a column, `stretch` taking the height left.
QWidget* TabPage(const char* name, std::initializer_list<QWidget*> widgets, QWidget* stretch) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    // The layout already belongs to `page`, so adding a widget also makes it a child of `page`.
    // `stretch` has to be one of `widgets` to have an effect.
    for (QWidget* widget : widgets)
        layout->addWidget(widget, widget == stretch ? 1 : 0);
    return page;
}

} // namespace

// ---- THelpWindow ------------------------------------------------------------------------------

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing just hides the window. Its history, size and position are still there when the
    // viewer, which holds on to the window, presents it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::NonModal);
    setFont(WindowFont(12));
    setWindowIcon(QApplication::windowIcon());

    topicsButton_ = new QPushButton(toQString("ヘルプ トピック(&T)"_sj), this);
    topicsButton_->setObjectName(QStringLiteral("TopicsButton"));
    contentsButton_ = new QPushButton(toQString("目次(&C)"_sj), this);
    contentsButton_->setObjectName(QStringLiteral("ContentsButton"));
    backButton_ = new QPushButton(toQString("戻る(&B)"_sj), this);
    backButton_->setObjectName(QStringLiteral("BackButton"));
    forwardButton_ = new QPushButton(toQString("進む(&F)"_sj), this);
    forwardButton_->setObjectName(QStringLiteral("ForwardButton"));
    for (QPushButton* button : {topicsButton_, contentsButton_, backButton_, forwardButton_})
        button->setAutoDefault(false);
    // There is no history yet. From here on the browser's backwardAvailable and forwardAvailable
    // signals, connected below, switch the two buttons.
    backButton_->setEnabled(false);
    forwardButton_->setEnabled(false);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed inside the browser and are not handed to the system's web browser.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    QFont text = WindowFont(12);
    text.setPixelSize(14);
    browser_->setFont(text);
    // A document applies its default style sheet to HTML set afterwards, so this has to come
    // before the first page is loaded.
    browser_->document()->setDefaultStyleSheet(QStringLiteral(
        "h1 { font-size: 20px; color: #000080; } h2 { font-size: 16px; color: #000080; }"
        "a { color: #006000; } p.see { margin-top: 16px; } td, th { padding: 2px 6px; }"
        "th { background-color: #e8e8f0; }"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* button : {topicsButton_, contentsButton_, backButton_, forwardButton_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    // The window does not know the topics dialog. It passes the click on as a signal, which
    // HelpViewer.cpp answers by showing the dialog for this window's book.
    connect(topicsButton_, &QPushButton::clicked, this, &THelpWindow::TopicsRequested);
    // Both arguments refer into book_ itself. SetBook takes an optional, so the book is copied
    // into a temporary first and then assigned back with equal contents, and `book` and `page`
    // read the same afterwards.
    connect(contentsButton_, &QPushButton::clicked, this, [this] {
        if (book_)
            ShowPage(*book_, book_->ContentsPage);
    });
    connect(backButton_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardButton_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, backButton_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardButton_, &QPushButton::setEnabled);

    // Esc puts the help away, as the game's other windows close with it.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, browser_, &QTextBrowser::backward);
    auto* forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, browser_, &QTextBrowser::forward);

    resize(560, 480);
    // Starts without a book, which leaves the topics and contents buttons disabled until one of
    // the Show methods brings one.
    SetBook(std::nullopt);
}

// The window keeps its own copy, so the caller's book may go away after the call. Both buttons
// need a book to work on and follow whether there is one.
void THelpWindow::SetBook(const std::optional<THelpBook>& book) {
    book_ = book;
    topicsButton_->setEnabled(book_.has_value());
    contentsButton_->setEnabled(book_.has_value());
}

// The book is replaced together with the page, so that the contents and topics buttons lead into
// the book on view. An open window is reused, and its history carries on.
void THelpWindow::ShowPage(const THelpBook& book, const QString& page) {
    SetBook(book);
    setWindowTitle(book.Name + toQString(" ヘルプ"_sj));
    browser_->setSource(book.UrlOf(page));
    Present();
}

// `book` may be empty: the page comes from a fixed resource folder and not from the book, which
// matters here just for the two buttons.
void THelpWindow::ShowHelpOnHelp(const std::optional<THelpBook>& book) {
    SetBook(book);
    setWindowTitle(toQString("ヘルプの使い方"_sj));
    const QString path =
        QString::fromLatin1(kHelpOnHelpFolder) + QString::fromLatin1(kHelpOnHelpPage);
    if (QFile::exists(path)) {
        // The same resource has two spellings: QFile takes ":/help/helponhelp.html", while the
        // browser needs the URL "qrc:/help/helponhelp.html", made by putting "qrc" in front.
        browser_->setSource(QUrl(QStringLiteral("qrc") + path));
    } else {
        browser_->setHtml(
            toQString("<h1>ヘルプの使い方</h1><p>このページは見つかりませんでした。</p>"_sj));
    }
    Present();
}

void THelpWindow::ShowMissing(const Bytes& helpFile) {
    SetBook(std::nullopt);
    setWindowTitle(toQString("ヘルプ"_sj));
    // The name goes into HTML below. Unescaped, the "<" in a name like "a<b.hlp" would be read as
    // the start of a tag.
    const QString name = toQString(helpFile).toHtmlEscaped();
    QString message;
    if (helpFile.empty()) {
        message = toQString("<h1>ヘルプ ファイルが指定されていません。</h1>"_sj);
    } else {
        message = toQString("<h1>ヘルプ ファイル \""_sj) + name +
                  toQString("\" が見つかりません。</h1>"_sj);
    }
    message += toQString("<p>このプログラムに付いているヘルプの名前は "
                         "Tangomasu.hlp です。ヘルプの使い方は、メニューの "
                         "[ﾍﾙﾌﾟ] - [ﾍﾙﾌﾟの使い方] でいつでも見られます。</p>"_sj);
    // Drops the pages visited before, so that Back and Forward do not lead from the message into a
    // book the window no longer holds.
    browser_->clearHistory();
    browser_->setHtml(message);
    backButton_->setEnabled(false);
    forwardButton_->setEnabled(false);
    Present();
}

// Placed before it is shown, so the window does not appear in one spot and jump to another. It may
// already be open behind other windows, hence the raise and the activation.
void THelpWindow::Present() {
    PlaceBesideOwner();
    show();
    raise();
    activateWindow();
}

void THelpWindow::PlaceBesideOwner() {
    // The first time it opens, the help stands to the right of the game when the screen has
    // room there, so the board stays in sight; later the user's placement is kept.
    if (placed_)
        return;
    // Set before the owner is checked: if the first showing finds no visible owner, the window
    // stays where the system puts it, and later calls do not move it either.
    placed_ = true;
    QWidget* owner = parentWidget();
    if (owner == nullptr || !owner->isVisible())
        return;
    const QRect game = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // QRect::right() is the last column inside, so the help starts one further. A game at x 100,
    // 300 wide, has right() 399 and gives 400. With the help 560 wide on a screen of columns 0 to
    // 799, 400 + 560 passes 799, so x becomes 799 - 560 = 239, over part of the game. On a screen
    // narrower than the help, max() keeps the left edge in view.
    QPoint at(game.right() + 1, game.top());
    if (at.x() + width() > room.right())
        at.setX(std::max(room.left(), room.right() - width()));
    if (at.y() + height() > room.bottom())
        at.setY(std::max(room.top(), room.bottom() - height()));
    move(at);
}

// ---- THelpTopicsDialog ------------------------------------------------------------------------

THelpTopicsDialog::THelpTopicsDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("HelpTopics"));
    setModal(false);
    setFont(WindowFont(12));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HelpTopicsTabs"));

    // Contents.
    contentsList_ = Named<QListWidget>("ContentsList");
    tabs_->addTab(TabPage("ContentsTab",
                          {new QLabel(toQString(
                               "トピックをクリックして、[表示] をクリックしてください。"_sj)),
                           contentsList_},
                          contentsList_),
                  toQString("目次"_sj));

    // Index.
    indexFilter_ = Named<QLineEdit>("IndexFilter");
    indexList_ = Named<QTreeWidget>("IndexList");
    indexList_->setHeaderHidden(true);
    // Keywords get no expand arrows. SetBook opens those with several pages, so their titles are
    // in sight without one.
    indexList_->setRootIsDecorated(false);
    indexList_->setIndentation(16);
    tabs_->addTab(
        TabPage("IndexTab",
                {LabelFor("1. 探したい語の最初の何文字かを入力してください(&W)"_sj, indexFilter_),
                 indexFilter_,
                 LabelFor("2. 語をクリックして、[表示] をクリックしてください(&C)"_sj, indexList_),
                 indexList_},
                indexList_),
        toQString("キーワード"_sj));

    // Full-text search.
    searchEdit_ = Named<QLineEdit>("SearchEdit");
    searchResults_ = Named<QListWidget>("SearchResults");
    searchCount_ = Named<QLabel>("SearchCount");
    tabs_->addTab(
        TabPage("SearchTab",
                {LabelFor("1. 検索する語を入力してください(&W)"_sj, searchEdit_), searchEdit_,
                 LabelFor("2. トピックをクリックして、[表示] をクリックしてください(&T)"_sj,
                          searchResults_),
                 searchResults_, searchCount_},
                searchResults_),
        toQString("検索"_sj));

    displayButton_ = new QPushButton(toQString("表示(&D)"_sj));
    displayButton_->setObjectName(QStringLiteral("DisplayButton"));
    displayButton_->setDefault(true);
    auto* cancelButton = new QPushButton(toQString("キャンセル"_sj));
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over as the
    // default when focused. This keeps that role with 表示.
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(displayButton_);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    connect(displayButton_, &QPushButton::clicked, this, &THelpTopicsDialog::DisplayChosen);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(indexFilter_, &QLineEdit::textChanged, this, &THelpTopicsDialog::FilterIndex);
    connect(searchEdit_, &QLineEdit::textChanged, this, &THelpTopicsDialog::RunSearch);
    // A double click chooses, as the button does; Enter reaches the button as the default.
    connect(contentsList_, &QListWidget::itemDoubleClicked, this,
            &THelpTopicsDialog::DisplayChosen);
    connect(searchResults_, &QListWidget::itemDoubleClicked, this,
            &THelpTopicsDialog::DisplayChosen);
    connect(indexList_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ChooseIndexItem(item); });
    // Connected after the tabs are added, so building them moves no focus. The array follows the
    // order of the addTab calls, as do the cases in DisplayChosen; a new or moved tab has to be
    // changed in all three places. The index is -1 when no tab is current.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        QWidget* focus[] = {contentsList_, indexFilter_, searchEdit_};
        if (tab >= 0 && tab < 3)
            focus[tab]->setFocus();
    });

    // The arrow keys in the filter box walk the keyword list, so typing and choosing go
    // together without leaving the box.
    indexFilter_->installEventFilter(this);

    resize(420, 400);
}

void THelpTopicsDialog::SetBook(const THelpBook& book) {
    // Showing the same book again keeps the lists, the typed text and the selection as the user
    // left them. On the first call book_ is empty, so the lists are filled.
    const bool same = book_ && book_->Folder == book.Folder && book_->Name == book.Name;
    book_ = book;
    setWindowTitle(toQString("ヘルプ トピック: "_sj) + book.Name);
    if (same)
        return;

    contentsList_->clear();
    for (const THelpBook::Topic& topic : book.Topics) {
        auto* item = new QListWidgetItem(topic.Title, contentsList_);
        item->setData(kPageRole, topic.Page);
    }
    // THelpBook::Load puts the contents page first, so 表示 has something to show at once.
    contentsList_->setCurrentRow(0);

    indexList_->clear();
    for (const THelpBook::Keyword& keyword : book.Keywords) {
        auto* item = new QTreeWidgetItem(indexList_, {keyword.Word});
        // A keyword with one page carries the page itself. One with several carries none and has
        // children instead, which is how ChooseIndexItem tells the two apart.
        if (keyword.Pages.size() == 1) {
            item->setData(0, kPageRole, keyword.Pages.front());
            continue;
        }
        // A keyword of several topics lists them beneath it, by their titles.
        for (const QString& page : keyword.Pages) {
            // TopicOf is used without a null check, relying on THelpBook::Load, which leaves out
            // index lines whose page is not a topic of the book.
            auto* child = new QTreeWidgetItem(item, {book.TopicOf(page)->Title});
            child->setData(0, kPageRole, page);
        }
        item->setExpanded(true);
    }
    // clear() signals a change only if the box held text. The direct calls make sure that the new
    // list gets its current item, and the search tab its hint, when the boxes were already empty.
    indexFilter_->clear();
    FilterIndex(QString());
    searchEdit_->clear();
    RunSearch(QString());
}

void THelpTopicsDialog::FilterIndex(const QString& text) {
    // Folded like the keywords, so width and case do not matter. An empty filter is contained in
    // every word and so shows the whole index. The topic titles beneath a keyword are not
    // compared.
    const QString wanted = FoldedForSearch(text.trimmed());
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* starting = nullptr;
    for (int i = 0; i < indexList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = indexList_->topLevelItem(i);
        const QString word = FoldedForSearch(item->text(0));
        const bool shown = word.contains(wanted);
        item->setHidden(!shown);
        if (shown && first == nullptr)
            first = item;
        if (shown && starting == nullptr && !wanted.isEmpty() && word.startsWith(wanted))
            starting = item;
    }
    // A word that starts with the text wins over an earlier one that merely contains it: for "bi",
    // both "cabin" and "bingo" stay listed, but "bingo" becomes current. With no match the current
    // item is cleared, and 表示 then does nothing.
    QTreeWidgetItem* current = starting ? starting : first;
    indexList_->setCurrentItem(current);
    if (current)
        indexList_->scrollToItem(current);
}

void THelpTopicsDialog::RunSearch(const QString& text) {
    searchResults_->clear();
    // Blank input brings back the hint instead of a count of zero.
    if (!book_ || text.trimmed().isEmpty()) {
        searchCount_->setText(toQString("語を入力すると、その語を含むトピックが表示されます。"_sj));
        return;
    }
    const QList<const THelpBook::Topic*> found = SearchTopics(*book_, text);
    for (const THelpBook::Topic* topic : found) {
        auto* item = new QListWidgetItem(topic->Title, searchResults_);
        // The item gets the page name and not the topic pointer, so the results stay usable when
        // SetBook replaces book_.
        item->setData(kPageRole, topic->Page);
    }
    if (!found.isEmpty())
        searchResults_->setCurrentRow(0);
    searchCount_->setText(QString::number(found.size()) +
                          toQString(" 個のトピックが見つかりました。"_sj));
}

void THelpTopicsDialog::ChooseIndexItem(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    if (item->childCount() > 0) {
        // Several topics: the user picks one of them first.
        item->setExpanded(true);
        indexList_->setCurrentItem(item->child(0));
        indexList_->setFocus();
        return;
    }
    const QString page = item->data(0, kPageRole).toString();
    if (page.isEmpty())
        return;
    // The dialog closes before the signal goes out, because the handler shows and activates the
    // help window, which should come up with the dialog already gone.
    accept();
    emit TopicChosen(page);
}

void THelpTopicsDialog::DisplayChosen() {
    QListWidgetItem* item = nullptr;
    switch (tabs_->currentIndex()) {
    case 0:
        item = contentsList_->currentItem();
        break;
    case 1:
        // The index has its own path, since a keyword of several topics must not close the dialog
        // yet.
        ChooseIndexItem(indexList_->currentItem());
        return;
    case 2:
        item = searchResults_->currentItem();
        break;
    }
    // Nothing is chosen, for instance after a search without results: the dialog stays open.
    if (item == nullptr)
        return;
    const QString page = item->data(kPageRole).toString();
    accept();
    emit TopicChosen(page);
}

bool THelpTopicsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == indexFilter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The list gets a fresh event with the same key and modifiers. sendEvent delivers it
            // before returning, so a local object will do. Returning true keeps the box from
            // handling the key as well; other keys go on to it as usual.
            QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
            QCoreApplication::sendEvent(indexList_, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
