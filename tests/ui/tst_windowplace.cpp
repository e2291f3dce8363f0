// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule that places the main window, the data dialog and the About box: centred on the
// screen, the top-left corner kept inside the screen's available area.

#include "ui/desktop/WindowPlace.h"

#include <QtTest>

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void centredPlace_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("place");
        const QRect xga(0, 0, 1024, 768);
        QTest::newRow("fits: the middle of the screen")
            << xga << xga << QSize(640, 480) << QPoint(192, 144);
        QTest::newRow("the screen's middle, not the work area's")
            << xga << QRect(0, 32, 1024, 736) << QSize(496, 340) << QPoint(264, 214);
        QTest::newRow("odd sizes round towards the top left")
            << xga << xga << QSize(641, 481) << QPoint(191, 143);
        QTest::newRow("exactly the screen")
            << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QSize(640, 480) << QPoint(0, 0);
        // 640x480 at scale 2 on a 1024x768 screen: 512x384 in the program's pixels.
        QTest::newRow("larger than the screen: the corner stays on it")
            << QRect(0, 0, 512, 384) << QRect(0, 0, 512, 384) << QSize(642, 502) << QPoint(0, 0);
        QTest::newRow("larger, under a top panel")
            << QRect(0, 0, 512, 384) << QRect(0, 14, 512, 370) << QSize(642, 502) << QPoint(0, 14);
        QTest::newRow("taller only: centred across, kept below the panel")
            << QRect(0, 0, 1024, 600) << QRect(0, 27, 1024, 573) << QSize(640, 700)
            << QPoint(192, 27);
        QTest::newRow("a panel on the left") << QRect(0, 0, 600, 800) << QRect(48, 0, 552, 800)
                                             << QSize(640, 480) << QPoint(48, 160);
        QTest::newRow("a second screen to the right")
            << QRect(1024, 0, 800, 600) << QRect(1024, 0, 800, 600) << QSize(900, 480)
            << QPoint(1024, 60);
    }
    void centredPlace() {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QSize, outer);
        QFETCH(QPoint, place);
        QCOMPARE(CentredPlace(screen, available, outer), place);
    }
};

QTEST_APPLESS_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
