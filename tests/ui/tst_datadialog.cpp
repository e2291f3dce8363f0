// SPDX-License-Identifier: GPL-3.0-or-later
// The data dialog: its controls and their places, the grid's cells and editing keys, OK with
// its 25-word rule, Cancel, clear all and the check, on the real dialog with real keys and
// real message boxes.

#include "core/text/Cp932.h"
#include "tests/support/ByteFixtures.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/TypingFixtures.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>

namespace {

// Each k gives a different word, so FillWords(25) makes 25 distinct words, and using the same k
// twice, as the 25-word tests do with Word(7), is a deliberate duplicate.
Bytes Word(int k) {
    return "word" + std::to_string(k);
}
// Carries the same number as Word(k), so a hint that ends up beside the wrong word after packing
// shows in the comparison.
Bytes Hint(int k) {
    return "hint" + std::to_string(k);
}

// A modal box that should not appear is closed at once, and remembered.
struct NoBoxExpected {
    // The watcher is handed the address of this field, so the guard has to stay where it was made
    // and outlive the watch. checkButtonPacksSilently waits 350 ms inside the guard's scope,
    // longer than the 300 given below.
    SeenBox seen;
    // `notThis` is the dialog under test, which is on screen itself and must not be taken for the
    // unexpected box.
    explicit NoBoxExpected(QWidget* notThis) {
        WhenModalAppears([](QWidget* box) { box->close(); }, &seen, notThis, 300);
    }
};

// A word table whose texts can't come from Word or Hint. A test puts it into the dialog first, and
// any row that OK, Cancel or clear all writes then differs from "old" and "oldhint". Rows run from
// 1 to kWordRows, as in the grid.
WordGrid SentinelTable() {
    WordGrid table;
    for (int row = 1; row <= kWordRows; ++row) {
        table.Words[row] = "old" + std::to_string(row);
        table.Hints[row] = "oldhint" + std::to_string(row);
    }
    return table;
}

} // namespace

class TestDataDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest runs init and cleanup around each test function and each of its data rows, so no test
    // sees cells, file name or options left by another.
    void init();
    void cleanup();

    void creation();
    void layout_data();
    void layout();
    void dialogFrameAndFont();
    void gridShape();
    void tooltips_data();
    void tooltips();
    void tabOrder();
    void centredOnScreen();
    void fileDialogs();

    void okAcceptsTwentyFiveTypedWords();
    void okWithTooFewWordsKeepsDialogOpen();
    void cancelKeepsWordTable_data();
    void cancelKeepsWordTable();
    void gridKeepsContentsBetweenShows();
    void activeWindowComesBack();
    void clearAllDeclined_data();
    void clearAllDeclined();
    void clearAllConfirmed();
    void checkButtonPacksSilently();

    void typingReplacesCellText();
    void f2PutsCaretAtEnd();
    void enterOpensAndClosesAndNeverPressesOk();
    void escInEditorDoesNothing();
    void navigationKeys_data();
    void navigationKeys();
    void navigationFromOpenEditor_data();
    void navigationFromOpenEditor();
    void textStoredAtEveryKeystroke();
    void okWithEditorOpenKeepsTypedText();
    void clickOnCurrentCellOpensEditor();
    void japaneseThroughInputMethod();
    void compositionKeepsFocusOnGrid();
    void compositionReachesCellOnce_data();
    void compositionReachesCellOnce();
    void pasteKeepsFirstLine();
    void pasteCutToItsFirstLineBeforeTheLimit_data();
    void pasteCutToItsFirstLineBeforeTheLimit();
    void unencodableCharacterRefused_data();
    void unencodableCharacterRefused();
    void cellBytesKeptUntilEdited();
    void fixedCellsAreNotEditable();
    void accessibleCells();
    void longCellsEditedWhole_data();
    void longCellsEditedWhole();
    void cellTooLongForEditorLeftUnchanged();
    void changePastEditorLimitRefusedWhole();
    void cellEditedByAnAssistiveTool();
    void hugeCellShowsOnlyItsStart();
    void benchmarkHugeCellPaint();

private:
    // Reads through dialog_ on each call because init replaces the dialog; a grid pointer kept
    // from an earlier test would dangle.
    TStringGrid* Grid() const { return dialog_->StringGrid1; }
    void ShowDialog();
    // Asked anew each time, since the tests open and close editors as they go. A null result is
    // taken to mean that no editor is open.
    QLineEdit* Editor() const { return Grid()->InplaceEditor(); }
    // Types `text` into cell (col, row) as a person would: the first key on the grid opens
    // the editor, the rest go to the editor, Enter closes it.
    void TypeIntoCell(int col, int row, const QString& text);
    void CommitIntoCell(int col, int row, const QString& text);
    void FillWords(int count, int firstRow = 1);
    // Returns what ShowModalOk returned. `leftOpen` is only ever set to true, when the steps ended
    // with the dialog still up, so the caller has to start it at false.
    bool RunModal(const std::function<void()>& steps, bool* leftOpen = nullptr);

    std::unique_ptr<TTangomasuData> dialog_;
};

void TestDataDialog::initTestCase() {
    InstallFontSubstitutions();
    // This title comes back as the caption of the message box in okWithTooFewWordsKeepsDialogOpen.
    Application().Title = "Tangomasu"_sj;
}

void TestDataDialog::init() {
    dialog_ = std::make_unique<TTangomasuData>();
}

// QtTest calls this after a failed test as well, so the dialog goes away, with any editor still
// open in it, before the next one is made.
void TestDataDialog::cleanup() {
    dialog_.reset();
}

// Shows the dialog without entering a modal loop, so a test can go on line by line. Waiting for
// the window to become active matters because focus and key handling depend on it; the focus is
// then expected on the grid, which is where most tests send their first key.
void TestDataDialog::ShowDialog() {
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    QCOMPARE(QApplication::focusWidget(), Grid());
}

// Replaces what the cell held, because a key typed on the grid starts a new text. `text` needs at
// least one character: with an empty string no key is sent and no editor opens.
void TestDataDialog::TypeIntoCell(int col, int row, const QString& text) {
    Grid()->SetCurrentCell(col, row);
    Grid()->setFocus();
    // For "dup" the grid receives "d" and the editor, opened by it, receives "up".
    QTest::keyClicks(Grid(), text.left(1));
    QVERIFY(Editor());
    QTest::keyClicks(Editor(), text.mid(1));
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Grid()->EditorMode());
}

// The counterpart of TypeIntoCell for text that has no key of its own, such as Japanese. The whole
// string reaches the grid as a single input method commit, which opens the editor and replaces the
// old text, so nothing is left to send but Enter.
void TestDataDialog::CommitIntoCell(int col, int row, const QString& text) {
    Grid()->SetCurrentCell(col, row);
    Grid()->setFocus();
    Commit(Grid(), text);
    QVERIFY(Editor());
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Grid()->EditorMode());
}

// Writes straight into the cells, without an editor and without needing the dialog on screen.
// FillWords(24, 2) puts word1 in row 2 and word24 in row 25, leaving row 1 empty. firstRow + count
// - 1 has to stay within the 40 rows.
void TestDataDialog::FillWords(int count, int firstRow) {
    for (int k = 1; k <= count; ++k) {
        Grid()->SetCells(1, firstRow + k - 1, Word(k));
        Grid()->SetCells(2, firstRow + k - 1, Hint(k));
    }
}

// Runs `steps` inside the dialog's own modal loop. ShowModalOk blocks until the dialog closes, so
// the steps are queued first with a zero timer and start once that loop is turning.
bool TestDataDialog::RunModal(const std::function<void()>& steps, bool* leftOpen) {
    // The lambdas hold a QPointer, which turns null if the dialog is destroyed, so the later look
    // at isVisible() can't touch a dead object.
    QPointer<TTangomasuData> dialog(dialog_.get());
    QTimer::singleShot(0, dialog_.get(), [dialog, steps, leftOpen] {
        // However the steps end, a dialog they leave open is closed afterwards.
        const auto closeLeftOpen = qScopeGuard([dialog, leftOpen] {
            // Queued and not called directly, so that the reject comes after the steps have fully
            // returned to the event loop.
            QTimer::singleShot(0, dialog, [dialog, leftOpen] {
                // A dialog closed by OK, Cancel or Esc is hidden by now, so `leftOpen` stays false
                // for it; a refused OK leaves it visible and sets the flag.
                if (dialog && dialog->isVisible()) {
                    if (leftOpen)
                        *leftOpen = true;
                    dialog->reject();
                }
            });
        });
        // Returns from the lambda if the window never becomes active, so the steps don't run; the
        // guard above still closes the dialog.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        steps();
    });
    const bool ok = dialog_->ShowModalOk();
    // If the steps closed the dialog themselves, the guard's timer may still be pending here.
    // Running it now means it fires while the caller's `leftOpen` still exists.
    QCoreApplication::processEvents();
    return ok;
}

// --- creation and layout ---

void TestDataDialog::creation() {
    QCOMPARE(dialog_->Ver2Loaded, 0);
    // The creation handler itself clears the flag, whatever it held.
    dialog_->Ver2Loaded = 1;
    dialog_->FormCreate();
    QCOMPARE(dialog_->Ver2Loaded, 0);
    QCOMPARE(dialog_->DataFileName, Bytes("NewFile1.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("NewFile1.tmd"));
    QCOMPARE(dialog_->WordCount, 0);
    // Cells takes the column first and counts the fixed row and column, so (0, 0) is the corner
    // and the first word is (1, 1).
    QCOMPARE(Grid()->Cells(0, 0), "番号"_sj);
    QCOMPARE(Grid()->Cells(1, 0), "単語"_sj);
    QCOMPARE(Grid()->Cells(2, 0), "ヒント"_sj);
    for (int row = 1; row <= kWordRows; ++row) {
        QCOMPARE(Grid()->Cells(0, row), std::to_string(row));
        QVERIFY(Grid()->Cells(1, row).empty());
        QVERIFY(Grid()->Cells(2, row).empty());
    }
    // The headings and numbers are what the fixed row and column show.
    QCOMPARE(Grid()->model()->headerData(0, Qt::Horizontal).toString(), Q("単語"_sj));
    // The model leaves out the fixed row and column, so its section 1 is grid column 2 and its row
    // 39 is the grid's row 40.
    QCOMPARE(Grid()->model()->headerData(1, Qt::Horizontal).toString(), Q("ヒント"_sj));
    QCOMPARE(Grid()->model()->headerData(39, Qt::Vertical).toString(), QStringLiteral("40"));
    QVERIFY(Grid()->Options() & goEditing);
    // The first cell a player can write in is current from the start, so typing works without
    // choosing a cell.
    QCOMPARE(Grid()->Col(), 1);
    QCOMPARE(Grid()->Row(), 1);
    QVERIFY(dialog_->WordTable == WordGrid());
}

void TestDataDialog::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    // Positions are relative to the parent: BitBtn1 at (8, 48) in Panel1, which starts at (407,
    // 33), lies at (415, 81) in the dialog.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    const QString dialog = QStringLiteral("TangomasuData");
    // The text column is compared for buttons only; for the panels and the grid the empty string
    // is a filler. The three speed buttons really are checked to have no text, only a picture.
    QTest::newRow("Panel2") << "Panel2" << dialog << QRect(0, 0, 496, 33) << QString();
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "Panel2" << QRect(8, 4, 25, 25) << QString();
    QTest::newRow("SpeedButton3") << "SpeedButton3"
                                  << "Panel2" << QRect(40, 4, 25, 25) << QString();
    QTest::newRow("SpeedButton1") << "SpeedButton1"
                                  << "Panel2" << QRect(80, 4, 25, 25) << QString();
    // Overlaps its neighbours on purpose of the numbers given: it ends at x = 409 while Panel1
    // starts at 407, and starts at y = 32 while Panel2 ends at 33. dialogFrameAndFont checks who
    // lies on top.
    QTest::newRow("StringGrid1") << "StringGrid1" << dialog << QRect(0, 32, 409, 281) << QString();
    QTest::newRow("Panel1") << "Panel1" << dialog << QRect(407, 33, 89, 283) << QString();
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Panel1" << QRect(8, 48, 75, 25) << QStringLiteral("OK");
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "Panel1" << QRect(8, 80, 75, 25) << Q("ｷｬﾝｾﾙ"_sj);
    QTest::newRow("BitBtn3") << "BitBtn3"
                             << "Panel1" << QRect(8, 128, 75, 25) << Q("全消去"_sj);
    QTest::newRow("BitBtn4") << "BitBtn4"
                             << "Panel1" << QRect(8, 160, 75, 25) << Q("ﾁｪｯｸ"_sj);
}

void TestDataDialog::layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    // The search goes through all levels by object name, so a renamed control fails here, and one
    // moved to another panel fails at the parent check.
    auto* widget = dialog_->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->icon().isNull());
    }
}

void TestDataDialog::dialogFrameAndFont() {
    QCOMPARE(dialog_->size(), QSize(496, 316));
    // Equal minimum and maximum sizes keep the dialog from being resized. The panels fill it
    // exactly: 407 + 89 = 496 across and 33 + 283 = 316 down.
    QCOMPARE(dialog_->minimumSize(), QSize(496, 316));
    QCOMPARE(dialog_->maximumSize(), QSize(496, 316));
    QVERIFY(!(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(dialog_->windowFlags() & Qt::WindowMinimizeButtonHint));
    // QFont reports the family that was asked for, not the one found for it, so this holds on a
    // machine without the font too.
    QCOMPARE(dialog_->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(dialog_->font().pixelSize(), 12);
    QVERIFY(dialog_->BitBtn1->isDefault());
    QVERIFY(!dialog_->BitBtn2->isDefault());
    // The panels lie above the grid's edges.
    const QObjectList& children = dialog_->children();
    // Qt paints siblings in the order of the children list, the later over the earlier. Creating
    // the grid after a panel would let its edge cover the panel's.
    QVERIFY(children.indexOf(Grid()) < children.indexOf(dialog_->Panel1));
    QVERIFY(children.indexOf(Grid()) < children.indexOf(dialog_->Panel2));
}

void TestDataDialog::gridShape() {
    QCOMPARE(Grid()->ColCount(), 3);
    QCOMPARE(Grid()->RowCount(), 41);
    // Grid and model count differently: 3 columns and 41 rows with the fixed ones, 2 and 40
    // without them.
    QCOMPARE(Grid()->model()->columnCount(), 2);
    QCOMPARE(Grid()->model()->rowCount(), 40);
    // Each cell is 128 × 24 pixels and followed by its one-pixel grid line.
    QCOMPARE(Grid()->verticalHeader()->width(), 129);
    QCOMPARE(Grid()->horizontalHeader()->height(), 25);
    QCOMPARE(Grid()->columnWidth(0), 129);
    QCOMPARE(Grid()->columnWidth(1), 129);
    for (int row = 0; row < 40; ++row)
        QCOMPARE(Grid()->rowHeight(row), 25);
    QCOMPARE(Grid()->selectionMode(), QAbstractItemView::ContiguousSelection);
    // The mask picks out the four line options, so the comparison asks for all of them to be set
    // and ignores the others, such as goEditing.
    QCOMPARE(Grid()->Options() & (goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine),
             GridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine));
    QCOMPARE(Grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(Grid()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // The fixed row and column stay while the cells scroll.
    ShowDialog();
    // Forty rows of 25 pixels need 1000 pixels and the grid is 281 high, so the vertical bar has
    // to be there.
    QVERIFY(Grid()->verticalScrollBar()->isVisible());
    // Taken before the scrolling and in the dialog's coordinates, so a heading that moved along
    // with the cells would show up in the comparison below.
    const QPoint headingPlace = Grid()->horizontalHeader()->mapTo(dialog_.get(), QPoint(0, 0));
    Grid()->SetCurrentCell(1, 40);
    QVERIFY(Grid()->verticalScrollBar()->value() > 0);
    QCOMPARE(Grid()->horizontalHeader()->mapTo(dialog_.get(), QPoint(0, 0)), headingPlace);
    // CellRect answers in viewport coordinates, the same as viewport()->rect(). Row 40 has to have
    // come into view and row 1 to have left it, which proves a real scroll and not just a moved
    // cursor.
    QVERIFY(Grid()->CellRect(1, 40).intersects(Grid()->viewport()->rect()));
    QVERIFY(!Grid()->CellRect(1, 1).intersects(Grid()->viewport()->rect()));
}

void TestDataDialog::tooltips_data() {
    QTest::addColumn<QString>("name");
    // Tooltips are kept as CP932 bytes, like the program's other texts, and turned into a QString
    // with Q only for the comparison.
    QTest::addColumn<Bytes>("tooltip");
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "ファイルを開く"_sj;
    QTest::newRow("SpeedButton3") << "SpeedButton3"
                                  << "ファイルの保存"_sj;
    QTest::newRow("SpeedButton1") << "SpeedButton1"
                                  << "Ver.2形式ファイルを開く"_sj;
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "表示されているデータでパズルをする"_sj;
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "パズルの中止"_sj;
    QTest::newRow("BitBtn3") << "BitBtn3"
                             << "データをすべて消去"_sj;
    QTest::newRow("BitBtn4") << "BitBtn4"
                             << "単語のチェック"_sj;
}

void TestDataDialog::tooltips() {
    QFETCH(QString, name);
    QFETCH(Bytes, tooltip);
    auto* widget = dialog_->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), Q(tooltip));
}

void TestDataDialog::tabOrder() {
    ShowDialog();
    const QList<QWidget*> expected = {dialog_->BitBtn1, dialog_->BitBtn2, dialog_->BitBtn3,
                                      dialog_->BitBtn4, Grid()};
    // ShowDialog leaves the focus on the grid, so five Tabs go once round the cycle and end on the
    // grid again.
    for (QWidget* next : expected) {
        // Sent to whichever widget has the focus now, since each Tab moves it on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Tab from an open editor keeps the text and goes on to OK.
    Grid()->SetCurrentCell(2, 2);
    // The first letter opens the editor on the grid; the check that the text survives needs an
    // editor that Tab has to close.
    QTest::keyClicks(Grid(), "tab");
    QVERIFY(Editor());
    QTest::keyClick(Editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog_->BitBtn1);
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(Grid()->Cells(2, 2), Bytes("tab"));

    // Without a focus policy these stay out of the Tab cycle above, and a click on a speed button
    // doesn't take the focus from the grid.
    for (QWidget* w :
         {static_cast<QWidget*>(dialog_->Panel1), static_cast<QWidget*>(dialog_->Panel2),
          static_cast<QWidget*>(dialog_->SpeedButton1),
          static_cast<QWidget*>(dialog_->SpeedButton2),
          static_cast<QWidget*>(dialog_->SpeedButton3)})
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
}

// The frame's centre is compared, not that of the contents, so a title bar counts. One pixel of
// slack is allowed because QRect::center() rounds, and a frame and a screen of odd and even sizes
// can't match exactly.
void TestDataDialog::centredOnScreen() {
    ShowDialog();
    // On the whole screen, as the main window and the About box are.
    const QRect area = dialog_->screen()->geometry();
    // Under a window manager the frame arrives a moment after the dialog is shown.
    QTRY_VERIFY2(qAbs(dialog_->frameGeometry().center().x() - area.center().x()) <= 1 &&
                     qAbs(dialog_->frameGeometry().center().y() - area.center().y()) <= 1,
                 qPrintable(QStringLiteral("dialog at %1,%2 %3x%4")
                                .arg(dialog_->frameGeometry().x())
                                .arg(dialog_->frameGeometry().y())
                                .arg(dialog_->frameGeometry().width())
                                .arg(dialog_->frameGeometry().height())));
}

void TestDataDialog::fileDialogs() {
    // Made on their first use, not with the dialog, and then kept.
    QVERIFY(dialog_->findChildren<QFileDialog*>().isEmpty());
    // The first call creates the dialog; the repeated calls below must give back the same object
    // and not a second one.
    QFileDialog* open = dialog_->OpenDialog1();
    QFileDialog* save = dialog_->SaveDialog1();
    QCOMPARE(dialog_->OpenDialog1(), open);
    QCOMPARE(dialog_->SaveDialog1(), save);
    QVERIFY(open != save);
    // Still two after four calls, so asking again added nothing.
    QCOMPARE(dialog_->findChildren<QFileDialog*>().size(), 2);
    for (QFileDialog* dialog : {open, save}) {
        // As children of the data dialog they are deleted with it, and no test has to free them.
        QCOMPARE(dialog->parent(), dialog_.get());
        // Qt's own dialog is a widget tree with its own font and child widgets; a native one would
        // not take the font compared below.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // AnyFile lets the user enter a name that doesn't exist yet or any more.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QVERIFY(dialog->defaultSuffix().isEmpty());
        QCOMPARE(dialog->font(), dialog_->font());
    }
    QCOMPARE(open->objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(save->objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    // Turns off the overwrite question QFileDialog would ask by itself.
    QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog_->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")), open);
    QCOMPARE(dialog_->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")), save);
}

// --- OK, Cancel, clear all, check ---

void TestDataDialog::okAcceptsTwentyFiveTypedWords() {
    // Filled before the run so that the rows OK leaves alone can be told from those it writes.
    dialog_->WordTable = SentinelTable();
    bool leftOpen = false;
    const bool ok = RunModal(
        [this] {
            // 25 distinct words spread over the 40 rows with gaps, three duplicates of
            // earlier words, and a hint in a row without a word.
            int k = 0;
            // Skipping the multiples of three puts word 1 in row 1, word 2 in row 2, word 3 in row
            // 4, and word 25 in row 37. Rows 38 to 40 remain for the duplicates.
            for (int row = 1; row <= 40 && k < 25; ++row) {
                if (row % 3 == 0)
                    continue; // a gap
                ++k;
                // Words 4 and 17, in rows 5 and 25, are Japanese and full-width text, so the
                // packing is also tested on double-byte words entered through the input method.
                if (k == 4 || k == 17) {
                    CommitIntoCell(1, row, Q(k == 4 ? "りんご"_sj : "ＡＢＣ"_sj));
                    CommitIntoCell(2, row, Q("ヒント"_sj) + QString::number(k));
                } else {
                    TypeIntoCell(1, row, QString::fromStdString(Word(k)));
                    TypeIntoCell(2, row, QString::fromStdString(Hint(k)));
                }
            }
            // Row 3 repeats row 2. The first of two equal words has to win with its own hint, so
            // "dup" must be gone afterwards. Rows 39 and 40 repeat the words of rows 1 and 5 in
            // the same way.
            TypeIntoCell(1, 3, QStringLiteral("word2")); // duplicates, typed before and after
            TypeIntoCell(2, 3, QStringLiteral("dup"));
            TypeIntoCell(1, 39, QStringLiteral("word1"));
            CommitIntoCell(1, 40, Q("りんご"_sj));
            // Row 6 is one of the gaps, so this hint belongs to no word and has to vanish in the
            // packing.
            TypeIntoCell(2, 6, QStringLiteral("orphan hint"));
            dialog_->BitBtn1->click();
        },
        &leftOpen);
    QVERIFY(ok);
    QVERIFY(!leftOpen);
    // 28 rows hold a word and three of them are repeats, which leaves exactly the 25 that OK
    // demands.
    QCOMPARE(dialog_->WordCount, 25);
    for (int k = 1; k <= 25; ++k) {
        const Bytes word = k == 4 ? "りんご"_sj : k == 17 ? "ＡＢＣ"_sj : Word(k);
        // The Japanese words' hints were typed as one commit of ヒント and the number, so they are
        // built the same way here and turned back into bytes with B.
        const Bytes hint = k == 4 || k == 17 ? B(Q("ヒント"_sj) + QString::number(k)) : Hint(k);
        QCOMPARE(dialog_->WordTable.Words[k], word);
        QCOMPARE(dialog_->WordTable.Hints[k], hint);
        // The grid has to show the packed list too, word k in row k, and not only the table that
        // was handed over.
        QCOMPARE(Grid()->Cells(1, k), word);
        QCOMPARE(Grid()->Cells(2, k), hint);
    }
    // Rows after WordCount keep what they held.
    for (int row = 26; row <= 40; ++row) {
        QCOMPARE(dialog_->WordTable.Words[row], SentinelTable().Words[row]);
        QCOMPARE(dialog_->WordTable.Hints[row], SentinelTable().Hints[row]);
        // Unlike the table, the grid is emptied behind the last packed word.
        QVERIFY(Grid()->Cells(1, row).empty());
        QVERIFY(Grid()->Cells(2, row).empty());
    }
}

void TestDataDialog::okWithTooFewWordsKeepsDialogOpen() {
    dialog_->WordTable = SentinelTable();
    // Rows 2 to 25, with row 1 empty, so the check has something to move even before the
    // duplicate.
    FillWords(24, 2);
    Grid()->SetCells(1, 30, Word(7)); // a duplicate: 25 rows, 24 words
    Grid()->SetCells(2, 30, "dup");

    SeenBox seen;
    bool leftOpen = false;
    bool stillOpenAfterBox = false;
    const bool ok = RunModal(
        [&] {
            // Has to be set up before the click, which doesn't return until the message box is
            // closed. The data dialog is modal as well, so it is named as the one box not to
            // answer.
            AnswerNextBoxWithKey(Qt::Key_Return, &seen, dialog_.get());
            dialog_->BitBtn1->click();
            // Read as soon as the box has closed, before RunModal's own clean-up shuts the dialog.
            stillOpenAfterBox = dialog_->isVisible();
        },
        &leftOpen);
    QVERIFY(seen.appeared);
    QCOMPARE(seen.title, QStringLiteral("Tangomasu"));
    QCOMPARE(seen.text, Q("単語を25個以上入力してください"_sj));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(stillOpenAfterBox);
    QVERIFY(leftOpen);
    QVERIFY(!ok);
    // A refused OK still stores the count it found, while the word table stays untouched: 25
    // filled rows less one duplicate give 24.
    QCOMPARE(dialog_->WordCount, 24);
    QVERIFY(dialog_->WordTable == SentinelTable());
    // The check ran: the list is packed and the duplicate is gone.
    for (int k = 1; k <= 24; ++k)
        QCOMPARE(Grid()->Cells(1, k), Word(k));
    QVERIFY(Grid()->Cells(1, 25).empty());
    QVERIFY(Grid()->Cells(1, 30).empty());
}

void TestDataDialog::cancelKeepsWordTable_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc on the grid") << "esc-grid";
    QTest::newRow("Esc on a button") << "esc-button";
    QTest::newRow("close box") << "close";
}

void TestDataDialog::cancelKeepsWordTable() {
    QFETCH(QString, how);
    dialog_->WordTable = SentinelTable();
    // More words than OK needs, so the untouched table at the end is due to Cancel and not to the
    // 25-word rule.
    FillWords(30);
    bool leftOpen = false;
    const bool ok = RunModal(
        [&] {
            // Leaves the editor closed and the focus on the grid, which the Esc case needs: inside
            // an open editor Esc wouldn't reach the dialog.
            TypeIntoCell(1, 31, QStringLiteral("typed"));
            if (how == "button") {
                QTest::mouseClick(dialog_->BitBtn2, Qt::LeftButton);
            } else if (how == "esc-grid") {
                QCOMPARE(QApplication::focusWidget(), Grid());
                QTest::keyClick(Grid(), Qt::Key_Escape);
            } else if (how == "esc-button") {
                dialog_->BitBtn3->setFocus();
                QTest::keyClick(dialog_->BitBtn3, Qt::Key_Escape);
            } else {
                // Goes through the close event, as the window's close box does.
                dialog_->close();
            }
        },
        &leftOpen);
    QVERIFY(!ok);
    QVERIFY(!leftOpen);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(dialog_->WordTable == SentinelTable());
    QCOMPARE(dialog_->WordCount, 0);
    // Cancel gives up the puzzle, not the typing: the grid keeps the new text for the next time
    // the dialog is shown.
    QCOMPARE(Grid()->Cells(1, 31), Bytes("typed"));
}

void TestDataDialog::gridKeepsContentsBetweenShows() {
    FillWords(25);
    // These steps close nothing, so RunModal rejects the dialog and returns false. The same dialog
    // object is then shown twice more.
    QVERIFY(!RunModal([this] { TypeIntoCell(1, 26, QStringLiteral("extra")); }));
    // Closed with the editor still open: the text stays, the editor does not.
    QVERIFY(!RunModal([this] {
        Grid()->SetCurrentCell(2, 26);
        QTest::keyClicks(Grid(), "open");
        QVERIFY(Grid()->EditorMode());
        // Nothing commits the editor beforehand, so the text survives only because each key has
        // already been stored in the cell or closing stores it.
        dialog_->close();
    }));
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(Grid()->Cells(2, 26), Bytes("open"));
    // The findings are gathered in a flag and not checked inside the steps, because a failed check
    // there would return before OK is clicked.
    bool sawEverything = true;
    QVERIFY(RunModal([&] {
        for (int k = 1; k <= 25; ++k)
            sawEverything = sawEverything && Grid()->Cells(1, k) == Word(k);
        sawEverything = sawEverything && Grid()->Cells(1, 26) == "extra";
        dialog_->BitBtn1->click();
    }));
    QVERIFY(sawEverything);
    // The 25 filled words and "extra" in row 26; the hint "open" in the same row adds no word.
    QCOMPARE(dialog_->WordCount, 26);
    QCOMPARE(dialog_->WordTable.Words[26], Bytes("extra"));
}

void TestDataDialog::activeWindowComesBack() {
    QWidget mainWindow;
    mainWindow.resize(200, 100);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    bool dialogWasActive = false;
    // The step only looks; RunModal then rejects the dialog, which explains the expected false.
    QVERIFY(!RunModal([&] { dialogWasActive = dialog_->isActiveWindow(); }));
    QVERIFY(dialogWasActive);
    // The window system hands activation back a moment after the dialog closes, so this is polled
    // and not asked once.
    QTRY_VERIFY(mainWindow.isActiveWindow());
}

void TestDataDialog::clearAllDeclined_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("いいえ") << "No";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close";
}

void TestDataDialog::clearAllDeclined() {
    QFETCH(QString, answer);
    FillWords(30);
    // File name, title and flag are all set to something other than the values FormCreate gives,
    // so that a reset carried out in spite of the refusal would be noticed.
    dialog_->DataFileName = "lesson.tmw";
    dialog_->setWindowTitle(QStringLiteral("lesson.tmw"));
    dialog_->Ver2Loaded = 1;
    ShowDialog();

    SeenBox seen;
    if (answer == "No")
        AnswerNextBoxWithButton(QStringLiteral("No"), &seen);
    else if (answer == "Esc")
        AnswerNextBoxWithKey(Qt::Key_Escape, &seen);
    else
        CloseNextBox(&seen);
    // Returns only when the question has been answered, so everything below sees the state after
    // the answer.
    dialog_->BitBtn3->click();

    QVERIFY(seen.appeared);
    QCOMPARE(seen.title, Q("確認"_sj));
    QCOMPARE(seen.text, Q("全単語を消去しますか"_sj));
    for (int k = 1; k <= 30; ++k) {
        QCOMPARE(Grid()->Cells(1, k), Word(k));
        QCOMPARE(Grid()->Cells(2, k), Hint(k));
    }
    QCOMPARE(dialog_->DataFileName, Bytes("lesson.tmw"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("lesson.tmw"));
    QCOMPARE(dialog_->Ver2Loaded, 1);
    QVERIFY(dialog_->isVisible());
}

void TestDataDialog::clearAllConfirmed() {
    FillWords(40);
    dialog_->WordTable = SentinelTable();
    // Neither the 40 rows filled nor 0, so a recount or a reset by the clearing would both show.
    dialog_->WordCount = 33;
    dialog_->DataFileName = "lesson.tmw";
    dialog_->setWindowTitle(QStringLiteral("lesson.tmw"));
    dialog_->Ver2Loaded = 1;
    ShowDialog();

    SeenBox seen;
    AnswerNextBoxWithButton(QStringLiteral("Yes"), &seen);
    dialog_->BitBtn3->click();
    QVERIFY(seen.appeared);
    for (int row = 1; row <= kWordRows; ++row) {
        QVERIFY(Grid()->Cells(1, row).empty());
        QVERIFY(Grid()->Cells(2, row).empty());
        // Only the two text columns are emptied; the row numbers in column 0 and the headings in
        // row 0 stay.
        QCOMPARE(Grid()->Cells(0, row), std::to_string(row));
    }
    QCOMPARE(Grid()->Cells(1, 0), "単語"_sj);
    QCOMPARE(dialog_->DataFileName, Bytes("NewFile1.tmd"));
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("NewFile1.tmd"));
    QCOMPARE(dialog_->Ver2Loaded, 0);
    // Clear all works on the grid and the file name. The word table and its count still hold what
    // they had before, until OK counts afresh.
    QVERIFY(dialog_->WordTable == SentinelTable());
    QCOMPARE(dialog_->WordCount, 33);

    // OK right afterwards asks for 25 words.
    SeenBox info;
    AnswerNextBoxWithKey(Qt::Key_Escape, &info, dialog_.get());
    dialog_->BitBtn1->click();
    QCOMPARE(info.text, Q("単語を25個以上入力してください"_sj));
    // OK stores its count before it refuses, so the 33 has now become 0 although the dialog stays
    // open and the table is unchanged.
    QCOMPARE(dialog_->WordCount, 0);
    QVERIFY(dialog_->isVisible());
    QVERIFY(dialog_->WordTable == SentinelTable());
}

void TestDataDialog::checkButtonPacksSilently() {
    // "b" comes before "a" so that the result shows whether the order of entry is kept or the list
    // is sorted.
    Grid()->SetCells(1, 2, "b");
    Grid()->SetCells(2, 2, "hb");
    // Has no hint of its own. It moves to row 2, where "hb" stood, so the old hint has to be
    // cleared there and not left beside "a".
    Grid()->SetCells(1, 5, "a");
    Grid()->SetCells(1, 9, "b");
    Grid()->SetCells(2, 9, "second b");
    Grid()->SetCells(2, 12, "orphan");
    ShowDialog();
    {
        NoBoxExpected guard(dialog_.get());
        dialog_->BitBtn4->click();
        // Longer than the 300 given to the guard's watcher, so a box that comes late is still
        // caught before the flag is read.
        QTest::qWait(350);
        QVERIFY(!guard.seen.appeared);
    }
    QCOMPARE(Grid()->Cells(1, 1), Bytes("b"));
    QCOMPARE(Grid()->Cells(2, 1), Bytes("hb"));
    QCOMPARE(Grid()->Cells(1, 2), Bytes("a"));
    QVERIFY(Grid()->Cells(2, 2).empty());
    for (int row = 3; row <= kWordRows; ++row) {
        QVERIFY(Grid()->Cells(1, row).empty());
        QVERIFY(Grid()->Cells(2, row).empty());
    }
    QVERIFY(dialog_->isVisible());
    QCOMPARE(dialog_->WordCount, 0); // only OK and save count

    // A clean list stays as it is.
    dialog_->BitBtn4->click();
    // Packing an already packed list must change nothing, so pressing the button twice does no
    // harm to the order.
    QCOMPARE(Grid()->Cells(1, 1), Bytes("b"));
    QCOMPARE(Grid()->Cells(1, 2), Bytes("a"));
}

// --- the grid's editing keys ---

void TestDataDialog::typingReplacesCellText() {
    Grid()->SetCells(1, 4, "old text");
    ShowDialog();
    Grid()->SetCurrentCell(1, 4);
    // Sent without Shift, so the key gives a small "n", which becomes the whole text: the old one
    // is replaced, not extended.
    QTest::keyClick(Grid(), Qt::Key_N);
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(QApplication::focusWidget(), Editor());
    QCOMPARE(Editor()->text(), QStringLiteral("n"));
    // The cell already holds the letter while the editor is still open; storing doesn't wait for
    // Enter.
    QCOMPARE(Grid()->Cells(1, 4), Bytes("n"));
    QTest::keyClicks(Editor(), "ew");
    QCOMPARE(Grid()->Cells(1, 4), Bytes("new"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(QApplication::focusWidget(), Grid());
    QCOMPARE(Grid()->Cells(1, 4), Bytes("new"));
    QCOMPARE(Grid()->Row(), 4); // Enter stays on the cell
}

void TestDataDialog::f2PutsCaretAtEnd() {
    Grid()->SetCells(2, 7, "abc");
    ShowDialog();
    Grid()->SetCurrentCell(2, 7);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QCOMPARE(Editor()->text(), QStringLiteral("abc"));
    // F2 is for adding to the text, so nothing may be selected, or the next letter would wipe it
    // out. Enter differs: it selects the whole text, as the next test checks.
    QVERIFY(!Editor()->hasSelectedText());
    QCOMPARE(Editor()->cursorPosition(), 3);
    QCOMPARE(Grid()->Cells(2, 7), Bytes("abc")); // opening changes nothing
    QTest::keyClicks(Editor(), "d");
    QCOMPARE(Grid()->Cells(2, 7), Bytes("abcd"));
}

void TestDataDialog::enterOpensAndClosesAndNeverPressesOk() {
    FillWords(25); // enough words: if Enter pressed OK, the dialog would close
    Grid()->SetCells(1, 26, "cell");
    bool leftOpen = false;
    bool editorOpened = false;
    bool editorSelectedAll = false;
    bool editorClosed = false;
    const bool ok = RunModal(
        [&] {
            Grid()->SetCurrentCell(1, 26);
            // OK is the dialog's default button, and a QDialog presses that for an Enter key its
            // widgets leave unhandled. The grid therefore has to take the key itself.
            QTest::keyClick(Grid(), Qt::Key_Return);
            editorOpened = Grid()->EditorMode();
            editorSelectedAll = Editor() && Editor()->selectedText() == QStringLiteral("cell");
            // Without an editor the next key would have no target; RunModal still closes the
            // dialog, and the flags above then fail the test.
            if (!Editor())
                return;
            QTest::keyClick(Editor(), Qt::Key_Return);
            // Enter in the editor must stop there as well; if it went on to the dialog, the 25
            // words would be accepted.
            editorClosed = !Grid()->EditorMode();
            QTest::keyClick(Grid(), Qt::Key_Enter); // the keypad's Enter too
            if (Editor())
                QTest::keyClick(Editor(), Qt::Key_Enter);
        },
        &leftOpen);
    QVERIFY(editorOpened);
    QVERIFY(editorSelectedAll);
    QVERIFY(editorClosed);
    // RunModal had to close the dialog itself, so none of the four Enter keys did.
    QVERIFY(leftOpen);
    QVERIFY(!ok);
    QCOMPARE(Grid()->Cells(1, 26), Bytes("cell"));
    QCOMPARE(dialog_->WordCount, 0); // OK never ran
}

void TestDataDialog::escInEditorDoesNothing() {
    ShowDialog();
    Grid()->SetCurrentCell(1, 2);
    QTest::keyClicks(Grid(), "xy");
    QVERIFY(Editor());
    // A QDialog rejects itself on an Esc that reaches it, so the editor has to swallow the key for
    // the dialog to remain.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QVERIFY(dialog_->isVisible());
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(Editor()->text(), QStringLiteral("xy"));
    QCOMPARE(QApplication::focusWidget(), Editor());
    QCOMPARE(Grid()->Cells(1, 2), Bytes("xy"));
    // The editor has to be closed first, so that the next Esc goes to the grid and from there to
    // the dialog.
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Without an editor Esc is the dialog's.
    QTest::keyClick(Grid(), Qt::Key_Escape);
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
}

void TestDataDialog::navigationKeys_data() {
    QTest::addColumn<int>("key");
    // Points are (column, row) in the grid's own counting, so the first cell is (1, 1) and the
    // last (2, 40).
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("Down") << int(Qt::Key_Down) << QPoint(1, 5) << QPoint(1, 6);
    QTest::newRow("Up") << int(Qt::Key_Up) << QPoint(1, 5) << QPoint(1, 4);
    QTest::newRow("Right") << int(Qt::Key_Right) << QPoint(1, 5) << QPoint(2, 5);
    QTest::newRow("Left") << int(Qt::Key_Left) << QPoint(2, 5) << QPoint(1, 5);
    QTest::newRow("Up stops at the fixed row") << int(Qt::Key_Up) << QPoint(2, 1) << QPoint(2, 1);
    QTest::newRow("Left stops at the fixed column")
        << int(Qt::Key_Left) << QPoint(1, 3) << QPoint(1, 3);
    // Row 40 is the last, and the cursor neither wraps to the top nor moves to another column.
    QTest::newRow("Down stops at the last row")
        << int(Qt::Key_Down) << QPoint(2, 40) << QPoint(2, 40);
}

void TestDataDialog::navigationKeys() {
    QFETCH(int, key);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    ShowDialog();
    Grid()->SetCurrentCell(from.x(), from.y());
    QTest::keyClick(Grid(), Qt::Key(key));
    QCOMPARE(QPoint(Grid()->Col(), Grid()->Row()), to);
    QVERIFY(!Grid()->EditorMode());
}

void TestDataDialog::navigationFromOpenEditor_data() {
    QTest::addColumn<int>("key");
    // Left and Right move inside the text until the caret is at its edge; this says at which edge
    // it is when the key comes.
    QTest::addColumn<bool>("caretAtStart");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("Down") << int(Qt::Key_Down) << false << QPoint(1, 11);
    QTest::newRow("Up") << int(Qt::Key_Up) << false << QPoint(1, 9);
    QTest::newRow("Right at the end") << int(Qt::Key_Right) << false << QPoint(2, 10);
    QTest::newRow("Left at the start") << int(Qt::Key_Left) << true << QPoint(1, 10);
}

void TestDataDialog::navigationFromOpenEditor() {
    QFETCH(int, key);
    QFETCH(bool, caretAtStart);
    QFETCH(QPoint, to);
    ShowDialog();
    // The Left case starts in column 2, since from column 1 there would be no cell to the left to
    // go to.
    const int startCol = caretAtStart ? 2 : 1;
    Grid()->SetCurrentCell(startCol, 10);
    // Typing leaves the caret behind the last letter, so Right has no text left to cross and Home
    // is needed only for Left.
    QTest::keyClicks(Grid(), "moved");
    QVERIFY(Editor());
    if (caretAtStart)
        QTest::keyClick(Editor(), Qt::Key_Home);
    QTest::keyClick(Editor(), Qt::Key(key));
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(QApplication::focusWidget(), Grid());
    QCOMPARE(Grid()->Cells(startCol, 10), Bytes("moved"));
    QCOMPARE(QPoint(Grid()->Col(), Grid()->Row()), to);

    // PageDown and PageUp move by a page.
    Grid()->SetCurrentCell(1, 20);
    QTest::keyClick(Grid(), Qt::Key_PageDown);
    // At most ten whole rows fit below the heading, (281 - 25) / 25, so one page from row 20 ends
    // near row 30. The bounds of 25 and 15 leave room for a scroll bar or a frame.
    QVERIFY(Grid()->Row() > 25);
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    QVERIFY(Grid()->Row() < 15);
}

void TestDataDialog::textStoredAtEveryKeystroke() {
    Grid()->SetCells(1, 3, "was here");
    ShowDialog();
    Grid()->SetCurrentCell(1, 3);
    const QString typed = QStringLiteral("Tango masu");
    QTest::keyClick(Grid(), typed.at(0).toLatin1());
    // i is the number of characters typed so far. Each pass compares the cell with that prefix and
    // then sends the next character, so the last pass, with i equal to the length, only compares.
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        QCOMPARE(Grid()->Cells(1, 3), B(typed.left(i)));
        if (i < typed.size())
            QTest::keyClick(Editor(), typed.at(i).toLatin1());
    }
    // Deleting has to reach the cell at once as well, not only adding.
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    QCOMPARE(Grid()->Cells(1, 3), Bytes("Tango mas"));
    Commit(Editor(), Q("す"_sj));
    QCOMPARE(Grid()->Cells(1, 3), "Tango masす"_sj);
}

void TestDataDialog::okWithEditorOpenKeepsTypedText() {
    dialog_->WordTable = SentinelTable();
    FillWords(24);
    const bool ok = RunModal([this] {
        // Row 25 is the first empty one after the 24 words. OK can succeed only if it counts the
        // word still in the editor.
        Grid()->SetCurrentCell(1, 25);
        QTest::keyClicks(Grid(), "last");
        // OK pressed while the editor is still open.
        if (Grid()->EditorMode())
            dialog_->BitBtn1->click();
    });
    QVERIFY(ok);
    QCOMPARE(dialog_->WordCount, 25);
    QCOMPARE(dialog_->WordTable.Words[25], Bytes("last"));
}

void TestDataDialog::clickOnCurrentCellOpensEditor() {
    Grid()->SetCells(2, 2, "two");
    Grid()->SetCells(1, 3, "three");
    ShowDialog();
    Grid()->SetCurrentCell(2, 2);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(2, 2).center());
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(Editor()->text(), QStringLiteral("two"));
    // The caret is placed after the text, as with F2, and not where the mouse hit the cell.
    QCOMPARE(Editor()->cursorPosition(), 3);

    // A click on another cell closes the editor and makes that cell current; only a
    // second click opens it.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 3).center());
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(QPoint(Grid()->Col(), Grid()->Row()), QPoint(1, 3));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 3).center());
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(Grid()->Cells(2, 2), Bytes("two"));
}

void TestDataDialog::japaneseThroughInputMethod() {
    Grid()->SetCells(1, 1, "old");
    ShowDialog();
    Grid()->SetCurrentCell(1, 1);
    // Committed text on the grid acts like a typed key: it opens the editor and replaces "old".
    Commit(Grid(), Q("単語"_sj));
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(Grid()->Cells(1, 1), "単語"_sj);
    // Sent to whatever has the focus, because after a commit the focus may still be on the grid
    // and pass to the editor a moment later.
    Commit(QApplication::focusWidget(), Q("ゲーム"_sj));
    QCOMPARE(Grid()->Cells(1, 1), "単語ゲーム"_sj);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Grid()->Cells(1, 1), "単語ゲーム"_sj);

    // Half-width kana and full-width letters, as their own bytes.
    CommitIntoCell(2, 1, Q("ﾋﾝﾄＡ"_sj));
    // CP932 stores half-width kana in one byte each and the full-width letter in two, so the cell
    // holds 3 + 2 = 5 bytes, with nothing folded to the other width.
    QCOMPARE(Grid()->Cells(2, 1), "ﾋﾝﾄＡ"_sj);
}

void TestDataDialog::compositionKeepsFocusOnGrid() {
    Grid()->SetCells(1, 6, "old");
    ShowDialog();
    Grid()->SetCurrentCell(1, 6);
    // A composition opens the editor before any text is final, but the focus must stay put: moving
    // it would end the composition.
    Preedit(Grid(), Q("か"_sj));
    QVERIFY(Grid()->EditorMode());
    QCOMPARE(QApplication::focusWidget(), Grid()); // the composition is not interrupted
    Preedit(Grid(), Q("かん"_sj));
    QCOMPARE(QApplication::focusWidget(), Grid());
    // An input method places its candidate window by this rectangle. The grid has the focus, so
    // the grid has to answer for the cell. CellRect is in viewport coordinates and the query in
    // the grid's, which is why it is shifted by the viewport's position.
    QVERIFY(Grid()
                ->inputMethodQuery(Qt::ImCursorRectangle)
                .toRect()
                .intersects(Grid()->CellRect(1, 6).translated(
                    Grid()->viewport()->mapTo(Grid(), QPoint(0, 0)))));
    Commit(Grid(), Q("漢"_sj));
    QCOMPARE(Grid()->Cells(1, 6), "漢"_sj);
    // The editor takes the keyboard once the input method has had its last word.
    QTRY_COMPARE(QApplication::focusWidget(), Editor());
    // Goes on behind the committed character, which shows that the change of focus selected or
    // replaced nothing.
    QTest::keyClicks(Editor(), "1");
    QCOMPARE(Grid()->Cells(1, 6), "漢1"_sj);
}

// "kana" composed and committed with Enter, through an input method that, as IBus and fcitx
// do, commits what it still holds when the focus moves: the cell gets かな once, whichever
// key opened the editor.
void TestDataDialog::compositionReachesCellOnce_data() {
    QTest::addColumn<QString>("opener");
    // Depends on how the editor came up: composing on the grid and Enter with the text selected
    // replace "old", F2 and a click add to it, and a typed letter replaces it and stays in front
    // of the kana.
    QTest::addColumn<Bytes>("expected");
    QTest::newRow("the composition itself") << "compose"
                                            << "かな"_sj;
    QTest::newRow("F2") << "F2"
                        << "oldかな"_sj;
    QTest::newRow("Enter") << "Enter"
                           << "かな"_sj;
    QTest::newRow("a click on the current cell") << "click"
                                                 << "oldかな"_sj;
    QTest::newRow("a typed letter") << "letter"
                                    << "kかな"_sj;
}

void TestDataDialog::compositionReachesCellOnce() {
    QFETCH(QString, opener);
    QFETCH(Bytes, expected);
    Grid()->SetCells(1, 9, "old");
    ShowDialog();
    // Makes the cell current first, so that the click case is a click on the current cell, which
    // opens the editor at once.
    Grid()->SetCurrentCell(1, 9);
    Grid()->setFocus();
    if (opener == "F2")
        QTest::keyClick(Grid(), Qt::Key_F2);
    else if (opener == "Enter")
        QTest::keyClick(Grid(), Qt::Key_Return);
    else if (opener == "click")
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 9).center());
    else if (opener == "letter")
        QTest::keyClicks(Grid(), "k");
    if (opener != "compose")
        QVERIFY(Grid()->EditorMode());
    if (opener == "Enter")
        QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier); // and replaces the text
    // Stands in for an input method that still holds its text when the focus moves, the case in
    // which かな could arrive twice.
    HeldComposition inputMethod;
    // The stages a user sees while typing "kana". Each one replaces the one before, so neither "k"
    // nor "かn" may be left in the cell.
    for (const char* typed : {"k", "か", "かn", "かな"})
        inputMethod.Preedit(QString::fromUtf8(typed));
    inputMethod.Commit();
    QTRY_COMPARE(QApplication::focusWidget(), Editor());
    QCOMPARE(Grid()->Cells(1, 9), expected);
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Grid()->EditorMode());
    // Compared a second time because closing the editor moves the focus again, which could bring
    // another commit.
    QCOMPARE(Grid()->Cells(1, 9), expected);
}

void TestDataDialog::pasteKeepsFirstLine() {
    Grid()->SetCells(1, 8, "x");
    ShowDialog();
    // A Windows line end: neither the carriage return nor the line feed may get into the cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("first line\r\nsecond line"));
    Grid()->SetCurrentCell(1, 8);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Editor()->text(), QStringLiteral("xfirst line"));
    QCOMPARE(Grid()->Cells(1, 8), Bytes("xfirst line"));

    // Here a lone line feed ends the line, and there is a tab inside the first line; the tab is
    // dropped and the text around it kept.
    QGuiApplication::clipboard()->setText(QStringLiteral("tab\there\nnext"));
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Grid()->Cells(1, 8), Bytes("tabhere")); // control characters are refused
}

void TestDataDialog::pasteCutToItsFirstLineBeforeTheLimit_data() {
    QTest::addColumn<Bytes>("cell");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Bytes>("expected");
    // The clipboard passes the editor's limit; its first line does not.
    QTest::newRow("a short first line")
        << Bytes(100, 'x') << QString(100, u'a') + u'\n' + QString(1100000, u'b')
        << Bytes(100, 'x') + Bytes(100, 'a');
    // 600,000 + 1 + 600,000 characters: the paste succeeds only if the second line is cut off
    // before the length is checked against the limit.
    QTest::newRow("two long lines")
        << Bytes() << QString(600000, u'a') + u'\n' + QString(600000, u'b') << Bytes(600000, 'a');
    // The first line itself passes it: the paste is refused whole, the cell kept.
    QTest::newRow("a first line too long")
        << Bytes("keep") << QString(TStringGrid::EditableChars, u'a') + u'\n' + u'b'
        << Bytes("keep");
}

void TestDataDialog::pasteCutToItsFirstLineBeforeTheLimit() {
    QFETCH(Bytes, cell);
    QFETCH(QString, clipboard);
    QFETCH(Bytes, expected);
    Grid()->SetCells(1, 8, cell);
    ShowDialog();
    // Put on the clipboard before the editor opens, then pasted by key, so the text goes through
    // the editor's own paste handling.
    QGuiApplication::clipboard()->setText(clipboard);
    Grid()->SetCurrentCell(1, 8);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    // Puts the caret at the end, so the expected value is simply the cell's old text followed by
    // the first line.
    QTest::keyClick(Editor(), Qt::Key_End);
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(Grid()->Cells(1, 8) == expected);
}

void TestDataDialog::unencodableCharacterRefused_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bytes>("expected");
    // U+1F600 lies outside the 16-bit range, so in a QString it is two units that have to be
    // refused together. CP932 has no code for it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("emoji typed on the grid") << "key-grid" << emoji << Bytes("keep");
    QTest::newRow("emoji from the input method on the grid")
        << "ime-grid" << emoji << Bytes("keep");
    QTest::newRow("emoji typed in the editor") << "key-editor" << emoji << Bytes("keep");
    // Only the character without a code is dropped: "a" and "b" from the same commit are kept.
    QTest::newRow("emoji amid text from the input method")
        << "ime-editor" << QStringLiteral("a") + emoji + QStringLiteral("b") << Bytes("keepab");
    QTest::newRow("a character CP932 lacks")
        << "ime-editor" << QString(QChar(0x00E9)) << Bytes("keep");
}

void TestDataDialog::unencodableCharacterRefused() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(Bytes, expected);
    Grid()->SetCells(2, 5, "keep");
    ShowDialog();
    Grid()->SetCurrentCell(2, 5);
    // `how` has two halves: the part before the dash says whether keys or the input method deliver
    // the text, the part after it which widget gets it.
    if (how.endsWith("editor")) {
        QTest::keyClick(Grid(), Qt::Key_F2);
        QVERIFY(Editor());
    }
    QWidget* target = how.endsWith("editor") ? static_cast<QWidget*>(Editor()) : Grid();
    if (how.startsWith("key"))
        TypeText(target, text);
    else
        Commit(target, text);
    // In the grid cases this also shows that a refused character doesn't clear the cell, though an
    // accepted one would replace its text.
    QCOMPARE(Grid()->Cells(2, 5), expected);
    if (Editor())
        QCOMPARE(Editor()->text(), Q(expected));
}

void TestDataDialog::cellBytesKeptUntilEdited() {
    // The length is given because the bytes are not a complete CP932 text: 0x82 begins a two-byte
    // character that never follows.
    const Bytes odd = Bytes("ab\x82", 3); // a lead byte with nothing after it
    QVERIFY(!cp932::isDecodable(odd));
    Grid()->SetCells(1, 2, odd);
    ShowDialog();
    const QString shown = Grid()->model()->index(1, 0).data(Qt::DisplayRole).toString();
    // The broken byte is shown as U+FFFD, which can't be turned back into 0x82. Writing the shown
    // text back to the cell would therefore lose it.
    QCOMPARE(shown, QStringLiteral("ab") + QChar(QChar::ReplacementCharacter));

    // Opening and closing the editor, or leaving it by an arrow, keeps the bytes.
    Grid()->SetCurrentCell(1, 2);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QCOMPARE(Editor()->text(), shown);
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Closing an editor in which nothing was typed must not store its text, or the cell would lose
    // its last byte.
    QCOMPARE(Grid()->Cells(1, 2), odd);
    QTest::keyClick(Grid(), Qt::Key_Return);
    QVERIFY(Editor());
    QTest::keyClick(Editor(), Qt::Key_Down);
    QCOMPARE(Grid()->Cells(1, 2), odd);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 2).center());
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 2).center());
    QVERIFY(Editor());
    // Esc is ignored in the editor, so it takes the Enter after it to close; neither counts as an
    // edit.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QTest::keyClick(Editor(), Qt::Key_Return);
    QCOMPARE(Grid()->Cells(1, 2), odd);

    // A character Windows writes with another code keeps the code the cell was given.
    const Bytes necSelected = Bytes("\xEE\xEF", 2); // small roman numeral one
    // Decoding joins both codes into one character, and encoding picks FA 40. Comparing texts
    // would thus find no difference; only the bytes tell whether the cell was rewritten.
    QCOMPARE(B(Q(necSelected)), Bytes("\xFA\x40", 2));
    Grid()->SetCells(2, 2, necSelected);
    Grid()->SetCurrentCell(2, 2);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Still EE EF, so the cell was not encoded afresh on closing.
    QCOMPARE(Grid()->Cells(2, 2), necSelected);
    Grid()->SetCurrentCell(1, 2);

    // An edit stores what the editor shows, without the marks.
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QTest::keyClicks(Editor(), "c");
    // The letter is typed behind the mark, and the mark disappears with this first real edit,
    // since it stands for no character that can be stored.
    QCOMPARE(Editor()->text(), QStringLiteral("abc"));
    QCOMPARE(Grid()->Cells(1, 2), Bytes("abc"));
}

void TestDataDialog::fixedCellsAreNotEditable() {
    ShowDialog();
    // The fixed row and column are not cells of the table: no cell editor reaches them.
    QCOMPARE(Grid()->indexAt(QPoint(-5, -5)), QModelIndex());
    QTest::mouseClick(Grid()->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!Grid()->EditorMode());
    QCOMPARE(Grid()->Cells(0, 1), Bytes("1"));
    QCOMPARE(Grid()->Cells(1, 0), "単語"_sj);
    QVERIFY(!Grid()->horizontalHeader()->sectionsClickable());
    QVERIFY(!Grid()->verticalHeader()->sectionsClickable());
    // Fixed sections can't be dragged to another width, so the cell sizes tested in gridShape stay
    // true.
    QCOMPARE(Grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // With editing off, typing opens no editor.
    Grid()->SetOptions(Grid()->Options() & ~goEditing);
    // A letter and F2 both open an editor while goEditing is set; with it cleared neither may, and
    // the letter must not get into the cell either.
    QTest::keyClick(Grid(), Qt::Key_A);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(!Grid()->EditorMode());
    QVERIFY(Grid()->Cells(1, 1).empty());
}

void TestDataDialog::accessibleCells() {
    Grid()->SetCells(1, 3, "りんご"_sj);
    Grid()->SetCells(2, 3, "赤い"_sj);
    ShowDialog();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Grid());
    QVERIFY(grid);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 40);
    QCOMPARE(table->columnCount(), 2);
    // Takes the row first and counts from zero without the fixed ones, so (2, 0) is the grid's
    // Cells(1, 3).
    QAccessibleInterface* word = table->cellAt(2, 0);
    QVERIFY(word);
    QCOMPARE(word->text(QAccessible::Name), Q("りんご"_sj));
    QCOMPARE(table->cellAt(2, 1)->text(QAccessible::Name), Q("赤い"_sj));
    QAccessibleTableCellInterface* cell = word->tableCellInterface();
    QVERIFY(cell);
    // Qt hands out header cells that nobody owns; the accessibility cache takes them here so
    // that the leak checker sees only what this program leaks.
    const QList<QAccessibleInterface*> columnHeaders = cell->columnHeaderCells();
    const QList<QAccessibleInterface*> rowHeaders = cell->rowHeaderCells();
    for (QAccessibleInterface* header : columnHeaders + rowHeaders)
        QAccessible::registerAccessibleInterface(header);
    QCOMPARE(columnHeaders.size(), 1);
    QCOMPARE(columnHeaders.first()->text(QAccessible::Name), Q("単語"_sj));
    QCOMPARE(rowHeaders.size(), 1);
    // The row header is named by the number shown to the user, 3, and not by the model's 2.
    QCOMPARE(rowHeaders.first()->text(QAccessible::Name), QStringLiteral("3"));
    // The corner's heading goes with each row number, since the corner itself is never read.
    QCOMPARE(rowHeaders.first()->text(QAccessible::Description), Q("番号"_sj));
}

void TestDataDialog::cellEditedByAnAssistiveTool() {
    // A screen reader's user, or their tool, sets the open editor's whole text at once.
    ShowDialog();
    Grid()->setFocus();
    Grid()->SetCurrentCell(1, 2);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Grid()->EditorMode());
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(Grid()->InplaceEditor());
    QVERIFY(editor);
    // Replaces the whole text in one call, with no key event, so the storing and the refusing
    // can't rest on key handling alone.
    editor->setText(QAccessible::Value, Q("りんご"_sj));
    QCOMPARE(Grid()->Cells(1, 2), "りんご"_sj); // stored at once, as a keystroke is
    editor->setText(QAccessible::Value, QStringLiteral("\U0001F600"));
    QCOMPARE(Grid()->Cells(1, 2), "りんご"_sj); // refused, as typing it is
    QTest::keyClick(Grid()->InplaceEditor(), Qt::Key_Return);
    QCOMPARE(Grid()->Cells(1, 2), "りんご"_sj);
}

void TestDataDialog::longCellsEditedWhole_data() {
    QTest::addColumn<Bytes>("cell");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Bytes>("expected");
    const Bytes word40k(40000, 'w');
    // 200,000 kana of two bytes each, 400,000 bytes in all.
    Bytes pastedKana;
    for (int k = 0; k < 200000; ++k)
        pastedKana += "あ"_sj;
    QTest::newRow("a 40,000-byte word opened with F2 and closed with Enter")
        << word40k << "f2-enter" << word40k;
    QTest::newRow("typing at the end of a 100,000-byte cell")
        << Bytes(100000, 'c') << "type" << Bytes(100000, 'c') + "z";
    // Takes the first 100,000 bytes, which are 50,000 whole kana; an odd count would cut the last
    // one in half.
    QTest::newRow("typing at the end of 50,000 kana")
        << Bytes(pastedKana, 0, 100000) << "type" << Bytes(pastedKana, 0, 100000) + "z";
    QTest::newRow("a paste of 200,000 kana") << Bytes("x") << "paste"
                                             << "x" + pastedKana;
}

void TestDataDialog::longCellsEditedWhole() {
    QFETCH(Bytes, cell);
    QFETCH(QString, action);
    QFETCH(Bytes, expected);
    Grid()->SetCells(1, 9, cell);
    ShowDialog();
    Grid()->SetCurrentCell(1, 9);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    // The editor must get the entire text. If it were cut short on opening, the first edit would
    // store the shortened text over the cell.
    QCOMPARE(Editor()->text(), Q(cell));
    if (action == "type") {
        // F2 has left the caret at the end, so the letter is added behind the long text.
        QTest::keyClicks(Editor(), "z");
    } else if (action == "paste") {
        // U+3042 is あ, the character whose CP932 bytes make up the expected value.
        QString kana(200000, QChar(0x3042));
        QGuiApplication::clipboard()->setText(kana);
        QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(!Grid()->EditorMode());
    QVERIFY(Grid()->Cells(1, 9) == expected);
}

void TestDataDialog::cellTooLongForEditorLeftUnchanged() {
    // One letter over the limit. Each letter is one byte and one character here, so bytes and
    // characters count alike.
    const Bytes tooLong(static_cast<std::size_t>(TStringGrid::EditableChars) + 1, 'l');
    Grid()->SetCells(2, 3, tooLong);
    ShowDialog();
    Grid()->SetCurrentCell(2, 3);
    // None of the ways to start editing may open an editor here: it could not hold the whole text,
    // and storing its contents would shorten the cell. The commit and the click that follow are
    // held to the same rule.
    for (const auto key : {Qt::Key_F2, Qt::Key_Return, Qt::Key_B}) {
        QTest::keyClick(Grid(), key);
        QVERIFY(!Grid()->EditorMode());
    }
    Commit(Grid(), Q("漢"_sj));
    QVERIFY(!Grid()->EditorMode());
    // The cell is already current, so with a shorter text this one click would open the editor.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(2, 3).center());
    QVERIFY(!Grid()->EditorMode());
    QVERIFY(Grid()->Cells(2, 3) == tooLong);
    // A cell of exactly the limit is edited as any other.
    const Bytes longest(static_cast<std::size_t>(TStringGrid::EditableChars), 'm');
    Grid()->SetCells(2, 4, longest);
    Grid()->SetCurrentCell(2, 4);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QCOMPARE(Editor()->text().size(), TStringGrid::EditableChars);
    // At the limit the text can still be made shorter, and the result is stored with one letter
    // less.
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    QTest::keyClick(Editor(), Qt::Key_Return);
    QVERIFY(Grid()->Cells(2, 4) == Bytes(longest.size() - 1, 'm'));
}

void TestDataDialog::changePastEditorLimitRefusedWhole() {
    // Leaves room for exactly two more characters.
    const Bytes nearly(static_cast<std::size_t>(TStringGrid::EditableChars) - 2, 'n');
    Grid()->SetCells(1, 12, nearly);
    ShowDialog();
    Grid()->SetCurrentCell(1, 12);
    QTest::keyClick(Grid(), Qt::Key_F2);
    QVERIFY(Editor());
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // Three characters into room for two: limit - 2 + 3 is one too many, so none of them goes in.
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Editor()->text().size(), nearly.size()); // not two of its three characters
    // These two fill the text up to the limit, which shows that the refused paste did not block
    // later typing.
    QTest::keyClicks(Editor(), "ab");
    QTest::keyClicks(Editor(), "c"); // one past the limit
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Ends at exactly the limit; the "c" is missing and nothing before it was changed.
    QVERIFY(Grid()->Cells(1, 12) == nearly + "ab");
}

void TestDataDialog::hugeCellShowsOnlyItsStart() {
    Bytes huge(100 * 1000 * 1000, 'x');
    // Puts four bytes, two characters of two bytes each, in the place of six, so the cell becomes
    // 99,999,998 bytes long and begins with double-byte text.
    huge.replace(0, 6, "単語"_sj);
    Grid()->SetCells(1, 1, huge);
    QCOMPARE(Grid()->Cells(1, 1).size(), huge.size());
    const QString shown = Grid()->model()->index(0, 0).data(Qt::DisplayRole).toString();
    QVERIFY(shown.startsWith(Q("単語"_sj) + QStringLiteral("xx")));
    // Bounds the text the view is given to lay out, whatever the size of the cell.
    QVERIFY(shown.size() < 2000);
    // U+2026, the ellipsis, tells the user that the cell goes on.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    ShowDialog();
    // Draws the grid into a pixmap, so a real paint with the huge cell has to finish.
    QVERIFY(!Grid()->grab().isNull());
    // The check moves it whole.
    Grid()->SetCells(1, 5, "short");
    dialog_->BitBtn4->click();
    // The shortened text is for display only; packing works on the full bytes. The cell is already
    // in row 1, and "short" moves up behind it.
    QCOMPARE(Grid()->Cells(1, 1), huge);
    QCOMPARE(Grid()->Cells(1, 2), Bytes("short"));
}

void TestDataDialog::benchmarkHugeCellPaint() {
    // Figures only: scrolling and painting a grid whose every word cell holds 2 MB.
    for (int row = 1; row <= kWordRows; ++row)
        Grid()->SetCells(1, row, Bytes(2 * 1000 * 1000, static_cast<char>('a' + row % 26)));
    ShowDialog();
    QScrollBar* bar = Grid()->verticalScrollBar();
    // With no range to scroll, each pass would set the same value and the benchmark would time no
    // scrolling.
    QVERIFY(bar->maximum() > 0);
    // Each pass jumps to the other end of the grid, so different rows come into view, and
    // repaint() paints them at once instead of leaving it to the event loop, outside the measured
    // time.
    QBENCHMARK {
        bar->setValue(bar->value() == 0 ? bar->maximum() : 0);
        Grid()->viewport()->repaint();
    }
}

TANGOMASU_GUI_TEST_MAIN(TestDataDialog)
#include "tst_datadialog.moc"
