// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu of the real game window: each item reaches the help viewer or the About box in
// any game state and leaves the game as it was; the help file setting follows the menu (the
// first Contents or Search sets "Tangomasu.HLP" for the rest of the run; help on help works
// before either).

#include "tests/support/HelpFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/SilentPlayer.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/TangomasuMainUnit.h"
#include "ui/help/HelpViewer.h"
#include "ui/widgets/AboutBox.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <memory>

namespace {

// What the Help menu must leave alone.
struct GameSnapshot {
    int GameState;
    unsigned AttemptCount;
    OneBased<unsigned char, kCellCount> CellMarks;
    Bytes Caption;
    bool operator==(const GameSnapshot&) const = default;
};

GameSnapshot Snapshot(const TTangomasuMain& window) {
    return {window.Game.GameState, window.Game.AttemptCount, window.Game.CellMarks,
            window.Caption()};
}

} // namespace

class HelpMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helpFileFollowsTheMenu();
    void menuLeavesTheGameAlone_data();
    void menuLeavesTheGameAlone();

private:
    std::unique_ptr<TTangomasuMain> main_;
};

void HelpMenuTest::init() {
    // As the program entry sets it up.
    Application().Title = "Tangomasu"_sj;
    Application().HelpFile = "Tangomasu.hlp"_sj;
    main_ = std::make_unique<TTangomasuMain>([] { return std::make_unique<SilentPlayer>(); });
    Application().MainForm = main_.get();
    main_->show();
}

void HelpMenuTest::cleanup() {
    Application().MainForm = nullptr;
    main_.reset();
}

void HelpMenuTest::helpFileFollowsTheMenu() {
    main_->HowtoUseHelp1->trigger();
    QCOMPARE(PageShown(), QStringLiteral("helponhelp.html"));
    QCOMPARE(Application().HelpFile, "Tangomasu.hlp"_sj); // help on help does not set it

    main_->Contents1->trigger();
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));
    QCOMPARE(Application().HelpFile, "Tangomasu.HLP"_sj);
    QCOMPARE(HelpViewer::Window()->parentWidget(), main_.get());

    main_->HowtoUseHelp1->trigger();
    QCOMPARE(PageShown(), QStringLiteral("helponhelp.html"));
    QCOMPARE(Application().HelpFile, "Tangomasu.HLP"_sj);

    Application().HelpFile = "Tangomasu.hlp"_sj;
    main_->SearchforHelpOn1->trigger();
    QVERIFY(HelpViewer::TopicsDialog() && HelpViewer::TopicsDialog()->isVisible());
    QCOMPARE(Application().HelpFile, "Tangomasu.HLP"_sj);
}

void HelpMenuTest::menuLeavesTheGameAlone_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("idle") << int(Idle);
    QTest::newRow("playing") << int(Playing);
    QTest::newRow("reach") << int(Reach);
    QTest::newRow("bingo") << int(Bingo);
}

void HelpMenuTest::menuLeavesTheGameAlone() {
    QFETCH(int, state);
    main_->Game.GameState = state;
    main_->Game.AttemptCount = state == Idle ? 0 : 7;
    main_->Game.CellMarks.fill(0);
    main_->Game.CellMarks[13] = 1;
    if (state >= Reach) {
        for (int k : {11, 12, 14})
            main_->Game.CellMarks[k] = 1;
    }
    if (state == Bingo)
        main_->Game.CellMarks[15] = 1;
    const GameSnapshot before = Snapshot(*main_);

    main_->Contents1->trigger();
    QCOMPARE(PageShown(), QStringLiteral("contents.html"));
    QVERIFY(Snapshot(*main_) == before);

    main_->SearchforHelpOn1->trigger();
    QVERIFY(HelpViewer::TopicsDialog()->isVisible());
    QVERIFY(Snapshot(*main_) == before);
    HelpViewer::TopicsDialog()->reject();

    main_->HowtoUseHelp1->trigger();
    QCOMPARE(PageShown(), QStringLiteral("helponhelp.html"));
    QVERIFY(Snapshot(*main_) == before);

    // The About box is modal and returns to the game unchanged.
    bool shown = false;
    WhenModalAppears([&](QWidget* box) {
        shown = box->objectName() == QLatin1String("AboutBox");
        if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("OKButton")))
            ok->click();
        else
            box->close();
    });
    main_->About1->trigger();
    QVERIFY(shown);
    QVERIFY(Snapshot(*main_) == before);

    // The help stays open beside the game, which still takes commands.
    QVERIFY(HelpViewer::Window()->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

TANGOMASU_GUI_TEST_MAIN(HelpMenuTest)
#include "tst_helpmenu.moc"
