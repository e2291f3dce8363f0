// Word lists on disk: the line rules, the puzzle data file both ways, the version-2 import,
// the I/O error messages, the safe save, the save name of an imported list and the dialogs'
// filters.

#include "data/DataFiles.h"
#include "platform/Cp932.h"
#include "platform/PlatformError.h"
#include "platform/QtText.h"
#include "platform/TextFile.h"
#include "tests/ByteFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <set>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The length is passed along with the pointer, so a NUL inside the bytes does not cut the copy
// short; cases such as "a\0b" depend on it.
Bytes B(const QByteArray& bytes) {
    return Bytes(bytes.constData(), bytes.size());
}
// The way back from Bytes to QByteArray, again by length and not up to the first NUL. The result
// owns its copy, so it may outlive the argument, as it does for the temporaries passed here.
QByteArray Q(const Bytes& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
FilePath F(const QString& path) {
    return FilePathFromQString(path);
}

// The message a call raises, or "<nothing raised>".
Bytes RaisedMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const PlatformError& error) {
        // Only PlatformError is turned into a message. An exception of another type leaves this
        // helper and fails the test that called it.
        return error.message();
    }
    // This text matches none of the expected messages, so a call that wrongly succeeds shows up as
    // a plain mismatch in the comparison.
    return "<nothing raised>";
}

#ifdef _WIN32
constexpr int DiskFullError = 112; // ERROR_DISK_FULL
#else
// On both platforms the injected error must end in the same text with 112 in it: Windows reports
// that number itself, and errnoMapping checks that ENOSPC is translated to it.
constexpr int DiskFullError = ENOSPC;
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The feature test sits
// in an #if of its own because a preprocessor without __has_feature could not parse the call in a
// combined condition.
#define TANGOMASU_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANGOMASU_ASAN 1
#endif
#endif

// Runs `step` in a child process whose address space may grow by at most `room` bytes beyond
// what it holds now, and returns the step's exit code (or -1 when it could not be run).
// Address space, not resident memory, so that the limit holds whatever the system does with
// pages that are reserved and not yet touched.
int RunWithMemoryRoom(std::size_t room, const std::function<int()>& step) {
#if defined(_WIN32) || defined(TANGOMASU_ASAN)
    Q_UNUSED(room);
    Q_UNUSED(step);
    // The two tests that use this helper skip themselves under the same condition as this branch,
    // so the value only has to differ from 0, the one result they accept.
    return -1;
#else
    // The limit is set in a child because it holds for a whole process and would otherwise stay in
    // force for the tests that follow. The child starts with a copy of the parent's memory, so a
    // step that captures by reference still finds its variables.
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the process's total virtual size in pages. Exit codes 100
        // and 101 mark a failed setup and stay clear of the codes 0 to 4 that the steps return.
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            _exit(100);
        std::fclose(statm);
        // RLIMIT_AS caps the whole address space and not its growth, so what is already mapped has
        // to be added to the room. With 10,000 pages of 4,096 bytes, now is 40,960,000, and a room
        // of 32 MiB gives a limit of 74,514,432 bytes.
        const auto now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{now + room, now + room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(101);
        // The child must end here with _exit. If it returned, a second process would carry on with
        // the test run and in the end remove the temporary folder the parent still uses; exit()
        // would run handlers and flush buffers inherited from the parent.
        _exit(step());
    }
    int status = 0;
    // A child killed by a signal has no exit code, so a crash in the step also comes back as -1
    // and fails the caller's comparison with 0.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
#endif
}

} // namespace

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data
// fills a table, and the slot of the same name then runs once for each row of it, fetching the
// columns by name. All of them run on one object and so share one temporary folder.
class TestDataFiles : public QObject {
    Q_OBJECT

private slots:
    void saveThenOpenGivesTheSameGrid();
    void everyByteButCrAndCtrlZRoundTrips();
    void lineRules_data();
    void lineRules();
    void longLinesAcrossReads_data();
    void longLinesAcrossReads();
    void openPlacesWordsThenHints();
    void ver2WordCount_data();
    void ver2WordCount();
    void ver2Import_data();
    void ver2Import();
    void ver2LineTexts_data();
    void ver2LineTexts();
    void midCopy_data();
    void midCopy();
    void errorMessages_data();
    void errorMessages();
    void errnoMapping_data();
    void errnoMapping();
    void failedSaveKeepsTheEarlierFile();
    void failedImportLeavesTheGrid();
    void fileThatFitsInMemoryOnceOpens_data();
    void fileThatFitsInMemoryOnceOpens();
    void fileTooLargeForMemoryFailsCleanly_data();
    void fileTooLargeForMemoryFailsCleanly();
    void saveNameOfAnImportedList_data();
    void saveNameOfAnImportedList();
    void sampleLists();

private:
    // One folder serves the whole run and is deleted with the object, so files of earlier tests
    // are still there in later ones. New tests must not create "missing.tmd", "no-such-folder" or
    // "gone" in it: the error tests rely on their absence.
    QTemporaryDir dir_;
    // Only joins the name to the folder's path; nothing is created, which lets the error tests ask
    // for paths that do not exist.
    QString Path(const QString& name) const { return dir_.filePath(name); }
};

void TestDataFiles::fileThatFitsInMemoryOnceOpens_data() {
    // The flag picks the reader under test: false runs ReadDataFile, true runs ImportVer2File.
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << false;
    QTest::newRow("import") << true;
}

void TestDataFiles::fileThatFitsInMemoryOnceOpens() {
    // A word list of one line of 64 MB opens where there is room for it and half as much
    // again: it is never held twice.
#if defined(_WIN32) || defined(TANGOMASU_ASAN)
    QSKIP("needs an address-space limit (POSIX, and not under AddressSanitizer's shadow memory)");
#else
    QFETCH(bool, import);
    constexpr std::size_t Size = 64u << 20;
    QByteArray content(static_cast<qsizetype>(Size), 'q');
    content[0] = '"';
    content.replace(content.size() - 8, 8, "\"\r\n\"h\"\r\n");
    const QString path = Path("fits.tmw");
    WriteRaw(path, content);
    // Released before the fork, so that the child does not start out with a second copy of the
    // file's content.
    content.clear();
    // The room is 96 MiB for a file of 64 MiB: one copy fits, while two would need 128 MiB. The
    // exit code tells the outcomes apart: 0 as expected, 1 an error raised, 2 wrong content.
    const int result = RunWithMemoryRoom(Size + Size / 2, [&] {
        try {
            WordGrid grid;
            if (import) {
                // Two non-empty lines make one word and one hint. The import drops the first and
                // last byte of each line, hence the further 2 bytes off the word's size and the
                // hint without quotes.
                ImportVer2File(F(path), grid);
                return grid.Words[1].size() == Size - 7 - 2 && grid.Hints[1] == "h" ? 0 : 2;
            }
            grid = ReadDataFile(F(path));
            return grid.Words[1].size() == Size - 7 && grid.Words[2] == "\"h\"" ? 0 : 2;
        } catch (const PlatformError& error) {
            // The exit code has no room for the message, so the child prints it to stderr, which
            // it shares with the parent.
            std::fprintf(stderr, "raised: %s\n", error.what());
            return 1;
        }
    });
    QCOMPARE(result, 0);
#endif
}

void TestDataFiles::fileTooLargeForMemoryFailsCleanly_data() {
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << false;
    QTest::newRow("import") << true;
}

void TestDataFiles::fileTooLargeForMemoryFailsCleanly() {
    // A file larger than the memory left: the error Windows gives for it, and the grid as it
    // was.
#if defined(_WIN32) || defined(TANGOMASU_ASAN)
    QSKIP("needs an address-space limit (POSIX, and not under AddressSanitizer's shadow memory)");
#else
    QFETCH(bool, import);
    constexpr std::size_t Size = 64u << 20;
    const QString path = Path("too-large.tmw");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(static_cast<qint64>(Size))); // NUL bytes, one line, no disk used
    }
    const WordGrid before = NumberedGrid("kept");
    // The room is 32 MiB, half the file, so not even one copy of the line fits.
    const int result = RunWithMemoryRoom(Size / 2, [&] {
        WordGrid grid = before;
        try {
            if (import)
                ImportVer2File(F(path), grid);
            else
                grid = ReadDataFile(F(path));
        } catch (const PlatformError& error) {
            // Each failure has its own exit code, so a failed comparison says what went wrong: 2
            // the file was read after all, 3 another message, 4 the right message but a changed
            // grid.
            if (error.message() != "I/O ｴﾗｰ (8)"_sj)
                return 3;
            return grid == before ? 0 : 4;
        }
        return 2; // read in less room than its size
    });
    QCOMPARE(result, 0);
#endif
}

void TestDataFiles::saveThenOpenGivesTheSameGrid() {
    WordGrid grid;
    grid.Words[1] = "りんご"_sj;
    grid.Hints[1] = "赤くて丸い果物"_sj;
    grid.Words[2] = "ﾃｽﾄ\\表"_sj; // half-width kana, a backslash and a 0x5C trail byte
    grid.Hints[2] = "";
    grid.Words[3] = "word with  spaces ";
    grid.Hints[3] = " leading space";
    grid.Words[40] = "last";
    grid.Hints[40] = "last hint";
    // A hint may stand in a row without a word, and the rows left unset here must come back empty,
    // so neither kind of row may be skipped or closed up when the file is written.
    grid.Hints[20] = "a hint without a word";

    const QString path = Path("roundtrip.tmd");
    WriteDataFile(F(path), grid);
    QCOMPARE(ReadDataFile(F(path)), grid);

    // Exactly 80 lines, each ended by CR LF: the words of rows 1..40, then their hints.
    QByteArray expected;
    // The expected file is put together here from the grid, and not taken from the writer, so that
    // a mistake made alike in writing and reading cannot hide. Empty cells still give a line of
    // their own, which keeps each row at its fixed line number.
    for (int row = 1; row <= WordRows; ++row)
        expected += Q(grid.Words[row]) + "\r\n";
    for (int row = 1; row <= WordRows; ++row)
        expected += Q(grid.Hints[row]) + "\r\n";
    QCOMPARE(ReadRaw(path), expected);
    // None of the cells holds a CR LF, so the number of pairs is the number of lines: 40 words and
    // 40 hints.
    QCOMPARE(ReadRaw(path).count("\r\n"), 80);

    // Saving again over the file replaces it whole.
    const WordGrid other = NumberedGrid("x");
    WriteDataFile(F(path), other);
    QCOMPARE(ReadDataFile(F(path)), other);
}

void TestDataFiles::everyByteButCrAndCtrlZRoundTrips() {
    // Every byte value but CR and Ctrl-Z, in one cell and spread over the others (bare LF,
    // NUL, lone lead bytes and invalid pairs included), comes back byte for byte.
    Bytes all;
    for (int b = 0; b < 256; ++b) {
        // CR would end the line and Ctrl-Z the file when read back, so a cell holding either could
        // not return whole. 254 byte values remain.
        if (b != 13 && b != 26)
            all.push_back(static_cast<char>(b));
    }
    WordGrid grid;
    grid.Words[1] = all;
    // Reversed, the bytes meet the line ends the other way round: the word starts with NUL and
    // ends with 0xFF just before its CR LF, the hint starts with 0xFF and ends with NUL.
    grid.Hints[1] = Bytes(all.rbegin(), all.rend());
    for (int row = 2; row <= WordRows; ++row) {
        // The remainder keeps the start inside the 254 bytes, which substr requires, and substr
        // shortens a piece that would run past the end. Row 36 starts at 252 and gets 2 bytes
        // instead of 7; the hint of row 23 starts at 253 and gets 1.
        grid.Words[row] = all.substr((row * 7) % all.size(), 7);
        grid.Hints[row] = all.substr((row * 11) % all.size(), 5);
    }
    const QString path = Path("allbytes.tmd");
    WriteDataFile(F(path), grid);
    QCOMPARE(ReadDataFile(F(path)), grid);
    QCOMPARE(Q(ReadDataFile(F(path)).Words[1]), Q(all));

    // And the bytes on disk are the cells' own, nothing escaped or converted.
    const QByteArray disk = ReadRaw(path);
    QVERIFY(disk.startsWith(Q(all) + "\r\n"));
    // The 4 added for each row are the two CR LF pairs after its word and its hint. An exact total
    // shows that nothing was inserted anywhere in the file, not only in the first line checked
    // above.
    QCOMPARE(disk.size(), [&] {
        qsizetype size = 0;
        for (int row = 1; row <= WordRows; ++row)
            size += static_cast<qsizetype>(grid.Words[row].size() + grid.Hints[row].size() + 4);
        return size;
    }());
}

void TestDataFiles::lineRules_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines"); // every line of the file; later ones read empty

    // A line ends at CR, and one LF directly after that CR belongs to the line end. The rows below
    // follow from this: an LF anywhere else is text, and "\r\n\r\n\r" after "one" ends that line
    // and two empty ones.
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree\r\n")
                           << QList<QByteArray>{"one", "two", "three"};
    QTest::newRow("bare LF is text")
        << QByteArray("one\ntwo\nthree\n") << QList<QByteArray>{"one\ntwo\nthree\n"};
    QTest::newRow("CR alone") << QByteArray("one\rtwo\rthree")
                              << QList<QByteArray>{"one", "two", "three"};
    QTest::newRow("LF after CR LF starts the next line")
        << QByteArray("one\r\n\ntwo\r\n") << QList<QByteArray>{"one", "\ntwo"};
    QTest::newRow("empty lines between")
        << QByteArray("one\r\n\r\n\rfour\r\n") << QList<QByteArray>{"one", "", "", "four"};
    QTest::newRow("LF CR") << QByteArray("one\n\rtwo") << QList<QByteArray>{"one\n", "two"};
    // The hex escape takes in every hex digit that follows it, so the text right after \x1A must
    // not begin with a digit or a letter from a to f; "o" and "t" end it properly.
    QTest::newRow("Ctrl-Z mid-line ends the file")
        << QByteArray("one\r\ntw\x1Ao\r\nthree\r\n") << QList<QByteArray>{"one", "tw"};
    QTest::newRow("Ctrl-Z at a line start")
        << QByteArray("one\r\n\x1Atwo\r\n") << QList<QByteArray>{"one"};
    QTest::newRow("Ctrl-Z first") << QByteArray("\x1Aone\r\ntwo\r\n") << QList<QByteArray>{};
    QTest::newRow("no last line end")
        << QByteArray("one\r\ntwo") << QList<QByteArray>{"one", "two"};
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
    // The lengths are given because a literal holding NUL would otherwise be cut there: a, NUL, b,
    // CR and LF make 5 bytes, and the expected text makes 3.
    QTest::newRow("NUL is text") << QByteArray("a\0b\r\n", 5)
                                 << QList<QByteArray>{QByteArray("a\0b", 3)};

    QList<QByteArray> many;
    QByteArray manyText;
    for (int k = 1; k <= 120; ++k) {
        many << "line" + QByteArray::number(k);
        manyText += many.back() + "\r\n";
    }
    QTest::newRow("more than 80 lines") << manyText << many;

    QList<QByteArray> few = many.mid(0, 10);
    QTest::newRow("fewer lines") << QByteArray(manyText.left(manyText.indexOf("line11"))) << few;
}

void TestDataFiles::lineRules() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    const QString path = Path("lines.txt");
    WriteRaw(path, content);

    const DataFileLines read = ReadDataFileLines(F(path));
    // The same bytes go through a reader over memory with the same limit of lines, so that both
    // sources are held to one set of rules.
    TextFileReader memory = TextFileReader::FromBytes(B(content), DataFileLineCount);
    for (int k = 1; k <= DataFileLineCount; ++k) {
        // The lines count from 1 while the list counts from 0. A line the file does not have is
        // expected to be empty, so it cannot be told from a line that is there and empty.
        const QByteArray expected = k <= lines.size() ? lines[k - 1] : QByteArray();
        QVERIFY2(Q(read[k]) == expected, qPrintable(QString("file line %1").arg(k)));
        QVERIFY2(Q(memory.ReadLine()) == expected, qPrintable(QString("memory line %1").arg(k)));
    }
    // Past line 80, or past the end, every further line is empty, without error.
    QVERIFY(memory.Eof());
    // Reading on after the end must stay harmless, since callers may ask for a fixed number of
    // lines from a file of any length.
    QCOMPARE(memory.ReadLine(), Bytes());

    // Without a line limit the reader hands out the same lines, then only empty ones.
    TextFileReader whole(F(path));
    for (int k = 1; k <= lines.size() + 3; ++k) {
        const QByteArray expected = k <= lines.size() ? lines[k - 1] : QByteArray();
        QCOMPARE(Q(whole.ReadLine()), expected);
    }
}

void TestDataFiles::longLinesAcrossReads_data() {
    // Files large enough to be read in more than one piece, with line ends and a Ctrl-Z
    // falling on either side of where one piece ends.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");

    const qsizetype mib = 1 << 20;
    const QByteArray big(5 * mib, 'a');
    QTest::newRow("one 5 MiB line, no end") << big << QList<QByteArray>{big};

    for (const qsizetype at : {mib - 1, mib, mib + 1, 4 * mib - 1, 4 * mib, 4 * mib + 1}) {
        const QByteArray first(at, 'b');
        QByteArray tail;
        QList<QByteArray> lines{first};
        for (int k = 2; k <= 90; ++k) {
            lines << QByteArray::number(k);
            tail += lines.back() + "\r\n";
        }
        QTest::addRow("CR LF at byte %lld", static_cast<long long>(at))
            << QByteArray(first + "\r\n" + tail) << lines.mid(0, 80);
        QTest::addRow("Ctrl-Z at byte %lld", static_cast<long long>(at))
            << QByteArray(first + "\x1A" + "\r\nafter\r\n") << QList<QByteArray>{first};
    }
    // Line 80 begins in the first piece read and ends in a later one.
    QList<QByteArray> shortThenLong;
    QByteArray shortThenLongText;
    for (int k = 1; k <= 79; ++k) {
        shortThenLong << "s" + QByteArray::number(k);
        shortThenLongText += shortThenLong.back() + "\r\n";
    }
    shortThenLong << QByteArray(5 * mib, 'L');
    QTest::newRow("line 80 across reads")
        << QByteArray(shortThenLongText + shortThenLong.back() + "\r\nline 81\r\n")
        << shortThenLong;

    QByteArray withHints = QByteArray(3 * mib, 'w') + "\r\n";
    // Each further line is 100 KiB of one digit, the last digit of its number. Neighbouring lines
    // thus differ, and a line lost or split shows up at once; the whole file comes to more than 10
    // MiB.
    for (int k = 2; k <= 80; ++k)
        withHints += QByteArray(100 * 1024, static_cast<char>('0' + k % 10)) + "\r\n";
    QList<QByteArray> hintLines{QByteArray(3 * mib, 'w')};
    for (int k = 2; k <= 80; ++k)
        hintLines << QByteArray(100 * 1024, static_cast<char>('0' + k % 10));
    QTest::newRow("80 long lines") << QByteArray(withHints + "ignored") << hintLines;
}

void TestDataFiles::longLinesAcrossReads() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    const QString path = Path("long.txt");
    WriteRaw(path, content);
    const DataFileLines read = ReadDataFileLines(F(path));
    for (int k = 1; k <= DataFileLineCount; ++k) {
        const QByteArray expected = k <= lines.size() ? lines[k - 1] : QByteArray();
        // The message gives sizes and not contents, because the lines can be megabytes long.
        QVERIFY2(Q(read[k]) == expected, qPrintable(QString("line %1: %2 bytes, expected %3")
                                                        .arg(k)
                                                        .arg(read[k].size())
                                                        .arg(expected.size())));
    }
}

void TestDataFiles::openPlacesWordsThenHints() {
    const QString path = Path("words-only.tmd");
    // Words in lines 1..40 and no hint lines: every hint is emptied.
    QByteArray content;
    for (int row = 1; row <= WordRows; ++row)
        content += "w" + QByteArray::number(row) + "\r\n";
    WriteRaw(path, content);
    // A new grid has empty cells, so comparing against it with only the words filled in also
    // checks that all 40 hints are empty.
    WordGrid expected;
    for (int row = 1; row <= WordRows; ++row)
        expected.Words[row] = "w" + std::to_string(row);
    QCOMPARE(ReadDataFile(F(path)), expected);

    // 81 lines: lines 41..80 are the hints of rows 1..40 and line 81 is ignored.
    content.clear();
    for (int line = 1; line <= 81; ++line)
        content += "L" + QByteArray::number(line) + "\r\n";
    WriteRaw(path, content);
    const WordGrid grid = ReadDataFile(F(path));
    QCOMPARE(grid.Words[1], Bytes("L1"));
    QCOMPARE(grid.Words[40], Bytes("L40"));
    QCOMPARE(grid.Hints[1], Bytes("L41"));
    QCOMPARE(grid.Hints[40], Bytes("L80"));
}

void TestDataFiles::ver2WordCount_data() {
    QTest::addColumn<int>("nonEmpty");
    QTest::addColumn<int>("words");
    // The count is half the number of non-empty lines, with a half rounded to the even neighbour:
    // 25 gives 12.5 and so 12, 27 gives 13.5 and so 14, 57 gives 28 and 59 gives 30. Rounding
    // halves always up or always down would break some of these rows.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("two") << 2 << 1;
    QTest::newRow("three") << 3 << 2;
    QTest::newRow("five") << 5 << 2;
    QTest::newRow("25") << 25 << 12;
    QTest::newRow("27") << 27 << 14;
    QTest::newRow("57") << 57 << 28;
    QTest::newRow("58") << 58 << 29;
    QTest::newRow("59") << 59 << 30;
    QTest::newRow("80") << 80 << 40;
}

void TestDataFiles::ver2WordCount() {
    QFETCH(int, nonEmpty);
    QFETCH(int, words);
    // The non-empty lines spread out between empty ones: only their number counts.
    DataFileLines lines;
    // 37 and 80 have no common factor, so up to 80 values of k land on different lines: 1, 38, 75,
    // 32 and so on. Every third line is just a pair of quotes, which counts as non-empty although
    // its text is empty.
    for (int k = 0; k < nonEmpty; ++k)
        lines[1 + (k * 37) % DataFileLineCount] = k % 3 == 0 ? "\"\"" : "\"x\"";
    QCOMPARE(Ver2WordCount(lines), words);
}

void TestDataFiles::ver2Import_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("words");
    // "w3" means the word 3 of the file, "h3" the hint 3, "old" what the grid held.
    QTest::addColumn<QStringList>("rowWords");
    QTest::addColumn<QStringList>("rowHints");

    // Builds a file of quoted words followed by quoted hints. With missingHint set, the numbering
    // runs one further and that number is left out: file(30, 29, 7) writes hints 1 to 30 without
    // 7, which is 29 lines.
    auto file = [](int words, int hints, int missingHint = 0) {
        QByteArray content;
        for (int k = 1; k <= words; ++k)
            content += "\"w" + QByteArray::number(k) + "\"\r\n";
        for (int k = 1; k <= hints + (missingHint ? 1 : 0); ++k) {
            if (k != missingHint)
                content += "\"h" + QByteArray::number(k) + "\"\r\n";
        }
        return content;
    };
    auto names = [](const char* prefix, int from, int to) {
        QStringList list;
        for (int k = from; k <= to; ++k)
            list << prefix + QString::number(k);
        return list;
    };
    auto old = [](int count) { return QStringList(count, "old"); };

    QTest::newRow("30 words and hints")
        << file(30, 30) << 30 << names("w", 1, 30) + old(10) << names("h", 1, 30) + old(10);
    QTest::newRow("25 words into a full grid")
        << file(25, 25) << 25 << names("w", 1, 25) + old(15) << names("h", 1, 25) + old(15);
    QTest::newRow("25 lines") << file(25, 0) << 12 << names("w", 1, 12) + old(28)
                              << names("w", 13, 24) + old(28);
    QTest::newRow("27 lines") << file(27, 0) << 14 << names("w", 1, 14) + old(26)
                              << names("w", 15, 27) + QStringList{""} + old(26);
    QTest::newRow("30 words, hint 7 missing")
        << file(30, 29, 7) << 30 << names("w", 1, 30) + old(10)
        << names("h", 1, 6) + names("h", 8, 30) + QStringList{""} + old(10);
    QTest::newRow("29 words, a hint missing") << file(29, 28) << 28 << names("w", 1, 28) + old(12)
                                              << QStringList{"w29"} + names("h", 1, 27) + old(12);
    // A single line is half a pair and rounds to 0 words. The import then changes nothing, which
    // is why this row and those after it expect the old grid throughout.
    QTest::newRow("one line") << QByteArray("\"alone\"\r\n") << 0 << old(40) << old(40);
    QTest::newRow("empty file") << QByteArray() << 0 << old(40) << old(40);
    QTest::newRow("only empty lines")
        << QByteArray("\r\n\r\n\r\n\"a\"\r\n\r\n") << 0 << old(40) << old(40);
    // Without a CR both parts are one line of text, so this is the one-line case again.
    QTest::newRow("bare LF: one line") << QByteArray("\"w1\"\n\"h1\"\n") << 0 << old(40) << old(40);
}

void TestDataFiles::ver2Import() {
    QFETCH(QByteArray, content);
    QFETCH(int, words);
    QFETCH(QStringList, rowWords);
    QFETCH(QStringList, rowHints);

    const QString path = Path("import.tmw");
    WriteRaw(path, content);
    WordGrid grid;
    // Every cell starts with a known text, so that rows past the imported count can be seen to
    // keep theirs, while an imported row with no hint is seen to be emptied.
    for (int row = 1; row <= WordRows; ++row) {
        grid.Words[row] = "old";
        grid.Hints[row] = "old";
    }
    QCOMPARE(ImportVer2File(F(path), grid), words);
    for (int row = 1; row <= WordRows; ++row) {
        QVERIFY2(QString::fromStdString(grid.Words[row]) == rowWords[row - 1],
                 qPrintable(QString("word of row %1: %2").arg(row).arg(grid.Words[row].c_str())));
        QVERIFY2(QString::fromStdString(grid.Hints[row]) == rowHints[row - 1],
                 qPrintable(QString("hint of row %1: %2").arg(row).arg(grid.Hints[row].c_str())));
    }
}

void TestDataFiles::ver2LineTexts_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("text");
    // The first and last byte go whatever they are, and the text then ends at the first NUL. A
    // line of fewer than three bytes has nothing between its delimiters and gives an empty text.
    QTest::newRow("quoted") << QByteArray("\"apple\"") << QByteArray("apple");
    QTest::newRow("any delimiters") << QByteArray("[apple]") << QByteArray("apple");
    QTest::newRow("two bytes") << QByteArray("\"\"") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\"") << QByteArray();
    QTest::newRow("three bytes") << QByteArray("\"a\"") << QByteArray("a");
    QTest::newRow("NUL ends the text") << QByteArray("\"ab\0cd\"", 7) << QByteArray("ab");
    QTest::newRow("NUL first") << QByteArray("\"\0cd\"", 5) << QByteArray();
    // The delimiters have to go before the NUL is looked for; in the other order the leading NUL
    // would leave no text at all.
    QTest::newRow("NUL delimiters") << QByteArray("\0ab\0", 4) << QByteArray("ab");
    QTest::newRow("CP932") << Q("\"単語と表\""_sj) << Q("単語と表"_sj);
    QTest::newRow("bare LF kept") << QByteArray("\"a\nb\"") << QByteArray("a\nb");
    const QByteArray long298(298, 'x');
    QTest::newRow("300 bytes kept whole") << QByteArray("\"" + long298 + "\"") << long298;
    const QByteArray long5000 = QByteArray(4998, 'y');
    QTest::newRow("5000 bytes kept whole") << QByteArray("\"" + long5000 + "\"") << long5000;
}

void TestDataFiles::ver2LineTexts() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, text);
    // The line is word 1 of a one-word file; its hint shows that the word line did count.
    const QString path = Path("texts.tmw");
    // The second line is needed for the word to be imported at all: one line alone would count as
    // 0 words, two make 1.
    WriteRaw(path, line + "\r\n\"hint\"\r\n");
    WordGrid grid = NumberedGrid("old");
    QCOMPARE(ImportVer2File(F(path), grid), 1);
    QCOMPARE(Q(grid.Words[1]), text);
    QCOMPARE(grid.Hints[1], Bytes("hint"));
    // Row 2 lies beyond the one imported word and keeps what NumberedGrid put there.
    QCOMPARE(grid.Words[2], Bytes("oldw2"));
}

void TestDataFiles::midCopy_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("result");
    // Positions count from 1, so start 2 and count 3 on "abcdef" give "bcd". A request that does
    // not lie wholly inside the source gives an empty result and not a shortened one.
    QTest::newRow("middle") << QByteArray("abcdef") << 2 << 3 << QByteArray("bcd");
    QTest::newRow("whole") << QByteArray("abcdef") << 1 << 6 << QByteArray("abcdef");
    QTest::newRow("last byte") << QByteArray("abcdef") << 6 << 1 << QByteArray("f");
    QTest::newRow("first byte") << QByteArray("abcdef") << 1 << 1 << QByteArray("a");
    QTest::newRow("drop first and last") << QByteArray("\"ab\"") << 2 << 2 << QByteArray("ab");
    QTest::newRow("start 0") << QByteArray("abcdef") << 0 << 2 << QByteArray();
    QTest::newRow("start negative") << QByteArray("abcdef") << -1 << 2 << QByteArray();
    QTest::newRow("start past the end") << QByteArray("abcdef") << 7 << 1 << QByteArray();
    QTest::newRow("count 0") << QByteArray("abcdef") << 2 << 0 << QByteArray();
    QTest::newRow("count negative") << QByteArray("ab") << 2 << -1 << QByteArray();
    QTest::newRow("count longer than the source") << QByteArray("abc") << 1 << 4 << QByteArray();
    // The last byte asked for would be 4 + 4 - 1 = 7, one past the 6 there are, so the result is
    // empty; the next row ends at 4 + 3 - 1 = 6 and gives "def".
    QTest::newRow("runs past the end") << QByteArray("abcdef") << 4 << 4 << QByteArray();
    QTest::newRow("ends at the end") << QByteArray("abcdef") << 4 << 3 << QByteArray("def");
    QTest::newRow("empty source") << QByteArray() << 1 << 1 << QByteArray();
    QTest::newRow("keeps NUL") << QByteArray("a\0b", 3) << 1 << 3 << QByteArray("a\0b", 3);
}

void TestDataFiles::midCopy() {
    QFETCH(QByteArray, source);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QByteArray, result);
    QCOMPARE(Q(MidCopy(B(source), start, count)), result);
}

void TestDataFiles::errorMessages_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("message");
    const QByteArray notFound = Q("ﾌｧｲﾙが見つかりません"_sj);
    const QByteArray badName = Q("不正なﾌｧｲﾙ名です"_sj);
    const QByteArray denied = Q("ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj);
    for (const QString command : {"open", "import", "save"}) {
        // Saving to a name that does not exist yet creates the file, so that command has no error
        // to expect here.
        if (command != "save")
            QTest::addRow("%s a missing file", qPrintable(command))
                << command << "missing.tmd" << notFound;
        QTest::addRow("%s in a missing folder", qPrintable(command))
            << command << "no-such-folder/list.tmd" << badName;
        // A regular file stands where the path needs a folder, which has to read like a missing
        // folder and not like a missing file.
        QTest::addRow("%s below a file", qPrintable(command))
            << command << "plain.txt/list.tmd" << badName;
        QTest::addRow("%s a directory", qPrintable(command)) << command << "folder.tmd" << denied;
    }
}

void TestDataFiles::errorMessages() {
    QFETCH(QString, command);
    QFETCH(QString, path);
    QFETCH(QByteArray, message);
    // The folder and the plain file are set up again for each row; mkpath accepts a folder that
    // already exists.
    QDir(dir_.path()).mkpath("folder.tmd");
    WriteRaw(Path("plain.txt"), "text\r\n");
    const QString full = Path(path);
    WordGrid grid = NumberedGrid("g");
    const Bytes raised = RaisedMessage([&] {
        if (command == "open")
            grid = ReadDataFile(F(full));
        else if (command == "import")
            ImportVer2File(F(full), grid);
        else
            WriteDataFile(F(full), grid);
    });
    QCOMPARE(Q(raised), message);
    // An open that raises never reaches its assignment, whereas the import is handed the grid
    // itself and has to raise before changing it.
    QCOMPARE(grid, NumberedGrid("g"));
    // A failed save must not remove or replace what stood in its way, neither the directory at the
    // target nor the file used as a folder.
    QVERIFY(QFileInfo(Path("folder.tmd")).isDir());
    QCOMPARE(ReadRaw(Path("plain.txt")), QByteArray("text\r\n"));
}

void TestDataFiles::errnoMapping_data() {
    QTest::addColumn<int>("osError");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("message");
#ifdef _WIN32
    QTest::newRow("file not found") << 2 << "x" << Q("ﾌｧｲﾙが見つかりません"_sj);
    QTest::newRow("path not found") << 3 << "x" << Q("不正なﾌｧｲﾙ名です"_sj);
    QTest::newRow("too many open files") << 4 << "x" << Q("ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"_sj);
    QTest::newRow("access denied") << 5 << "x" << Q("ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj);
    QTest::newRow("disk full") << 112 << "x" << QByteArray("I/O \xB4\xD7\xB0 (112)");
#else
    const QString here = dir_.filePath("x.tmd");
    // The folder "gone" is never created. ENOENT alone does not say whether the file or its folder
    // is missing, so IoErrorMessage needs the path to choose between the two messages.
    const QString nowhere = dir_.filePath("gone/x.tmd");
    const QByteArray tooMany = Q("ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"_sj);
    const QByteArray denied = Q("ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj);
    QTest::newRow("ENOENT") << ENOENT << here << Q("ﾌｧｲﾙが見つかりません"_sj);
    QTest::newRow("ENOENT, folder missing") << ENOENT << nowhere << Q("不正なﾌｧｲﾙ名です"_sj);
    QTest::newRow("ENOTDIR") << ENOTDIR << here << Q("不正なﾌｧｲﾙ名です"_sj);
    QTest::newRow("EMFILE") << EMFILE << here << tooMany;
    QTest::newRow("ENFILE") << ENFILE << here << tooMany;
    QTest::newRow("EACCES") << EACCES << here << denied;
    QTest::newRow("EPERM") << EPERM << here << denied;
    QTest::newRow("EROFS") << EROFS << here << denied;
    QTest::newRow("EISDIR") << EISDIR << here << denied;
    // "I/O ｴﾗｰ (n)": the half-width katakana are single bytes.
    QTest::newRow("ENOSPC") << ENOSPC << here << QByteArray("I/O \xB4\xD7\xB0 (112)");
    QTest::newRow("EDQUOT") << EDQUOT << here << QByteArray("I/O \xB4\xD7\xB0 (112)");
    QTest::newRow("EIO") << EIO << here << QByteArray("I/O \xB4\xD7\xB0 (1117)");
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << here << QByteArray("I/O \xB4\xD7\xB0 (206)");
    // A number without a translation is shown as it is, while the rows above turn errno values
    // into other numbers, ENOSPC and EDQUOT both into 112.
    QTest::newRow("unknown") << 4321 << here << QByteArray("I/O \xB4\xD7\xB0 (4321)");
#endif
}

void TestDataFiles::errnoMapping() {
    QFETCH(int, osError);
    QFETCH(QString, path);
    QFETCH(QByteArray, message);
    QCOMPARE(Q(IoErrorMessage(osError, F(path))), message);
}

void TestDataFiles::failedSaveKeepsTheEarlierFile() {
    // A folder of its own, so that the listings below contain nothing but what this test saved.
    const QString folder = Path("safe");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/list.tmd";
    const WordGrid earlier = NumberedGrid("earlier");
    WriteDataFile(F(path), earlier);
    const QByteArray before = ReadRaw(path);

    // A full disk: small lists fail when the file is closed, a huge cell while it is written.
    WordGrid huge = NumberedGrid("new");
    huge.Hints[3] = Bytes(1 << 20, 'z');
    for (const WordGrid& grid : {NumberedGrid("new"), huge}) {
        {
            // The fault lasts as long as this object, so the inner braces end it before the file
            // and the folder are checked.
            WriteFaultScope diskFull(DiskFullError);
            QCOMPARE(Q(RaisedMessage([&] { WriteDataFile(F(path), grid); })),
                     QByteArray("I/O \xB4\xD7\xB0 (112)"));
        }
        QCOMPARE(ReadRaw(path), before);
        // Nothing is left behind: the temporary file went with the failed save.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.tmd"});
    }

    // The same folder saves again once there is room.
    WriteDataFile(F(path), huge);
    QCOMPARE(ReadDataFile(F(path)), huge);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.tmd"});

    // A writer given up half-way never touches the target.
    {
        TextFileWriter file(F(path));
        // The writer goes out of scope without being closed, so its line is dropped and the list
        // saved above must still be there whole.
        file.WriteLine("half");
    }
    QCOMPARE(ReadDataFile(F(path)), huge);
}

void TestDataFiles::failedImportLeavesTheGrid() {
    // A file that is there but cannot be read as a file (a directory) leaves the grid whole.
    QVERIFY(QDir(dir_.path()).mkpath("import-dir.tmw"));
    WordGrid grid = NumberedGrid("keep");
    QCOMPARE(Q(RaisedMessage([&] { ImportVer2File(F(Path("import-dir.tmw")), grid); })),
             Q("ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj));
    QCOMPARE(grid, NumberedGrid("keep"));
}

void TestDataFiles::saveNameOfAnImportedList_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("saved");
    // The extension starts at the last dot, unless that dot is the first byte of the name: "a.b.c"
    // becomes "a.b.tmd", but ".hidden" has no extension and gets one added. The new extension is
    // in lower case whatever the old one was.
    QTest::newRow("tmw") << QByteArray("lesson.tmw") << QByteArray("lesson.tmd");
    QTest::newRow("txt") << QByteArray("list.txt") << QByteArray("list.tmd");
    QTest::newRow("tmd stays") << QByteArray("list.tmd") << QByteArray("list.tmd");
    QTest::newRow("no extension") << QByteArray("words") << QByteArray("words.tmd");
    QTest::newRow("four letters") << QByteArray("x.html") << QByteArray("x.tmd");
    QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("abc.tmd");
    QTest::newRow("one letter") << QByteArray("a.b") << QByteArray("a.tmd");
    QTest::newRow("two dots") << QByteArray("a.b.c") << QByteArray("a.b.tmd");
    QTest::newRow("hidden name") << QByteArray(".hidden") << QByteArray(".hidden.tmd");
    QTest::newRow("hidden with extension") << QByteArray(".list.tmw") << QByteArray(".list.tmd");
    QTest::newRow("trailing dot") << QByteArray("name.") << QByteArray("name.tmd");
    QTest::newRow("upper case") << QByteArray("LESSON.TMW") << QByteArray("LESSON.tmd");
    // The second byte of a CP932 character is never the code of a dot, so looking for the dot byte
    // by byte cannot land inside a Japanese character.
    QTest::newRow("Japanese") << Q("単語表.tmw"_sj) << Q("単語表.tmd"_sj);
    QTest::newRow("Japanese, none") << Q("ことば"_sj) << Q("ことば.tmd"_sj);
}

void TestDataFiles::saveNameOfAnImportedList() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, saved);
    QCOMPARE(Q(ReplaceExtensionWithTmd(B(name))), saved);
}

void TestDataFiles::sampleLists() {
    // The lists shipped with the program: real CP932, playable as they are.
    const QString samples = QStringLiteral(TANGOMASU_SOURCE_DIR "/app/samples/");
    const QString tmd = samples + "Tangomasu-sample.tmd";
    const WordGrid grid = ReadDataFile(F(tmd));
    std::set<Bytes> words;
    int count = 0;
    for (int row = 1; row <= WordRows; ++row) {
        const Bytes& word = grid.Words[row];
        if (word.empty()) {
            QVERIFY2(grid.Hints[row].empty(), qPrintable(QString("row %1").arg(row)));
            continue;
        }
        // The count of words so far equals row - 1 only while no empty row has been passed: with
        // row 4 empty, a word in row 5 would meet a count of 3 instead of 4.
        QCOMPARE(count, row - 1); // packed from row 1
        ++count;
        // The limit is in bytes and not in characters: 12 bytes hold 6 full-width characters or 12
        // half-width ones.
        QVERIFY2(word.size() <= 12 && cp932::isDecodable(word), qPrintable(QString::number(row)));
        QVERIFY(!grid.Hints[row].empty() && cp932::isDecodable(grid.Hints[row]));
        QVERIFY2(words.insert(word).second, qPrintable(QString("duplicate in row %1").arg(row)));
    }
    QVERIFY2(count >= 30 && count <= 40, qPrintable(QString::number(count)));
    // Written exactly as the program writes it.
    const QString copy = Path("sample-copy.tmd");
    WriteDataFile(F(copy), grid);
    // The comparison is byte for byte, so the shipped file must have exactly 80 lines ended by CR
    // LF and nothing after them; an edit that changes the line ends fails here.
    QCOMPARE(ReadRaw(copy), ReadRaw(tmd));

    WordGrid imported;
    const int n = ImportVer2File(F(samples + "Tangomasu-sample.tmw"), imported);
    QVERIFY2(n >= 25 && n <= 40, qPrintable(QString::number(n)));
    // The two samples may share words; duplicates are only ruled out within one list, so the set
    // starts afresh.
    words.clear();
    for (int row = 1; row <= n; ++row) {
        QVERIFY(!imported.Words[row].empty() && imported.Words[row].size() <= 12);
        QVERIFY(!imported.Hints[row].empty());
        QVERIFY(cp932::isDecodable(imported.Words[row]) && cp932::isDecodable(imported.Hints[row]));
        // A quote left in a word would mean that a line of the sample has more around its text
        // than the one delimiter at each end that the import drops.
        QVERIFY(imported.Words[row].find('"') == Bytes::npos);
        QVERIFY(words.insert(imported.Words[row]).second);
    }
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
