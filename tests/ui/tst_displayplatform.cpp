// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of window system from the session's variables: X11 first where Wayland is there
// too, with Wayland behind it; Qt's own choice everywhere else; the user's choice always. The
// input method module the session runs, where the user has named none.

#include "ui/desktop/DisplayPlatform.h"

#include <QTemporaryDir>
#include <QtTest>

#include <iterator>
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <sys/wait.h>
#include <unistd.h>
#endif

class TestDisplayPlatform : public QObject {
    Q_OBJECT

private slots:
    void choice_data() {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("x11Display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("platform");

        // A Wayland session with XWayland: X11, then Wayland should the X server not answer.
        QTest::newRow("GNOME on Wayland")
            << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland")
            << QByteArray("xcb;wayland");
        QTest::newRow("both, no session type")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-1") << QByteArray()
            << QByteArray("xcb;wayland");
        // libwayland finds "wayland-0" by itself when the session only says it is Wayland.
        QTest::newRow("session type alone names Wayland")
            << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("wayland")
            << QByteArray("xcb;wayland");
        QTest::newRow("an empty choice is no choice")
            << QByteArray("") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray()
            << QByteArray("xcb;wayland");

        // Only one of them: Qt's own choice already is that one.
        QTest::newRow("Wayland alone") << QByteArray() << QByteArray() << QByteArray("wayland-0")
                                       << QByteArray("wayland") << QByteArray();
        QTest::newRow("X11 alone") << QByteArray() << QByteArray(":0") << QByteArray()
                                   << QByteArray("x11") << QByteArray();
        // A compositor nested in an X11 session: X11 stays first.
        QTest::newRow("X11 session with a nested compositor")
            << QByteArray() << QByteArray(":0") << QByteArray("wayland-1") << QByteArray("x11")
            << QByteArray("xcb;wayland");
        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                 << QByteArray();

        // The user's choice stands, whatever it is.
        QTest::newRow("user chose Wayland")
            << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0")
            << QByteArray("wayland") << QByteArray();
        QTest::newRow("user chose offscreen")
            << QByteArray("offscreen") << QByteArray(":0") << QByteArray("wayland-0")
            << QByteArray() << QByteArray();
    }

    void choice() {
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, x11Display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, platform);
        QCOMPARE(DisplayPlatformFor(chosen, x11Display, waylandDisplay, sessionType), platform);
    }

    // The environment is what QApplication reads: the choice lands there, and a user's own
    // value is left exactly as it was.
    void environment_data() {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("unset") << QByteArray() << QByteArray("xcb;wayland");
        QTest::newRow("user's own") << QByteArray("wayland") << QByteArray("wayland");
    }

    void environment() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("there is no choice to make on this system");
#endif
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, expected);
        const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                    qgetenv("WAYLAND_DISPLAY")};
        if (chosen.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", chosen);
        qputenv("DISPLAY", ":7");
        qputenv("WAYLAND_DISPLAY", "wayland-7");
        ChooseDisplayPlatform();
        const QByteArray result = qgetenv("QT_QPA_PLATFORM");
        const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
        QCOMPARE(result, expected);
    }

    void inputMethod_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QByteArray>("gtkModule");
        QTest::addColumn<QByteArray>("xModifiers");
        QTest::addColumn<bool>("ibusRunning");
        QTest::addColumn<QByteArrayList>("installed");
        QTest::addColumn<QByteArray>("module");
        const QByteArrayList both{"ibus", "fcitx5"};
        // GNOME on Wayland starts IBus itself and names it nowhere.
        QTest::newRow("IBus running, named nowhere")
            << false << QByteArray() << QByteArray() << true << both << QByteArray("ibus");
        QTest::newRow("XMODIFIERS names IBus") << false << QByteArray() << QByteArray("@im=ibus")
                                               << false << both << QByteArray("ibus");
        QTest::newRow("GTK_IM_MODULE names fcitx")
            << false << QByteArray("fcitx") << QByteArray("@im=fcitx") << true << both
            << QByteArray("fcitx5");
        QTest::newRow("the GTK name goes first")
            << false << QByteArray("ibus") << QByteArray("@im=fcitx") << false << both
            << QByteArray("ibus");
        QTest::newRow("fcitx5 by its own name") << false << QByteArray() << QByteArray("@im=fcitx5")
                                                << false << both << QByteArray("fcitx5");
        QTest::newRow("an unknown name, IBus running")
            << false << QByteArray("xim") << QByteArray("@im=none") << true << both
            << QByteArray("ibus");
        // Nothing runs, or what runs has no Qt module here: Qt's own choice (its compose
        // module on X11) stays.
        QTest::newRow("no input method")
            << false << QByteArray() << QByteArray() << false << both << QByteArray();
        QTest::newRow("fcitx named, its module missing")
            << false << QByteArray("fcitx") << QByteArray() << true << QByteArrayList{"ibus"}
            << QByteArray();
        QTest::newRow("IBus running, its module missing")
            << false << QByteArray() << QByteArray() << true << QByteArrayList{} << QByteArray();
        // The user's QT_IM_MODULE stands, even an empty one (no input method).
        QTest::newRow("user chose a module")
            << true << QByteArray("ibus") << QByteArray("@im=ibus") << true << both << QByteArray();
    }

    void inputMethod() {
        QFETCH(bool, chosen);
        QFETCH(QByteArray, gtkModule);
        QFETCH(QByteArray, xModifiers);
        QFETCH(bool, ibusRunning);
        QFETCH(QByteArrayList, installed);
        QFETCH(QByteArray, module);
        InputMethodSession session;
        session.moduleChosen = chosen;
        session.gtkModule = gtkModule;
        session.xModifiers = xModifiers;
        session.ibusRunning = ibusRunning;
        session.installed = installed;
        QCOMPARE(InputMethodModuleFor(session), module);
    }

    // A running IBus is found by the address file its daemon writes for the display, as
    // Qt's module finds it; a file left by a daemon that has ended is not taken for one.
    void inputMethodEnvironment_data() {
        QTest::addColumn<bool>("daemonAlive");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("daemon running") << true << QByteArray("ibus");
        QTest::newRow("stale address file") << false << QByteArray();
    }

    void inputMethodEnvironment() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("there is no choice to make on this system");
#else
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           "/platforminputcontexts/libibusplatforminputcontextplugin.so"))
            QSKIP("Qt's IBus module is not installed");
        QFETCH(bool, daemonAlive);
        QFETCH(QByteArray, expected);
        QTemporaryDir config;
        QByteArray machine;
        for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
            QFile file(path);
            if (machine.isEmpty() && file.open(QIODevice::ReadOnly))
                machine = file.readLine().trimmed();
        }
        if (machine.isEmpty())
            QSKIP("this system has no machine id");
        QVERIFY(QDir().mkpath(config.filePath("ibus/bus")));
        QFile address(config.filePath("ibus/bus/" + machine + "-unix-wayland-9"));
        QVERIFY(address.open(QIODevice::WriteOnly));
        // A process that has ended: the test's child, waited for.
        const pid_t ended = fork();
        if (ended == 0)
            _exit(0);
        waitpid(ended, nullptr, 0);
        const long pid = daemonAlive ? long(getpid()) : long(ended);
        address.write("IBUS_ADDRESS=unix:abstract=/tmp/dbus-test\nIBUS_DAEMON_PID=" +
                      QByteArray::number(qlonglong(pid)) + "\n");
        address.close();

        const char* names[] = {"QT_IM_MODULE",   "GTK_IM_MODULE",     "XMODIFIERS",
                               "IBUS_ADDRESS",   "IBUS_ADDRESS_FILE", "XDG_CONFIG_HOME",
                               "WAYLAND_DISPLAY"};
        QByteArray saved[std::size(names)];
        bool wasSet[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        qputenv("WAYLAND_DISPLAY", "wayland-9");
        ChooseInputMethod();
        const QByteArray result = qgetenv("QT_IM_MODULE");
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
        QCOMPARE(result, expected);
#endif
    }
};

QTEST_APPLESS_MAIN(TestDisplayPlatform)
#include "tst_displayplatform.moc"
