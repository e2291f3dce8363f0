// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of window system from the session's variables: X11 first where Wayland is there
// too, with Wayland behind it; Qt's own choice everywhere else; the user's choice always.

#include "ui/desktop/DisplayPlatform.h"

#include <QtTest>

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
};

QTEST_APPLESS_MAIN(TestDisplayPlatform)
#include "tst_displayplatform.moc"
