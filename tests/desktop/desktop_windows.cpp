// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows and boxes on a real X server, as Qt lays them out for the desktop named
// by XDG_CURRENT_DESKTOP and at the scale of QT_SCALE_FACTOR: the yes/no box keeps はい on the
// left on every desktop; the main window, the data dialog and the About box stand by one rule,
// centred on the screen with the top-left corner inside the screen's available area; the
// fixed-size windows tell the window manager they cannot be resized, minimised or maximised.
//
// The test starts its own Xvfb (1024x768, a free display chosen by Xvfb itself) and gives it a
// work area with a 24-pixel panel at the top, as a desktop's panel would (-noreset: otherwise
// the server would forget it when the client that set it disconnects). Exit 77 (skipped)
// when Xvfb is not installed, unless TANGOMASU_DISPLAY_REQUIRED is set. With
// TANGOMASU_WINDOW_MANAGER naming one (openbox), that window manager frames the windows and
// keeps its own work area, and the test reads what it offers on each window.

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/widgets/AboutBox.h"
#include "ui/widgets/MessageBoxes.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/ByteFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/SilentPlayer.h"
#include "tests/support/testsupport.h"

#include <QDialogButtonBox>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768, kPanelHeight = 24;

// --- The private X server ---

struct XServer {
    pid_t pid = -1;
    std::string display; // ":N", empty when it did not start
};

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

XServer StartXvfb() {
    XServer server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
        char chunk[16];
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        number.append(chunk, std::size_t(got));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (!number.empty())
        server.display = ":" + number;
    return server;
}

void StopXvfb(XServer& server) {
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        server.pid = -1;
    }
}

// --- A window manager in the private X server ---

// Starts `program` (a window manager taking Openbox's and Metacity's options) on the display.
pid_t StartWindowManager(const char* program, const char* display) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display, 1);
        execlp(program, program, "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void StopWindowManager(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// --- What the X server holds for a window ---

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A property of 32-bit values, or nothing.
QList<quint32> Property(const char* display, xcb_window_t window, const char* name) {
    QList<quint32> values;
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        const xcb_atom_t atom = Atom(c, name);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                nullptr)) {
            if (reply->format == 32) {
                const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
                for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                    values << data[i];
            }
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return values;
}

// The names of the atoms in a window's property (of type ATOM), or nothing.
QStringList AtomNames(const char* display, xcb_window_t window, const char* name) {
    QStringList names;
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        const xcb_atom_t atom = Atom(c, name);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ATOM, 0, 64), nullptr)) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
            for (int i = 0; i < count; ++i) {
                if (xcb_get_atom_name_reply_t* atomName =
                        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr)) {
                    names << QString::fromLatin1(xcb_get_atom_name_name(atomName),
                                                 xcb_get_atom_name_name_length(atomName));
                    std::free(atomName);
                }
            }
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return names;
}

// Whether a window manager has taken the screen: it names its check window on the root.
bool WindowManagerRunning(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    bool running = false;
    if (xcb_connection_has_error(c) == 0) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c,
                xcb_get_property(c, 0, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"),
                                 XCB_ATOM_WINDOW, 0, 1),
                nullptr)) {
            running = xcb_get_property_value_length(reply) == 4;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return running;
}

// The desktop's panel: the work area the window manager would announce.
bool SetWorkArea(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const quint32 area[4] = {0, kPanelHeight, kScreenWidth, kScreenHeight - kPanelHeight};
    const xcb_atom_t workArea = Atom(c, "_NET_WORKAREA");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, workArea, XCB_ATOM_CARDINAL, 32, 4,
                        area);
    // Qt reads the work area of a window manager that says it keeps one.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_SUPPORTED"),
                        XCB_ATOM_ATOM, 32, 1, &workArea);
    xcb_flush(c);
    xcb_disconnect(c);
    return true;
}

const char* Display() {
    return std::getenv("DISPLAY");
}

// What a fixed-size window tells the window manager: Motif hints without resizing,
// minimising or maximising, and size hints with the minimum equal to the maximum.
QString FixedFrameProblems(QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    QStringList problems;
    const QList<quint32> motif = Property(Display(), id, "_MOTIF_WM_HINTS");
    if (motif.size() < 3) {
        problems << "no _MOTIF_WM_HINTS";
    } else {
        const quint32 flags = motif[0], functions = motif[1], decorations = motif[2];
        if (!(flags & 1u) || (functions & 1u))
            problems << "the functions are not limited";
        if (functions & (1u << 1))
            problems << "resizing allowed";
        if (functions & (1u << 3))
            problems << "minimising allowed";
        if (functions & (1u << 4))
            problems << "maximising allowed";
        if (!(flags & 2u) || (decorations & 1u))
            problems << "the decorations are not limited";
        if (decorations & ((1u << 2) | (1u << 5) | (1u << 6)))
            problems << "a resize handle, minimise or maximise box asked for";
        if (!(functions & (1u << 5)))
            problems << "no close box";
    }
    const QList<quint32> size = Property(Display(), id, "WM_NORMAL_HINTS");
    if (size.size() < 9)
        problems << "no WM_NORMAL_HINTS";
    else if (!(size[0] & 16u) || !(size[0] & 32u) || size[5] != size[7] || size[6] != size[8])
        problems << QStringLiteral("not of fixed size (min %1x%2, max %3x%4)")
                        .arg(size[5])
                        .arg(size[6])
                        .arg(size[7])
                        .arg(size[8]);
    return problems.join("; ");
}

// What the window manager offers on a window, listed once it has framed it.
QStringList OfferedActions(QWidget* window) {
    QStringList actions;
    for (int tries = 0; tries < 250 && actions.isEmpty(); ++tries) {
        QTest::qWait(20);
        actions = AtomNames(Display(), static_cast<xcb_window_t>(window->winId()),
                            "_NET_WM_ALLOWED_ACTIONS");
    }
    return actions;
}

// Where the rule puts a window: centred on the screen, its corner inside the work area.
QPoint ExpectedPlace(const QScreen* screen, QSize outer) {
    const QRect whole = screen->geometry(), available = screen->availableGeometry();
    return QPoint(qMax(whole.x() + (whole.width() - outer.width()) / 2, available.x()),
                  qMax(whole.y() + (whole.height() - outer.height()) / 2, available.y()));
}

} // namespace

class TestDesktopWindows : public QObject {
    Q_OBJECT

    TTangomasuMain* window_ = nullptr;

    static bool UnderWindowManager() { return std::getenv("TANGOMASU_WINDOW_MANAGER"); }

    void ShowMainWindow() {
        window_ = new TTangomasuMain([] { return std::make_unique<SilentPlayer>(); });
        Application().MainForm = window_;
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    // The modal window `command` opens stands where the placement rule puts it, with the
    // frame hints of a fixed dialog; it is closed again.
    void CheckModalPlace(QAction* command) {
        QPoint at, expected;
        QString hints;
        WhenModalAppears([&](QWidget* modal) {
            QTest::qWait(50);
            at = modal->frameGeometry().topLeft();
            expected = ExpectedPlace(modal->screen(), modal->frameGeometry().size());
            hints = FixedFrameProblems(modal);
            static_cast<QDialog*>(modal)->reject();
        });
        command->trigger();
        QCOMPARE(at, expected);
        QVERIFY2(hints.isEmpty(), qPrintable(hints));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QApplication::setQuitOnLastWindowClosed(false);
        const QScreen* screen = QGuiApplication::primaryScreen();
        qInfo("desktop %s, screen %dx%d, available %d,%d %dx%d, scale %s",
              qgetenv("XDG_CURRENT_DESKTOP").constData(), screen->geometry().width(),
              screen->geometry().height(), screen->availableGeometry().x(),
              screen->availableGeometry().y(), screen->availableGeometry().width(),
              screen->availableGeometry().height(), qgetenv("QT_SCALE_FACTOR").constData());
        // The panel is seen: otherwise the work area could not tell the rules apart. A window
        // manager announces a work area of its own (here without a panel).
        if (!UnderWindowManager())
            QVERIFY(screen->availableGeometry().top() > screen->geometry().top());
    }
    void init() { ShowMainWindow(); }
    void cleanup() {
        delete window_;
        window_ = nullptr;
        Application().MainForm = nullptr;
    }

    // The desktop's own convention really is in force here: a plain button box follows it.
    void theDesktopsOwnOrderIsInForce() {
        QDialogButtonBox plain;
        QPushButton* yes = plain.addButton(QStringLiteral("Yes"), QDialogButtonBox::YesRole);
        QPushButton* no = plain.addButton(QStringLiteral("No"), QDialogButtonBox::NoRole);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const bool noFirst = no->mapToGlobal(QPoint()).x() < yes->mapToGlobal(QPoint()).x();
        QCOMPARE(noFirst, qgetenv("XDG_CURRENT_DESKTOP") == "GNOME");
    }

    // The quit question: はい left of いいえ, はい the default (Enter), いいえ taken by Esc.
    void yesNoBoxKeepsItsOrder_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    }
    void yesNoBoxKeepsItsOrder() {
        QFETCH(int, key);
        QFETCH(bool, quits);
        int yesX = -1, noX = -1;
        QString defaultButton;
        WhenModalAppears([&](QWidget* box) {
            auto* yes = box->findChild<QPushButton*>("Yes");
            auto* no = box->findChild<QPushButton*>("No");
            if (yes && no) {
                yesX = yes->mapToGlobal(QPoint()).x();
                noX = no->mapToGlobal(QPoint()).x();
            }
            if (auto* message = qobject_cast<QMessageBox*>(box))
                defaultButton = message->defaultButton() ? message->defaultButton()->text() : "";
            QTest::keyClick(box, Qt::Key(key));
        });
        window_->Exit1->trigger();
        QVERIFY2(yesX >= 0 && noX >= 0, "no はい and いいえ buttons seen");
        QVERIFY2(yesX < noX,
                 qPrintable(QStringLiteral("はい at x=%1, いいえ at x=%2").arg(yesX).arg(noX)));
        QCOMPARE(defaultButton, Sj("はい(&Y)"));
        QCOMPARE(window_->isVisible(), !quits);
    }

    // One rule for the three windows; a window larger than the screen keeps its corner on it.
    void mainWindowPlace() {
        const QScreen* screen = window_->screen();
        QTRY_COMPARE(window_->frameGeometry().topLeft(),
                     ExpectedPlace(screen, window_->frameGeometry().size()));
        QVERIFY(screen->availableGeometry().contains(window_->frameGeometry().topLeft()));
        qInfo("main window %dx%d at %d,%d", window_->frameGeometry().width(),
              window_->frameGeometry().height(), window_->frameGeometry().x(),
              window_->frameGeometry().y());
    }
    void dataDialogPlace() { CheckModalPlace(window_->New1); }
    void aboutBoxPlace() { CheckModalPlace(window_->About1); }

    // The message boxes are of fixed size too.
    void messageBoxesAreFixed_data() {
        QTest::addColumn<int>("kind"); // 0 confirmation, 1 information, 2 error
        QTest::newRow("confirmation") << 0;
        QTest::newRow("information") << 1;
        QTest::newRow("error") << 2;
    }
    void messageBoxesAreFixed() {
        QFETCH(int, kind);
        QString hints = "not shown";
        WhenModalAppears([&](QWidget* box) {
            QTest::qWait(50);
            hints = FixedFrameProblems(box);
            box->close();
        });
        const Bytes message = "テスト"_sj;
        if (kind == 0)
            ConfirmBox(message, window_);
        else if (kind == 1)
            InformationBox(message, window_);
        else
            ErrorBox(message, window_);
        QVERIFY2(hints.isEmpty(), qPrintable(hints));
    }

    // What the window manager itself offers, in the actions it lists on each window: the
    // fixed-size windows can be moved and closed but neither resized nor maximised; the main
    // window keeps all of them.
    void windowManagerOffers_data() {
        QTest::addColumn<int>("kind"); // 0 main window, 1 data dialog, 2 About box, 3-5 boxes
        QTest::newRow("main window") << 0;
        QTest::newRow("data dialog") << 1;
        QTest::newRow("About box") << 2;
        QTest::newRow("confirmation") << 3;
        QTest::newRow("information") << 4;
        QTest::newRow("error") << 5;
    }
    void windowManagerOffers() {
        if (!UnderWindowManager())
            QSKIP("no window manager in this X server");
        QFETCH(int, kind);
        QStringList actions;
        if (kind == 0) {
            actions = OfferedActions(window_);
        } else {
            WhenModalAppears([&](QWidget* box) {
                actions = OfferedActions(box);
                if (kind <= 2)
                    static_cast<QDialog*>(box)->reject();
                else
                    box->close();
            });
            const Bytes message = "テスト"_sj;
            if (kind == 1)
                window_->New1->trigger();
            else if (kind == 2)
                window_->About1->trigger();
            else if (kind == 3)
                ConfirmBox(message, window_);
            else if (kind == 4)
                InformationBox(message, window_);
            else
                ErrorBox(message, window_);
        }
        const QString seen = actions.join(' ');
        QVERIFY2(!actions.isEmpty(), "the window manager listed no actions");
        QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(seen));
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(seen));
        for (const char* growing : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            QVERIFY2(actions.contains(growing) == (kind == 0), qPrintable(seen));
        // Openbox offers minimising on every dialog whatever its hints ask (and takes the main
        // window along); window managers that follow the hints (Metacity) offer none there.
        if (kind == 0)
            QVERIFY2(actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(seen));
        else if (qgetenv("TANGOMASU_WINDOW_MANAGER") != "openbox")
            QVERIFY2(!actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(seen));
    }
};

int main(int argc, char** argv) {
    if (!OnPath("Xvfb")) {
        if (std::getenv("TANGOMASU_DISPLAY_REQUIRED")) {
            std::fprintf(stderr, "FAIL: Xvfb is not installed\n");
            return 1;
        }
        std::printf("SKIP: Xvfb is not installed\n");
        return 77;
    }
    XServer server = StartXvfb();
    if (server.display.empty()) {
        std::fprintf(stderr, "FAIL: Xvfb did not report a display\n");
        StopXvfb(server);
        return 1;
    }
    // A window manager to frame the windows, when one is asked for (by its program's name).
    const char* manager = std::getenv("TANGOMASU_WINDOW_MANAGER");
    if (manager && !OnPath(manager)) {
        StopXvfb(server);
        if (std::getenv("TANGOMASU_DISPLAY_REQUIRED")) {
            std::fprintf(stderr, "FAIL: %s is not installed\n", manager);
            return 1;
        }
        std::printf("SKIP: %s is not installed\n", manager);
        return 77;
    }
    pid_t managerPid = manager ? StartWindowManager(manager, server.display.c_str()) : -1;
    for (int tries = 0; manager && tries < 500 && !WindowManagerRunning(server.display.c_str());
         ++tries)
        usleep(20000);
    if (manager && !WindowManagerRunning(server.display.c_str())) {
        std::fprintf(stderr, "FAIL: %s did not take the screen\n", manager);
        StopWindowManager(managerPid);
        StopXvfb(server);
        return 1;
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    UseHeadlessPlatformUnlessSet(); // a private runtime folder
    int status = 1;
    if (manager || SetWorkArea(server.display.c_str())) {
        QApplication app(argc, argv);
        InstallFontSubstitutions();
        Application().Title = "Tangomasu"_sj;
        TestDesktopWindows test;
        status = QTest::qExec(&test, argc, argv);
    }
    StopWindowManager(managerPid);
    StopXvfb(server);
    return status;
}

#include "desktop_windows.moc"
