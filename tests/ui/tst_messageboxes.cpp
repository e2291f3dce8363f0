// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes' text: wide enough for its lines before anything wraps, and Japanese
// broken only where Japanese allows it, at the program's own messages, in the toolkit's usual
// font size and in large text. A modal box keeps the keyboard when the window it blocks takes
// it, as a Wayland compositor lets a click on that window do.

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/widgets/MessageBoxes.h"
#include "ui/widgets/Widgets.h"

#include "tests/support/ModalBoxes.h"
#include "tests/support/testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextLayout>
#include <QtTest>

#include <cstring>

namespace {

QString Sj(const char* utf8) {
    return toQString(operator""_sj(utf8, std::strlen(utf8)));
}

// What may not begin a line: a sample of each kind the rule names.
const QString NoStart = QString::fromUtf8("。、）」ん、ーっょァｯﾝ)!.,");

// The lines a label shows its text in, as it lays it out.
QStringList ShownLines(const QLabel* label) {
    QStringList lines;
    for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(label->wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                             : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        Application().Title = "Tangomasu"_sj;
    }

    // The rule on its own, at a width that forces breaks everywhere.
    void breaksOnlyWhereJapaneseAllows_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("kana and full stops")
            << Sj("音声の出力装置を開けませんでした。効果音は鳴りません。");
        QTest::newRow("brackets and ん") << Sj("（\"ALSA Default\" を開けません）");
        QTest::newRow("small kana and long marks")
            << Sj("ファイルをコピーしてチェックしてください。");
        QTest::newRow("half-width kana") << Sj("ﾌｧｲﾙが見つかりません。ｯｰﾝ");
        QTest::newRow("Latin words") << Sj("I/O ｴﾗｰ (112) C:\\Users\\player\\words.tmd");
    }
    void breaksOnlyWhereJapaneseAllows() {
        QFETCH(QString, message);
        const QFontMetrics metrics(WindowFont(12));
        for (int width : {40, 60, 90, 130}) {
            const QStringList lines = LinesForBox(message, metrics, width).split('\n');
            for (int i = 1; i < lines.size(); ++i) {
                QVERIFY2(!lines[i].isEmpty() && !NoStart.contains(lines[i].front()),
                         qPrintable(QString("width %1: %2").arg(width).arg(lines.join(" | "))));
                QVERIFY2(!QString::fromUtf8("（「(").contains(lines[i - 1].back()),
                         qPrintable(lines.join(" | ")));
            }
            // Nothing lost but the spaces a break took.
            QCOMPARE(lines.join(QString()).remove(' '), QString(message).remove(' '));
            for (const QString& word : {QStringLiteral("Default"), QStringLiteral("ALSA")})
                if (message.contains(word))
                    QVERIFY2(lines.join('|').contains(word), qPrintable(lines.join(" | ")));
        }
    }

    // The start-up box's message, in the toolkit's font and in large text: each of its own
    // lines is shown whole where the screen has room for it, and a line longer than that is
    // broken where Japanese allows.
    void boxShowsItsLines_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("whole");
        QTest::newRow("usual text") << 13 << true;
        QTest::newRow("large text") << 20 << true;
        QTest::newRow("very large text") << 40 << false;
    }
    void boxShowsItsLines() {
        QFETCH(int, pixelSize);
        QFETCH(bool, whole);
        const QFont usual = QApplication::font();
        QFont large = usual;
        large.setPixelSize(pixelSize);
        QApplication::setFont(large);
        const Bytes message =
            "音声の出力装置を開けませんでした。効果音は鳴りません。\n(\"ALSA Default\" を開けません)"_sj;
        QStringList shown;
        WhenModalAppears([&](QWidget* box) {
            QTest::qWait(20);
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
                shown = ShownLines(label);
            box->close();
        });
        ErrorBox(message, nullptr);
        QApplication::setFont(usual);
        QVERIFY(!shown.isEmpty());
        const QStringList own = toQString(WithFullStop(message)).split('\n');
        if (whole)
            QCOMPARE(shown, own);
        for (int i = 1; i < shown.size(); ++i)
            QVERIFY2(!NoStart.contains(shown[i].trimmed().front()), qPrintable(shown.join(" | ")));
    }

    void keyboardReturnsToModalBox() {
        ReturnKeyboardToModalBox();
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        bool returned = false, closedByEsc = false;
        WhenModalAppears([&](QWidget* box) {
            // A failure below leaves the lambda: the box must not be left open.
            const auto closeAnyway = qScopeGuard([box] {
                if (box->isVisible())
                    box->close();
            });
            QVERIFY(QTest::qWaitForWindowActive(box));
            // The compositor gives the blocked window the keyboard, as on a click.
            owner.windowHandle()->requestActivate();
            QTest::qWait(50);
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == box->windowHandle(), 2000);
            returned = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closedByEsc = !box->isVisible();
        });
        const bool yes = ConfirmBox("Tangomasuを終了しますか"_sj, &owner);
        QVERIFY(returned);
        QVERIFY(closedByEsc);
        QVERIFY(!yes);
    }
};

TANGOMASU_GUI_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
