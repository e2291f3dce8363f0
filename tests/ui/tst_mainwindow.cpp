// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a player meets it: the idle screen, the layout, quitting, starting and
// abandoning a game through the real data dialog, a whole game with the keyboard, the sound
// cues as recorded by stand-in players, the hint list and the answer box's byte limit.

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/sound/MediaPlayer.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/ByteFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/RecordingPlayer.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// --- Randomness: the clock seed replaced by a fixed one ---

class SeededRandom : public RandomGenerator {
public:
    // Only stores the seed. The generator itself is not seeded until Randomize() runs, so a window
    // that draws a board without calling Randomize() first would not match the replayed boards.
    explicit SeededRandom(std::uint32_t seed) : seed_(seed) {}
    // Goes back to the same starting point on each call, so a second game in the same window draws
    // from the same sequence as the first. A replay that calls Seed() with this value follows the
    // same draws.
    void Randomize() override {
        ++randomizes;
        Seed(seed_);
    }
    // Counts the seedings, so a test can tell a game that was really started from one that was
    // not: 0 after a cancelled data dialog, 1 after a start, and still 1 after an abandon that was
    // declined.
    int randomizes = 0;

private:
    std::uint32_t seed_;
};

// --- Answering modal windows in the order they appear ---

struct ModalStep {
    // DataDialog stands for a TTangomasuData window and Box for a modal window of any other class;
    // Checked() makes the distinction by the window's type, not its title.
    enum Target { Box, DataDialog };
    Target target;
    // Receives the open window and has to bring about its closing. The remaining steps, and the
    // caller waiting in WithModals, do not get any further while it stays up.
    std::function<void(QWidget*)> act;
};

// The answers of a run, each checking first that its window is of the kind it expects. A
// window of the wrong kind is closed, so the test fails instead of hanging.
using ModalScript = ModalRunState;

// Wraps a step so that it acts only on a window of its own kind. The test isDialog == wantsDialog
// covers both directions: a box where the dialog is due fails, and so does the dialog where a box
// is due. The script is held by raw pointer because the result is stored in that same script; a
// shared_ptr here would make the script own itself through its answers and never be freed.
std::function<void(QWidget*)> Checked(ModalStep step, ModalScript* script) {
    return [step = std::move(step), script](QWidget* modal) {
        const bool wantsDialog = step.target == ModalStep::DataDialog;
        const bool isDialog = qobject_cast<TTangomasuData*>(modal) != nullptr;
        if (IsExpectedModal(modal, isDialog == wantsDialog, *script,
                            wantsDialog ? QStringLiteral("the data dialog")
                                        : QStringLiteral("a box")))
            step.act(modal);
    };
}

// Presses a button found by object name, not by its caption. `first` runs while the window is
// still open, which is where a test looks at the screen behind it. A missing button closes the
// window, so the modal loop ends and the test goes on to its checks. The lambda keeps `name` as a
// bare pointer, so pass a string literal or something that lives as long as the step.
ModalStep PressButton(ModalStep::Target target, const char* name,
                      std::function<void()> first = {}) {
    return {target, [name, first](QWidget* modal) {
                if (first)
                    first();
                if (auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(name)))
                    button->click();
                else
                    modal->close();
            }};
}
// Sends the key to the widget that has the focus inside the modal window, as a keyboard would, so
// the window's own default and Esc handling decides the outcome. With nothing focused, the window
// itself gets the key.
ModalStep PressKey(ModalStep::Target target, Qt::Key key, std::function<void()> first = {}) {
    return {target, [key, first](QWidget* modal) {
                if (first)
                    first();
                QWidget* to = modal->focusWidget() ? modal->focusWidget() : modal;
                QTest::keyClick(to, key);
            }};
}
// Closes the window as its close box does, without choosing a button, so the code under test has
// to treat that as an answer of its own.
ModalStep CloseBox(ModalStep::Target target) {
    return {target, [](QWidget* modal) { modal->close(); }};
}
// BitBtn1 is pressed here inside the data dialog; the main window has a button of the same name,
// but the search starts at the modal window and cannot reach it.
ModalStep DialogOk(std::function<void()> first = {}) {
    return PressButton(ModalStep::DataDialog, "BitBtn1", std::move(first));
}
ModalStep DialogCancel(std::function<void()> first = {}) {
    return PressButton(ModalStep::DataDialog, "BitBtn2", std::move(first));
}
ModalStep BoxYes(std::function<void()> first = {}) {
    return PressButton(ModalStep::Box, "Yes", std::move(first));
}

// Runs `action` (which opens the windows of `steps` one after another) and answers them.
std::shared_ptr<ModalScript> WithModals(std::vector<ModalStep> steps,
                                        const std::function<void()>& action) {
    // Shared, because the script is handed to StartModalRun and also returned to the test, which
    // reads the recorded windows after the run.
    auto script = std::make_shared<ModalScript>();
    for (ModalStep& step : steps)
        script->answers.push_back(Checked(std::move(step), script.get()));
    // Has to come before the action: a modal window opened inside action() can keep it from
    // returning, so the answers must already be waiting by then.
    StartModalRun(script);
    action();
    (void)QTest::qWaitFor(
        [&] {
            // The run ends when each step has been used or at the first problem. Waiting after
            // action() matters for windows that open later than the call that causes them, such as
            // the sound failure box that follows show(). If a window never comes, the wait gives
            // up after ten seconds and CHECK_SCRIPT sees too few answers.
            return script->answered == int(script->answers.size()) || !script->problems.isEmpty();
        },
        10000);
    // Back in the main window once the boxes are gone. A window manager hands the keyboard
    // back to a box's owner; the headless platform does not, so the test does it for it.
    // The main window may report itself active while the application still holds the closed
    // dialog it owns as its active window, with the keyboard in it: the test waits for the
    // application's own active window.
    if (QWidget* main = Application().MainForm; main && main->isVisible()) {
        // Compares with the application's active window instead of asking main->isActiveWindow(),
        // which can already be true while a closed dialog still holds the keyboard.
        const auto mainActive = [main] { return QApplication::activeWindow() == main; };
        // A short wait of 200 ms gives a window manager the chance to hand the activation back by
        // itself; activateWindow() is called only when that does not happen.
        if (!QTest::qWaitFor(mainActive, 200)) {
            main->activateWindow();
            (void)QTest::qWaitFor(mainActive);
        }
    }
    // The caller reads `seen` for the titles, texts and buttons of the windows, and passes the
    // script to CHECK_SCRIPT for the outcome.
    return script;
}

// A macro and not a function, because QVERIFY2 and QCOMPARE leave the function they stand in on
// failure; inside a helper function the test would carry on. Problems come first, so a wrong
// window is reported by its description and not as a bare difference in counts. The do-while makes
// the two checks one statement.
#define CHECK_SCRIPT(script, count)                                                                \
    do {                                                                                           \
        QVERIFY2((script)->problems.isEmpty(), qPrintable((script)->problems.join("; ")));         \
        QCOMPARE((script)->answered, (count));                                                     \
    } while (0)

// --- The word list ---

Bytes Word(int row) {
    // Pads to two digits: row 7 gives "w07" and row 25 gives "w25". All words have three ASCII
    // bytes, so they fit the answer box's 12 bytes and can be typed as plain key clicks, and the
    // leading "w" tells a listed word from the free cell's "Tango Masu".
    return "w" + std::string(row < 10 ? "0" : "") + std::to_string(row);
}
Bytes Hint(int row) {
    // Carries the row number, so hints of different rows differ and a hint found in the memo can
    // be traced to one word. Not padded: row 7 ends in "7".
    return "ヒント"_sj + std::to_string(row);
}

// Writes each row of the grid, not just the first `count`: the dialog belongs to the window and
// keeps its cells between games, so rows left from a longer list would otherwise slip into the
// next game. With hints off, the hint column is emptied for the same reason.
void FillGrid(TTangomasuData* dialog, int count, bool hints = true) {
    for (int row = 1; row <= kWordRows; ++row) {
        dialog->StringGrid1->SetCells(1, row, row <= count ? Word(row) : Bytes());
        dialog->StringGrid1->SetCells(2, row, row <= count && hints ? Hint(row) : Bytes());
    }
}

// Keeps empty lines, so positions in the list are line numbers of the memo. An empty memo gives
// one empty string, and ten blank lines are nine line breaks.
QStringList MemoLines(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// Takes the first label found under the panel and returns null when there is none. It suits
// Panel27 and Panel28, whose captions are labels; the board's cells paint their captions
// themselves and are asked through CaptionFont() and CaptionColor().
QLabel* CaptionLabel(QWidget* panel) {
    return panel->findChild<QLabel*>();
}

// The announcer, and how many times it has appeared so far.
struct Announcements : QObject {
    TAnnouncer* announcer;
    int shown = 0;
    // Watches the announcer from outside through an event filter. Qt drops the filter by itself
    // when either object is destroyed, so a local Announcements may go out of scope before the
    // window does.
    explicit Announcements(TAnnouncer* a) : announcer(a) { a->installEventFilter(this); }
    // Counts Show events, so an announcer that changes its text without appearing again is not
    // counted. Returning false lets the event go on to the announcer.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
    // Waits for the next appearance and returns what it said.
    QString Next(int& seen) {
        // Waits for the count to pass the caller's `seen`, so an announcement made before the call
        // is picked up at once and not lost. On a timeout a readable text is returned, which the
        // caller's QCOMPARE then prints next to the sentence it expected.
        if (!QTest::qWaitFor([&] { return shown > seen; }))
            return QStringLiteral("(nothing was announced)");
        // Moves the caller's mark up to the latest appearance, so the next call waits for
        // something new. The text read below is the one the announcer holds at this moment.
        seen = shown;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(announcer);
        // Checks the role as well as the text: the accessible name is what gets spoken, and the
        // Notification role is what marks the widget as an announcement.
        if (!iface || iface->role() != QAccessible::Notification)
            return QStringLiteral("(the announcer is not a notification)");
        return iface->text(QAccessible::Name);
    }
};

// Shared by the window's generator and by the replays in the tests. Both sides have to use this
// one value; a replay with a seed of its own would lay out another board.
constexpr std::uint32_t kBoardSeed = 20240611;

} // namespace

// Each test gets a fresh, shown and active window from init(), and cleanup() deletes whatever
// window_ points at. A test that needs a window built differently deletes the one from init() and
// stores its own in window_, so that cleanup() frees the replacement. The cue recorder outlives
// the windows, so settings made in it must be undone by the test that made them.
class TestMainWindow : public QObject {
    Q_OBJECT

    CueRecorder cues_;
    // Owned by the test object through plain new and delete: MakeWindow creates it and cleanup()
    // or a test that replaces it deletes it. It must not be deleted without being assigned again,
    // since cleanup() deletes it too.
    TTangomasuMain* window_ = nullptr;
    // Not owned. The window from MakeWindow owns the generator, so this pointer is good only as
    // long as that window lives.
    SeededRandom* random_ = nullptr;

    // Builds the window but does not show it, so a caller can still prepare for what happens at
    // show(). The caller takes ownership of the result.
    TTangomasuMain*
    MakeWindow(TTangomasuMain::CueSetUp cueSetUp = TTangomasuMain::CueSetUp::Automatic) {
        // Drops what the previous window's players recorded before the new window opens its own;
        // otherwise the list of opened files would hold ten names and not five.
        cues_.Forget();
        auto random = std::make_unique<SeededRandom>(kBoardSeed);
        // Taken before the unique_ptr is moved into the window, since the move leaves `random`
        // empty.
        random_ = random.get();
        auto* window =
            new TTangomasuMain(cues_.Factory(), std::move(random), {}, nullptr, cueSetUp);
        // WithModals looks up the main window here to give it the keyboard back after a dialog.
        // Without this the answers typed after a game starts could miss the answer box.
        Application().MainForm = window;
        return window;
    }

    QWidget* Client() const { return window_->findChild<QWidget*>("Client"); }
    // The window's own data dialog, made at its first use as the start command makes it.
    TTangomasuData* Dialog() const { return window_->TangomasuData(); }

    // The start command through the toolbar, the dialog answered with OK.
    void StartGame(int words = 25, bool hints = true) {
        // Filled before the start command, so the list is already complete when the dialog opens
        // and OK accepts it. Dialog() returns the same dialog the command shows, which is why the
        // cells are still there.
        FillGrid(Dialog(), words, hints);
        auto script = WithModals({DialogOk()}, [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 1);
        QCOMPARE(window_->Game.GameState, int(Playing));
        // Answer() types into whatever has the focus, so the window has to be active again before
        // the first answer. A failed check here leaves only StartGame, not the test that called
        // it; the test is still reported as failed.
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    QAbstractButton* SpeedButton1() const { return window_->SpeedButton1; }
    void BitBtn3Click() { window_->BitBtn3->click(); }

    // Types into the focused answer box and presses Enter, as a player does.
    void Answer(const Bytes& word) {
        // The focus can come back a moment after a dialog closes or an answer is handled, hence
        // the retrying comparison. Typing goes through fromLatin1, so this helper is for ASCII
        // words; Japanese answers are sent with Commit().
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        if (!word.empty())
            QTest::keyClicks(window_->Edit1, QString::fromLatin1(word.c_str()));
        // Return goes to the focused widget and not straight to Edit1, so the test fails if typing
        // has moved the focus somewhere else. With an empty word this is the whole answer, and it
        // still counts as an attempt.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Answers a cell correctly by reading its word from the game. For k = 13 that is "Tango Masu",
    // which is marked from the start and so counts as a repeat.
    void AnswerCell(int k) { Answer(window_->Game.CellWords[k]); }

    QWidget* Board() const { return Client()->findChild<QWidget*>("Board"); }
    // The controls on screen: the client's, and the cells inside the board.
    QSet<QString> ShownControls() const {
        // Looks at direct children only, so parts inside a control, like the toolbar's buttons in
        // Panel26, are not listed. isVisibleTo() asks whether the control would show when the
        // window does, and takes hidden parents into account: cells of a hidden board are left out
        // even if they are not hidden themselves.
        QSet<QString> shown;
        QList<QWidget*> controls = Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        controls << Board()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls)
            if (control->isVisibleTo(window_))
                shown << control->objectName();
        return shown;
    }

    void VerifyIdleScreen() {
        // Compares the whole set and not just the two expected names, so any control left over
        // from a game makes this fail.
        QCOMPARE(ShownControls(), (QSet<QString>{"Image3", "Panel26"}));
        QVERIFY(window_->SpeedButton1->isVisibleTo(window_));
        QVERIFY(window_->SpeedButton2->isVisibleTo(window_));
        QVERIFY(window_->StatusBar1->isVisibleTo(window_));
        QVERIFY(window_->MainMenu1->isVisibleTo(window_));
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("左のボタンを押すとＴａｎｇｏｍａｓｕが始まります。"_sj));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Tangomasu"));
        // Panel27 is hidden on this screen, but its text is checked all the same: an old attempt
        // count would come back into view with the next game.
        QCOMPARE(window_->Panel27()->Caption(), Bytes());
        VerifyClearedCells();
    }
    void VerifyClearedCells() {
        // Cells are numbered from 1. The free cell alone keeps a caption and the red colour; the
        // other 24 are blank and blue. Holds on the idle screen and right after a start, before
        // any answer.
        for (int k = 1; k <= kCellCount; ++k) {
            TPanel* cell = window_->CellPanels[k];
            QCOMPARE(cell->Caption(), Bytes(k == kFreeCell ? "Tangomasu" : ""));
            QCOMPARE(cell->Color(), k == kFreeCell ? clr::Red : clr::Blue);
        }
    }
    // Describes the screen while answers are being taken, that is in Playing or Reach. It does not
    // fit the bingo screen, where Edit1, BitBtn2 and BitBtn3 are hidden.
    void VerifyGameScreen() {
        const QSet<QString> shown = ShownControls();
        QSet<QString> expected{"Image1",  "Panel26", "Panel27", "Edit1",
                               "BitBtn1", "BitBtn2", "BitBtn3", "Board"};
        for (int k = 1; k <= kCellCount; ++k)
            expected << QStringLiteral("Panel%1").arg(k);
        // The banner follows the game state, so a banner that shows too early fails here just as a
        // missing one does.
        if (window_->Game.GameState == Reach)
            expected << "Panel28";
        // The hint list may be open or closed, and either is accepted. A test that cares which
        // must check Memo1 itself.
        if (window_->Memo1->isVisibleTo(window_))
            expected << "Memo1";
        QCOMPARE(shown, expected);
    }

private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        // Tests close the main window, and with Qt's default the closing of the last window makes
        // the application quit. Event loops of the tests that follow would then end early.
        QApplication::setQuitOnLastWindowClosed(false);
        // The boxes take their title from here; soundFailureAtStartUp expects to read "Tangomasu"
        // on its box.
        Application().Title = "Tangomasu"_sj;
    }
    void init() {
        window_ = MakeWindow();
        window_->show();
        // Key presses and focus checks need an active window, so no test starts before the window
        // has become one.
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    void cleanup() {
        delete window_;
        window_ = nullptr;
        // Cleared so that nothing reaches the deleted window through Application(), where
        // WithModals would look for it.
        Application().MainForm = nullptr;
    }

    // --- Start-up and layout ---

    void idleScreenAfterStartUp() {
        VerifyIdleScreen();
        QCOMPARE(window_->Game.GameState, int(Idle));
        // Ties the two ways of naming a cell together: CellPanels[k] must be the widget called
        // Panel k. The other tests use both and rely on their meaning the same cell.
        for (int k = 1; k <= kCellCount; ++k)
            QCOMPARE(window_->CellPanels[k],
                     window_->findChild<TPanel*>(QStringLiteral("Panel%1").arg(k)));
        QVERIFY(!window_->Panel28()->isVisibleTo(window_));
        QCOMPARE(Raw(window_->Panel28()->Caption()), Raw("リーチだよ。がんばって！"_sj));
        // Five players opened on the five files of the current directory.
        QCOMPARE(cues_.OpenedFiles(),
                 (std::vector<std::string>{"pinpon.wav", "boo.wav", "bingo1.wav", "bingo2.wav",
                                           "bingo3.wav"}));
        // Opening the files must not touch the players in any other way: nothing is played or
        // stopped before the first answer.
        QVERIFY(cues_.Operations().empty());
        // Nothing to answer with: Enter and Esc do nothing on the idle screen.
        QTest::keyClick(window_, Qt::Key_Return);
        QTest::keyClick(window_, Qt::Key_Escape);
        // An Enter that reached the hidden OK button would have counted as an answer, and the
        // count would be 1.
        QCOMPARE(window_->Game.AttemptCount, 0u);
        VerifyIdleScreen();
    }

    // The client area below the menu bar is the 632×434 a 640×480 window has inside the
    // classic frame, whatever frame is drawn around it; the frame stands centred as a whole.
    void clientSizeAndPlace() {
        // Retried, because the size may settle only after the window is shown. The menu bar's
        // height is added since 434 covers just the part below it.
        QTRY_COMPARE(window_->size(), QSize(632, 434 + window_->MainMenu1->height()));
        const QRect screen = window_->screen()->geometry();
        const QSize outer = window_->frameGeometry().size();
        // Uses the geometry with the frame, so the title bar and borders are part of what is
        // centred. On a screen 1024 wide, a frame of 640 starts at (1024 - 640) / 2 = 192. Adding
        // the screen's own top left keeps this right on a second monitor.
        QCOMPARE(window_->frameGeometry().topLeft(),
                 screen.topLeft() + QPoint((screen.width() - outer.width()) / 2,
                                           (screen.height() - outer.height()) / 2));
        // The client area begins under the menu; the status bar is 22 high at the bottom.
        QCOMPARE(Client()->mapTo(window_, QPoint(0, 0)), QPoint(0, window_->MainMenu1->height()));
        QCOMPARE(window_->StatusBar1->geometry(),
                 QRect(0, window_->height() - 22, window_->width(), 22));
        QVERIFY(window_->StatusBar1->isSizeGripEnabled());
        QCOMPARE(window_->findChild<QLabel*>("StatusBar1Panel0")->width(), 400);
    }

    // Places are relative to the client area, even for controls nested in Panel26 or in the board;
    // controlPlaces() converts them before comparing.
    void controlPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Image1") << "Image1" << QRect(0, 32, 630, 377);
        QTest::newRow("Image2") << "Image2" << QRect(90, 355, 357, 50);
        QTest::newRow("Image3") << "Image3" << QRect(80, 40, 481, 361);
        QTest::newRow("Edit1") << "Edit1" << QRect(496, 112, 89, 20);
        for (int k = 1; k <= kCellCount; ++k) {
            // Turns the cell number into its place, five cells to a row. For k = 13 both 12 % 5
            // and 12 / 5 are 2, so the free cell is expected at (208, 180). The columns are 88
            // apart and the cells 84 wide, the rows 56 apart and the cells 52 high, which leaves
            // gaps of 4 both ways.
            const int column = (k - 1) % 5, row = (k - 1) / 5;
            QTest::addRow("Panel%d", k) << QStringLiteral("Panel%1").arg(k)
                                        << QRect(QList<int>{32, 120, 208, 296, 384}[column],
                                                 QList<int>{68, 124, 180, 236, 292}[row], 84, 52);
        }
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(496, 152, 75, 25);
        QTest::newRow("BitBtn2") << "BitBtn2" << QRect(496, 192, 75, 25);
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(496, 232, 75, 25);
        QTest::newRow("Panel26") << "Panel26" << QRect(0, 0, -1, 33); // -1: the client's width
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(8, 4, 25, 25);
        QTest::newRow("SpeedButton2") << "SpeedButton2" << QRect(40, 4, 25, 25);
        QTest::newRow("Panel27") << "Panel27" << QRect(496, 56, 73, 25);
        QTest::newRow("Memo1") << "Memo1" << QRect(496, 272, 89, 129);
        QTest::newRow("Panel28") << "Panel28" << QRect(144, 360, 201, 33);
    }
    void controlPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        if (place.width() == -1)
            place.setWidth(Client()->width());
        // Looked up by name through the whole window, hidden controls included, since most rows
        // name a control the idle screen does not show.
        QWidget* control = window_->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->objectName(), name);
        // Mapped to the client area because some controls have another parent: the cells sit in
        // the board and the speed buttons in Panel26, where their own positions count from a
        // different corner.
        const QPoint at = control->mapTo(Client(), QPoint(0, 0));
        QCOMPARE(QRect(at, control->size()), place);
    }

    void controlLooks() {
        // The window's font is checked by pixel size, which does not change with the screen's
        // resolution as a point size would.
        const QFont windowFont = window_->font();
        QCOMPARE(windowFont.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(windowFont.pixelSize(), 12);
        for (int k = 1; k <= kCellCount; ++k) {
            // The cells draw their captions themselves (cellsReadByTheirNamesAlone).
            const TPanel* panel = window_->CellPanels[k];
            QCOMPARE(panel->CaptionFont().family(), QStringLiteral("ＭＳ Ｐゴシック"));
            QCOMPARE(panel->CaptionFont().pixelSize(), 13);
            QVERIFY(panel->CaptionFont().bold());
            QCOMPARE(panel->CaptionColor(), clr::Black);
            // A raised bevel: highlight at the top left, shadow at the bottom right.
            const QImage cell = window_->CellPanels[k]->grab().toImage();
            // The samples lie beside the corners, not on them: (1, 0) and (0, 1) for the two light
            // edges, and a point 10 pixels along each dark edge, so how the corners are mitred
            // does not matter.
            QCOMPARE(cell.pixelColor(1, 0), QColor(255, 255, 255));
            QCOMPARE(cell.pixelColor(0, 1), QColor(255, 255, 255));
            QCOMPARE(cell.pixelColor(cell.width() - 1, 10), QColor(128, 128, 128));
            QCOMPARE(cell.pixelColor(10, cell.height() - 1), QColor(128, 128, 128));
        }
        QLabel* reach = CaptionLabel(window_->Panel28());
        QCOMPARE(window_->Panel28()->Color(), clr::Red);
        QCOMPARE(reach->font().pixelSize(), 16);
        QCOMPARE(reach->palette().color(QPalette::WindowText), clr::Yellow);
        QCOMPARE(CaptionLabel(window_->Panel27())->font().pixelSize(), 12);

        QPlainTextEdit* memo = window_->Memo1;
        QCOMPARE(memo->palette().color(QPalette::Base), clr::Yellow);
        QCOMPARE(memo->font().pixelSize(), 13);
        QVERIFY(memo->isReadOnly());
        // The blank list still has ten lines, since hiding or emptying it must not change how many
        // lines there are; hintlessWordsListNothing expects the same ten.
        QCOMPARE(MemoLines(memo), QStringList(10, QString()));
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

        QCOMPARE(window_->BitBtn1->text(), QStringLiteral("OK"));
        QCOMPARE(window_->BitBtn2->text(), Sj("ｷｬﾝｾﾙ"));
        QCOMPARE(window_->BitBtn3->text(), Sj("ﾋﾝﾄ"));
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(window_->BitBtn1),
                                        static_cast<QAbstractButton*>(window_->BitBtn2),
                                        static_cast<QAbstractButton*>(window_->BitBtn3),
                                        static_cast<QAbstractButton*>(window_->SpeedButton1),
                                        static_cast<QAbstractButton*>(window_->SpeedButton2)})
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        QCOMPARE(window_->SpeedButton1->toolTip(), Sj("パズルの開始"));
        QCOMPARE(window_->SpeedButton2->toolTip(), Sj("パズルの終了"));
        QVERIFY(!window_->SpeedButton1->autoRaise());
        // Without focus the toolbar buttons stay out of the tab order, and a click on them leaves
        // the keyboard where it is.
        QCOMPARE(window_->SpeedButton1->focusPolicy(), Qt::NoFocus);

        // Accessible names are what a person sees, never the designer's names.
        QVERIFY(window_->BitBtn1->accessibleName().isEmpty() ||
                window_->BitBtn1->accessibleName() == QStringLiteral("OK"));
        QCOMPARE(window_->SpeedButton1->accessibleName(), Sj("パズルの開始"));
    }

    // Checks captions and object names side by side and in order. The captions include the & that
    // sets the access key, so a lost or changed access key fails here as well.
    void menuCaptions() {
        QMenuBar* bar = window_->MainMenu1;
        QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
        const QList<QAction*> top = bar->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), Sj("ﾌｧｲﾙ(&F)"));
        QCOMPARE(top[1]->text(), Sj("ﾍﾙﾌﾟ(&H)"));
        QStringList file, help, fileNames, helpNames;
        for (QAction* a : window_->File1->actions()) {
            // A separator has no text worth comparing, so it is entered as "-"; that way its
            // position between the two commands is checked too.
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
            fileNames << a->objectName();
        }
        for (QAction* a : window_->Help1->actions()) {
            help << a->text();
            helpNames << a->objectName();
        }
        QCOMPARE(file, (QStringList{Sj("パズルの開始(&N)"), "-", Sj("終了(&X)")}));
        QCOMPARE(fileNames, (QStringList{"New1", "N1", "Exit1"}));
        QCOMPARE(help, (QStringList{Sj("目次(&C)"), Sj("ﾄﾋﾟｯｸの検索(&S)..."),
                                    Sj("ﾍﾙﾌﾟの使い方(&H)"), Sj("ﾊﾞｰｼﾞｮﾝ情報(&A)...")}));
        QCOMPARE(helpNames,
                 (QStringList{"Contents1", "SearchforHelpOn1", "HowtoUseHelp1", "About1"}));
        QCOMPARE(window_->File1->objectName(), QStringLiteral("File1"));
        QCOMPARE(window_->Help1->objectName(), QStringLiteral("Help1"));
    }

    // Tests the order by pressing Tab, not by reading the widgets' settings, so hidden controls
    // and focus policies take part in the result.
    void tabOrderDuringAGame() {
        StartGame();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Four presses pass the three buttons and come back to the answer box, which shows that
        // the ring is closed: neither the toolbar, the board nor the hidden memo is a stop.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"Edit1", "BitBtn1", "BitBtn2", "BitBtn3", "Edit1"}));
        // Enter on a focused button presses that button, as on the classic desktop.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->BitBtn3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window_->Memo1->isVisibleTo(window_));
        // BitBtn1 is the default button and would take Enter from the answer box. A count of 0
        // shows that here Enter went to the focused hint button.
        QCOMPARE(window_->Game.AttemptCount, 0u);
    }

    // Works through three sizes: larger than the design, too narrow for one of the two screens,
    // and too small both ways. Sizes are read with retries because the layout may follow a little
    // later.
    void resizing() {
        // Larger: the toolbar and the status bar follow the width; nothing else moves.
        window_->resize(800, 600);
        QTRY_COMPARE(window_->Panel26()->width(), 800);
        QCOMPARE(window_->StatusBar1->geometry(), QRect(0, 600 - 22, 800, 22));
        QCOMPARE(window_->Image3->geometry(), QRect(80, 40, 481, 361));
        auto* area = window_->findChild<QScrollArea*>("ClientArea");
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());

        // Narrower than the board screen's background but wider than the title picture: the
        // idle screen needs no scroll bar, the game screen does.
        window_->resize(600, 500);
        QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
        // Image3 ends at 80 + 481 = 561 and fits into 600; Image1, shown once a game starts, is
        // 630 wide and does not. The scroll bar therefore has to appear with the game, without a
        // resize.
        StartGame();
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible());

        window_->resize(300, 200);
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so a bar that ends with a window
        // 200 high gives 199. The bar stays put while the area above it scrolls.
        QCOMPARE(window_->StatusBar1->geometry().bottom(), 199);
        // In a small window the controls keep their places and are scrolled to; they are not moved
        // or squeezed.
        QCOMPARE(window_->Edit1->geometry(), QRect(496, 112, 89, 20));
    }

    // A screen reader's flat review reads what a cell offers in place of its name when the
    // cell holds a text of its own (a label): each cell offers only its name, which says its
    // place and what it shows, the free centre too.
    void cellsReadByTheirNamesAlone() {
        StartGame();
        // One revealed cell is needed so that the loop meets all three forms of the name: the free
        // centre, a hidden cell and a cell that shows its word.
        AnswerCell(1);
        for (int k = 1; k <= kCellCount; ++k) {
            QAccessibleInterface* cell =
                QAccessible::queryAccessibleInterface(window_->CellPanels[k]);
            QVERIFY(cell);
            // Builds the place from the number, rows and columns counted from 1. For k = 8, 7 / 5
            // + 1 is 2 and 7 % 5 + 1 is 3: row 2, column 3.
            const QString place = QStringLiteral("%1").arg((k - 1) / 5 + 1) + Sj("行目 ") +
                                  QStringLiteral("%1").arg((k - 1) % 5 + 1) + Sj("列目 ");
            const QString shown = Q(window_->CellPanels[k]->Caption());
            QCOMPARE(cell->text(QAccessible::Name),
                     place + (k == kFreeCell    ? Sj("フリー Tangomasu")
                              : shown.isEmpty() ? Sj("まだ隠れています")
                                                : shown));
            // A cell with a text interface would offer its text a second way, next to its name.
            // The children are checked below for the same reason.
            QVERIFY(!cell->textInterface());
            for (int i = 0; i < cell->childCount(); ++i) {
                QAccessibleInterface* child = cell->child(i);
                QVERIFY2(child->text(QAccessible::Name).isEmpty() && !child->textInterface(),
                         qPrintable(QStringLiteral("cell %1 holds the text \"%2\"")
                                        .arg(k)
                                        .arg(child->text(QAccessible::Name))));
            }
        }
    }

    // --- Quit ---

    void quitBox_data() {
        QTest::addColumn<int>("how"); // 0 Enter, 1 Esc, 2 close box, 3 いいえ
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<bool>("closes");
        // Enter on an untouched box takes the default button, which is Yes, so those are the rows
        // that close the window. Esc and the close box must count as No.
        QTest::newRow("Enter, toolbar") << 0 << false << true;
        QTest::newRow("Enter, menu") << 0 << true << true;
        QTest::newRow("Esc") << 1 << false << false;
        QTest::newRow("close box") << 2 << false << false;
        QTest::newRow("いいえ, menu") << 3 << true << false;
    }
    void quitBox() {
        QFETCH(int, how);
        QFETCH(bool, viaMenu);
        QFETCH(bool, closes);
        StartGame();
        AnswerCell(1);
        // A copy of the marks as they are after one answer, to compare with once the box has been
        // declined.
        const auto marks = window_->Game.CellMarks;
        // Removes the cues of that answer, so anything recorded later was caused by quitting.
        cues_.log.clear();

        const ModalStep answer = how == 0   ? PressKey(ModalStep::Box, Qt::Key_Return)
                                 : how == 1 ? PressKey(ModalStep::Box, Qt::Key_Escape)
                                 : how == 2 ? CloseBox(ModalStep::Box)
                                            : PressButton(ModalStep::Box, "No");
        auto script = WithModals({answer}, [&] {
            // Both ways to quit have to lead to the same box; the rows share them out between the
            // answers.
            if (viaMenu)
                window_->Exit1->trigger();
            else
                window_->SpeedButton2->click();
        });
        CHECK_SCRIPT(script, 1);
        const SeenBox& box = script->seen[0];
        QCOMPARE(box.title, Sj("確認"));
        QCOMPARE(box.text, Sj("Tangomasuを終了しますか"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, (QStringList{Sj("はい(&Y)"), Sj("いいえ(&N)")}));
        QCOMPARE(box.defaultButton, Sj("はい(&Y)"));

        QCOMPARE(window_->isVisible(), !closes);
        // A declined box must leave the game playable, so the screen is compared as a whole along
        // with the marks and the count. None of this applies once the window has closed.
        if (!closes) {
            QCOMPARE(window_->Game.GameState, int(Playing));
            QCOMPARE(window_->Game.AttemptCount, 1u);
            QVERIFY(window_->Game.CellMarks == marks);
            QVERIFY(cues_.Operations().empty());
            VerifyGameScreen();
        }
    }

    void closeBoxEndsAtOnce() {
        StartGame();
        bool asked = false;
        // Guards against a question box: were close() to open one, its event loop would run this
        // timer, which notes the box and closes it. The test then fails at `asked` instead of
        // waiting for an answer.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                modal->close();
            }
        });
        // QWidget::close() returns false when the window refuses to close, so this also covers a
        // close event that was ignored.
        QVERIFY(window_->close());
        QVERIFY(!asked);
        QVERIFY(!window_->isVisible());
    }

    // --- Starting and abandoning ---

    void startOpensTheDialogAndLaysOutABoard_data() {
        QTest::addColumn<int>("words");
        // The board has 24 cells to fill besides the free one. Both rows supply more words than
        // that, so the drawing has to leave some out: one with 25, sixteen with 40.
        QTest::newRow("25 words") << 25;
        QTest::newRow("40 words") << 40;
    }
    void startOpensTheDialogAndLaysOutABoard() {
        QFETCH(int, words);
        FillGrid(Dialog(), words);
        // Filled in while the dialog is open and checked after it has closed. A QVERIFY inside the
        // callback would leave only the callback, and the dialog would then stay open.
        bool modal = false, backgroundShown = false, titleHidden = false, statusEmpty = false;
        auto script = WithModals({DialogOk([&] {
                                     modal = Dialog()->isModal() &&
                                             QApplication::activeModalWidget() == Dialog();
                                     backgroundShown = window_->Image1->isVisibleTo(window_);
                                     titleHidden = !window_->Image3->isVisibleTo(window_);
                                     statusEmpty = window_->StatusBar1->PanelText(0).empty();
                                 })},
                                 [this] { window_->New1->trigger(); });
        CHECK_SCRIPT(script, 1);
        QVERIFY(modal);
        QVERIFY(backgroundShown);
        QVERIFY(titleHidden);
        QVERIFY(statusEmpty);
        QVERIFY(QTest::qWaitForWindowActive(window_));

        QCOMPARE(window_->windowTitle(), QStringLiteral("Tangomasu-NewFile1.tmd"));
        QCOMPARE(window_->Game.GameState, int(Playing));
        QCOMPARE(window_->Game.AttemptCount, 0u);
        // One seeding for one start. A second would put the generator back to its beginning and
        // repeat draws already used.
        QCOMPARE(random_->randomizes, 1);
        VerifyGameScreen();
        VerifyClearedCells();
        QCOMPARE(window_->Panel27()->Caption(), Bytes());
        QVERIFY(window_->StatusBar1->PanelText(0).empty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));

        // The board is the one the seed gives: 25 distinct rows, the free centre.
        RandomGenerator replay;
        // Replays the window's start: same seed, same word table, same count, passed through the
        // same rules. The comparison holds only while the window draws nothing before laying out
        // the board.
        replay.Seed(kBoardSeed);
        GameRules expected;
        expected.NewGame(Dialog()->WordTable, words, replay);
        std::set<Bytes> placed;
        for (int k = 1; k <= kCellCount; ++k) {
            QCOMPARE(window_->Game.CellWords[k], expected.CellWords[k]);
            QCOMPARE(window_->Game.CellHints[k], expected.CellHints[k]);
            QCOMPARE(int(window_->Game.CellMarks[k]), k == kFreeCell ? 1 : 0);
            placed.insert(window_->Game.CellWords[k]);
        }
        // A set drops duplicates, so 25 entries mean 24 different words and the free cell's own
        // text.
        QCOMPARE(int(placed.size()), kCellCount);
        QCOMPARE(window_->Game.CellWords[kFreeCell], Bytes("Tango Masu"));
        QVERIFY(window_->Game.CellHints[kFreeCell].empty());
        for (int k = 1; k <= kCellCount; ++k)
            if (k != kFreeCell)
                QVERIFY(window_->Game.CellWords[k].rfind("w", 0) == 0);
    }

    void cancelledDialogShowsTheIdleScreen() {
        FillGrid(Dialog(), 25);
        auto script = WithModals({PressKey(ModalStep::DataDialog, Qt::Key_Escape)},
                                 [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 1);
        VerifyIdleScreen();
        QCOMPARE(window_->Game.GameState, int(Idle));
        // No seeding at all, so the cancelled dialog did not even begin to set up a game.
        QCOMPARE(random_->randomizes, 0);
    }

    void abandonThenCancelKeepsTheStateAndAsksAgain() {
        StartGame();
        for (int k : {3, 8, 18})
            AnswerCell(k); // a reach
        QCOMPARE(window_->Game.GameState, int(Reach));
        // Opens the hint list, so the memo is on screen and the check that the abandon hides it
        // means something.
        BitBtn3Click();

        // Holds what the window looked like behind the data dialog. The two flags start as true
        // and are narrowed with &=, so a single control that is still visible turns them false for
        // good.
        struct Snapshot {
            QString caption;
            bool cellsHidden = true, controlsHidden = true, background = false;
            Bytes status, attempts;
        } during;
        auto script =
            WithModals({BoxYes(), DialogCancel([&] {
                            during.caption = window_->windowTitle();
                            for (int k = 1; k <= kCellCount; ++k)
                                during.cellsHidden &= !window_->CellPanels[k]->isVisibleTo(window_);
                            for (QWidget* w : std::initializer_list<QWidget*>{
                                     window_->Edit1, window_->BitBtn1, window_->BitBtn2,
                                     window_->BitBtn3, window_->Image2, window_->Memo1,
                                     window_->Panel28(), window_->Panel27(), window_->Image3})
                                during.controlsHidden &= !w->isVisibleTo(window_);
                            during.background = window_->Image1->isVisibleTo(window_);
                            during.status = window_->StatusBar1->PanelText(0);
                            during.attempts = window_->Panel27()->Caption();
                        })},
                       [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 2);
        QCOMPARE(script->seen[0].title, Sj("確認"));
        QCOMPARE(script->seen[0].text, Sj("このTangomasuを中止して新しいデータをセットしますか"));
        QCOMPARE(script->seen[0].defaultButton, Sj("はい(&Y)"));
        QCOMPARE(during.caption, QStringLiteral("Tangomasu"));
        QVERIFY(during.cellsHidden);
        QVERIFY(during.controlsHidden);
        QVERIFY(during.background);
        QCOMPARE(during.status, Bytes());
        QCOMPARE(during.attempts, Bytes());

        // Screen and game differ on purpose here: the window shows the idle screen while Game
        // still holds the abandoned game, which is why the next start has to ask again.
        VerifyIdleScreen();
        QCOMPARE(window_->Game.GameState, int(Reach)); // kept through the abandon

        // Asked again, since a game is still on record; いいえ changes nothing.
        auto again =
            WithModals({PressButton(ModalStep::Box, "No")}, [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(again, 1);
        QCOMPARE(again->seen[0].text, Sj("このTangomasuを中止して新しいデータをセットしますか"));
        VerifyIdleScreen();

        // はい and OK: a fresh game, no banner, no attempts.
        auto fresh = WithModals({BoxYes(), DialogOk()}, [this] { SpeedButton1()->click(); });
        // Two windows in this order, the question and then the dialog. The fresh game must start
        // from Playing with a count of 0 although a Reach was on record.
        CHECK_SCRIPT(fresh, 2);
        QCOMPARE(window_->Game.GameState, int(Playing));
        QCOMPARE(window_->Game.AttemptCount, 0u);
        VerifyGameScreen();
        VerifyClearedCells();
    }

    void abandonDeclinedChangesNothing_data() {
        QTest::addColumn<int>("how"); // 1 Esc, 2 close box, 3 いいえ
        QTest::newRow("いいえ") << 3;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void abandonDeclinedChangesNothing() {
        QFETCH(int, how);
        StartGame();
        // One hit and one miss, so there is a red cell, a status text and a count of 2 that a
        // declined abandon could damage.
        AnswerCell(7);
        Answer("nothing");
        const QString caption = window_->windowTitle();
        const Bytes status = window_->StatusBar1->PanelText(0);
        // Copies of the marks and the words: a board laid out again could keep the marks and still
        // change the words, so both are compared.
        const auto marks = window_->Game.CellMarks;
        const auto words = window_->Game.CellWords;
        cues_.log.clear();
        const ModalStep answer = how == 1   ? PressKey(ModalStep::Box, Qt::Key_Escape)
                                 : how == 2 ? CloseBox(ModalStep::Box)
                                            : PressButton(ModalStep::Box, "No");
        auto script = WithModals({answer}, [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 1);
        QCOMPARE(window_->windowTitle(), caption);
        QCOMPARE(window_->StatusBar1->PanelText(0), status);
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("2回目"_sj));
        QVERIFY(window_->Game.CellMarks == marks);
        QVERIFY(window_->Game.CellWords == words);
        QCOMPARE(window_->CellPanels[7]->Color(), clr::Red);
        QCOMPARE(window_->Game.GameState, int(Playing));
        // Still the one seeding of StartGame(); declining must not get as far as the generator.
        QCOMPARE(random_->randomizes, 1);
        QVERIFY(cues_.Operations().empty());
        VerifyGameScreen();
    }

    // --- A whole game ---

    void wholeGameWithTheKeyboard() {
        StartGame();
        cues_.log.clear();
        // Each entry is a player's number, counted from 1 in the order the files are opened, and a
        // letter for the operation. For a hit the four other players get an S and then player 1 an
        // R and a P; for a miss the same goes to player 2. TakeOperations() is read after each
        // step so that one answer's cues are compared at a time.
        const QString hitCues = "2S 3S 4S 5S 1R 1P";
        const QString booCues = "1S 3S 4S 5S 2R 2P";

        Answer("zzz");
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("   残念でした。 \"zzz\"はないよ。"_sj));
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("1回目"_sj));
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), booCues);
        QVERIFY(window_->Edit1->text().isEmpty());

        // Kept apart because the same word is used again for the repeat and for the text of the
        // status line.
        const Bytes word3 = window_->Game.CellWords[3];
        AnswerCell(3);
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)), Raw("ピンポーン。正解です。"_sj));
        QCOMPARE(window_->CellPanels[3]->Caption(), word3);
        QCOMPARE(window_->CellPanels[3]->Color(), clr::Red);
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), hitCues);
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("2回目"_sj));

        AnswerCell(3);
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("残念でした。 \""_sj + word3 + "\"は２度目だよ。"_sj));
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), booCues);
        QCOMPARE(window_->CellPanels[3]->Caption(), word3);

        // The free cell is marked from the start, so its word counts as a repeat, the fourth
        // attempt. Its panel must go on showing "Tangomasu" and not the word "Tango Masu" that was
        // typed.
        Answer("Tango Masu");
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("残念でした。 \"Tango Masu\"は２度目だよ。"_sj));
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), booCues);
        QCOMPARE(window_->Panel13()->Caption(), Bytes("Tangomasu"));

        // Esc clears the answer box: no attempt, no sound.
        QTest::keyClicks(window_->Edit1, QStringLiteral("half"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(window_->Edit1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("4回目"_sj));
        QVERIFY(cues_.Operations().empty());

        // An empty answer is judged like any other: it is a miss, costs an attempt (the fifth) and
        // is quoted as an empty pair of marks.
        Answer("");
        QCOMPARE(window_->StatusBar1->PanelText(0),
                 Bytes("   ") + "残念でした。 \"\"はないよ。"_sj);
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("5回目"_sj));
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), booCues);

        // Column 3 is cells 3, 8, 13, 18 and 23. With the free 13 this makes three marked cells,
        // one short of a reach, so the banner has to stay away.
        AnswerCell(8);
        QVERIFY(!window_->Panel28()->isVisibleTo(window_));
        AnswerCell(18); // column 3 holds four
        QCOMPARE(window_->Game.GameState, int(Reach));
        QVERIFY(window_->Panel28()->isVisibleTo(window_));
        // Neither a miss nor a hit outside the line may take the banner down; these are attempts 8
        // and 9.
        Answer("miss");
        QVERIFY(window_->Panel28()->isVisibleTo(window_));
        AnswerCell(1);
        QVERIFY(window_->Panel28()->isVisibleTo(window_));
        VerifyGameScreen();
        cues_.log.clear();

        // The tenth attempt: five up to the empty answer, then cells 8 and 18, the miss, cell 1
        // and this one. It picks the tune of player 3, and the same 10 appears in the status line
        // and in Panel27.
        AnswerCell(23); // the fifth of column 3
        QCOMPARE(window_->Game.GameState, int(Bingo));
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("10回目でビンゴです。おめでとう。"_sj));
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("10回目"_sj));
        QVERIFY(window_->Image2->isVisibleTo(window_));
        QVERIFY(window_->BitBtn1->isVisibleTo(window_));
        for (QWidget* w : std::initializer_list<QWidget*>{window_->Edit1, window_->BitBtn2,
                                                          window_->BitBtn3, window_->Panel28()})
            QVERIFY2(!w->isVisibleTo(window_), qPrintable(w->objectName()));
        QCOMPARE(window_->CellPanels[23]->Color(), clr::Red);
        // The chime starts, then the bingo tune cuts it off.
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), hitCues + " 1S 2S 4S 5S 3R 3P");

        // Esc does nothing now; Enter returns to the idle screen, uncounted and silent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(window_->Game.GameState, int(Bingo));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window_->Game.GameState, int(Idle));
        // The count of the finished game is still 10 although the idle screen shows none. Had
        // Enter been taken as an answer, it would be 11.
        QCOMPARE(window_->Game.AttemptCount, 10u);
        QVERIFY(cues_.Operations().empty());
        VerifyIdleScreen();
        for (int k = 1; k <= kCellCount; ++k)
            QVERIFY(!window_->CellPanels[k]->isVisibleTo(window_));

        // A new game after a finished one asks nothing.
        FillGrid(Dialog(), 30);
        // The script holds just the data dialog. If the window asked first, that box would be
        // recorded as a problem and CHECK_SCRIPT would fail.
        auto script = WithModals({DialogOk()}, [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 1);
        QCOMPARE(window_->Game.GameState, int(Playing));
        VerifyGameScreen();
        VerifyClearedCells();
    }

    void bingoTuneByCount_data() {
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("tune"); // the player that plays it
        // The bingo comes after the misses plus four hits, so these rows finish at 4, 10, 11, 17,
        // 18, 255, 260 and 267 attempts: up to 10 is player 3, 11 to 17 player 4, and from 18 on
        // player 5. The last two rows watch for a count that wraps at 256: 260 would turn into 4
        // and choose player 3, 267 into 11 and choose player 4.
        for (auto [misses, tune] : std::initializer_list<std::pair<int, int>>{
                 {0, 3}, {6, 3}, {7, 4}, {13, 4}, {14, 5}, {251, 5}, {256, 5}, {263, 5}})
            QTest::addRow("bingo at %d", misses + 4) << misses << tune;
    }
    void bingoTuneByCount() {
        QFETCH(int, misses);
        QFETCH(int, tune);
        StartGame();
        // Each click submits the empty answer box, which is a miss and adds one attempt.
        for (int i = 0; i < misses; ++i)
            window_->BitBtn1->click();
        // Cells 11, 12, 14 and then 15 complete the middle row with the free 13. The words are put
        // in with setText() and submitted by a click, without key presses or waits for the focus.
        for (int k : {11, 12, 14}) {
            window_->Edit1->setText(toQString(window_->Game.CellWords[k]));
            window_->BitBtn1->click();
        }
        cues_.log.clear();
        window_->Edit1->setText(toQString(window_->Game.CellWords[15]));
        window_->BitBtn1->click();
        QCOMPARE(window_->Game.GameState, int(Bingo));
        // Collects the tune players that have to be stopped, all but the one that plays. For tune
        // 4 this gives "3S 5S", and the expected bingo part reads "1S 2S 3S 5S 4R 4P".
        QStringList stops;
        for (int p = 3; p <= 5; ++p)
            if (p != tune)
                stops << QStringLiteral("%1S").arg(p);
        QCOMPARE(
            QString::fromStdString(cues_.TakeOperations()),
            QStringLiteral("2S 3S 4S 5S 1R 1P 1S 2S %1 %2R %2P").arg(stops.join(' ')).arg(tune));
        const Bytes count = std::to_string(misses + 4);
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw(count + "回目でビンゴです。おめでとう。"_sj));
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw(count + "回目"_sj));
    }

    void startOnTheBingoScreenAsks() {
        StartGame();
        // Cells 1, 7, 19 and 25 with the free 13 form a diagonal.
        for (int k : {1, 7, 19, 25}) {
            window_->Edit1->setText(toQString(window_->Game.CellWords[k]));
            window_->BitBtn1->click();
        }
        // The state is still Bingo and not Idle, because Enter has not been pressed on the
        // finished game. That is what makes the start command ask, unlike at the end of
        // wholeGameWithTheKeyboard().
        QCOMPARE(window_->Game.GameState, int(Bingo));
        bool bannerGone = false;
        auto script = WithModals({BoxYes(), DialogOk([&] {
                                      // Looked at while the data dialog is open, since the banner
                                      // and its text have to go as soon as the abandon is
                                      // confirmed and not just when the new board appears.
                                      bannerGone = !window_->Image2->isVisibleTo(window_) &&
                                                   window_->StatusBar1->PanelText(0).empty();
                                  })},
                                 [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 2);
        QCOMPARE(script->seen[0].text, Sj("このTangomasuを中止して新しいデータをセットしますか"));
        QVERIFY(bannerGone);
        QCOMPARE(window_->Game.GameState, int(Playing));
        VerifyGameScreen();
        VerifyClearedCells();
        QVERIFY(!window_->Image2->isVisibleTo(window_));
    }

    // --- Keys on the idle screen and in the memo ---

    // After the reset that follows a bingo, and after an abandon whose dialog was cancelled,
    // the keys a player presses on the idle screen reach nothing that is hidden; the window
    // keeps the keyboard for its menu and toolbar.
    void noKeyReachesAHiddenControl_data() {
        QTest::addColumn<int>(
            "how"); // 0 bingo then Enter, 1 abandon, 2 abandon from the hint button
        QTest::newRow("after a bingo") << 0;
        QTest::newRow("after an abandon") << 1;
        QTest::newRow("after an abandon, the hint button focused") << 2;
    }
    void noKeyReachesAHiddenControl() {
        QFETCH(int, how);
        StartGame();
        AnswerCell(1);
        // Adds a miss, so the attempt count and the texts have something an unwanted key could
        // change.
        Answer("miss");
        if (how == 0) {
            // Completes the diagonal 1, 7, 13, 19, 25; cell 1 has been answered above.
            for (int k : {7, 19, 25})
                AnswerCell(k);
            QCOMPARE(window_->Game.GameState, int(Bingo));
            QTest::keyClick(window_->windowHandle(), Qt::Key_Return); // back to the idle screen
        } else {
            if (how == 2) {
                // Three Tabs lead from the answer box past OK and Cancel to the hint button, which
                // then has the focus at the moment it gets hidden.
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->BitBtn3));
            }
            auto script =
                WithModals({BoxYes(), DialogCancel()}, [this] { SpeedButton1()->click(); });
            CHECK_SCRIPT(script, 2);
        }
        VerifyIdleScreen();
        // Taken from the window, not written as a constant: after a bingo the state is Idle, after
        // a cancelled abandon it is still Playing.
        const int state = window_->Game.GameState;
        const unsigned attempts = window_->Game.AttemptCount;
        cues_.log.clear();

        const std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_Return, Qt::NoModifier},
            {Qt::Key_Enter, Qt::KeypadModifier},
            {Qt::Key_Space, Qt::NoModifier},
            {Qt::Key_Escape, Qt::NoModifier}};
        // A second round, because a key of the first may move the focus without any other effect;
        // the next key would then land on the wrong control.
        for (int round = 0; round < 2; ++round) {
            for (auto [key, modifiers] : keys) {
                // Sent to the window's handle and not to a chosen widget, so Qt delivers it
                // wherever the focus really is. Sending it to a widget by name would hide the very
                // mistake this test looks for.
                QTest::keyClick(window_->windowHandle(), key, modifiers);
                QWidget* focus = QApplication::focusWidget();
                // Having no focused widget is fine here; what must not happen is a focused widget
                // that cannot be seen.
                QVERIFY2(!focus || focus->isVisible(),
                         qPrintable(focus ? focus->objectName() : QString()));
                QCOMPARE(window_->Game.AttemptCount, attempts);
                QCOMPARE(window_->Game.GameState, state);
                QVERIFY(cues_.Operations().empty());
                QVERIFY(!window_->Memo1->isVisibleTo(window_));
                QVERIFY(window_->Edit1->text().isEmpty());
                VerifyIdleScreen();
            }
        }

        // The window still has the keyboard: Alt+F opens the file menu.
        QTest::keyClick(window_->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(window_->File1->isVisible());
        QTest::keyClick(window_->File1, Qt::Key_Escape);
        QTRY_VERIFY(!window_->File1->isVisible());
        // And the toolbar starts a game.
        auto script = WithModals(how == 0 ? std::vector<ModalStep>{DialogOk()}
                                          : std::vector<ModalStep>{BoxYes(), DialogOk()},
                                 [this] { SpeedButton1()->click(); });
        // After a bingo and Enter no game is on record, so the dialog comes alone. After an
        // abandon the old game is still there and the question comes first.
        CHECK_SCRIPT(script, how == 0 ? 1 : 2);
        QCOMPARE(window_->Game.GameState, int(Playing));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
    }

    // A click into the hint memo gives it the focus; Enter and Esc then do nothing: no
    // attempt, and the answer box keeps what it holds.
    void enterAndEscInTheHintMemoDoNothing() {
        StartGame(30);
        AnswerCell(2);
        BitBtn3Click();
        const QStringList hints = MemoLines(window_->Memo1);
        // An unfinished answer, so that Enter and Esc each have something they could wrongly
        // submit or clear.
        QTest::keyClicks(window_->Edit1, QStringLiteral("half"));
        // The click goes to the viewport because that is the widget inside a QPlainTextEdit that
        // receives the mouse.
        QTest::mouseClick(window_->Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Memo1));
        cues_.log.clear();
        for (auto [key, modifiers] :
             std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Enter, Qt::KeypadModifier},
                 {Qt::Key_Escape, Qt::NoModifier}}) {
            QTest::keyClick(window_->windowHandle(), key, modifiers);
            // Still the single attempt of AnswerCell(2).
            QCOMPARE(window_->Game.AttemptCount, 1u);
            QCOMPARE(window_->Edit1->text(), QStringLiteral("half"));
            QVERIFY(cues_.Operations().empty());
            QVERIFY(window_->Memo1->isVisibleTo(window_));
            QCOMPARE(MemoLines(window_->Memo1), hints);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Memo1));
        }
        // Back in the answer box, Enter answers again.
        QTest::mouseClick(window_->Edit1, Qt::LeftButton);
        // Submits the "half" that has been waiting in the box; the count going from 1 to 2 shows
        // that the keys were not switched off for good.
        QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
        QCOMPARE(window_->Game.AttemptCount, 2u);
    }

    // The OK button keeps the default button's look through clicks, Tab and whole games.
    void answerButtonStaysTheDefault() {
        StartGame();
        QVERIFY(window_->BitBtn1->isDefault());
        // The reference picture is taken with the focus in the answer box. Later pictures are
        // comparable only under the same condition, which is why the focus is checked before
        // stillTheDefault() is called.
        const QImage look = window_->BitBtn1->grab().toImage();
        // Compares the flag and the drawn picture, since a button can keep the flag and yet be
        // painted plain. A failure in here leaves only the lambda; `when` in the message tells
        // which step it was.
        auto stillTheDefault = [&](const char* when) {
            QVERIFY2(window_->BitBtn1->isDefault(), when);
            QVERIFY2(window_->BitBtn1->grab().toImage() == look, when);
        };

        QTest::mouseClick(window_->BitBtn1, Qt::LeftButton); // an answer by the mouse
        QCOMPARE(window_->Game.AttemptCount, 1u);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        stillTheDefault("after a click");

        for (int i = 0; i < 4; ++i) // round the tab order, back to the answer box
            QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        stillTheDefault("after Tab");

        // The middle row with the free 13, so the button goes through the bingo screen, where it
        // stays while the others are hidden.
        for (int k : {11, 12, 14, 15})
            AnswerCell(k);
        QCOMPARE(window_->Game.GameState, int(Bingo));
        QVERIFY(window_->BitBtn1->isDefault());
        QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
        // Starts without a question, because the Enter above has ended the finished game.
        StartGame();
        stillTheDefault("in the next game");
    }

    // --- Hints ---

    void hintList() {
        StartGame(30);
        AnswerCell(2);
        AnswerCell(24);
        // Asking for hints is free: the attempt text has to read the same after the list is
        // opened.
        const QString attempts = toQString(window_->Panel27()->Caption());
        cues_.log.clear();

        BitBtn3Click();
        QVERIFY(window_->Memo1->isVisibleTo(window_));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        QCOMPARE(toQString(window_->Panel27()->Caption()), attempts);
        QCOMPARE(window_->Game.AttemptCount, 2u);
        QVERIFY(cues_.Operations().empty());

        // The hints that may be listed are those of cells not yet marked. The free cell drops out
        // by itself, as its mark is set from the start.
        std::set<QString> hiddenHints;
        for (int k = 1; k <= kCellCount; ++k)
            if (window_->Game.CellMarks[k] == 0)
                hiddenHints.insert(toQString(window_->Game.CellHints[k]));
        QStringList lines = MemoLines(window_->Memo1);
        // Nine hints and a blank tenth line. The range ending at end() - 1 below leaves that blank
        // line out, so nine distinct entries mean that no hint is listed twice.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[9], QString());
        for (int line = 0; line < 9; ++line)
            QVERIFY2(hiddenHints.count(lines[line]), qPrintable(lines[line]));
        QCOMPARE(QSet<QString>(lines.begin(), lines.end() - 1).size(), 9);

        // The walk follows the generator as the game left it.
        RandomGenerator replay;
        // The order matters. NewGame() uses up the same draws as the window's start, then the
        // marks are copied over, since a new game sets its own, and finally Hints() goes on with
        // the same generator. Seeding again before Hints() would give a different list.
        replay.Seed(kBoardSeed);
        GameRules expected;
        expected.NewGame(Dialog()->WordTable, 30, replay);
        expected.CellMarks = window_->Game.CellMarks;
        const auto walk = expected.Hints(replay);
        // `walk` counts its lines from 1, as the game's arrays do, and `lines` from 0.
        for (int line = 1; line <= kHintLines; ++line)
            QCOMPARE(lines[line - 1], toQString(walk[line]));

        // Esc clears the answer and leaves the list; the next answer hides it.
        QTest::keyClicks(window_->Edit1, QStringLiteral("abc"));
        QTest::keyClick(window_->Edit1, Qt::Key_Escape);
        QVERIFY(window_->Edit1->text().isEmpty());
        QVERIFY(window_->Memo1->isVisibleTo(window_));
        // An attempt closes the list whether it hits or not; a miss is enough here.
        Answer("miss");
        QVERIFY(!window_->Memo1->isVisibleTo(window_));
    }

    void hintListForgetsRevealedCells() {
        StartGame(25);
        BitBtn3Click();
        const QStringList before = MemoLines(window_->Memo1);
        QCOMPARE(QSet<QString>(before.begin(), before.end() - 1).size(), 9);
        // Reveal all but three cells with hints.
        std::vector<int> hidden;
        for (int k = 1; k <= kCellCount; ++k)
            if (k != kFreeCell)
                hidden.push_back(k);
        // `hidden` holds the 24 cells around the free one. The first three, cells 1 to 3, stay
        // hidden and the rest, from cell 4 on, are marked.
        for (std::size_t i = 3; i < hidden.size(); ++i) {
            window_->Game.CellMarks[hidden[i]] = 1; // as if answered, without a bingo screen
        }
        BitBtn3Click();
        const QStringList after = MemoLines(window_->Memo1);
        QCOMPARE(after.size(), 10);
        std::set<QString> left;
        // The only hints that may still be listed, now that the other cells count as revealed.
        for (std::size_t i = 0; i < 3; ++i)
            left.insert(toQString(window_->Game.CellHints[hidden[i]]));
        int listed = 0;
        for (int line = 0; line < 10; ++line) {
            if (after[line].isEmpty())
                continue;
            ++listed;
            // A listed hint must stand in one of the first three lines and belong to a cell that
            // is still hidden, so neither a gap further down nor a line of the first list is
            // accepted.
            QVERIFY2(line < 3 && left.count(after[line]), qPrintable(after[line]));
        }
        // The list need not name all three remaining hints: two are accepted as well.
        QVERIFY(listed == 2 || listed == 3);
        // The second list is shorter than the first, so the lines it does not reach have to be
        // blanked, not left with their old text.
        for (int line = listed; line < 10; ++line)
            QCOMPARE(after[line], QString());
    }

    void hintlessWordsListNothing() {
        StartGame(25, true);
        BitBtn3Click();
        // Makes sure that the first list has text in it; otherwise the blank list at the end would
        // prove nothing.
        QVERIFY(!MemoLines(window_->Memo1)[0].isEmpty());
        // A new game whose words have no hints: the list is empty, not the old one.
        auto script = WithModals({BoxYes(), DialogOk([this] { FillGrid(Dialog(), 25, false); })},
                                 [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 2);
        // The new game has to close the list left open by the old one before the hint button is
        // pressed again.
        QVERIFY(!window_->Memo1->isVisibleTo(window_));
        BitBtn3Click();
        QVERIFY(window_->Memo1->isVisibleTo(window_));
        QCOMPARE(MemoLines(window_->Memo1), QStringList(10, QString()));
    }

    // --- The answer box ---

    void answerBoxLimit_data() {
        QTest::addColumn<QStringList>("typed"); // "k:<latin>" key clicks, "c:<text>" commits
        QTest::addColumn<QByteArray>("bytes");
        // Fourteen letters are typed and the last two are refused, one key at a time.
        QTest::newRow("12 half-width")
            << QStringList{"k:abcdefghijklmn"} << QByteArray("abcdefghijkl");
        QTest::newRow("half-width katakana are single bytes")
            << QStringList{"c:ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ"} << Raw("ｱｲｳｴｵｶｷｸｹｺｻｼ"_sj);
        QTest::newRow("6 full-width, one at a time")
            << QStringList{"c:あ", "c:い", "c:う", "c:え", "c:お", "c:か"}
            << Raw("あいうえおか"_sj);
        QTest::newRow("a 7th full-width refused")
            << QStringList{"c:あいうえおか", "c:き"} << Raw("あいうえおか"_sj);
        // Seven double-byte characters are 14 bytes. The commit is not refused as a whole: the six
        // characters that fit are kept.
        QTest::newRow("7 full-width in one commit")
            << QStringList{"c:あいうえおかき"} << Raw("あいうえおか"_sj);
        // Eleven letters leave one byte free. A double-byte character would make 13, so it is
        // refused and not cut in half, and the "z" after it still takes the last byte.
        QTest::newRow("a double-byte character past the limit")
            << QStringList{"k:abcdefghijk", "c:あ", "k:z"} << QByteArray("abcdefghijkz");
        QTest::newRow("full-width tilde") << QStringList{"c:～"} << QByteArray("\x81\x60");
        QTest::newRow("emoji refused") << QStringList{"k:a", "c:😀", "k:b"} << QByteArray("ab");
        // The character that cannot be kept is skipped and the text on both sides of it stays, so
        // one bad character does not cost the whole commit.
        QTest::newRow("emoji inside a commit") << QStringList{"c:x😀y"} << QByteArray("xy");
        QTest::newRow("unencodable refused") << QStringList{"c:한", "k:q"} << QByteArray("q");
        // The tab disappears from the first commit, the second leaves nothing and the third loses
        // its first character, which adds up to "abc". The last literal is split in two because
        // "\x1bc" would be read as one hexadecimal escape that swallows the "c".
        QTest::newRow("control character refused") << QStringList{"c:a\tb", "c:\x07",
                                                                  "c:\x1b"
                                                                  "c"}
                                                   << QByteArray("abc");
        QTest::newRow("a line break ends a pasted text")
            << QStringList{"c:one\ntwo"} << QByteArray("one");
    }
    void answerBoxLimit() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, bytes);
        StartGame();
        // The prefix picks the way in: "k:" goes through key events and "c:" through the input
        // method. The pieces add up in the same box, so a later one meets the limit with whatever
        // the earlier ones left.
        for (const QString& piece : typed) {
            if (piece.startsWith("k:"))
                QTest::keyClicks(window_->Edit1, piece.mid(2));
            else
                Commit(window_->Edit1, piece.mid(2));
        }
        QCOMPARE(Raw(window_->Edit1->Text()), bytes);
        // The limit holds at the submit: the status line quotes what the box held.
        window_->BitBtn1->click();
        // Compared as bytes, so a character cut in half would show up, which a comparison of
        // converted text might blur.
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)),
                 Raw("   残念でした。 \""_sj + Bytes(bytes.constData(), bytes.size()) +
                     "\"はないよ。"_sj));
    }

    void japaneseAnswerRevealsItsCell() {
        // Words typed in the dialog in Japanese, answered through the input method.
        for (int row = 1; row <= kWordRows; ++row) {
            // The grid is filled by hand and not by StartGame(), which would write its own ASCII
            // words over these. Each word is two double-byte characters and at most two digits,
            // six bytes at the longest, well inside the limit of 12.
            Dialog()->StringGrid1->SetCells(1, row,
                                            row <= 25 ? "単語"_sj + std::to_string(row) : "");
            Dialog()->StringGrid1->SetCells(2, row, "");
        }
        auto script = WithModals({DialogOk()}, [this] { SpeedButton1()->click(); });
        CHECK_SCRIPT(script, 1);
        const Bytes word = window_->Game.CellWords[6];
        // Key clicks cover Latin letters only, so the word arrives as an input method's commit
        // does. The keypad's Enter then submits it, which has to work like Return.
        Commit(window_->Edit1, toQString(word));
        QTest::keyClick(window_->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window_->CellPanels[6]->Caption(), word);
        QCOMPARE(window_->CellPanels[6]->Color(), clr::Red);
        QCOMPARE(Raw(window_->Panel27()->Caption()), Raw("1回目"_sj));
    }

    // --- A cue that fails at start-up ---

    // The real players on files that are missing or are no sounds: the start-up box says why
    // in Japanese, in the words of the file errors, with no English text of the system.
    void soundFilesThatFailAreReportedInJapanese() {
        TMediaPlayer::UseLoopbackDevice(44100); // the real mixer, heard by nobody
        QTemporaryDir folder;
        const QString sounds = QStringLiteral(TANGOMASU_SOURCE_DIR "/app/sounds/");
        // Sets up one case for each player: pinpon.wav and bingo3.wav are real sounds, boo.wav is
        // left out altogether, bingo1.wav is no sound and bingo2.wav is a folder. The box must
        // name the last three and not the first two.
        QVERIFY(QFile::copy(sounds + "pinpon.wav", folder.filePath("pinpon.wav")));
        QVERIFY(QFile::copy(sounds + "bingo3.wav", folder.filePath("bingo3.wav")));
        {
            // The inner block ends the QFile's life, which flushes and closes it before the window
            // tries to read the file.
            QFile text(folder.filePath("bingo1.wav"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a sound at all\n");
        }
        QVERIFY(QDir(folder.path()).mkdir("bingo2.wav")); // a folder where a file belongs
        const QString startFolder = QDir::currentPath();
        // The players open their files by name in the current folder, so it is switched for the
        // construction and put back right after. The box must still name the temporary folder when
        // it appears later.
        QVERIFY(QDir::setCurrent(folder.path()));
        delete window_;
        // Built directly and not through MakeWindow, which would pass the recording players; the
        // empty factory leaves the window to its real ones.
        window_ = new TTangomasuMain({}, std::make_unique<SeededRandom>(kBoardSeed));
        Application().MainForm = window_;
        QVERIFY(QDir::setCurrent(startFolder));

        // The script is started before show(), since the box belongs to the first showing of the
        // window and not to its construction.
        auto script =
            WithModals({PressKey(ModalStep::Box, Qt::Key_Return)}, [this] { window_->show(); });
        CHECK_SCRIPT(script, 1);
#ifdef _WIN32
        // Windows spells its folders with backslashes, and refuses to open a folder as a file.
        const QString dir = QDir::toNativeSeparators(QDir(folder.path()).canonicalPath() + "/");
        const QString folderReason = Sj("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
#else
        // canonicalPath() resolves symbolic links, which matters where the system's temporary
        // folder is reached through one: the path would otherwise differ from the one in the box.
        const QString dir = QDir(folder.path()).canonicalPath() + "/";
        const QString folderReason = Sj("音声ファイルの形式を認識できません");
#endif
        // The whole text is compared, so the order counts as well: the failures are listed in the
        // order of the players, each on a line with its full path and its reason.
        QCOMPARE(script->seen[0].text,
                 Sj("次の効果音のファイルを開けませんでした。その音は鳴りません。") + "\n" + dir +
                     "boo.wav (" + Sj("ﾌｧｲﾙが見つかりません") + ")\n" + dir + "bingo1.wav (" +
                     Sj("音声ファイルの形式を認識できません") + ")\n" + dir + "bingo2.wav (" +
                     folderReason + ")");
    }

    // Stand-in players open at once; the real ones on a worker thread, as the second rows do
    // with stand-ins: the box still comes, once, after the window is shown.
    void soundFailureAtStartUp_data() {
        // A row names the files that fail, whether there is no device at all, a text the box must
        // contain and the thread the opening has to run on. Without a device no file is listed,
        // since the reason is the same for all five.
        QTest::addColumn<QStringList>("failing"); // files whose open fails
        QTest::addColumn<bool>("noDevice");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("boo.wav") << QStringList{"boo.wav"} << false << "boo.wav" << false;
        QTest::newRow("pinpon.wav and bingo1.wav")
            << QStringList{"pinpon.wav", "bingo1.wav"} << false << "bingo1.wav" << false;
        QTest::newRow("no audio device") << QStringList{} << true << "no output device" << false;
        QTest::newRow("boo.wav, worker thread")
            << QStringList{"boo.wav"} << false << "boo.wav" << true;
        QTest::newRow("no audio device, worker thread")
            << QStringList{} << true << "no output device" << true;
    }
    void soundFailureAtStartUp() {
        QFETCH(QStringList, failing);
        QFETCH(bool, noDevice);
        QFETCH(QString, mentions);
        QFETCH(bool, onWorker);
        delete window_;
        cues_.failFiles.clear();
        for (const QString& file : failing)
            cues_.failFiles[file.toStdString()] = "Format not recognised.";
        // Set before MakeWindow, because the players open their files while the window is being
        // set up; later changes would come too late for this window.
        cues_.noDevice = noDevice;
        window_ = MakeWindow(onWorker ? TTangomasuMain::CueSetUp::OnWorkerThread
                                      : TTangomasuMain::CueSetUp::Automatic);

        auto script =
            WithModals({PressKey(ModalStep::Box, Qt::Key_Return)}, [this] { window_->show(); });
        CHECK_SCRIPT(script, 1);
        // The recorder is shared by all tests of the class, so the arranged failures are taken
        // back here. The failed players of this window stay silent all the same.
        cues_.failFiles.clear();
        cues_.noDevice = false;
        // The opening must have used exactly one thread. Comparing its set with this test's own
        // thread tells which: equal means here, different means a worker.
        const std::set<std::thread::id> onlyHere{std::this_thread::get_id()};
        QCOMPARE(cues_.openingThreads.size(), std::size_t(1));
        QCOMPARE(cues_.openingThreads != onlyHere, onWorker);
        QCOMPARE(script->seen[0].title, QStringLiteral("Tangomasu"));
        QCOMPARE(script->seen[0].icon, QMessageBox::Critical);
        QVERIFY2(script->seen[0].text.contains(mentions), qPrintable(script->seen[0].text));
        for (const QString& file : failing)
            QVERIFY(script->seen[0].text.contains(file));
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // Only one box.
        QTest::qWait(50);
        // The wait before this gives a second box the time to appear. One box has to cover the
        // failures together, even in the row where two files fail.
        QVERIFY(!QApplication::activeModalWidget());
        VerifyIdleScreen();

        // A whole game; the silent cues' steps are left out.
        std::set<int> silent;
        // Players are numbered from 1 and FileNames from 0, hence p - 1. Without a device all five
        // are silent.
        for (int p = 1; p <= 5; ++p)
            if (noDevice || failing.contains(QString::fromLatin1(SoundCues::FileNames[p - 1])))
                silent.insert(p);
        // Reduces a full cue sequence to what the working players record. With boo.wav failing,
        // "1S 3S 4S 5S 2R 2P" becomes "1S 3S 4S 5S"; with no device nothing is left and the empty
        // text is expected.
        auto audible = [&](const QString& sequence) {
            QStringList kept;
            for (const QString& op : sequence.split(' '))
                if (!silent.count(op.left(1).toInt()))
                    kept << op;
            return kept.join(' ');
        };
        StartGame();
        cues_.log.clear();
        Answer("zzz");
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()), audible("1S 3S 4S 5S 2R 2P"));
        // With the miss before and cell 15 after, this makes five attempts and completes the
        // middle row; the bingo text below says 5.
        for (int k : {11, 12, 14}) {
            AnswerCell(k);
            QCOMPARE(QString::fromStdString(cues_.TakeOperations()), audible("2S 3S 4S 5S 1R 1P"));
        }
        QVERIFY(window_->Panel28()->isVisibleTo(window_));
        AnswerCell(15);
        QCOMPARE(window_->Game.GameState, int(Bingo));
        QCOMPARE(Raw(window_->StatusBar1->PanelText(0)), Raw("5回目でビンゴです。おめでとう。"_sj));
        QCOMPARE(QString::fromStdString(cues_.TakeOperations()),
                 audible("2S 3S 4S 5S 1R 1P 1S 2S 4S 5S 3R 3P"));
        // The banner and the return to the idle screen must work as usual, so a missing sound
        // costs nothing but the sound.
        QVERIFY(window_->Image2->isVisibleTo(window_));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        VerifyIdleScreen();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // --- What a screen reader hears and finds ---

    void answersAreAnnouncedWhileTheFocusStays() {
        StartGame();
        Announcements heard(window_->findChild<TAnnouncer*>());
        QVERIFY(heard.announcer);
        // Starts from the present count, so an announcement made while the game started is not
        // taken for the first answer's.
        int seen = heard.shown;
        const Bytes word3 = window_->Game.CellWords[3];
        // Each pair is an answer and the full sentence expected for it. Cells 3, 1, 2 and 4 are
        // four of the top row, so the reach is said along with the fourth hit, and cell 5
        // completes the row. Counting the misses and the repeat, that is the eighth attempt, the
        // number in the last sentence.
        const std::vector<std::pair<Bytes, Bytes>> presses{
            {"zzz", "   残念でした。 \"zzz\"はないよ。"_sj},
            {word3, "ピンポーン。正解です。"_sj},
            {word3, "残念でした。 \""_sj + word3 + "\"は２度目だよ。"_sj},
            {window_->Game.CellWords[1], "ピンポーン。正解です。"_sj},
            {window_->Game.CellWords[2], "ピンポーン。正解です。"_sj},
            {window_->Game.CellWords[4], "ピンポーン。正解です。 リーチだよ。がんばって！"_sj},
            {"zzz", "   残念でした。 \"zzz\"はないよ。"_sj}, // the banner is said once
            {window_->Game.CellWords[5],
             "ピンポーン。正解です。 おめでとう！ 8回目でビンゴです。おめでとう。"_sj},
        };
        for (const auto& [word, said] : presses) {
            Answer(word);
            QCOMPARE(heard.Next(seen), toQString(said));
            // The focus must not move to the announcer or to a cell, or the player could not go on
            // typing. After the bingo the answer box is hidden, so the check is skipped.
            if (window_->Game.GameState != Bingo)
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window_->Edit1));
        }
        // The press after the bingo returns to the title screen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(
            heard.Next(seen),
            toQString(
                "左のボタンを押すとＴａｎｇｏｍａｓｕが始まります。 Tangomasu タイトル画面"_sj));
        QCOMPARE(heard.shown, seen); // one announcement for each press
    }

    void hintsAreAnnounced() {
        StartGame();
        Announcements heard(window_->findChild<TAnnouncer*>());
        int seen = heard.shown;
        BitBtn3Click();
        // The announcement is the heading followed by the lines that hold text, joined with
        // spaces. Blank lines are left out, so the tenth line adds no stray space at the end.
        QStringList expected{toQString("ヒント"_sj)};
        for (const QString& line : MemoLines(window_->Memo1))
            if (!line.isEmpty())
                expected << line;
        QCOMPARE(expected.size(), 1 + 9);
        QCOMPARE(heard.Next(seen), expected.join(QLatin1Char(' ')));
    }

    void cellsSayTheirPlaceAndState() {
        StartGame();
        // Asks the panel again on each call, so the name read after AnswerCell(8) is the new one
        // and not the one from the start.
        auto name = [this](int k) { return window_->CellPanels[k]->accessibleName(); };
        QCOMPARE(name(1), toQString("1行目 1列目 まだ隠れています"_sj));
        QCOMPARE(name(13), toQString("3行目 3列目 フリー Tangomasu"_sj));
        QCOMPARE(name(25), toQString("5行目 5列目 まだ隠れています"_sj));
        const Bytes word = window_->Game.CellWords[8];
        AnswerCell(8);
        QCOMPARE(name(8), toQString("2行目 3列目 "_sj + word));
        QCOMPARE(QAccessible::queryAccessibleInterface(window_->CellPanels[8])->role(),
                 QAccessible::Grouping);
        // The banner is hidden at this point, but its role and name are properties of the picture
        // and have to be right before it is ever shown.
        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(window_->Image2);
        QCOMPARE(banner->role(), QAccessible::Graphic);
        QCOMPARE(banner->text(QAccessible::Name), toQString("おめでとう！"_sj));
    }

    // A screen reader's review finds the board as one group, and the 25 cells inside it in
    // reading order; the board encloses them exactly and takes no focus.
    void boardGroupsTheCells() {
        StartGame();
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(Board());
        QVERIFY(board);
        QCOMPARE(board->role(), QAccessible::Grouping);
        QCOMPARE(board->text(QAccessible::Name), toQString("ビンゴの盤"_sj));
        // The board's accessible parent has to be the client area, with no unnamed layer between
        // them that a review would have to step through.
        QCOMPARE(board->parent()->object(), Client());
        QCOMPARE(board->childCount(), kCellCount);
        for (int k = 1; k <= kCellCount; ++k) {
            // Children count from 0 and cells from 1. Checking each position, not just the total,
            // pins the reading order to left to right and top to bottom.
            QAccessibleInterface* cell = board->child(k - 1);
            QCOMPARE(cell->object(), window_->CellPanels[k]);
            QCOMPARE(cell->text(QAccessible::Name), window_->CellPanels[k]->accessibleName());
        }
        // The board runs from the corner of cell 1 at (32, 68) to the far corner of cell 25: 384 +
        // 84 - 32 = 436 wide and 292 + 52 - 68 = 276 high.
        QCOMPARE(QRect(Board()->mapTo(Client(), QPoint(0, 0)), Board()->size()),
                 QRect(32, 68, 436, 276));
        QCOMPARE(board->child(12)->text(QAccessible::Name),
                 toQString("3行目 3列目 フリー Tangomasu"_sj));
        QCOMPARE(Board()->focusPolicy(), Qt::NoFocus);
        // The board must not paint a background of its own, which would cover the picture behind
        // the gaps between the cells.
        QVERIFY(!Board()->autoFillBackground());
    }

    // An assistive tool sets a whole text at once; it is checked as typing is.
    void answerSetByAnAssistiveTool() {
        StartGame();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window_->Edit1);
        // Eight double-byte characters are 16 bytes; the first six make up the 12 allowed and the
        // rest is cut off.
        box->setText(QAccessible::Value, toQString("あいうえおかきく"_sj));
        QCOMPARE(window_->Edit1->Text(), "あいうえおか"_sj); // 12 bytes
        // A text with nothing in it that can be kept must leave the box as it was, not empty it.
        box->setText(QAccessible::Value, QStringLiteral("\U0001F600"));
        QCOMPARE(window_->Edit1->Text(), "あいうえおか"_sj);
    }
};

TANGOMASU_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
