// SPDX-License-Identifier: GPL-3.0-or-later
// A thousand whole games through the real windows, offscreen: random word lists of valid
// CP932 words and hints (duplicates and empty rows among them) typed into the data dialog,
// then answers as a player gives them — hits, repeats, misses, empty answers, Esc, hint
// presses — until the bingo and the return to the title, with abandoned games, refused short
// lists and cancelled dialogs in between. Every answer is checked against what the board
// says it must do. Built with the sanitizers it is a hunt for memory errors and leaks; in
// any build, resident memory after the last game must be within 2 MiB of game 10.
//
// SOAK_GAMES (default 1000) and SOAK_SEED (default fixed) change the run.

#include "core/text/Cp932.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/ModalBoxes.h"
#include "tests/support/RecordingPlayer.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#ifdef SOAK_ASAN
// Under the sanitizer the process's resident memory also holds the sanitizer's own records
// (the stack of every allocation site, the shadow of each heap page ever used, the quarantine
// of freed blocks), which grow for a long while in a run without any leak. There the check
// is made on the bytes the program itself holds allocated, which the sanitizer counts exactly.
#include <cstddef>
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// --- Resident memory ---

// Resident set size in KiB, or -1 where the system does not tell.
long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The memory the leak check compares, in KiB: the heap the program holds under the
// sanitizer, resident memory otherwise.
long CheckedKiB() {
#ifdef SOAK_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return ResidentKiB();
#endif
}

#ifdef SOAK_ASAN
constexpr bool kHeapChecked = true;
const char* const kCheckedMemory = "heap held (sanitizer's count)";
#else
constexpr bool kHeapChecked = false;
const char* const kCheckedMemory = "resident memory";
#endif

// --- Random text that CP932 can hold ---

class Words {
public:
    explicit Words(std::uint32_t seed) : engine_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    bool Chance(int percent) { return Below(100) < percent; }

    // A word of 1..12 bytes (the answer box takes 12): ASCII, half-width katakana, kana,
    // kanji, full-width letters and a few of the NEC and IBM additions.
    Bytes Word() {
        const int target = 1 + Below(12);
        Bytes word;
        while (int(word.size()) < target) {
            const Bytes c = Char();
            if (word.size() + c.size() > 12)
                break;
            word += c;
        }
        return word.empty() ? Bytes("a") : word;
    }
    // A hint of 0..40 bytes, spaces among them.
    Bytes Hint() {
        const int target = Below(41);
        Bytes hint;
        while (int(hint.size()) < target)
            hint += Chance(10) ? Bytes(" ") : Char();
        return hint;
    }

private:
    Bytes Char() {
        static const char16_t* const kanji =
            u"日本語単語学校先生水火木金土山川田上下中大小月年花草";
        static const char16_t* const extras = u"①②③ⅠⅡ№㈱～＼￥";
        char16_t c = 0;
        switch (Below(7)) {
        case 0:
            c = char16_t(u'a' + Below(26));
            break;
        case 1:
            c = char16_t(u'0' + Below(10));
            break;
        case 2:
            c = char16_t(0xFF66 + Below(0xFF9D - 0xFF66 + 1));
            break; // ｦ..ﾝ
        case 3:
            c = char16_t(0x3041 + Below(0x3093 - 0x3041 + 1));
            break; // ぁ..ん
        case 4:
            c = char16_t(0x30A1 + Below(0x30F6 - 0x30A1 + 1));
            break; // ァ..ヶ
        case 5:
            c = kanji[Below(int(std::char_traits<char16_t>::length(kanji)))];
            break;
        default:
            c = extras[Below(int(std::char_traits<char16_t>::length(extras)))];
            break;
        }
        const auto bytes = cp932::encodeChar(c);
        return bytes ? *bytes : Bytes("?");
    }

    std::mt19937 engine_;
};

// --- Answering modal windows as they come ---

// Each expected window is a step: the data dialog or a message box whose text starts with
// the given bytes, and what to do with it; the steps are answered by a run of ModalBoxes.h,
// polling without pause. A window that was not expected, or that is still there 10 s after
// its answer, is closed and noted, so the run fails instead of hanging.
class ModalDriver {
public:
    enum Kind { DataDialog, Box };
    struct Step {
        Kind kind;
        Bytes textStart; // for a box
        std::function<void(QWidget*)> act;
    };

    void Expect(Step step) { steps_.push_back(std::move(step)); }

    // Runs `action`, which opens the expected windows; true when each came and was answered.
    bool Run(const std::function<void()>& action) {
        auto run = std::make_shared<ModalRunState>();
        run->watchToEnd = true;
        run->pollMs = 0;
        for (Step& step : steps_)
            run->answers.push_back(Checked(std::move(step), run.get()));
        steps_.clear();
        StartModalRun(run);
        action();
        run->stopped = true;
        if (run->answered < int(run->answers.size()))
            run->problems << QStringLiteral("%1 expected windows never came")
                                 .arg(int(run->answers.size()) - run->answered);
        problem_ = run->problems.join(QStringLiteral("; "));
        return problem_.isEmpty();
    }
    QString TakeProblem() { return std::exchange(problem_, {}); }

private:
    // The step's answer, given once the window is known to be the one it expects; another
    // window is closed and noted, and no later step is taken.
    static std::function<void(QWidget*)> Checked(Step step, ModalRunState* run) {
        return [step = std::move(step), run](QWidget* modal) {
            if (qEnvironmentVariableIsSet("SOAK_DEBUG"))
                std::printf("modal %s \"%s\"\n", modal->metaObject()->className(),
                            qPrintable(modal->windowTitle()));
            const auto* box = qobject_cast<QMessageBox*>(modal);
            bool expected = true;
            QString what = QStringLiteral("the data dialog");
            if (step.kind == DataDialog) {
                expected = qobject_cast<TTangomasuData*>(modal) != nullptr;
            } else {
                const Bytes text = box ? fromQString(box->text()).value_or(Bytes()) : Bytes();
                expected = box && text.compare(0, step.textStart.size(), step.textStart) == 0;
                what = QStringLiteral("a box \"%1\"").arg(toQString(step.textStart));
            }
            if (IsExpectedModal(modal, expected, *run, what))
                step.act(modal);
            else
                run->answers.resize(std::size_t(run->answered));
        };
    }

    std::vector<Step> steps_;
    QString problem_;
};

void Click(QWidget* window, const char* name) {
    if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        button->click();
    else
        window->close();
}

} // namespace

class SoakGames : public QObject {
    Q_OBJECT

    // A thousand games: only the counts are kept, not every request.
    CueRecorder counts_;
    std::unique_ptr<TTangomasuMain> window_;
    std::unique_ptr<Words> random_;
    ModalDriver modals_;

    // Tallies for the report.
    int bingos_ = 0, abandons_ = 0, keptPlaying_ = 0, cancelledDialogs_ = 0, shortLists_ = 0;
    long answers_ = 0, hits_ = 0, repeats_ = 0, misses_ = 0, empties_ = 0, hints_ = 0, escapes_ = 0;

    TTangomasuMain& W() { return *window_; }

    // --- The word list, typed into the grid ---

    // Fills the 40 rows with a random list; returns how many distinct words it holds.
    int FillRandomList(int minimum, int maximum) {
        std::vector<Bytes> distinct;
        std::set<Bytes> seen;
        const int wanted = minimum + random_->Below(maximum - minimum + 1);
        while (int(distinct.size()) < wanted) {
            const Bytes word = random_->Word();
            if (seen.insert(word).second)
                distinct.push_back(word);
        }
        // Rows: the words in order, with duplicates of earlier words, empty rows and hints
        // without words among them, as long as there is room.
        std::vector<std::pair<Bytes, Bytes>> rows;
        std::size_t next = 0;
        while (rows.size() < std::size_t(kWordRows) && next < distinct.size()) {
            const std::size_t left = distinct.size() - next;
            const bool room = std::size_t(kWordRows) - rows.size() > left;
            if (room && next > 0 && random_->Chance(8))
                rows.push_back({distinct[std::size_t(random_->Below(int(next)))], random_->Hint()});
            else if (room && random_->Chance(5))
                rows.push_back({Bytes(), random_->Chance(50) ? random_->Hint() : Bytes()});
            else
                rows.push_back({distinct[next++], random_->Chance(80) ? random_->Hint() : Bytes()});
        }
        for (int row = 1; row <= kWordRows; ++row) {
            const bool used = row <= int(rows.size());
            W().TangomasuData()->StringGrid1->SetCells(
                1, row, used ? rows[std::size_t(row - 1)].first : Bytes());
            W().TangomasuData()->StringGrid1->SetCells(
                2, row, used ? rows[std::size_t(row - 1)].second : Bytes());
        }
        return int(next);
    }

    // --- Starting and abandoning ---

    // The start command (toolbar or menu); during a game the abandon box is answered first.
    void StartCommand(const std::function<void()>& expectAfterConfirm, bool abandon = true) {
        if (W().Game.GameState != Idle) {
            modals_.Expect({ModalDriver::Box, "このTangomasuを中止"_sj,
                            [abandon](QWidget* box) { Click(box, abandon ? "Yes" : "No"); }});
            abandons_ += abandon;
        }
        if (abandon)
            expectAfterConfirm();
        const bool ok = modals_.Run([this] {
            if (random_->Chance(50))
                W().SpeedButton1->click();
            else
                W().New1->trigger();
        });
        QVERIFY2(ok, qPrintable(modals_.TakeProblem()));
    }

    // A new game from a fresh random list, through the dialog; sometimes a short list is
    // refused first, sometimes the dialog is cancelled once before.
    void StartGame() {
        if (random_->Chance(5)) {
            // Cancelled: the idle screen stays (or, during a game, the abandoned board goes).
            FillRandomList(25, 40);
            StartCommand([this] {
                modals_.Expect({ModalDriver::DataDialog, {}, [](QWidget* dialog) {
                                    Click(dialog, "BitBtn2");
                                }});
            });
            if (QTest::currentTestFailed())
                return;
            ++cancelledDialogs_;
            QVERIFY(W().Image3->isVisible());
            QVERIFY(!W().Edit1->isVisible());
        }
        const bool shortFirst = random_->Chance(5);
        StartCommand([this, shortFirst] {
            if (shortFirst) {
                // Too few words: the box, and the dialog stays open for a longer list.
                modals_.Expect({ModalDriver::DataDialog, {}, [this](QWidget* dialog) {
                                    FillRandomList(1, 24);
                                    Click(dialog, "BitBtn1");
                                }});
                modals_.Expect({ModalDriver::Box, "単語を25個以上"_sj,
                                [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }});
            }
            modals_.Expect({ModalDriver::DataDialog, {}, [this](QWidget* dialog) {
                                FillRandomList(25, 40);
                                Click(dialog, "BitBtn1");
                            }});
        });
        if (QTest::currentTestFailed())
            return;
        shortLists_ += shortFirst;
        QCOMPARE(W().Game.GameState, int(Playing));
        QCOMPARE(W().Game.AttemptCount, 0u);
        QVERIFY(W().Edit1->isVisible());
        QApplication::processEvents();
    }

    // --- Answers ---

    void Type(const Bytes& text) { Commit(W().Edit1, toQString(text)); }
    void Enter() { QTest::keyClick(W().Edit1, Qt::Key_Return); }

    // The cell the board says an answer finds: the first equal word in cell order, or 0.
    int CellOf(const Bytes& answer) {
        for (int k = 1; k <= kCellCount; ++k)
            if (W().Game.CellWords[k] == answer)
                return k;
        return 0;
    }

    Bytes HiddenWord() {
        std::vector<int> hidden;
        for (int k = 1; k <= kCellCount; ++k)
            if (W().Game.CellMarks[k] == 0 && CellOf(W().Game.CellWords[k]) == k)
                hidden.push_back(k);
        return hidden.empty()
                   ? Bytes()
                   : W().Game.CellWords[hidden[std::size_t(random_->Below(int(hidden.size())))]];
    }

    void Answer(const Bytes& answer) {
        const int cell = CellOf(answer);
        const bool hit = cell > 0 && W().Game.CellMarks[cell] == 0;
        const unsigned attempts = W().Game.AttemptCount;
        const int plays = counts_.plays;
        if (!answer.empty())
            Type(answer);
        QCOMPARE(W().Edit1->Text(), answer);
        Enter();
        ++answers_;
        QCOMPARE(W().Game.AttemptCount, attempts + 1);
        QVERIFY(W().Edit1->text().isEmpty());
        const Bytes status = W().StatusBar1->PanelText(0);
        if (hit) {
            ++hits_;
            QCOMPARE(W().CellPanels[cell]->Caption(), answer);
            QCOMPARE(W().CellPanels[cell]->Color(), clr::Red);
            QCOMPARE(W().Game.CellMarks[cell], (unsigned char)1);
        } else if (cell > 0) {
            ++repeats_;
            QVERIFY(status.find("２度目"_sj) != Bytes::npos);
            QCOMPARE(counts_.lastPlayed, int(Cue::Boo));
        } else {
            answer.empty() ? ++empties_ : ++misses_;
            QVERIFY(status.find("はないよ"_sj) != Bytes::npos);
            QCOMPARE(counts_.lastPlayed, int(Cue::Boo));
        }
        if (W().Game.GameState == Bingo) {
            QVERIFY(hit);
            QCOMPARE(counts_.lastPlayed, int(SoundCues::BingoCue(W().Game.AttemptCount)));
            QCOMPARE(counts_.plays, plays + 2);
            QVERIFY(W().Image2->isVisible());
        } else {
            if (hit)
                QCOMPARE(counts_.lastPlayed, int(Cue::Pinpon));
            QCOMPARE(counts_.plays, plays + 1);
        }
    }

    void PressHint() {
        ++hints_;
        W().BitBtn3->click();
        QVERIFY(W().Memo1->isVisible());
        const QStringList lines = W().Memo1->toPlainText().split(QLatin1Char('\n'));
        int filled = 0;
        for (int line = 1; line <= kHintLines; ++line) {
            const Bytes hint = W().MemoLines[line];
            if (hint.empty())
                continue;
            ++filled;
            // A hint shown is the hint of a hidden cell.
            bool found = false;
            for (int k = 1; k <= kCellCount && !found; ++k)
                found = W().Game.CellMarks[k] == 0 && W().Game.CellHints[k] == hint;
            QVERIFY2(found, "a hint of a revealed cell or of no cell is shown");
        }
        QVERIFY(filled <= kHintLines);
    }

    // One game from its start to the title screen again (or to its abandonment).
    void PlayOneGame() {
        StartGame();
        if (QTest::currentTestFailed())
            return;
        for (int action = 0; W().Game.GameState != Bingo; ++action) {
            QVERIFY2(action < 2000, "a game did not end");
            const int roll = random_->Below(100);
            if (roll < 50) {
                Answer(HiddenWord());
            } else if (roll < 58) {
                // A repeat: a revealed word, the free centre's among them.
                std::vector<int> shown;
                for (int k = 1; k <= kCellCount; ++k)
                    if (W().Game.CellMarks[k] == 1 && CellOf(W().Game.CellWords[k]) == k)
                        shown.push_back(k);
                Answer(W().Game.CellWords[shown[std::size_t(random_->Below(int(shown.size())))]]);
            } else if (roll < 70) {
                Answer(random_->Word()); // mostly a miss; a word of the board is a hit
            } else if (roll < 77) {
                Answer(Bytes());
            } else if (roll < 82) {
                ++escapes_;
                Type(random_->Word());
                QTest::keyClick(W().Edit1, Qt::Key_Escape);
                QVERIFY(W().Edit1->text().isEmpty());
            } else if (roll < 95) {
                PressHint();
            } else if (roll < 97) {
                // The start command during a game, answered No: the game goes on.
                const unsigned attempts = W().Game.AttemptCount;
                StartCommand({}, false);
                ++keptPlaying_;
                QCOMPARE(W().Game.AttemptCount, attempts);
                QVERIFY(W().Edit1->isVisible());
            } else if (roll < 98) {
                // Abandoned for a new game.
                StartGame();
            }
            if (QTest::currentTestFailed())
                return;
            if (action % 8 == 0)
                QApplication::processEvents(); // paint now and then, as a real run does
        }
        ++bingos_;
        // The press after the bingo returns to the title; it is not an attempt.
        const unsigned attempts = W().Game.AttemptCount;
        Enter();
        QCOMPARE(W().Game.GameState, int(Idle));
        QCOMPARE(W().Game.AttemptCount, attempts);
        QVERIFY(W().Image3->isVisible());
        QVERIFY(!W().Image2->isVisible());
        QCOMPARE(W().Caption(), Bytes("Tangomasu"));
        QApplication::processEvents();
    }

private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        const std::uint32_t seed = qEnvironmentVariableIsSet("SOAK_SEED")
                                       ? qEnvironmentVariableIntValue("SOAK_SEED")
                                       : 20240611u;
        std::printf("seed %u (SOAK_SEED)\n", seed);
        random_ = std::make_unique<Words>(seed);
        counts_.keepLog = false;
        window_ = std::make_unique<TTangomasuMain>(counts_.Factory());
        Application().MainForm = window_.get();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void thousandGames() {
        const int games = qEnvironmentVariableIsSet("SOAK_GAMES")
                              ? qEnvironmentVariableIntValue("SOAK_GAMES")
                              : 1000;
        QVERIFY(games >= 10);
        long atTen = -1, residentAtTen = -1;
        QElapsedTimer clock;
        clock.start();
        for (int game = 1; game <= games; ++game) {
            PlayOneGame();
            if (QTest::currentTestFailed()) {
                std::printf("failed in game %d\n", game);
                return;
            }
            if (game == 10) {
                atTen = CheckedKiB();
                residentAtTen = ResidentKiB();
            }
            if (game % 100 == 0 && kHeapChecked)
                std::printf("game %d: %.1f s, resident %.2f MiB, %s %.2f MiB\n", game,
                            double(clock.elapsed()) / 1000, double(ResidentKiB()) / 1024,
                            kCheckedMemory, double(CheckedKiB()) / 1024);
            else if (game % 100 == 0)
                std::printf("game %d: %.1f s, resident %.2f MiB\n", game,
                            double(clock.elapsed()) / 1000, double(ResidentKiB()) / 1024);
        }
        const long atEnd = CheckedKiB();
        const long residentAtEnd = ResidentKiB();
        std::printf("%d games (%d bingos, %d abandoned, %d kept after the abandon box, %d "
                    "cancelled dialogs, %d short lists refused) in %.1f s\n",
                    games, bingos_, abandons_, keptPlaying_, cancelledDialogs_, shortLists_,
                    double(clock.elapsed()) / 1000);
        std::printf("%ld answers: %ld hits, %ld repeats, %ld misses, %ld empty; %ld hint "
                    "presses, %ld Esc\n",
                    answers_, hits_, repeats_, misses_, empties_, hints_, escapes_);
        if (kHeapChecked && residentAtTen >= 0 && residentAtEnd >= 0)
            std::printf("resident memory: game 10 %.2f MiB, game %d %.2f MiB (%+.2f MiB)\n",
                        double(residentAtTen) / 1024, games, double(residentAtEnd) / 1024,
                        double(residentAtEnd - residentAtTen) / 1024);
        if (atTen < 0 || atEnd < 0)
            QSKIP("resident memory is not known on this system");
        const double growth = double(atEnd - atTen) / 1024;
        std::printf("%s: game 10 %.2f MiB, game %d %.2f MiB, growth %+.2f MiB (limit 2 MiB)\n",
                    kCheckedMemory, double(atTen) / 1024, games, double(atEnd) / 1024, growth);
        QVERIFY2(growth <= 2.0, "memory grew by more than 2 MiB over the games: a leak");
    }

    void cleanupTestCase() {
        window_.reset();
        Application().MainForm = nullptr;
    }
};

TANGOMASU_GUI_TEST_MAIN(SoakGames)
#include "soak_games.moc"
