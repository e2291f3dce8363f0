// SPDX-License-Identifier: GPL-3.0-or-later
// A command that runs out of memory: the error box says so in the program's words, not the
// library's English, and the grid is as it was. The memory runs out on purpose: every
// allocation of a megabyte or more fails while a test says so, as under an address-space
// limit with a huge word in the grid; the first such failure ends it, so that the error box
// itself is shown as it would be once the big block has gone.

#include "core/files/IoError.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/TangomasuDataUnit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Widgets.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> largeAllocationsFail{false};
constexpr std::size_t kLarge = std::size_t{1} << 20;
} // namespace

// The program's allocations, all of them, go through these while the test runs.
void* operator new(std::size_t size) {
    if (size >= kLarge && largeAllocationsFail.exchange(false))
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

class TestOutOfMemory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsSayItInJapaneseAndKeepTheGrid_data();
    void commandsSayItInJapaneseAndKeepTheGrid();
};

void TestOutOfMemory::initTestCase() {
    InstallFontSubstitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    Application().Title = "Tangomasu"_sj;
}

void TestOutOfMemory::commandsSayItInJapaneseAndKeepTheGrid_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("ﾁｪｯｸ") << "BitBtn4";
    QTest::newRow("save") << "SpeedButton3";
    QTest::newRow("OK") << "BitBtn1";
}

void TestOutOfMemory::commandsSayItInJapaneseAndKeepTheGrid() {
    QFETCH(QString, button);
    TTangomasuData dialog;
    // 25 words with gaps and a duplicate, so that the check would move cells, and one hint too
    // big to copy.
    for (int row = 1; row <= 30; row += 1)
        if (row % 6 != 0)
            dialog.StringGrid1->SetCells(1, row, "w" + std::to_string(row % 29));
    dialog.StringGrid1->SetCells(2, 3, Bytes(2 * kLarge, 'h'));
    auto cells = [&] {
        std::vector<Bytes> all;
        for (int column = 1; column <= 2; ++column)
            for (int row = 1; row <= kWordRows; ++row)
                all.push_back(dialog.StringGrid1->Cells(column, row));
        return all;
    };
    const std::vector<Bytes> before = cells();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    SeenBox seen;
    AnswerNextBoxWithKey(Qt::Key_Return, &seen, &dialog);
    auto* command = dialog.findChild<QAbstractButton*>(button);
    QVERIFY(command);
    largeAllocationsFail = true;
    QTest::mouseClick(command, Qt::LeftButton);
    QVERIFY(!largeAllocationsFail); // it did run out
    QVERIFY(QTest::qWaitFor([&] { return seen.appeared; }));
    QCOMPARE(seen.text, toQString(OutOfMemoryText() + "."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QVERIFY(cells() == before);
    QVERIFY(dialog.isVisible()); // the OK did not go through
}

TANGOMASU_GUI_TEST_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"
