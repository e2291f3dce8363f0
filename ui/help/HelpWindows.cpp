// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/HelpWindows.h"

#include "ui/help/HelpSearch.h"
#include "ui/QtText.h"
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

constexpr int kPageRole = Qt::UserRole;

// A new control of the topics dialog, named for tests and debugging.
template <class Control> Control* Named(const char* name) {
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
    for (QWidget* widget : widgets)
        layout->addWidget(widget, widget == stretch ? 1 : 0);
    return page;
}

} // namespace

// ---- THelpWindow ------------------------------------------------------------------------------

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::NonModal);
    setFont(WindowFont(12));
    setWindowIcon(QApplication::windowIcon());

    TopicsButton_ = new QPushButton(toQString("ヘルプ トピック(&T)"_sj), this);
    TopicsButton_->setObjectName(QStringLiteral("TopicsButton"));
    ContentsButton_ = new QPushButton(toQString("目次(&C)"_sj), this);
    ContentsButton_->setObjectName(QStringLiteral("ContentsButton"));
    BackButton_ = new QPushButton(toQString("戻る(&B)"_sj), this);
    BackButton_->setObjectName(QStringLiteral("BackButton"));
    ForwardButton_ = new QPushButton(toQString("進む(&F)"_sj), this);
    ForwardButton_->setObjectName(QStringLiteral("ForwardButton"));
    for (QPushButton* button : {TopicsButton_, ContentsButton_, BackButton_, ForwardButton_})
        button->setAutoDefault(false);
    BackButton_->setEnabled(false);
    ForwardButton_->setEnabled(false);

    Browser_ = new QTextBrowser(this);
    Browser_->setObjectName(QStringLiteral("HelpBrowser"));
    Browser_->setOpenExternalLinks(false);
    Browser_->setOpenLinks(true);
    QFont text = WindowFont(12);
    text.setPixelSize(14);
    Browser_->setFont(text);
    Browser_->document()->setDefaultStyleSheet(QStringLiteral(
        "h1 { font-size: 20px; color: #000080; } h2 { font-size: 16px; color: #000080; }"
        "a { color: #006000; } p.see { margin-top: 16px; } td, th { padding: 2px 6px; }"
        "th { background-color: #e8e8f0; }"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* button : {TopicsButton_, ContentsButton_, BackButton_, ForwardButton_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(Browser_, 1);

    connect(TopicsButton_, &QPushButton::clicked, this, &THelpWindow::TopicsRequested);
    connect(ContentsButton_, &QPushButton::clicked, this, [this] {
        if (Book_)
            ShowPage(*Book_, Book_->ContentsPage);
    });
    connect(BackButton_, &QPushButton::clicked, Browser_, &QTextBrowser::backward);
    connect(ForwardButton_, &QPushButton::clicked, Browser_, &QTextBrowser::forward);
    connect(Browser_, &QTextBrowser::backwardAvailable, BackButton_, &QPushButton::setEnabled);
    connect(Browser_, &QTextBrowser::forwardAvailable, ForwardButton_, &QPushButton::setEnabled);

    // Esc puts the help away, as the game's other windows close with it.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, Browser_, &QTextBrowser::backward);
    auto* forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, Browser_, &QTextBrowser::forward);

    resize(560, 480);
    SetBook(std::nullopt);
}

void THelpWindow::SetBook(const std::optional<THelpBook>& book) {
    Book_ = book;
    TopicsButton_->setEnabled(Book_.has_value());
    ContentsButton_->setEnabled(Book_.has_value());
}

void THelpWindow::ShowPage(const THelpBook& book, const QString& page) {
    SetBook(book);
    setWindowTitle(book.Name + toQString(" ヘルプ"_sj));
    Browser_->setSource(book.UrlOf(page));
    Present();
}

void THelpWindow::ShowHelpOnHelp(const std::optional<THelpBook>& book) {
    SetBook(book);
    setWindowTitle(toQString("ヘルプの使い方"_sj));
    const QString path =
        QString::fromLatin1(kHelpOnHelpFolder) + QString::fromLatin1(kHelpOnHelpPage);
    if (QFile::exists(path)) {
        Browser_->setSource(QUrl(QStringLiteral("qrc") + path));
    } else {
        Browser_->setHtml(
            toQString("<h1>ヘルプの使い方</h1><p>このページは見つかりませんでした。</p>"_sj));
    }
    Present();
}

void THelpWindow::ShowMissing(const Bytes& helpFile) {
    SetBook(std::nullopt);
    setWindowTitle(toQString("ヘルプ"_sj));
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
    Browser_->clearHistory();
    Browser_->setHtml(message);
    BackButton_->setEnabled(false);
    ForwardButton_->setEnabled(false);
    Present();
}

void THelpWindow::Present() {
    PlaceBesideOwner();
    show();
    raise();
    activateWindow();
}

void THelpWindow::PlaceBesideOwner() {
    // The first time it opens, the help stands to the right of the game when the screen has
    // room there, so the board stays in sight; later the user's placement is kept.
    if (Placed_)
        return;
    Placed_ = true;
    QWidget* owner = parentWidget();
    if (owner == nullptr || !owner->isVisible())
        return;
    const QRect game = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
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

    Tabs_ = new QTabWidget(this);
    Tabs_->setObjectName(QStringLiteral("HelpTopicsTabs"));

    // Contents.
    ContentsList_ = Named<QListWidget>("ContentsList");
    Tabs_->addTab(TabPage("ContentsTab",
                          {new QLabel(toQString(
                               "トピックをクリックして、[表示] をクリックしてください。"_sj)),
                           ContentsList_},
                          ContentsList_),
                  toQString("目次"_sj));

    // Index.
    IndexFilter_ = Named<QLineEdit>("IndexFilter");
    IndexList_ = Named<QTreeWidget>("IndexList");
    IndexList_->setHeaderHidden(true);
    IndexList_->setRootIsDecorated(false);
    IndexList_->setIndentation(16);
    Tabs_->addTab(
        TabPage("IndexTab",
                {LabelFor("1. 探したい語の最初の何文字かを入力してください(&W)"_sj, IndexFilter_),
                 IndexFilter_,
                 LabelFor("2. 語をクリックして、[表示] をクリックしてください(&C)"_sj, IndexList_),
                 IndexList_},
                IndexList_),
        toQString("キーワード"_sj));

    // Full-text search.
    SearchEdit_ = Named<QLineEdit>("SearchEdit");
    SearchResults_ = Named<QListWidget>("SearchResults");
    SearchCount_ = Named<QLabel>("SearchCount");
    Tabs_->addTab(
        TabPage("SearchTab",
                {LabelFor("1. 検索する語を入力してください(&W)"_sj, SearchEdit_), SearchEdit_,
                 LabelFor("2. トピックをクリックして、[表示] をクリックしてください(&T)"_sj,
                          SearchResults_),
                 SearchResults_, SearchCount_},
                SearchResults_),
        toQString("検索"_sj));

    DisplayButton_ = new QPushButton(toQString("表示(&D)"_sj));
    DisplayButton_->setObjectName(QStringLiteral("DisplayButton"));
    DisplayButton_->setDefault(true);
    auto* cancelButton = new QPushButton(toQString("キャンセル"_sj));
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(DisplayButton_);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Tabs_, 1);
    layout->addLayout(buttons);

    connect(DisplayButton_, &QPushButton::clicked, this, &THelpTopicsDialog::DisplayChosen);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(IndexFilter_, &QLineEdit::textChanged, this, &THelpTopicsDialog::FilterIndex);
    connect(SearchEdit_, &QLineEdit::textChanged, this, &THelpTopicsDialog::RunSearch);
    // A double click chooses, as the button does; Enter reaches the button as the default.
    connect(ContentsList_, &QListWidget::itemDoubleClicked, this,
            &THelpTopicsDialog::DisplayChosen);
    connect(SearchResults_, &QListWidget::itemDoubleClicked, this,
            &THelpTopicsDialog::DisplayChosen);
    connect(IndexList_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ChooseIndexItem(item); });
    connect(Tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        QWidget* focus[] = {ContentsList_, IndexFilter_, SearchEdit_};
        if (tab >= 0 && tab < 3)
            focus[tab]->setFocus();
    });

    // The arrow keys in the filter box walk the keyword list, so typing and choosing go
    // together without leaving the box.
    IndexFilter_->installEventFilter(this);

    resize(420, 400);
}

void THelpTopicsDialog::SetBook(const THelpBook& book) {
    const bool same = Book_ && Book_->Folder == book.Folder && Book_->Name == book.Name;
    Book_ = book;
    setWindowTitle(toQString("ヘルプ トピック: "_sj) + book.Name);
    if (same)
        return;

    ContentsList_->clear();
    for (const THelpBook::Topic& topic : book.Topics) {
        auto* item = new QListWidgetItem(topic.Title, ContentsList_);
        item->setData(kPageRole, topic.Page);
    }
    ContentsList_->setCurrentRow(0);

    IndexList_->clear();
    for (const THelpBook::Keyword& keyword : book.Keywords) {
        auto* item = new QTreeWidgetItem(IndexList_, {keyword.Word});
        if (keyword.Pages.size() == 1) {
            item->setData(0, kPageRole, keyword.Pages.front());
            continue;
        }
        // A keyword of several topics lists them beneath it, by their titles.
        for (const QString& page : keyword.Pages) {
            auto* child = new QTreeWidgetItem(item, {book.TopicOf(page)->Title});
            child->setData(0, kPageRole, page);
        }
        item->setExpanded(true);
    }
    IndexFilter_->clear();
    FilterIndex(QString());
    SearchEdit_->clear();
    RunSearch(QString());
}

void THelpTopicsDialog::FilterIndex(const QString& text) {
    const QString wanted = FoldedForSearch(text.trimmed());
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* starting = nullptr;
    for (int i = 0; i < IndexList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = IndexList_->topLevelItem(i);
        const QString word = FoldedForSearch(item->text(0));
        const bool shown = word.contains(wanted);
        item->setHidden(!shown);
        if (shown && first == nullptr)
            first = item;
        if (shown && starting == nullptr && !wanted.isEmpty() && word.startsWith(wanted))
            starting = item;
    }
    QTreeWidgetItem* current = starting ? starting : first;
    IndexList_->setCurrentItem(current);
    if (current)
        IndexList_->scrollToItem(current);
}

void THelpTopicsDialog::RunSearch(const QString& text) {
    SearchResults_->clear();
    if (!Book_ || text.trimmed().isEmpty()) {
        SearchCount_->setText(toQString("語を入力すると、その語を含むトピックが表示されます。"_sj));
        return;
    }
    const QList<const THelpBook::Topic*> found = SearchTopics(*Book_, text);
    for (const THelpBook::Topic* topic : found) {
        auto* item = new QListWidgetItem(topic->Title, SearchResults_);
        item->setData(kPageRole, topic->Page);
    }
    if (!found.isEmpty())
        SearchResults_->setCurrentRow(0);
    SearchCount_->setText(QString::number(found.size()) +
                          toQString(" 個のトピックが見つかりました。"_sj));
}

void THelpTopicsDialog::ChooseIndexItem(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    if (item->childCount() > 0) {
        // Several topics: the user picks one of them first.
        item->setExpanded(true);
        IndexList_->setCurrentItem(item->child(0));
        IndexList_->setFocus();
        return;
    }
    const QString page = item->data(0, kPageRole).toString();
    if (page.isEmpty())
        return;
    accept();
    emit TopicChosen(page);
}

void THelpTopicsDialog::DisplayChosen() {
    QListWidgetItem* item = nullptr;
    switch (Tabs_->currentIndex()) {
    case 0:
        item = ContentsList_->currentItem();
        break;
    case 1:
        ChooseIndexItem(IndexList_->currentItem());
        return;
    case 2:
        item = SearchResults_->currentItem();
        break;
    }
    if (item == nullptr)
        return;
    const QString page = item->data(kPageRole).toString();
    accept();
    emit TopicChosen(page);
}

bool THelpTopicsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == IndexFilter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
            QCoreApplication::sendEvent(IndexList_, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
