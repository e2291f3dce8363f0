// SPDX-License-Identifier: GPL-3.0-or-later
// How long one answer takes inside the program: from the Enter in the answer box to the
// status line, the cell and the cue request done (the handler runs synchronously inside the
// key press), and the same with the repaint that follows. A benchmark, not a test: it prints
// QtTest's figures and run_all.sh sets them beside the goal (at most 1 ms).
//
//   bench_answer [QtTest options]      e.g. -iterations 2000
//
// BENCH_ANSWER_PLAYERS=real plays the cues through the real players on the default output (a
// sound server must run); otherwise stand-ins record the requests, so the figure is the game's
// own work.
//
//   bench_answer keyToSink             (real players, on X11: QT_QPA_PLATFORM=xcb)
//
// measures a whole answer from outside the toolkit: a key press sent through the X server
// (XTest) to the first sample of the cue at a null sink, read by the one latency meter
// (tests/support/SinkRecorder.h); BENCH_KEY_PRESSES presses (default 20).

#include "ui/Application.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/sound/MediaPlayer.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/RecordingPlayer.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef BENCH_XTEST
#include "tests/support/SinkRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#endif

namespace {

bool RealPlayers() {
    return qEnvironmentVariable("BENCH_ANSWER_PLAYERS") == QLatin1String("real");
}

// Presses OK in the data dialog once it is shown modally.
void AcceptDataDialogWhenShown(TTangomasuData* dialog) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, dialog] {
        if (QApplication::activeModalWidget() == dialog && dialog->isVisible())
            dialog->BitBtn1->click();
        else
            QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

class BenchAnswer : public QObject {
    Q_OBJECT

    CueRecorder requests_;
    std::unique_ptr<TTangomasuMain> window_;

    void Type(const Bytes& answer) { window_->Edit1->setText(QString::fromLatin1(answer.c_str())); }
    void Enter() { QTest::keyClick(window_->Edit1, Qt::Key_Return); }

private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        SoundCues::PlayerFactory players;
        if (!RealPlayers())
            players = requests_.Factory();
        window_ = std::make_unique<TTangomasuMain>(players);
        Application().MainForm = window_.get();
        if (RealPlayers())
            QVERIFY2(window_->SoundSetupMessage().empty(), window_->SoundSetupMessage().c_str());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

        // A game of 40 words through the real start command and data dialog.
        TTangomasuData* const dialog = window_->TangomasuData();
        for (int row = 1; row <= kWordRows; ++row) {
            dialog->StringGrid1->SetCells(1, row, "word" + std::to_string(row));
            dialog->StringGrid1->SetCells(2, row, "hint" + std::to_string(row));
        }
        AcceptDataDialogWhenShown(dialog);
        window_->SpeedButton1->click();
        QCOMPARE(window_->Game.GameState, int(Playing));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QApplication::processEvents();
    }

    void cleanupTestCase() { window_.reset(); }

    void answer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("repaint");
        for (const bool repaint : {false, true}) {
            const char* suffix = repaint ? ", repainted" : "";
            for (const char* kind : {"hit", "repeat", "miss", "empty"})
                QTest::addRow("%s%s", kind, suffix) << QString::fromLatin1(kind) << repaint;
        }
    }

    // One Enter with the answer typed. A hit is made a hit again each time: the cell is hidden
    // again and the game's state restored before the next Enter, which is counted in the
    // figure (so it is an upper bound; "hiding again" below is that part alone).
    void answer() {
        QFETCH(QString, kind);
        QFETCH(bool, repaint);
        GameRules& game = window_->Game;
        const int cell = 1;
        Bytes word = game.CellWords[cell];
        if (kind == QLatin1String("repeat"))
            word = game.CellWords[kFreeCell];
        else if (kind == QLatin1String("miss"))
            word = "nothing";
        else if (kind == QLatin1String("empty"))
            word.clear();
        const GameRules before = game;
        const bool hit = kind == QLatin1String("hit");

        QBENCHMARK {
            Type(word);
            Enter();
            if (repaint)
                QApplication::processEvents();
            if (hit) {
                game = before;
                window_->CellPanels[cell]->SetCaption("");
                window_->CellPanels[cell]->SetColor(clr::Blue);
            }
            requests_.log.clear();
        }

        // What was measured did what an answer does.
        Type(word);
        Enter();
        const Bytes status = window_->StatusBar1->PanelText(0);
        QVERIFY(!status.empty());
        if (hit) {
            QCOMPARE(window_->CellPanels[cell]->Caption(), word);
            QCOMPARE(window_->CellPanels[cell]->Color(), clr::Red);
        }
        if (!RealPlayers()) {
            QVERIFY(!requests_.log.empty());
            QCOMPARE(requests_.log.back(),
                     std::to_string(int(hit ? Cue::Pinpon : Cue::Boo)) + " Play");
        }
        QVERIFY(window_->Edit1->text().isEmpty());
        game = before;
        window_->CellPanels[cell]->SetCaption("");
        window_->CellPanels[cell]->SetColor(clr::Blue);
    }

    // Key press -> first sample at the sink. Each press answers a miss, which plays the buzzer.
    void keyToSink() {
#ifndef BENCH_XTEST
        QSKIP("built without XTest (libxtst-dev)");
#else
        if (!RealPlayers() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the real players on X11 (BENCH_ANSWER_PLAYERS=real, QT_QPA_PLATFORM=xcb)");
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const KeyCode enter = XKeysymToKeycode(display, XK_Return);
        recording::SinkRecorder recorder;
        QTest::qWait(600); // the recorder's stream settles
        const int presses = std::max(1, qEnvironmentVariableIntValue("BENCH_KEY_PRESSES"));
        const int count = qEnvironmentVariableIsSet("BENCH_KEY_PRESSES") ? presses : 20;
        std::vector<double> figures;
        for (int press = 0; press < count; ++press) {
            Type("nothing");
            // Without a window manager the keyboard goes where it is sent.
            XSetInputFocus(display, Window(window_->winId()), RevertToParent, CurrentTime);
            XSync(display, False);
            QTest::qWait(100);
            const long before = recorder.Frames();
            const auto pressed = recording::SinkRecorder::Clock::now();
            XTestFakeKeyEvent(display, enter, True, CurrentTime);
            XTestFakeKeyEvent(display, enter, False, CurrentTime);
            XFlush(display);
            // The program's own event loop, as in the game (QTest::qWait would sleep 10 ms
            // between its rounds of events); the buzzer is half a second long.
            QEventLoop running;
            QTimer::singleShot(800, &running, &QEventLoop::quit);
            running.exec();
            if (const auto latency = recorder.SoundAfter(before, pressed, 0.0))
                figures.push_back(*latency);
        }
        XCloseDisplay(display);
        std::sort(figures.begin(), figures.end());
        const char* label = std::getenv("BENCH_LABEL");
        if (figures.empty()) {
            std::printf("  %skey -> sound: nothing arrived in %d presses  NOT MET\n",
                        label ? label : "", count);
            return;
        }
        const std::size_t n = figures.size();
        const double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
        // The meter can read up to one sink period low (SinkRecorder.h): the goal is checked
        // against the latest the cue can have sounded.
        const double period = qEnvironmentVariable("BENCH_SINK_PERIOD_MS").toDouble();
        std::printf("  %skey press (XTest) -> first sample at the sink: %.1f ms [%.1f .. %.1f], "
                    "at most %.1f ms; %zu of %d presses heard (goal: <= 10 ms)  %s\n",
                    label ? label : "", median, figures.front(), figures.back(), median + period, n,
                    count, median + period <= 10.0 && n == std::size_t(count) ? "met" : "NOT MET");
#endif
    }

    // Enter (a key press through the X server) -> the status line repainted on the screen, as
    // the X server's damage reports tell it, for the game and for a bare Qt window whose label
    // is set on Enter, in turns. Each press answers another miss, so that the line changes.
    void keyToRepaint() {
#ifndef BENCH_XTEST
        QSKIP("built without XTest (libxtst-dev)");
#else
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs X11 (QT_QPA_PLATFORM=xcb)");
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        int damageEvent = 0, damageError = 0;
        QVERIFY(XDamageQueryExtension(display, &damageEvent, &damageError));
        const Damage damage =
            XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
        const KeyCode enter = XKeysymToKeycode(display, XK_Return);

        QWidget bare;
        auto* edit = new QLineEdit(&bare);
        auto* label = new QLabel(&bare);
        auto* layout = new QHBoxLayout(&bare);
        layout->addWidget(edit);
        layout->addWidget(label, 1);
        QObject::connect(edit, &QLineEdit::returnPressed, [edit, label] {
            label->setText(QStringLiteral("残念でした。 \"%1\"はないよ。").arg(edit->text()));
            edit->clear();
        });
        bare.setGeometry(40, 640, 500, 40); // below the game's window, without a frame
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));

        const int count = qEnvironmentVariableIsSet("BENCH_KEY_PRESSES")
                              ? std::max(1, qEnvironmentVariableIntValue("BENCH_KEY_PRESSES"))
                              : 20;
        struct Target {
            QWidget* window;
            QLineEdit* edit;
            QWidget* line;
            std::vector<double> figures;
        };
        Target targets[2] = {{window_.get(), window_->Edit1, window_->StatusBar1, {}},
                             {&bare, edit, label, {}}};
        for (int press = 0; press < 2 * count; ++press) {
            Target& target = targets[press % 2];
            target.edit->setText(QStringLiteral("nothing%1").arg(press));
            XSetInputFocus(display, Window(target.window->winId()), RevertToParent, CurrentTime);
            XSync(display, False);
            QTest::qWait(150);
            while (XPending(display)) { // what was drawn before the press
                XEvent event;
                XNextEvent(display, &event);
            }
            const QRect line(target.line->mapToGlobal(QPoint(0, 0)), target.line->size());
            const auto pressed = std::chrono::steady_clock::now();
            XTestFakeKeyEvent(display, enter, True, CurrentTime);
            XTestFakeKeyEvent(display, enter, False, CurrentTime);
            XFlush(display);
            // The program's own events and the damage reports, as they come.
            bool repainted = false;
            while (!repainted &&
                   std::chrono::steady_clock::now() - pressed < std::chrono::seconds(1)) {
                QCoreApplication::processEvents();
                while (!repainted && XPending(display)) {
                    XEvent event;
                    XNextEvent(display, &event);
                    if (event.type != damageEvent + XDamageNotify)
                        continue;
                    const XRectangle& area = reinterpret_cast<XDamageNotifyEvent&>(event).area;
                    repainted = line.intersects(QRect(area.x, area.y, area.width, area.height));
                }
            }
            if (repainted)
                target.figures.push_back(std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - pressed)
                                             .count());
            QTest::qWait(700); // the buzzer ends
        }
        XDamageDestroy(display, damage);
        XCloseDisplay(display);
        double medians[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            std::vector<double>& figures = targets[k].figures;
            QVERIFY2(!figures.empty(), "no repaint seen");
            std::sort(figures.begin(), figures.end());
            const std::size_t n = figures.size();
            medians[k] = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
        }
        const char* label_ = std::getenv("BENCH_LABEL");
        std::printf(
            "  %sEnter (XTest) -> status line repainted (XDamage): Tangomasu3 %.2f ms "
            "[%.2f .. %.2f], bare Qt label %.2f ms [%.2f .. %.2f]: %.2fx (goal <= 1.2)  %s\n",
            label_ ? label_ : "", medians[0], targets[0].figures.front(), targets[0].figures.back(),
            medians[1], targets[1].figures.front(), targets[1].figures.back(),
            medians[0] / medians[1], medians[0] <= 1.2 * medians[1] ? "met" : "NOT MET");
#endif
    }

    // The parts of the loop above that are not the answer.
    void typingOnly() {
        QBENCHMARK {
            Type("word1");
        }
        window_->Edit1->clear();
    }
    void hidingAgainOnly() {
        GameRules& game = window_->Game;
        const GameRules before = game;
        QBENCHMARK {
            game = before;
            window_->CellPanels[1]->SetCaption("");
            window_->CellPanels[1]->SetColor(clr::Blue);
        }
    }
};

TANGOMASU_GUI_TEST_MAIN(BenchAnswer)
#include "bench_answer.moc"
