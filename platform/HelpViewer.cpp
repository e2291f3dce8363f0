/*
 * Answers the program's help commands from pages built in as resources. A command looks up the
 * help file's name, reads the matching folder into a book of topics and keywords, and hands that
 * book to the help window or to the topics dialog. The two windows meet only through signals: the
 * window asks for the dialog, and the dialog names the chosen page, which the window then shows.
 * Each keeps its own copy of the book. Two guarded pointers hold the windows, which are made on
 * first use, hidden when closed, and made anew when the main form changes.
 */
#include "platform/HelpViewer.h"

#include "platform/Application.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The help that ships with the program: the name a program asks for, the folder of its pages
// among the built-in resources, and the name it goes by in captions.
struct ShippedHelp {
    // Must be lower case, because Find folds only the name it is asked for and compares it with
    // this one as it stands.
    const char* FileName; // lower case
    // Starts with ":/" so that QFile can open it; UrlOf relies on the leading colon to build a qrc
    // address.
    const char* Folder;
    const char* Name;
};
constexpr ShippedHelp kShippedHelp[] = {
    {"tangomasu.hlp", ":/help/", "Tangomasu"},
};

// The viewer's own page on using help, shipped beside the program's help.
const char* const kHelpOnHelpFolder = ":/help/";
const char* const kHelpOnHelpPage = "helponhelp.html";

const char* const kContentsPage = "contents.html";
const char* const kIndexFile = "index.txt";

// Items show a title or a keyword and carry the page's file name under this role, so a choice
// never depends on the visible text.
constexpr int kPageRole = Qt::UserRole;

// A file that can't be opened gives an empty string, the same as an empty file. For the index this
// simply means a book without keywords.
QString ReadUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The pages another page links to, in the order of the links; addresses outside the book and
// anchors within a page are left out.
QStringList LinkedPages(const QString& html) {
    // The first capture stops before '#', so href="bingo.html#rules" gives "bingo.html". Excluding
    // ':' and '/' drops web addresses and pages in other folders, and href="#top" fails because a
    // file name must come before the '#'.
    static const QRegularExpression link(
        QStringLiteral(R"(href\s*=\s*"([^"#:/]+\.html)(#[^"]*)?")"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList pages;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (!pages.contains(page))
            pages << page;
    }
    return pages;
}

// Text compared by the search: letters and kana of either width alike, case ignored.
QString Folded(const QString& text) {
    // Compatibility normalization joins the width variants before case is folded: "ＡＢＣ" becomes
    // "abc", and "ﾍﾙﾌﾟ" becomes "ヘルプ". Both sides of a comparison must pass through here.
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QFont WindowFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

QString FileNameOf(const Bytes& helpFile) {
    // The name may come with a folder; only the file's own name decides which help it is.
    QString name = toQString(helpFile);
    // Done on the decoded text, not on the bytes: in code page 932 the second byte of a two-byte
    // character can have the value of a backslash, and replacing it there would break the
    // character.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:\GAMES\TANGOMASU.HLP" gives "TANGOMASU.HLP". A name that ends in a separator gives an
    // empty string, which Find treats as no help.
    return name.section(QLatin1Char('/'), -1);
}

} // namespace

// ---- THelpBook --------------------------------------------------------------------------------

std::optional<THelpBook> THelpBook::Find(const Bytes& helpFile) {
    const QString wanted = FileNameOf(helpFile).toCaseFolded();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ShippedHelp& help : kShippedHelp) {
        if (wanted == QLatin1String(help.FileName))
            return Load(QString::fromUtf8(help.Name), QString::fromUtf8(help.Folder));
    }
    return std::nullopt;
}

// Builds the book in two passes: first the list of pages is settled and their HTML read, then each
// page becomes a topic. The index comes last, since its lines are checked against the finished
// topics.
std::optional<THelpBook> THelpBook::Load(const QString& name, const QString& folder) {
    THelpBook book;
    book.Name = name;
    // The other methods join folder and page without adding a separator, so the trailing slash has
    // to be there from here on.
    book.Folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    book.ContentsPage = QString::fromLatin1(kContentsPage);
    if (!QFile::exists(book.Folder + book.ContentsPage))
        return std::nullopt;

    // Topics in contents order: the pages reached from the contents page, breadth first, then
    // any page that no link reaches, so the search still finds it.
    QStringList order{book.ContentsPage};
    QHash<QString, QString> html;
    // The list grows while it is walked, which is what makes the order breadth first, so the loop
    // goes by index and asks for the size each time. Links back to a page already listed add
    // nothing, so circular links come to an end.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString path = book.Folder + order[i];
        // A link may name a page that isn't there. It stays in the order but gets no entry in the
        // HTML table, and the topic loop below passes over it.
        if (!QFile::exists(path))
            continue;
        html[order[i]] = ReadUtf8(path);
        for (const QString& page : LinkedPages(html[order[i]])) {
            if (!order.contains(page))
                order << page;
        }
    }
    QStringList others = QDir(book.Folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    // Sorted by file name so that the unlinked pages follow in a fixed order.
    others.sort();
    for (const QString& page : others) {
        if (!order.contains(page)) {
            order << page;
            html[page] = ReadUtf8(book.Folder + page);
        }
    }
    for (const QString& page : order) {
        if (!html.contains(page))
            continue;
        // The document is used only as a parser: it yields the title and the text without markup.
        // A page with no title is listed under its file name.
        QTextDocument document;
        document.setHtml(html[page]);
        QString title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
        if (title.isEmpty())
            title = page;
        book.Topics.push_back({page, title, document.toPlainText()});
    }

    // The index: one keyword and one page a line, separated by a tab; a keyword given on
    // several lines leads to several pages. Lines starting with '#' are remarks.
    const QStringList lines = ReadUtf8(book.Folder + QString::fromLatin1(kIndexFile))
                                  .split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line "score<tab>rules.html" gives the word "score" and the page "rules.html". Without
        // a tab the page is empty, matches no topic, and the line is skipped.
        const QString word = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        const QString page = line.section(QLatin1Char('\t'), 1).trimmed();
        // Keeps the rule that every page of a keyword has a topic. The topics dialog depends on it
        // when it takes the title from TopicOf without a null check.
        if (word.isEmpty() || book.TopicOf(page) == nullptr)
            continue;
        // Words are matched exactly here, so two spellings that differ only in case stay separate
        // keywords, though the sort below treats them as equal.
        auto same = std::find_if(book.Keywords.begin(), book.Keywords.end(),
                                 [&](const Keyword& keyword) { return keyword.Word == word; });
        if (same == book.Keywords.end())
            book.Keywords.push_back({word, {page}});
        else if (!same->Pages.contains(page))
            same->Pages << page;
    }
    // Listed in the order of the language, as an index is read.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves keywords that compare equal in the order of the index file.
    std::stable_sort(
        book.Keywords.begin(), book.Keywords.end(),
        [&](const Keyword& a, const Keyword& b) { return collator.compare(a.Word, b.Word) < 0; });
    return book;
}

QUrl THelpBook::UrlOf(const QString& page) const {
    // "qrc" and the folder ":/help/" join to "qrc:/help/", so the page "bingo.html" becomes
    // "qrc:/help/bingo.html".
    return QUrl(QStringLiteral("qrc") + Folder + page);
}

// The reverse of UrlOf: the path "/help/bingo.html" gets its colon back, is matched against the
// folder, and leaves "bingo.html". An anchor isn't part of the path and so is dropped.
QString THelpBook::PageOf(const QUrl& url) const {
    const QString path = QLatin1Char(':') + url.path();
    if (url.scheme() != QLatin1String("qrc") || !path.startsWith(Folder))
        return {};
    return path.mid(Folder.size());
}

// The pointer leads into Topics, so it holds only as long as the book lives and its topics aren't
// changed. The name must match exactly, case included.
const THelpBook::Topic* THelpBook::TopicOf(const QString& page) const {
    for (const Topic& topic : Topics) {
        if (topic.Page == page)
            return &topic;
    }
    return nullptr;
}

// Folds the query and each topic alike, then tests for each word as a substring, so "ring" also
// finds "scoring". The results point into Topics and must not outlive the book.
QList<const THelpBook::Topic*> THelpBook::Search(const QString& query) const {
    const QStringList words =
        Folded(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<const Topic*> found;
    // Needed because all_of is true for an empty list of words, so a blank query would otherwise
    // find every topic.
    if (words.isEmpty())
        return found;
    for (const Topic& topic : Topics) {
        // The line break keeps a word from matching across the end of the title and the start of
        // the text.
        const QString text = Folded(topic.Title + QLatin1Char('\n') + topic.Text);
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& word) { return text.contains(word); }))
            found << &topic;
    }
    return found;
}

// ---- THelpWindow ------------------------------------------------------------------------------

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing only hides the window, so the next command finds it again with its size, place and
    // history.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::NonModal);
    setFont(WindowFont());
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
    // Both start disabled, as there is no history yet; from then on the browser's availability
    // signals, connected below, switch them.
    BackButton_->setEnabled(false);
    ForwardButton_->setEnabled(false);

    Browser_ = new QTextBrowser(this);
    Browser_->setObjectName(QStringLiteral("HelpBrowser"));
    Browser_->setOpenExternalLinks(false);
    // The browser follows links by itself, without going through ShowPage, so the caption and the
    // current book stay as they are.
    Browser_->setOpenLinks(true);
    QFont text = WindowFont();
    text.setPixelSize(14);
    Browser_->setFont(text);
    // A default style sheet affects only HTML loaded after it is set, so it must be in place
    // before the first page.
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

    // Passed on as a signal because the window doesn't know the topics dialog; HelpWindow connects
    // it to ShowFinder.
    connect(TopicsButton_, &QPushButton::clicked, this, &THelpWindow::TopicsRequested);
    connect(ContentsButton_, &QPushButton::clicked, this, [this] {
        // Both arguments refer into Book_ itself. SetBook takes an optional, so the book is copied
        // before Book_ is assigned, and the references still read the same values afterwards.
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
    // Has to follow the creation of the buttons, which it disables until a book is shown.
    SetBook(std::nullopt);
}

// The topics and contents buttons work from Book_, so they are enabled exactly when there is one.
// Change Book_ only through here to keep them in step.
void THelpWindow::SetBook(const std::optional<THelpBook>& book) {
    Book_ = book;
    TopicsButton_->setEnabled(Book_.has_value());
    ContentsButton_->setEnabled(Book_.has_value());
}

void THelpWindow::ShowPage(const THelpBook& book, const QString& page) {
    SetBook(book);
    setWindowTitle(book.Name + toQString(" ヘルプ"_sj));
    Browser_->setSource(book.UrlOf(page));
    // Placed before it is shown, so that the window doesn't appear in one spot and jump to
    // another.
    PlaceBesideOwner();
    show();
    // show does nothing for a window that is already visible, perhaps behind the game; raising and
    // activating bring it to the front.
    raise();
    activateWindow();
}

void THelpWindow::ShowHelpOnHelp(const std::optional<THelpBook>& book) {
    SetBook(book);
    setWindowTitle(toQString("ヘルプの使い方"_sj));
    const QString path =
        QString::fromLatin1(kHelpOnHelpFolder) + QString::fromLatin1(kHelpOnHelpPage);
    if (QFile::exists(path)) {
        // QFile takes the path as ":/help/...", while the browser needs the same place as an
        // address, "qrc:/help/...".
        Browser_->setSource(QUrl(QStringLiteral("qrc") + path));
    } else {
        Browser_->setHtml(
            toQString("<h1>ヘルプの使い方</h1><p>このページは見つかりませんでした。</p>"_sj));
    }
    PlaceBesideOwner();
    show();
    raise();
    activateWindow();
}

void THelpWindow::ShowMissing(const Bytes& helpFile) {
    SetBook(std::nullopt);
    setWindowTitle(toQString("ヘルプ"_sj));
    // The name goes into HTML, so characters such as '<' and '&' are escaped to appear as typed
    // and not be read as markup.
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
    // Drops the pages visited earlier, so that Back doesn't lead from the message into a book that
    // is no longer set.
    Browser_->clearHistory();
    Browser_->setHtml(message);
    BackButton_->setEnabled(false);
    ForwardButton_->setEnabled(false);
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
    // Set before the owner is looked at, so a first opening without a visible owner also uses up
    // the one placement.
    Placed_ = true;
    QWidget* owner = parentWidget();
    if (owner == nullptr || !owner->isVisible())
        return;
    const QRect game = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // QRect::right() is the last column inside the rectangle, so one more is the first column
    // beside the game. With the game ending at 739 the help starts at 740. On a screen ending at
    // 1919 a start at 1501 with a width of 560 would reach 2061, so it moves back to 1359 and
    // overlaps the game.
    QPoint at(game.right() + 1, game.top());
    if (at.x() + width() > room.right())
        at.setX(std::max(room.left(), room.right() - width()));
    // The same for the height. The max favours the top edge when the help is taller than the room,
    // so its beginning stays on the screen.
    if (at.y() + height() > room.bottom())
        at.setY(std::max(room.top(), room.bottom() - height()));
    move(at);
}

// ---- THelpTopicsDialog ------------------------------------------------------------------------

THelpTopicsDialog::THelpTopicsDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("HelpTopics"));
    setModal(false);
    setFont(WindowFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Tabs_ = new QTabWidget(this);
    Tabs_->setObjectName(QStringLiteral("HelpTopicsTabs"));

    // Contents.
    auto* contentsPage = new QWidget;
    contentsPage->setObjectName(QStringLiteral("ContentsTab"));
    auto* contentsHint =
        new QLabel(toQString("トピックをクリックして、[表示] をクリックしてください。"_sj));
    ContentsList_ = new QListWidget;
    ContentsList_->setObjectName(QStringLiteral("ContentsList"));
    auto* contentsLayout = new QVBoxLayout(contentsPage);
    contentsLayout->addWidget(contentsHint);
    contentsLayout->addWidget(ContentsList_, 1);
    // The tabs' order matters: contents 0, index 1, search 2. The focus table below and the switch
    // in DisplayChosen both go by these numbers.
    Tabs_->addTab(contentsPage, toQString("目次"_sj));

    // Index.
    auto* indexPage = new QWidget;
    indexPage->setObjectName(QStringLiteral("IndexTab"));
    auto* filterLabel =
        new QLabel(toQString("1. 探したい語の最初の何文字かを入力してください(&W)"_sj));
    IndexFilter_ = new QLineEdit;
    IndexFilter_->setObjectName(QStringLiteral("IndexFilter"));
    // The label's mnemonic, Alt+W, moves the focus to its buddy.
    filterLabel->setBuddy(IndexFilter_);
    auto* indexLabel =
        new QLabel(toQString("2. 語をクリックして、[表示] をクリックしてください(&C)"_sj));
    IndexList_ = new QTreeWidget;
    IndexList_->setObjectName(QStringLiteral("IndexList"));
    IndexList_->setHeaderHidden(true);
    IndexList_->setRootIsDecorated(false);
    IndexList_->setIndentation(16);
    indexLabel->setBuddy(IndexList_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(filterLabel);
    indexLayout->addWidget(IndexFilter_);
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(IndexList_, 1);
    Tabs_->addTab(indexPage, toQString("キーワード"_sj));

    // Full-text search.
    auto* searchPage = new QWidget;
    searchPage->setObjectName(QStringLiteral("SearchTab"));
    auto* searchLabel = new QLabel(toQString("1. 検索する語を入力してください(&W)"_sj));
    SearchEdit_ = new QLineEdit;
    SearchEdit_->setObjectName(QStringLiteral("SearchEdit"));
    searchLabel->setBuddy(SearchEdit_);
    auto* resultsLabel =
        new QLabel(toQString("2. トピックをクリックして、[表示] をクリックしてください(&T)"_sj));
    SearchResults_ = new QListWidget;
    SearchResults_->setObjectName(QStringLiteral("SearchResults"));
    resultsLabel->setBuddy(SearchResults_);
    SearchCount_ = new QLabel;
    SearchCount_->setObjectName(QStringLiteral("SearchCount"));
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(SearchEdit_);
    searchLayout->addWidget(resultsLabel);
    searchLayout->addWidget(SearchResults_, 1);
    searchLayout->addWidget(SearchCount_);
    Tabs_->addTab(searchPage, toQString("検索"_sj));

    DisplayButton_ = new QPushButton(toQString("表示(&D)"_sj));
    DisplayButton_->setObjectName(QStringLiteral("DisplayButton"));
    DisplayButton_->setDefault(true);
    auto* cancelButton = new QPushButton(toQString("キャンセル"_sj));
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Without this Cancel would become the default button while it has the focus, and Enter would
    // dismiss the dialog.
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
        // In the order of the tabs. The range check covers the -1 that Qt reports when there is no
        // current tab.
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
    // The same name and folder count as the same book: the lists are then left alone, and the
    // user's filter, search and selection survive a reopening.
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
    // Selects the contents page, which Load puts first, so that the display button has something
    // to open at once.
    ContentsList_->setCurrentRow(0);

    IndexList_->clear();
    for (const THelpBook::Keyword& keyword : book.Keywords) {
        auto* item = new QTreeWidgetItem(IndexList_, {keyword.Word});
        if (keyword.Pages.size() == 1) {
            // A keyword with one page carries it itself. One with several carries none, only its
            // children do, and ChooseIndexItem tells the two apart by the children.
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
    // Called directly because clearing a box that is already empty sends no textChanged, and the
    // new list would be left without a current entry. The search below is reset the same way.
    FilterIndex(QString());
    SearchEdit_->clear();
    RunSearch(QString());
}

// Hides the keywords that don't contain the text and picks one of the rest, preferring a word that
// starts with it. For "ring", "Keyring" and "Ring" both stay, and "Ring" becomes current although
// "Keyring" comes first. An empty text shows all and picks the first.
void THelpTopicsDialog::FilterIndex(const QString& text) {
    const QString wanted = Folded(text.trimmed());
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* starting = nullptr;
    for (int i = 0; i < IndexList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = IndexList_->topLevelItem(i);
        const QString word = Folded(item->text(0));
        const bool shown = word.contains(wanted);
        item->setHidden(!shown);
        if (shown && first == nullptr)
            first = item;
        if (shown && starting == nullptr && !wanted.isEmpty() && word.startsWith(wanted))
            starting = item;
    }
    QTreeWidgetItem* current = starting ? starting : first;
    // With no match this is null, which clears the current entry, so the display button can't open
    // a hidden keyword.
    IndexList_->setCurrentItem(current);
    if (current)
        IndexList_->scrollToItem(current);
}

// Runs at each change of the text and rebuilds the results from nothing. A blank text shows the
// prompt and not a count of zero.
void THelpTopicsDialog::RunSearch(const QString& text) {
    SearchResults_->clear();
    if (!Book_ || text.trimmed().isEmpty()) {
        SearchCount_->setText(toQString("語を入力すると、その語を含むトピックが表示されます。"_sj));
        return;
    }
    const QList<const THelpBook::Topic*> found = Book_->Search(text);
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
        // The dialog stays open with the first child current; as that has no children of its own,
        // displaying again opens its page.
        IndexList_->setCurrentItem(item->child(0));
        IndexList_->setFocus();
        return;
    }
    const QString page = item->data(0, kPageRole).toString();
    if (page.isEmpty())
        return;
    // The dialog is hidden first, so the help window that the signal brings up is the last to be
    // activated. The page was copied out before.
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
        // Returns here because ChooseIndexItem closes the dialog itself, or keeps it open for a
        // keyword with several topics.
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
            // A fresh event is sent to the list, and returning true keeps the original from the
            // box. The focus stays where it is, and the other keys, left and right among them,
            // still edit the text.
            QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
            QCoreApplication::sendEvent(IndexList_, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the viewer behind the help command --------------------------------------------------------

namespace {

// Guarded pointers, because the main form deletes these windows as its children; the pointers then
// turn null and don't dangle.
QPointer<THelpWindow> gWindow;
QPointer<THelpTopicsDialog> gTopics;

// Declared ahead because the calls form a ring: HelpWindow's handler opens the finder, and the
// finder's dialog calls HelpWindow.
void ShowFinder(const THelpBook& book);

// The window, made on first use; a window left from another main form is replaced.
THelpWindow& HelpWindow() {
    QWidget* owner = Application().MainForm;
    // Deleting the window turns gWindow null, so the check that follows makes a new one for the
    // present main form.
    if (gWindow && gWindow->parentWidget() != owner)
        delete gWindow.data();
    if (!gWindow) {
        gWindow = new THelpWindow(owner);
        QObject::connect(gWindow.data(), &THelpWindow::TopicsRequested, gWindow.data(), [] {
            if (gWindow && gWindow->Book())
                ShowFinder(*gWindow->Book());
        });
    }
    return *gWindow;
}

// Follows the same rule as HelpWindow: one dialog for each main form, made on first use and kept
// while hidden.
THelpTopicsDialog& TopicsDialogFor() {
    QWidget* owner = Application().MainForm;
    if (gTopics && gTopics->parentWidget() != owner)
        delete gTopics.data();
    if (!gTopics) {
        gTopics = new THelpTopicsDialog(owner);
        QObject::connect(gTopics.data(), &THelpTopicsDialog::TopicChosen, gTopics.data(),
                         [](const QString& page) {
                             // Uses the dialog's own book, since the page was chosen from it; the
                             // help window may hold another book, none, or not exist yet.
                             if (gTopics && gTopics->Book())
                                 HelpWindow().ShowPage(*gTopics->Book(), page);
                         });
    }
    return *gTopics;
}

void ShowFinder(const THelpBook& book) {
    THelpTopicsDialog& dialog = TopicsDialogFor();
    dialog.SetBook(book);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace

// True means that the help asked for was shown. False covers an unknown command, which does
// nothing, and a help file that isn't shipped, for which the window still opens with a message.
// The book is read anew at each command.
bool TApplication::HelpCommand(int command, long data) {
    (void)data; // none of the commands in use takes a value
    switch (command) {
    case HELP_CONTENTS: {
        const std::optional<THelpBook> book = THelpBook::Find(HelpFile);
        if (!book) {
            HelpWindow().ShowMissing(HelpFile);
            return false;
        }
        HelpWindow().ShowPage(*book, book->ContentsPage);
        return true;
    }
    case HELP_FINDER: {
        const std::optional<THelpBook> book = THelpBook::Find(HelpFile);
        if (!book) {
            HelpWindow().ShowMissing(HelpFile);
            return false;
        }
        ShowFinder(*book);
        return true;
    }
    case HELP_HELPONHELP:
        // Help on help belongs to the viewer, not to a help file: it works whatever the
        // application's help file names, even none.
        HelpWindow().ShowHelpOnHelp(THelpBook::Find(HelpFile));
        return true;
    default:
        return false;
    }
}

namespace HelpViewer {
// Never creates the window. A closed one is still returned, as it is only hidden, so a caller that
// cares must ask whether it is visible.
THelpWindow* Window() {
    return gWindow.data();
}
THelpTopicsDialog* TopicsDialog() {
    return gTopics.data();
}
} // namespace HelpViewer
