// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer behind the Help menu: which topic each command opens, the window that stays
// beside the game and is reused, the help file name, the "Help Topics" finder, and the shipped
// pages themselves (every topic reachable from the contents and from the index).

#include "tests/support/HelpFixtures.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/help/HelpViewer.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <memory>

namespace {

// Japanese reaches a widget as an input method's commit, as it does from a real IME.
QString ReadShipped(const QString& name) {
    // Reads from the resources built into the program, so the test sees the files as they ship. A
    // name that cannot be opened gives an empty string, and the callers notice it by content: a
    // page without its charset text, or an index with no keywords, fails there.
    QFile file(QStringLiteral(":/help/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // fromUtf8 does not fail on malformed bytes but puts U+FFFD in their place.
    // shippedTopicsAreReachable looks for that character to find a page that is not valid UTF-8.
    return QString::fromUtf8(file.readAll());
}

// Collects the page part of each double-quoted href, in page order and with repeats. The anchor is
// dropped: href="files.html#a" gives "files.html". A link within the page, href="#a", gives an
// empty string, which is no page name and so fails the caller's check.
QStringList LinksOf(const QString& html) {
    static const QRegularExpression link(QStringLiteral(R"(href\s*=\s*"([^"#]*)(#[^"]*)?")"));
    QStringList pages;
    for (auto it = link.globalMatch(html); it.hasNext();)
        pages << it.next().captured(1);
    return pages;
}

} // namespace

// Each test drives the viewer through Application().HelpCommand and then looks at the windows
// HelpViewer hands out. Those windows outlive a single call, so init and cleanup, which Qt Test
// runs around each test and each data row, give it a new main form and no help windows. A slot
// ending in _data fills the rows of the slot of the same name.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandOpensItsTopic_data();
    void commandOpensItsTopic();
    void helpFileNameIgnoresCase_data();
    void helpFileNameIgnoresCase();
    void unknownHelpFileIsReported_data();
    void unknownHelpFileIsReported();
    void windowStaysBesideTheGameAndIsReused();
    void windowFollowsANewMainForm();
    void windowButtonsNavigate();

    void finderShowsTheBook();
    void finderContentsOpensTopic();
    void finderIndexFindsAndOpens_data();
    void finderIndexFindsAndOpens();
    void finderSearchFindsAndOpens_data();
    void finderSearchFindsAndOpens();

    void shippedTopicsAreReachable();
    void bookMatchesShippedFiles();
    void soundsPageTellsWhereSoundsAreLookedUp_data();
    void soundsPageTellsWhereSoundsAreLookedUp();

private:
    std::unique_ptr<QWidget> mainForm_;
};

// Sets the main form, title and help file again for each row, so a test that puts another name in
// HelpFile does not pass it on to the next.
void HelpTest::init() {
    mainForm_ = std::make_unique<QWidget>();
    mainForm_->setObjectName(QStringLiteral("TangomasuMain"));
    mainForm_->resize(640, 480);
    mainForm_->show();
    Application().MainForm = mainForm_.get();
    Application().Title = "Tangomasu"_sj;
    Application().HelpFile = "Tangomasu.hlp"_sj;
}

void HelpTest::cleanup() {
    // Cleared before the widget goes, so that Application never points at a destroyed form. This
    // also covers a test that stopped early while MainForm was set to a form of its own.
    Application().MainForm = nullptr;
    mainForm_.reset(); // takes the help windows with it
    // The accessors must give null once the parent has deleted the windows; a pointer kept past
    // that would reach the next test.
    QVERIFY(HelpViewer::Window() == nullptr);
    QVERIFY(HelpViewer::TopicsDialog() == nullptr);
}

void HelpTest::commandOpensItsTopic_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("helpFile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");

    // The test looks in the page for the part of the caption after its last space: "Tangomasu ヘルプ"
    // gives "ヘルプ", while "ヘルプの使い方" has no space and is looked for whole.
    const QString help = QString::fromUtf8("Tangomasu ヘルプ");
    const QString onHelp = QString::fromUtf8("ヘルプの使い方");
    QTest::newRow("contents") << int(HELP_CONTENTS) << QByteArray("Tangomasu.HLP")
                              << "contents.html" << help;
    QTest::newRow("help on help") << int(HELP_HELPONHELP) << QByteArray("Tangomasu.HLP")
                                  << "helponhelp.html" << onHelp;
    // Help on help belongs to the viewer and not to the game's book, so it must open with HelpFile
    // empty or naming a file that is not there.
    QTest::newRow("help on help, no help file set")
        << int(HELP_HELPONHELP) << QByteArray() << "helponhelp.html" << onHelp;
    QTest::newRow("help on help, unknown help file")
        << int(HELP_HELPONHELP) << QByteArray("nothing.hlp") << "helponhelp.html" << onHelp;
}

void HelpTest::commandOpensItsTopic() {
    QFETCH(int, command);
    QFETCH(QByteArray, helpFile);
    QFETCH(QString, page);
    QFETCH(QString, caption);

    // The name goes over byte for byte, with no change of encoding, so the comparison after the
    // command sees any change made to it, even in letter case.
    Application().HelpFile = helpFile.toStdString();
    QVERIFY(Application().HelpCommand(command, 0));
    QCOMPARE(Application().HelpFile, helpFile.toStdString()); // the viewer does not change it

    THelpWindow* window = HelpViewer::Window();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(PageShown(), page);
    QCOMPARE(window->windowTitle(), caption);
    // A page, not an error: its text is there and says what the title says.
    QVERIFY(window->Browser()->toPlainText().contains(caption.section(QLatin1Char(' '), -1)));
    // These commands go straight to a page, so the finder must not even have been created.
    QVERIFY(HelpViewer::TopicsDialog() == nullptr);
}

void HelpTest::helpFileNameIgnoresCase_data() {
    QTest::addColumn<QByteArray>("helpFile");
    QTest::newRow("as set at start-up") << QByteArray("Tangomasu.hlp");
    QTest::newRow("as the menu sets it") << QByteArray("Tangomasu.HLP");
    QTest::newRow("all capitals") << QByteArray("TANGOMASU.HLP");
    QTest::newRow("all small") << QByteArray("tangomasu.hlp");
    // A drive letter and backslashes must be cut off on each system, also where the host's own
    // separator is '/'.
    QTest::newRow("with a folder") << QByteArray("C:\\Games\\Tangomasu.hlp");
}

void HelpTest::helpFileNameIgnoresCase() {
    QFETCH(QByteArray, helpFile);
    Application().HelpFile = helpFile.toStdString();
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));

    // The finder looks up the book by the same name, so each spelling has to work for it as well
    // as for the contents.
    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    QVERIFY(HelpViewer::TopicsDialog() != nullptr);
    QVERIFY(HelpViewer::TopicsDialog()->isVisible());
}

void HelpTest::unknownHelpFileIsReported_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("helpFile");
    QTest::addColumn<QString>("message");

    const QString missing = QString::fromUtf8("ヘルプ ファイル \"%1\" が見つかりません。");
    QTest::newRow("contents, other name")
        << int(HELP_CONTENTS) << QByteArray("x.hlp") << missing.arg("x.hlp");
    QTest::newRow("finder, other name")
        << int(HELP_FINDER) << QByteArray("x.hlp") << missing.arg("x.hlp");
    // The whole name has to match: one that merely begins with the right name is reported like a
    // foreign one.
    QTest::newRow("contents, similar name") << int(HELP_CONTENTS) << QByteArray("Tangomasu.hlp.bak")
                                            << missing.arg("Tangomasu.hlp.bak");
    // The name is given as CP932 bytes, two for each character, and the message must show it
    // decoded: 83 77, 83 8B, 83 76 read as "ヘルプ". The last escape ends at the '.', which is no hex
    // digit.
    QTest::newRow("contents, Japanese name")
        << int(HELP_CONTENTS) << QByteArray("\x83\x77\x83\x8b\x83\x76.hlp")
        << missing.arg(QString::fromUtf8("ヘルプ.hlp"));
    // An empty name gets a message of its own, since there is no file name to put into the other
    // one.
    QTest::newRow("contents, no name")
        << int(HELP_CONTENTS) << QByteArray()
        << QString::fromUtf8("ヘルプ ファイルが指定されていません。");
}

void HelpTest::unknownHelpFileIsReported() {
    QFETCH(int, command);
    QFETCH(QByteArray, helpFile);
    QFETCH(QString, message);

    // A good page first, so that the message is known to replace it.
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    Application().HelpFile = helpFile.toStdString();
    // The command returns false, yet the help window stays open, because the message is shown in
    // it in place of a page. This holds for the finder command too: it must not bring up a finder
    // without a book.
    QVERIFY(!Application().HelpCommand(command, 0));

    THelpWindow* window = HelpViewer::Window();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY2(window->Browser()->toPlainText().contains(message),
             qPrintable(window->Browser()->toPlainText()));
    // No book is open behind the message, so both buttons that would need one are off. Back is off
    // although the contents page was shown before: the message leaves no history to return to.
    QVERIFY(window->Book() == std::nullopt);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("BackButton"))->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("TopicsButton"))->isEnabled());
    // A finder that was never created and one that is hidden are both right here.
    QVERIFY(HelpViewer::TopicsDialog() == nullptr || !HelpViewer::TopicsDialog()->isVisible());

    // Help on help still works after it.
    QVERIFY(Application().HelpCommand(HELP_HELPONHELP, 0));
    // HelpFile still holds the unknown name at this point, so the page opens without the game's
    // book.
    QCOMPARE(PageShown(), QStringLiteral("helponhelp.html"));
}

void HelpTest::windowStaysBesideTheGameAndIsReused() {
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    // A QPointer turns null when its window is deleted. The comparisons below therefore fail if
    // the viewer makes a new window, even one that lands at the old address.
    QPointer<THelpWindow> first = HelpViewer::Window();
    QVERIFY(first);
    QVERIFY(first->isWindow());
    QCOMPARE(first->parentWidget(), mainForm_.get());
    QCOMPARE(first->windowModality(), Qt::NonModal);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The game's window still takes the keyboard while the help is open.
    auto* answer = new QLineEdit(mainForm_.get());
    // A child added to a visible parent stays hidden until it is shown. The main form owns it, so
    // cleanup deletes it as well.
    answer->show();
    mainForm_->activateWindow();
    answer->setFocus();
    QTest::keyClicks(answer, "abc");
    QCOMPARE(answer->text(), QStringLiteral("abc"));

    QVERIFY(Application().HelpCommand(HELP_HELPONHELP, 0));
    QCOMPARE(HelpViewer::Window(), first.data());
    QCOMPARE(PageShown(), QStringLiteral("helponhelp.html"));
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    QCOMPARE(HelpViewer::Window(), first.data());
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));

    // Closed by the user, it comes back (the same window) at the next command.
    first->close();
    // Closing hides the window and must not destroy it: the next command is expected to show this
    // very object again.
    QVERIFY(!first->isVisible());
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    QCOMPARE(HelpViewer::Window(), first.data());
    QVERIFY(first->isVisible());

    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    QPointer<THelpTopicsDialog> finder = HelpViewer::TopicsDialog();
    QVERIFY(finder);
    QVERIFY(!finder->isModal());
    QCOMPARE(finder->parentWidget(), mainForm_.get());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Asked for again while it is open, the finder is the same dialog and not a second one.
    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    QCOMPARE(HelpViewer::TopicsDialog(), finder.data());
}

// A help window is a child of the main form it was opened for. When MainForm changes, the next
// command has to drop that window and make one under the new form.
void HelpTest::windowFollowsANewMainForm() {
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    QPointer<THelpWindow> first = HelpViewer::Window();
    QWidget other;
    Application().MainForm = &other;
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    // The old window must be gone by the time the command returns, not just hidden.
    QVERIFY(first.isNull());
    QCOMPARE(HelpViewer::Window()->parentWidget(), &other);
    // Set back before the local form goes out of scope, so that the viewer moves its window to
    // mainForm_ while both parents still exist.
    Application().MainForm = mainForm_.get();
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    QCOMPARE(HelpViewer::Window()->parentWidget(), mainForm_.get());
}

void HelpTest::windowButtonsNavigate() {
    QVERIFY(Application().HelpCommand(HELP_CONTENTS, 0));
    THelpWindow* window = HelpViewer::Window();
    auto* back = window->findChild<QPushButton*>(QStringLiteral("BackButton"));
    auto* forward = window->findChild<QPushButton*>(QStringLiteral("ForwardButton"));
    auto* contents = window->findChild<QPushButton*>(QStringLiteral("ContentsButton"));
    auto* topics = window->findChild<QPushButton*>(QStringLiteral("TopicsButton"));
    // The buttons are looked up by object name, so a renamed one comes back null and stops the
    // test here, before it is used.
    QVERIFY(back && forward && contents && topics);
    // One page has been shown so far, so there is nothing to go back to.
    QVERIFY(!back->isEnabled());

    // Follow a link of the contents page, as a click on it does.
    window->Browser()->setSource(QUrl(QStringLiteral("qrc:/help/bingo.html")));
    QCOMPARE(PageShown(), QStringLiteral("bingo.html"));
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(PageShown(), QStringLiteral("bingo.html"));
    contents->click();
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));

    topics->click();
    QVERIFY(HelpViewer::TopicsDialog() != nullptr);
    QVERIFY(HelpViewer::TopicsDialog()->isVisible());

    // Esc puts the help window away.
    window->activateWindow();
    // Activation comes from the window system some time after it is asked for, and setFocus gives
    // the browser the keyboard only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->Browser()->setFocus();
    QTest::keyClick(window->Browser(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void HelpTest::finderShowsTheBook() {
    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    THelpTopicsDialog* finder = HelpViewer::TopicsDialog();
    QVERIFY(finder && finder->isVisible());
    QCOMPARE(finder->windowTitle(), QString::fromUtf8("ヘルプ トピック: Tangomasu"));
    auto* tabs = finder->findChild<QTabWidget*>(QStringLiteral("HelpTopicsTabs"));
    QVERIFY(tabs);
    // The order matters to the tests below as well: they pick the index as tab 1 and the search as
    // tab 2.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString::fromUtf8("目次"));
    QCOMPARE(tabs->tabText(1), QString::fromUtf8("キーワード"));
    QCOMPARE(tabs->tabText(2), QString::fromUtf8("検索"));
    // The finder alone opens no help window; choosing a topic does.
    QVERIFY(HelpViewer::Window() == nullptr || !HelpViewer::Window()->isVisible());

    // Cancel leaves without opening anything.
    finder->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    QVERIFY(!finder->isVisible());
    QVERIFY(HelpViewer::Window() == nullptr || !HelpViewer::Window()->isVisible());
}

void HelpTest::finderContentsOpensTopic() {
    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    THelpTopicsDialog* finder = HelpViewer::TopicsDialog();
    auto* list = finder->findChild<QListWidget*>(QStringLiteral("ContentsList"));
    QVERIFY(list);
    QCOMPARE(list->item(0)->text(), QString::fromUtf8("目次"));
    const auto found = list->findItems(QString::fromUtf8("ヒントを見る"), Qt::MatchExactly);
    // Exactly one entry may carry this title; with two, front() could stand for a different page
    // than the one checked below.
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.front());
    finder->findChild<QPushButton*>(QStringLiteral("DisplayButton"))->click();
    QVERIFY(!finder->isVisible());
    QCOMPARE(PageShown(), QStringLiteral("hints.html"));
    QVERIFY(HelpViewer::Window()->isVisible());
}

void HelpTest::finderIndexFindsAndOpens_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("enters"); // a keyword of several topics takes one Enter more
    QTest::addColumn<QString>("page");

    QTest::newRow("one topic") << QString::fromUtf8("リーチ") << QString::fromUtf8("リーチ") << 1
                               << "bingo.html";
    QTest::newRow("start of a word")
        << QString::fromUtf8("カレント") << QString::fromUtf8("カレント ディレクトリ") << 1
        << "sounds.html";
    // Typed in small letters, it must find the keyword written with a capital.
    QTest::newRow("Latin letters")
        << QStringLiteral("f2") << QString::fromUtf8("F2 キー") << 1 << "datadialog.html";
    QTest::newRow("file kind") << QStringLiteral(".tmw") << QString::fromUtf8(".tmw ファイル") << 1
                               << "files.html";
    QTest::newRow("several topics")
        << QString::fromUtf8("ビンゴの曲") << QString::fromUtf8("ビンゴの曲") << 2 << "bingo.html";
}

void HelpTest::finderIndexFindsAndOpens() {
    QFETCH(QString, typed);
    QFETCH(QString, keyword);
    QFETCH(int, enters);
    QFETCH(QString, page);

    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    THelpTopicsDialog* finder = HelpViewer::TopicsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(finder));
    auto* tabs = finder->findChild<QTabWidget*>(QStringLiteral("HelpTopicsTabs"));
    tabs->setCurrentIndex(1);
    auto* filter = finder->findChild<QLineEdit*>(QStringLiteral("IndexFilter"));
    auto* list = finder->findChild<QTreeWidget*>(QStringLiteral("IndexList"));
    QVERIFY(filter && list);
    // Counted before anything is typed. The filter hides rows and does not remove them, so this
    // stays the upper bound for the loop that counts the visible ones.
    const int all = list->topLevelItemCount();
    // Shows that the index was filled; with an empty list the check that the filter narrows it
    // would mean nothing.
    QVERIFY(all > 30);

    finder->activateWindow();
    filter->setFocus();
    Commit(filter, typed);
    QCOMPARE(filter->text(), typed);
    QVERIFY(list->currentItem() != nullptr);
    // Typing alone has to make the matching row current, since the Enter below is sent to the edit
    // line and nothing is picked in the list.
    QCOMPARE(list->currentItem()->text(0), keyword);
    int shown = 0;
    for (int i = 0; i < all; ++i)
        shown += list->topLevelItem(i)->isHidden() ? 0 : 1;
    QVERIFY(shown >= 1 && shown < all); // the filter narrows the list

    // No page may be up before each Enter, so the number is exact. With 2, the first Enter must
    // leave the page empty, as the keyword still has several topics to choose from, and the second
    // opens the first of them.
    for (int i = 0; i < enters; ++i) {
        QVERIFY(PageShown().isEmpty());
        QTest::keyClick(filter, Qt::Key_Return);
    }
    QVERIFY(!finder->isVisible());
    QCOMPARE(PageShown(), page);
    QVERIFY(HelpViewer::Window()->isVisible());
}

void HelpTest::finderSearchFindsAndOpens_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("pages"); // all of them among the results
    QTest::addColumn<QString>("opened");    // the first result, opened by the display button

    // Both pages must be found, in no set order, while the last column fixes which one comes
    // first.
    QTest::newRow("a file name") << QStringLiteral("boo.wav")
                                 << QStringList{"answer.html", "sounds.html"} << "answer.html";
    QTest::newRow("two words") << QString::fromUtf8("Shift-JIS 80 行") << QStringList{"files.html"}
                               << "files.html";
    // The query is in full-width capitals and the page is expected to be found all the same, so
    // width and case are evened out before comparing.
    QTest::newRow("other width and case")
        << QString::fromUtf8("ＳＨＩＦＴ－ＪＩＳ") << QStringList{"files.html"} << "files.html";
    QTest::newRow("nothing") << QStringLiteral("xyzzy") << QStringList{} << QString();
}

void HelpTest::finderSearchFindsAndOpens() {
    QFETCH(QString, query);
    QFETCH(QStringList, pages);
    QFETCH(QString, opened);

    QVERIFY(Application().HelpCommand(HELP_FINDER, 0));
    THelpTopicsDialog* finder = HelpViewer::TopicsDialog();
    auto* tabs = finder->findChild<QTabWidget*>(QStringLiteral("HelpTopicsTabs"));
    tabs->setCurrentIndex(2);
    auto* edit = finder->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    auto* results = finder->findChild<QListWidget*>(QStringLiteral("SearchResults"));
    auto* count = finder->findChild<QLabel*>(QStringLiteral("SearchCount"));
    QVERIFY(edit && results && count);
    Commit(edit, query);

    QStringList titles;
    for (int i = 0; i < results->count(); ++i)
        titles << results->item(i)->text();
    const THelpBook* book = &*finder->Book();
    // The result list shows titles, so each expected page name is turned into its title through
    // the book.
    for (const QString& page : pages)
        QVERIFY2(titles.contains(book->TopicOf(page)->Title), qPrintable(page));
    // With no pages expected the loop above checks nothing, so the empty list is checked here.
    if (pages.isEmpty())
        QCOMPARE(results->count(), 0);
    // The space after the number keeps a count of 1 from matching a label that begins with 12.
    QVERIFY(count->text().startsWith(QString::number(results->count()) + QLatin1Char(' ')));

    // Nothing is selected first: the button must open the first result by itself.
    finder->findChild<QPushButton*>(QStringLiteral("DisplayButton"))->click();
    if (opened.isEmpty()) {
        QVERIFY(finder->isVisible()); // nothing to show: the finder stays
        QVERIFY(PageShown().isEmpty());
    } else {
        QVERIFY(!finder->isVisible());
        QCOMPARE(PageShown(), opened);
    }
}

// Straight from the shipped files, without the viewer's own reading: a link or keyword that
// leads nowhere, or a page that nothing leads to, fails here.
void HelpTest::shippedTopicsAreReachable() {
    QStringList pages;
    for (QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files);
         it.hasNext();) {
        // The iterator starts before the first file, so fileName() is valid only after next().
        it.next();
        pages << it.fileName();
    }
    QVERIFY(pages.contains(QStringLiteral("contents.html")));
    QVERIFY(pages.contains(QStringLiteral("helponhelp.html")));
    // A floor on the number of pages, so that the loops below cannot pass by running over next to
    // nothing.
    QVERIFY(pages.size() >= 10);

    // Every page: UTF-8, a title, and links only to shipped pages.
    for (const QString& page : pages) {
        const QString html = ReadShipped(page);
        QVERIFY2(html.contains(QStringLiteral("charset=\"utf-8\"")), qPrintable(page));
        QVERIFY2(!html.contains(QChar::ReplacementCharacter), qPrintable(page));
        QVERIFY2(QRegularExpression(QStringLiteral("<title>[^<]+</title>")).match(html).hasMatch(),
                 qPrintable(page));
        // The page a link names is checked, not the anchor after it.
        for (const QString& link : LinksOf(html))
            QVERIFY2(pages.contains(link), qPrintable(page + QStringLiteral(" -> ") + link));
    }

    // Reachable from the contents page.
    QSet<QString> reached{QStringLiteral("contents.html")};
    QStringList queue{QStringLiteral("contents.html")};
    // Walks the links breadth first. A page is marked as reached when it is queued, not when it is
    // read, so it is queued once and pages that link to each other do not keep the walk going.
    while (!queue.isEmpty()) {
        for (const QString& link : LinksOf(ReadShipped(queue.takeFirst()))) {
            if (!reached.contains(link)) {
                reached.insert(link);
                queue << link;
            }
        }
    }
    for (const QString& page : pages)
        QVERIFY2(reached.contains(page),
                 qPrintable(page + QStringLiteral(" is not in the contents")));

    // Reachable from at least one keyword of the index.
    QSet<QString> indexed;
    const QStringList lines = ReadShipped(QStringLiteral("index.txt")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Blank lines and lines with '#' in the first column are skipped. A '#' after a space does
        // not count as a comment, and such a line has to pass the field check.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line is a keyword, one tab and one page name, so a keyword with several topics takes a
        // line for each. trimmed() also removes a '\r' left by the split at '\n'.
        const QStringList fields = line.split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 2);
        QVERIFY2(!fields[0].trimmed().isEmpty(), qPrintable(line));
        QVERIFY2(pages.contains(fields[1].trimmed()), qPrintable(line));
        indexed.insert(fields[1].trimmed());
    }
    for (const QString& page : pages)
        QVERIFY2(indexed.contains(page), qPrintable(page + QStringLiteral(" has no keyword")));
}

// Compares the viewer's own reading of the book with the files: each shipped page must be a topic,
// and each page a keyword names must resolve to one.
void HelpTest::bookMatchesShippedFiles() {
    const std::optional<THelpBook> book = THelpBook::Find("Tangomasu.HLP"_sj);
    // QVERIFY leaves the function on failure, so the book is not dereferenced below when it was
    // not found.
    QVERIFY(book.has_value());
    QCOMPARE(book->Name, QStringLiteral("Tangomasu"));
    // The contents page has to come first among the topics.
    QCOMPARE(book->Topics.front().Page, QStringLiteral("contents.html"));
    QSet<QString> topics;
    for (const THelpBook::Topic& topic : book->Topics) {
        QVERIFY2(!topic.Text.isEmpty(), qPrintable(topic.Page));
        // A title equal to the file name would mean that the page's title element was not used.
        QVERIFY2(topic.Title != topic.Page, qPrintable(topic.Page)); // titles were read
        topics.insert(topic.Page);
    }
    for (QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files);
         it.hasNext();) {
        it.next();
        QVERIFY2(topics.contains(it.fileName()), qPrintable(it.fileName()));
    }
    QSet<QString> keywords;
    // The index may give a word on several lines, but the book must hold it once, with its pages
    // gathered in Pages.
    for (const THelpBook::Keyword& keyword : book->Keywords) {
        QVERIFY2(!keywords.contains(keyword.Word), qPrintable(keyword.Word)); // merged
        keywords.insert(keyword.Word);
        for (const QString& page : keyword.Pages)
            QVERIFY(book->TopicOf(page) != nullptr);
    }
    QVERIFY(keywords.contains(QString::fromUtf8("ビンゴ")));
    // The right name with another extension must not find the book.
    QVERIFY(!THelpBook::Find("Tangomasu.chm"_sj).has_value());
}

// The page on sounds tells a player on each system where the game looks for them, in terms they
// can act on there: the folder the menu entry and the launcher use, the terminal's own folder,
// the build folder, and on Windows the program's folder.
void HelpTest::soundsPageTellsWhereSoundsAreLookedUp_data() {
    // The phrases are instructions and paths the page has to contain, so rewording the page means
    // changing these rows with it.
    QTest::addColumn<QStringList>("phrases"); // each one in the page's text

    QTest::newRow("menu entry and launcher") << QStringList{
        QString::fromUtf8("メニューから起動したとき"),
        QString::fromUtf8("小文字の tangomasu を実行"), QStringLiteral("/usr/share/tangomasu"),
        QStringLiteral("/usr/local/share/tangomasu")};
    QTest::newRow("a terminal's folder")
        << QStringList{QString::fromUtf8("端末で Tangomasu3 を実行したとき"), QStringLiteral("pwd"),
                       QString::fromUtf8("cd でそのフォルダに移って")};
    QTest::newRow("build folder") << QStringList{QStringLiteral("bash tools/bootstrap.sh run"),
                                                 QString::fromUtf8("ビルド フォルダ (build)")};
    QTest::newRow("Windows") << QStringList{
        QStringLiteral("Tangomasu3.exe"),
        QString::fromUtf8("エクスプローラーでプログラムをダブルクリック")};
}

void HelpTest::soundsPageTellsWhereSoundsAreLookedUp() {
    QFETCH(QStringList, phrases);

    // Going through QTextDocument drops the markup, so a phrase is found even where tags stand
    // inside it.
    QTextDocument page;
    page.setHtml(ReadShipped(QStringLiteral("sounds.html")));
    // Spaces are left out of the comparison: the page's lines break where its editor wrapped
    // them, and a break between two Japanese words reads as a space.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Both sides lose their spaces: "ビルド フォルダ (build)" is looked for as "ビルドフォルダ(build)".
    const QString text = page.toPlainText().remove(space);
    // Tells a missing or empty page apart from one that lacks a phrase.
    QVERIFY(!text.isEmpty());
    for (const QString& phrase : phrases)
        QVERIFY2(text.contains(QString(phrase).remove(space)), qPrintable(phrase));
}

// The class is declared in this source file, so the code moc generates for it has to be included
// after it.
TANGOMASU_GUI_TEST_MAIN(HelpTest)
#include "tst_help.moc"
