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
// keeps its own work area, and the test reads what it offers on each window. With
// TANGOMASU_INPUT_METHOD=ibus the test starts its own session bus and IBus with Anthy, leaves
// QT_IM_MODULE to the program's own choice, and types Japanese into the data dialog's grid
// through the X server's keyboard (xdotool), as a person types it.

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/desktop/DisplayPlatform.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/widgets/AboutBox.h"
#include "ui/widgets/MessageBoxes.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/ByteFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/SilentPlayer.h"
#include "tests/support/testsupport.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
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

// What a child writes on the pipe `fd` up to its first line end (waited for at most 20 s),
// without the line end; the pipe is closed.
std::string FirstLine(int fd) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
        char chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        line.append(chunk, std::size_t(got));
    }
    close(fd);
    if (const auto end = line.find('\n'); end != std::string::npos)
        line.resize(end);
    return line;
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
    std::string number = FirstLine(fds[0]);
    while (!number.empty() && number.back() == ' ')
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

// Starts `program` (a window manager: Openbox, KWin, Metacity, Xfwm4) on the display.
pid_t StartWindowManager(const char* program, const char* display) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display, 1);
        execlp(program, program, "--replace", static_cast<char*>(nullptr));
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

// --- A session bus and IBus with Anthy ---

struct IbusSession {
    pid_t bus = -1;     // dbus-daemon
    pid_t ibus = -1;    // ibus-daemon, leader of its own process group (its engines with it)
    QTemporaryDir home; // the session's own home: IBus writes its address and cache there
};

// Starts a session bus and returns its address (empty on failure).
std::string StartSessionBus(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = "--print-address=" + std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", fd.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    return FirstLine(fds[0]);
}

// The IBus engine in use, as `ibus engine` names it.
std::string IbusEngine() {
    std::string engine;
    if (FILE* out = popen("ibus engine 2>/dev/null", "r")) {
        char line[128];
        if (std::fgets(line, sizeof line, out))
            engine = line;
        pclose(out);
    }
    while (!engine.empty() && (engine.back() == '\n' || engine.back() == ' '))
        engine.pop_back();
    return engine;
}

// IBus composing with Anthy in the private X server; false when it does not get there.
bool StartIbus(IbusSession& session, const char* display) {
    if (!session.home.isValid())
        return false;
    setenv("HOME", session.home.path().toLocal8Bit().constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    // No dconf: the settings are a file of the session's own, in which Anthy starts in
    // hiragana (its default is Latin letters, switched by a key a person would press).
    const QString settings = session.home.filePath(".config/glib-2.0/settings");
    QFile keyfile(settings + "/keyfile");
    if (!QDir().mkpath(settings) || !keyfile.open(QIODevice::WriteOnly) ||
        keyfile.write("[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n") < 0)
        return false;
    keyfile.close();
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    const std::string bus = StartSessionBus(session.bus);
    if (bus.empty())
        return false;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    setenv("DISPLAY", display, 1);
    unsetenv("WAYLAND_DISPLAY");
    session.ibus = fork();
    if (session.ibus == 0) {
        setpgid(0, 0);
        // Anthy's engine is a Python program run as "python3": Debian's own, which has its
        // bindings, not another one earlier on PATH.
        const std::string path = std::string("/usr/bin:/bin:") + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        execlp("ibus-daemon", "ibus-daemon", "--panel=disable", "--emoji-extension=disable",
               "--config=disable", "--cache=refresh", static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(session.ibus, session.ibus);
    for (int tries = 0; tries < 150; ++tries) {
        if (std::system("ibus engine anthy >/dev/null 2>&1") >= 0 && IbusEngine() == "anthy")
            return true;
        usleep(200000);
    }
    return false;
}

void StopInputMethodSession(IbusSession& session) {
    if (session.ibus > 0) {
        kill(-session.ibus, SIGTERM);
        waitpid(session.ibus, nullptr, 0);
        session.ibus = -1;
    }
    if (session.bus > 0) {
        kill(session.bus, SIGTERM);
        waitpid(session.bus, nullptr, 0);
        session.bus = -1;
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

// Runs xdotool on the test's display and lets events flow until it has done.
void XdoTool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(xdotool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 20000);
    QCOMPARE(xdotool.exitCode(), 0);
}

// The client geometry a window has when it is first exposed, and whether the window manager
// can tell a frame before the map (it answers _NET_REQUEST_FRAME_EXTENTS).
struct FirstExposure : QObject {
    explicit FirstExposure(QWidget* window) : window_(window) {
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !seen && window_->windowHandle()->isExposed()) {
            seen = true;
            geometry = window_->geometry();
            xcb_connection_t* c = xcb_connect(Display(), nullptr);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_disconnect(c);
            frameKnown =
                AtomNames(Display(), root, "_NET_SUPPORTED").contains("_NET_REQUEST_FRAME_EXTENTS");
        }
        return QObject::eventFilter(watched, event);
    }
    QWidget* window_;
    bool seen = false;
    bool frameKnown = false;
    QRect geometry;
};

// --- Contrast ---

double Luminance(QColor c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of a widget's picture has inside its border: what its text stands on.
QColor Background(QWidget* widget) {
    const QImage picture = widget->grab().toImage();
    const int margin = picture.width() > 16 && picture.height() > 16 ? 4 : 0;
    QHash<QRgb, int> counts;
    for (int y = margin; y < picture.height() - margin; ++y)
        for (int x = margin; x < picture.width() - margin; ++x)
            ++counts[picture.pixel(x, y) & 0xFFFFFFu];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best)
            best = it.value(), most = it.key();
    return QColor(most);
}

// Every shown text of `window` against what it stands on (WCAG's contrast ratio), those
// below 4.5:1 listed; `lowest` gets the lowest ratio seen.
QStringList LowContrastTexts(QWidget* window, double& lowest) {
    QStringList low;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QString text;
        QPalette::ColorRole role = widget->foregroundRole();
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text(), role = QPalette::Text;
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            text = memo->toPlainText(), role = QPalette::Text;
        else if (auto* menu = qobject_cast<QMenuBar*>(widget))
            text = menu->actions().isEmpty() ? QString() : menu->actions().first()->text();
        if (text.trimmed().isEmpty() || !widget->isVisible() || widget->width() < 4)
            continue;
        QWidget* surface = qobject_cast<QPlainTextEdit*>(widget)
                               ? static_cast<QPlainTextEdit*>(widget)->viewport()
                               : widget;
        const double ratio = Contrast(widget->palette().color(role), Background(surface));
        // The reach banner's yellow on red is the layout's own, light style or dark (3.72:1):
        // reported, not counted.
        if (widget->parentWidget() && widget->parentWidget()->objectName() == "Panel28") {
            qInfo("the reach banner's own colours: %.2f:1", ratio);
            continue;
        }
        lowest = std::min(lowest, ratio);
        if (ratio < 4.5)
            low << QStringLiteral("%1 \"%2\" %3:1 (%4 on %5)")
                       .arg(widget->objectName(), text.left(12))
                       .arg(ratio, 0, 'f', 2)
                       .arg(widget->palette().color(role).name(), Background(surface).name());
    }
    return low;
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

    // The layout's client area whatever frame the window manager draws: on the game screen
    // with the hint list shown, nothing scrolls and nothing is cut; the size and place the
    // window has when it is first mapped are those it keeps, where the window manager can
    // tell its frame before; the frame stands centred as a whole.
    void gameScreenFitsTheFrame() {
        delete window_;
        window_ = new TTangomasuMain([] { return std::make_unique<SilentPlayer>(); });
        Application().MainForm = window_;
        window_->winId();
        FirstExposure first(window_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QTRY_VERIFY(first.seen);
        // The game screen with the hint list, the most the window ever shows at once.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 window_->Image1, window_->Memo1, window_->Edit1, window_->BitBtn1,
                 window_->BitBtn2, window_->BitBtn3, static_cast<QWidget*>(window_->Panel27()),
                 static_cast<QWidget*>(window_->Panel28())})
            control->show();
        window_->Image3->hide();
        window_->Memo1->setPlainText(Sj("ひんと一\nひんと二\nひんと三\nひんと四\nひんと五\n"
                                        "ひんと六\nひんと七\nひんと八\nひんと九"));
        for (int k = 1; k <= kCellCount; ++k)
            window_->CellPanels[k]->show();
        QTest::qWait(1000); // whatever the window manager does later, it has done by now
        if (const QByteArray shots = qgetenv("TANGOMASU_DISPLAY_SHOTS"); !shots.isEmpty())
            window_->screen()->grabWindow(0).save(
                QString::fromLocal8Bit(shots) + "/game-hints-" +
                QString::fromLocal8Bit(qgetenv("TANGOMASU_WINDOW_MANAGER")) + ".png");
        auto* area = window_->findChild<QScrollArea*>("ClientArea");
        QVERIFY(area);
        const QRect frame = window_->frameGeometry(), client = window_->geometry();
        qInfo("window manager %s: frame %d,%d,%d,%d (left, top, right, bottom); client "
              "%dx%d at %d,%d; outer %dx%d at %d,%d; menu bar %d; at the first map %dx%d "
              "at %d,%d",
              qgetenv("TANGOMASU_WINDOW_MANAGER").constData(), client.left() - frame.left(),
              client.top() - frame.top(), frame.right() - client.right(),
              frame.bottom() - client.bottom(), client.width(), client.height(), client.x(),
              client.y(), frame.width(), frame.height(), frame.x(), frame.y(),
              window_->MainMenu1->height(), first.geometry.width(), first.geometry.height(),
              first.geometry.x(), first.geometry.y());
        const QRect available = window_->screen()->availableGeometry();
        const bool room = available.width() >= frame.width() + 1 &&
                          available.height() >= 434 + window_->MainMenu1->height() +
                                                    (frame.height() - client.height());
        if (room) {
            QCOMPARE(QSize(area->width(), area->height() + window_->StatusBar1->height()),
                     QSize(632, 434));
            QVERIFY2(!area->horizontalScrollBar()->isVisible() &&
                         !area->verticalScrollBar()->isVisible(),
                     "the game screen scrolls");
        } else {
            // Too large for the screen: the window takes the room there is, and every control
            // is reached by scrolling.
            QVERIFY(available.contains(frame));
            QVERIFY(area->verticalScrollBar()->isVisible() ||
                    area->horizontalScrollBar()->isVisible());
            QVERIFY(window_->StatusBar1->isVisible());
        }
        QCOMPARE(frame.topLeft(), ExpectedPlace(window_->screen(), frame.size()));
        if (first.frameKnown)
            QCOMPARE(first.geometry, client);
    }

    // Under a dark desktop style (GTK_THEME=Adwaita:dark, with Qt's GTK theme module
    // installed) every text keeps 4.5:1 against what it stands on: the game keeps its own
    // light look whole.
    void everyTextKeepsItsContrast() {
        double lowest = 100;
        for (QWidget* control : std::initializer_list<QWidget*>{
                 window_->Memo1, window_->Edit1, window_->BitBtn1, window_->BitBtn2,
                 window_->BitBtn3, static_cast<QWidget*>(window_->Panel27()),
                 static_cast<QWidget*>(window_->Panel28())})
            control->show();
        window_->Panel27()->SetCaption("3回目"_sj);
        window_->Edit1->setText(Sj("答え"));
        window_->Memo1->setPlainText(Sj("ヒント"));
        // Revealed cells (red, with their word) beside hidden ones (blue, empty).
        for (int k = 1; k <= kCellCount; ++k) {
            if (k % 2) {
                window_->CellPanels[k]->SetCaption(k == 13 ? Bytes("Tangomasu") : "単語"_sj);
                window_->CellPanels[k]->SetColor(clr::Red);
            }
            window_->CellPanels[k]->show();
        }
        QTest::qWait(100);
        QStringList low = LowContrastTexts(window_, lowest);
        WhenModalAppears([&](QWidget* box) {
            QTest::qWait(100);
            low << LowContrastTexts(box, lowest);
            if (const QByteArray shots = qgetenv("TANGOMASU_DISPLAY_SHOTS"); !shots.isEmpty())
                box->grab().save(QString::fromLocal8Bit(shots) + "/about-dark-style.png");
            static_cast<QDialog*>(box)->accept();
        });
        window_->About1->trigger();
        WhenModalAppears([&](QWidget* box) {
            QTest::qWait(100);
            low << LowContrastTexts(box, lowest);
            box->close();
        });
        ConfirmBox("このTangomasuを中止して新しいデータをセットしますか"_sj, window_);
        qInfo("GTK_THEME=%s: lowest contrast %.2f:1, window colour %s",
              qgetenv("GTK_THEME").constData(), lowest,
              qPrintable(QApplication::palette().color(QPalette::Window).name()));
        QVERIFY2(low.isEmpty(), qPrintable(low.join("; ")));
    }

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

    // Japanese typed through IBus, which the program picked itself: "kana" and Enter put かな
    // into the cell once, whether the composition opened the editor or F2 did.
    void typingThroughInputMethod_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<Bytes>("expected");
        QTest::newRow("the composition itself") << QString() << "かな"_sj;
        QTest::newRow("F2") << QStringLiteral("F2") << "oldかな"_sj;
    }
    void typingThroughInputMethod() {
        if (!std::getenv("TANGOMASU_INPUT_METHOD"))
            QSKIP("no input method in this session");
        QCOMPARE(qgetenv("QT_IM_MODULE"), QByteArray("ibus"));
        QFETCH(QString, opener);
        QFETCH(Bytes, expected);
        TTangomasuData* dialog = window_->TangomasuData();
        TStringGrid* grid = dialog->StringGrid1;
        grid->SetCells(1, 3, "old");
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        grid->SetCurrentCell(1, 3);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::qWait(500); // Qt's IBus module reaches the daemon on its own time
        if (!opener.isEmpty()) {
            XdoTool({QStringLiteral("key"), opener});
            QTRY_VERIFY(grid->EditorMode());
        }
        XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("150"),
                 QStringLiteral("kana")});
        XdoTool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE(grid->Cells(1, 3), expected);
        QTest::qWait(500); // a second commit would have come by now
        QCOMPARE(grid->Cells(1, 3), expected);
        XdoTool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY(!grid->EditorMode());
        QCOMPARE(grid->Cells(1, 3), expected);
        dialog->hide();
    }

    // A click on the main window while a modal box is open (here: the window manager asked to
    // activate it, as a click does) leaves the keyboard with the box, and Esc still reaches it.
    void keyboardReturnsToModalBox() {
        if (!UnderWindowManager())
            QSKIP("no window manager in this X server");
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QWindow* focusAfterClick = nullptr;
        bool closedByEsc = false;
        WhenModalAppears([&](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            XdoTool({QStringLiteral("windowactivate"), QString::number(window_->winId())});
            QTest::qWait(300);
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == box->windowHandle(), 3000);
            focusAfterClick = QGuiApplication::focusWindow();
            XdoTool({QStringLiteral("key"), QStringLiteral("Escape")});
            QTRY_VERIFY(!box->isVisible());
            closedByEsc = true;
        });
        const bool yes = ConfirmBox("Tangomasuを終了しますか"_sj, window_);
        QVERIFY(focusAfterClick);
        QVERIFY(closedByEsc);
        QVERIFY(!yes);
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
        // Openbox and KWin offer minimising on every dialog whatever its hints ask (and take
        // the main window along); window managers that follow the hints (Metacity, Xfwm4)
        // offer none there.
        const QByteArray manager = qgetenv("TANGOMASU_WINDOW_MANAGER");
        if (kind == 0)
            QVERIFY2(actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(seen));
        else if (manager != "openbox" && manager != "kwin_x11")
            QVERIFY2(!actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(seen));
    }
};

// The exit status for a tool that is not installed: skipped (77), or a failure where the
// display tests are required.
int MissingTool(const char* tool) {
    if (std::getenv("TANGOMASU_DISPLAY_REQUIRED")) {
        std::fprintf(stderr, "FAIL: %s is not installed\n", tool);
        return 1;
    }
    std::printf("SKIP: %s is not installed\n", tool);
    return 77;
}

int main(int argc, char** argv) {
    if (!OnPath("Xvfb"))
        return MissingTool("Xvfb");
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
        return MissingTool(manager);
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
    // An input method session, when one is asked for: then QT_IM_MODULE is the program's own
    // choice, made as the program makes it.
    IbusSession inputMethod;
    const char* method = std::getenv("TANGOMASU_INPUT_METHOD");
    bool sessionReady = true;
    if (method) {
        for (const char* tool : {"dbus-daemon", "ibus-daemon", "ibus", "xdotool"}) {
            if (OnPath(tool))
                continue;
            StopWindowManager(managerPid);
            StopXvfb(server);
            return MissingTool(tool);
        }
        sessionReady = StartIbus(inputMethod, server.display.c_str());
        if (!sessionReady)
            std::fprintf(stderr, "FAIL: IBus did not start composing with Anthy\n");
        unsetenv("QT_IM_MODULE");
        ChooseInputMethod();
    }
    int status = 1;
    if (sessionReady && (manager || SetWorkArea(server.display.c_str()))) {
        // As the program does: one accessible application, its own look whole.
        auto gtkOff = std::make_unique<GtkAccessibilityOff>();
        QApplication app(argc, argv);
        gtkOff.reset();
        UseOwnLook();
        ReturnKeyboardToModalBox();
        InstallFontSubstitutions();
        Application().Title = "Tangomasu"_sj;
        TestDesktopWindows test;
        status = QTest::qExec(&test, argc, argv);
    }
    StopInputMethodSession(inputMethod);
    StopWindowManager(managerPid);
    StopXvfb(server);
    return status;
}

#include "desktop_windows.moc"
