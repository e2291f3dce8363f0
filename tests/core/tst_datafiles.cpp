// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists on disk: the line rules, the puzzle data file both ways, the version-2 import,
// the I/O error messages with the codes the system's own calls give, the safe save and the
// save name of an imported list.

#include "core/files/PlatformError.h"
#include "core/files/TextFile.h"
#include "core/text/Cp932.h"
#include "core/words/DataFiles.h"
#include "tests/support/CoreFixtures.h"
#include "tests/support/DataFileCases.h"

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/files/WindowsApi.h"
#else
#include <sys/stat.h>
#endif

namespace {

using datafilecases::Lines;

const Bytes kNotFound = "ﾌｧｲﾙが見つかりません"_sj;
const Bytes kBadName = "不正なﾌｧｲﾙ名です"_sj;
const Bytes kTooMany = "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"_sj;
const Bytes kDenied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj;
const Bytes kDiskFull =
    "I/O \xB4\xD7\xB0 (112)"; // "I/O ｴﾗｰ (n)": half-width katakana, one byte each

// The names of the files in `folder`, hidden ones included.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DataFiles : public testing::Test {
protected:
    ScratchFolder dir_;
    FilePath Path(std::string_view name) const { return dir_.Path(name); }
};

// ---- the puzzle data file both ways

TEST_F(DataFiles, SaveThenOpenGivesTheSameGrid) {
    WordGrid grid;
    grid.Words[1] = "りんご"_sj;
    grid.Hints[1] = "赤くて丸い果物"_sj;
    grid.Words[2] = "ﾃｽﾄ\\表"_sj; // half-width kana, a backslash and a 0x5C trail byte
    grid.Hints[2] = "";
    grid.Words[3] = "word with  spaces ";
    grid.Hints[3] = " leading space";
    grid.Words[40] = "last";
    grid.Hints[40] = "last hint";
    grid.Hints[20] = "a hint without a word";

    const FilePath path = Path("roundtrip.tmd");
    WriteDataFile(path, grid); // a new file
    EXPECT_EQ(ReadDataFile(path), grid);

    // Exactly 80 lines, each ended by CR LF: the words of rows 1..40, then their hints.
    std::string expected;
    for (int row = 1; row <= kWordRows; ++row)
        expected += grid.Words[row] + "\r\n";
    for (int row = 1; row <= kWordRows; ++row)
        expected += grid.Hints[row] + "\r\n";
    EXPECT_EQ(ReadRaw(path), expected);

    // Saving again over the file replaces it whole.
    const WordGrid other = NumberedGrid("x");
    WriteDataFile(path, other);
    EXPECT_EQ(ReadDataFile(path), other);
    EXPECT_EQ(FilesIn(dir_.folder()), std::set<std::string>{"roundtrip.tmd"});
}

TEST_F(DataFiles, EveryByteButCrAndCtrlZRoundTrips) {
    // Every byte value but CR and Ctrl-Z, in one cell and spread over the others (bare LF,
    // NUL, lone lead bytes and invalid pairs included), comes back byte for byte.
    Bytes all;
    for (int b = 0; b < 256; ++b) {
        if (b != 13 && b != 26)
            all.push_back(static_cast<char>(b));
    }
    WordGrid grid;
    grid.Words[1] = all;
    grid.Hints[1] = Bytes(all.rbegin(), all.rend());
    for (int row = 2; row <= kWordRows; ++row) {
        grid.Words[row] = all.substr((row * 7) % all.size(), 7);
        grid.Hints[row] = all.substr((row * 11) % all.size(), 5);
    }
    const FilePath path = Path("allbytes.tmd");
    WriteDataFile(path, grid);
    EXPECT_EQ(ReadDataFile(path), grid);
    EXPECT_EQ(ReadDataFile(path).Words[1], all);

    // And the bytes on disk are the cells' own, nothing escaped or converted.
    const std::string disk = ReadRaw(path);
    EXPECT_TRUE(disk.starts_with(all + "\r\n"));
    std::size_t size = 0;
    for (int row = 1; row <= kWordRows; ++row)
        size += grid.Words[row].size() + grid.Hints[row].size() + 4;
    EXPECT_EQ(disk.size(), size);
}

TEST_F(DataFiles, OpenPlacesWordsThenHints) {
    const FilePath path = Path("words-only.tmd");
    // Words in lines 1..40 and no hint lines: every hint is emptied.
    std::string content;
    for (int row = 1; row <= kWordRows; ++row)
        content += "w" + std::to_string(row) + "\r\n";
    WriteRaw(path, content);
    WordGrid expected;
    for (int row = 1; row <= kWordRows; ++row)
        expected.Words[row] = "w" + std::to_string(row);
    EXPECT_EQ(ReadDataFile(path), expected);

    // 81 lines: lines 41..80 are the hints of rows 1..40 and line 81 is ignored.
    content.clear();
    for (int line = 1; line <= 81; ++line)
        content += "L" + std::to_string(line) + "\r\n";
    WriteRaw(path, content);
    const WordGrid grid = ReadDataFile(path);
    EXPECT_EQ(grid.Words[1], "L1");
    EXPECT_EQ(grid.Words[40], "L40");
    EXPECT_EQ(grid.Hints[1], "L41");
    EXPECT_EQ(grid.Hints[40], "L80");
}

// ---- the line rules

using datafilecases::LinesCase;

class LineRules : public DataFiles, public testing::WithParamInterface<LinesCase> {};

TEST_P(LineRules, FileAndMemoryReadTheSameLines) {
    const Lines& lines = GetParam().lines;
    const FilePath path = Path("lines.txt");
    WriteRaw(path, GetParam().content);

    const DataFileLines read = ReadDataFileLines(path);
    TextFileReader memory = TextFileReader::FromBytes(GetParam().content, kDataFileLineCount);
    for (int k = 1; k <= kDataFileLineCount; ++k) {
        const std::string expected = k <= int(lines.size()) ? lines[k - 1] : std::string();
        EXPECT_EQ(read[k], expected) << "file line " << k;
        EXPECT_EQ(memory.ReadLine(), expected) << "memory line " << k;
    }
    // Past line 80, or past the end, every further line is empty, without error.
    EXPECT_TRUE(memory.Eof());
    EXPECT_EQ(memory.ReadLine(), "");

    // Without a line limit the reader hands out the same lines, then only empty ones.
    TextFileReader whole(path);
    for (int k = 1; k <= int(lines.size()) + 3; ++k) {
        const std::string expected = k <= int(lines.size()) ? lines[k - 1] : std::string();
        EXPECT_EQ(whole.ReadLine(), expected) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, LineRules, testing::ValuesIn(datafilecases::LineRuleCases()),
                         CaseName());

// Files large enough to be read in more than one piece, with line ends and a Ctrl-Z falling
// on either side of where one piece ends.
std::vector<LinesCase> LongLineCases() {
    std::vector<LinesCase> cases;
    const std::size_t mib = 1 << 20;
    const std::string big(5 * mib, 'a');
    cases.push_back({"one 5 MiB line, no end", big, {big}});

    for (const std::size_t at : {mib - 1, mib, mib + 1, 4 * mib - 1, 4 * mib, 4 * mib + 1}) {
        const std::string first(at, 'b');
        std::string tail;
        Lines lines{first};
        for (int k = 2; k <= 90; ++k) {
            lines.push_back(std::to_string(k));
            tail += lines.back() + "\r\n";
        }
        cases.push_back({"CR LF at byte " + std::to_string(at), first + "\r\n" + tail,
                         Lines(lines.begin(), lines.begin() + 80)});
        cases.push_back(
            {"Ctrl-Z at byte " + std::to_string(at), first + "\x1A" + "\r\nafter\r\n", {first}});
    }
    // Line 80 begins in the first piece read and ends in a later one.
    Lines shortThenLong;
    std::string shortThenLongText;
    for (int k = 1; k <= 79; ++k) {
        shortThenLong.push_back("s" + std::to_string(k));
        shortThenLongText += shortThenLong.back() + "\r\n";
    }
    shortThenLong.push_back(std::string(5 * mib, 'L'));
    cases.push_back({"line 80 across reads",
                     shortThenLongText + shortThenLong.back() + "\r\nline 81\r\n", shortThenLong});

    std::string withHints = std::string(3 * mib, 'w') + "\r\n";
    Lines hintLines{std::string(3 * mib, 'w')};
    for (int k = 2; k <= 80; ++k) {
        hintLines.push_back(std::string(100 * 1024, static_cast<char>('0' + k % 10)));
        withHints += hintLines.back() + "\r\n";
    }
    cases.push_back({"80 long lines", withHints + "ignored", hintLines});
    return cases;
}

class LongLines : public DataFiles, public testing::WithParamInterface<LinesCase> {};

TEST_P(LongLines, AreReadWholeAcrossReads) {
    const Lines& lines = GetParam().lines;
    const FilePath path = Path("long.txt");
    WriteRaw(path, GetParam().content);
    const DataFileLines read = ReadDataFileLines(path);
    for (int k = 1; k <= kDataFileLineCount; ++k) {
        const std::string expected = k <= int(lines.size()) ? lines[k - 1] : std::string();
        EXPECT_TRUE(read[k] == expected)
            << "line " << k << ": " << read[k].size() << " bytes, expected " << expected.size();
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, LongLines, testing::ValuesIn(LongLineCases()), CaseName());

// ---- the version-2 word file

struct CountCase {
    const char* name;
    int nonEmpty;
    int words;
};

class Ver2WordCountTable : public testing::TestWithParam<CountCase> {};

TEST_P(Ver2WordCountTable, IsHalfTheNonEmptyLinesHalvesToEven) {
    // The non-empty lines spread out between empty ones: only their number counts.
    DataFileLines lines;
    for (int k = 0; k < GetParam().nonEmpty; ++k)
        lines[1 + (k * 37) % kDataFileLineCount] = k % 3 == 0 ? "\"\"" : "\"x\"";
    EXPECT_EQ(Ver2WordCount(lines), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, Ver2WordCountTable,
                         testing::Values(CountCase{"none", 0, 0}, CountCase{"one", 1, 0},
                                         CountCase{"two", 2, 1}, CountCase{"three", 3, 2},
                                         CountCase{"five", 5, 2}, CountCase{"25", 25, 12},
                                         CountCase{"27", 27, 14}, CountCase{"57", 57, 28},
                                         CountCase{"58", 58, 29}, CountCase{"59", 59, 30},
                                         CountCase{"80", 80, 40}),
                         [](const testing::TestParamInfo<CountCase>& info) {
                             return "lines" + CaseIdentifier(info.param.name);
                         });

using datafilecases::ImportCase;

class Ver2Import : public DataFiles, public testing::WithParamInterface<ImportCase> {};

TEST_P(Ver2Import, StoresNWordsAndHints) {
    const FilePath path = Path("import.tmw");
    WriteRaw(path, GetParam().content);
    WordGrid grid = datafilecases::GridBeforeImport();
    EXPECT_EQ(ImportVer2File(path, grid), GetParam().words);
    EXPECT_EQ(grid, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, Ver2Import, testing::ValuesIn(datafilecases::ImportCases()),
                         CaseName());

struct TextCase {
    std::string name;
    std::string line;
    std::string text;
};

class Ver2LineTexts : public DataFiles, public testing::WithParamInterface<TextCase> {};

TEST_P(Ver2LineTexts, AreTheLinesWithoutTheirDelimiters) {
    // The line is word 1 of a one-word file; its hint shows that the word line did count.
    const FilePath path = Path("texts.tmw");
    WriteRaw(path, GetParam().line + "\r\n\"hint\"\r\n");
    WordGrid grid = NumberedGrid("old");
    EXPECT_EQ(ImportVer2File(path, grid), 1);
    EXPECT_EQ(grid.Words[1], GetParam().text);
    EXPECT_EQ(grid.Hints[1], "hint");
    EXPECT_EQ(grid.Words[2], "oldw2");
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, Ver2LineTexts,
    testing::Values(TextCase{"quoted", "\"apple\"", "apple"},
                    TextCase{"any delimiters", "[apple]", "apple"},
                    TextCase{"two bytes", "\"\"", ""}, TextCase{"one byte", "\"", ""},
                    TextCase{"three bytes", "\"a\"", "a"},
                    TextCase{"NUL ends the text", std::string("\"ab\0cd\"", 7), "ab"},
                    TextCase{"NUL first", std::string("\"\0cd\"", 5), ""},
                    TextCase{"NUL delimiters", std::string("\0ab\0", 4), "ab"},
                    TextCase{"CP932", "\"単語と表\""_sj, "単語と表"_sj},
                    TextCase{"bare LF kept", "\"a\nb\"", "a\nb"},
                    TextCase{"300 bytes kept whole", "\"" + std::string(298, 'x') + "\"",
                             std::string(298, 'x')},
                    TextCase{"5000 bytes kept whole", "\"" + std::string(4998, 'y') + "\"",
                             std::string(4998, 'y')}),
    CaseName());

struct MidCase {
    const char* name;
    std::string source;
    int start;
    int count;
    std::string result;
};

class MidCopyTable : public testing::TestWithParam<MidCase> {};

TEST_P(MidCopyTable, CopiesOnlyWhatLiesInside) {
    EXPECT_EQ(MidCopy(GetParam().source, GetParam().start, GetParam().count), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, MidCopyTable,
    testing::Values(
        MidCase{"middle", "abcdef", 2, 3, "bcd"}, MidCase{"whole", "abcdef", 1, 6, "abcdef"},
        MidCase{"last byte", "abcdef", 6, 1, "f"}, MidCase{"first byte", "abcdef", 1, 1, "a"},
        MidCase{"drop first and last", "\"ab\"", 2, 2, "ab"},
        MidCase{"start 0", "abcdef", 0, 2, ""}, MidCase{"start negative", "abcdef", -1, 2, ""},
        MidCase{"start past the end", "abcdef", 7, 1, ""}, MidCase{"count 0", "abcdef", 2, 0, ""},
        MidCase{"count negative", "ab", 2, -1, ""},
        MidCase{"count longer than the source", "abc", 1, 4, ""},
        MidCase{"runs past the end", "abcdef", 4, 4, ""},
        MidCase{"ends at the end", "abcdef", 4, 3, "def"}, MidCase{"empty source", "", 1, 1, ""},
        MidCase{"keeps NUL", std::string("a\0b", 3), 1, 3, std::string("a\0b", 3)}),
    CaseName());

// ---- failures

struct ErrorCase {
    std::string name;
    std::string command;
    std::string path;
    Bytes message;
};

std::vector<ErrorCase> ErrorCases() {
    std::vector<ErrorCase> cases;
    for (const std::string command : {"open", "import", "save"}) {
        if (command != "save")
            cases.push_back({command + " a missing file", command, "missing.tmd", kNotFound});
        cases.push_back(
            {command + " in a missing folder", command, "no-such-folder/list.tmd", kBadName});
        cases.push_back({command + " below a file", command, "plain.txt/list.tmd", kBadName});
        cases.push_back({command + " a directory", command, "folder.tmd", kDenied});
    }
    return cases;
}

class ErrorMessages : public DataFiles, public testing::WithParamInterface<ErrorCase> {};

// The messages come from the system's own failure codes: errno here, GetLastError on Windows.
TEST_P(ErrorMessages, NameTheFailureAndChangeNothing) {
    std::filesystem::create_directory(Path("folder.tmd").Native());
    WriteRaw(Path("plain.txt"), "text\r\n");
    const FilePath full = Path(GetParam().path);
    WordGrid grid = NumberedGrid("g");
    const Bytes raised = RaisedMessage([&] {
        if (GetParam().command == "open")
            grid = ReadDataFile(full);
        else if (GetParam().command == "import")
            ImportVer2File(full, grid);
        else
            WriteDataFile(full, grid);
    });
    EXPECT_EQ(raised, GetParam().message);
    EXPECT_EQ(grid, NumberedGrid("g"));
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.tmd").Native()));
    EXPECT_EQ(ReadRaw(Path("plain.txt")), "text\r\n");
    EXPECT_EQ(FilesIn(dir_.folder()), (std::set<std::string>{"folder.tmd", "plain.txt"}));
}

INSTANTIATE_TEST_SUITE_P(DataFiles, ErrorMessages, testing::ValuesIn(ErrorCases()), CaseName());

struct MappingCase {
    const char* name;
    int osError;
    bool folderMissing;
    Bytes message;
};

class ErrorMapping : public DataFiles, public testing::WithParamInterface<MappingCase> {};

TEST_P(ErrorMapping, GivesTheProgramsCodes) {
    const FilePath path = GetParam().folderMissing ? Path("gone/x.tmd") : Path("x.tmd");
    EXPECT_EQ(IoErrorMessage(GetParam().osError, path), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, ErrorMapping,
#ifdef _WIN32
                         testing::Values(MappingCase{"file not found", 2, false, kNotFound},
                                         MappingCase{"path not found", 3, false, kBadName},
                                         MappingCase{"too many open files", 4, false, kTooMany},
                                         MappingCase{"access denied", 5, false, kDenied},
                                         MappingCase{"disk full", 112, false, kDiskFull},
                                         MappingCase{"sharing violation", 32, false,
                                                     "I/O \xB4\xD7\xB0 (32)"}),
#else
                         testing::Values(
                             MappingCase{"ENOENT", ENOENT, false, kNotFound},
                             MappingCase{"ENOENT, folder missing", ENOENT, true, kBadName},
                             MappingCase{"ENOTDIR", ENOTDIR, false, kBadName},
                             MappingCase{"EMFILE", EMFILE, false, kTooMany},
                             MappingCase{"ENFILE", ENFILE, false, kTooMany},
                             MappingCase{"EACCES", EACCES, false, kDenied},
                             MappingCase{"EPERM", EPERM, false, kDenied},
                             MappingCase{"EROFS", EROFS, false, kDenied},
                             MappingCase{"EISDIR", EISDIR, false, kDenied},
                             MappingCase{"ENOSPC", ENOSPC, false, kDiskFull},
                             MappingCase{"EDQUOT", EDQUOT, false, kDiskFull},
                             MappingCase{"EIO", EIO, false, "I/O \xB4\xD7\xB0 (1117)"},
                             MappingCase{"ENAMETOOLONG", ENAMETOOLONG, false,
                                         "I/O \xB4\xD7\xB0 (206)"},
                             MappingCase{"unknown", 4321, false, "I/O \xB4\xD7\xB0 (4321)"}),
#endif
                         CaseName());

TEST_F(DataFiles, FailedSaveKeepsTheEarlierFile) {
    std::filesystem::create_directory(Path("safe").Native());
    const FilePath path = Path("safe/list.tmd");
    const WordGrid earlier = NumberedGrid("earlier");
    WriteDataFile(path, earlier);
    const std::string before = ReadRaw(path);

    // A full disk: small lists fail when the file is closed, a huge cell while it is written.
    WordGrid huge = NumberedGrid("new");
    huge.Hints[3] = Bytes(1 << 20, 'z');
    for (const WordGrid& grid : {NumberedGrid("new"), huge}) {
        {
            WriteFaultScope diskFull(kDiskFullError);
            EXPECT_EQ(RaisedMessage([&] { WriteDataFile(path, grid); }), kDiskFull);
        }
        EXPECT_EQ(ReadRaw(path), before);
        // Nothing is left behind: the temporary file went with the failed save.
        EXPECT_EQ(FilesIn(Path("safe").Native()), std::set<std::string>{"list.tmd"});
    }

    // The same folder saves again once there is room.
    WriteDataFile(path, huge);
    EXPECT_EQ(ReadDataFile(path), huge);
    EXPECT_EQ(FilesIn(Path("safe").Native()), std::set<std::string>{"list.tmd"});

    // A writer given up half-way never touches the target.
    {
        TextFileWriter file(path);
        file.WriteLine("half");
        EXPECT_EQ(FilesIn(Path("safe").Native()).size(), 2u); // the target and the new file
    }
    EXPECT_EQ(ReadDataFile(path), huge);
    EXPECT_EQ(FilesIn(Path("safe").Native()), std::set<std::string>{"list.tmd"});
}

TEST_F(DataFiles, FailedImportLeavesTheGrid) {
    // A file that is there but cannot be read as a file (a directory) leaves the grid whole.
    std::filesystem::create_directory(Path("import-dir.tmw").Native());
    WordGrid grid = NumberedGrid("keep");
    EXPECT_EQ(RaisedMessage([&] { ImportVer2File(Path("import-dir.tmw"), grid); }), kDenied);
    EXPECT_EQ(grid, NumberedGrid("keep"));
}

#ifndef _WIN32
// A replaced file keeps its permissions; a new one gets what the user's mask allows.
TEST_F(DataFiles, SaveKeepsThePermissionsOfTheFileItReplaces) {
    const FilePath path = Path("shared.tmd");
    WriteDataFile(path, NumberedGrid("a"));
    std::filesystem::permissions(path.Native(), std::filesystem::perms(0640));
    WriteDataFile(path, NumberedGrid("b"));
    EXPECT_EQ(std::filesystem::status(path.Native()).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(ReadDataFile(path), NumberedGrid("b"));

    const mode_t mask = ::umask(022);
    const FilePath fresh = Path("fresh.tmd");
    WriteDataFile(fresh, NumberedGrid("c"));
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(fresh.Native()).permissions(), std::filesystem::perms(0644));
}

// A save through a symbolic link replaces the file it names and keeps the link.
TEST_F(DataFiles, SaveThroughALinkReplacesTheFileItNames) {
    std::filesystem::create_directory(Path("lists").Native());
    const FilePath target = Path("lists/real.tmd");
    WriteDataFile(target, NumberedGrid("a"));
    std::filesystem::create_symlink("lists/real.tmd", Path("link.tmd").Native());
    WriteDataFile(Path("link.tmd"), NumberedGrid("b"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.tmd").Native()));
    EXPECT_EQ(ReadDataFile(target), NumberedGrid("b"));
    EXPECT_EQ(FilesIn(Path("lists").Native()), std::set<std::string>{"real.tmd"});
}
#else
// A replaced file stays the file it was (ReplaceFileW): its attributes and its creation time,
// whatever its name; a new one is moved into place (MoveFileExW) with the attributes of a new
// file. The names are ones CP932 cannot spell, opened through the wide API.
TEST_F(DataFiles, SaveKeepsTheAttributesAndBirthOfTheFileItReplaces) {
    const FilePath path = Path("übung ☃.tmd");
    WriteDataFile(path, NumberedGrid("a"));
    const std::wstring name = path.Native().wstring();
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // Born a year ago, so that a new file in its place would show.
    const HANDLE file = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME born{};
    GetSystemTimeAsFileTime(&born);
    ULARGE_INTEGER time{};
    time.LowPart = born.dwLowDateTime;
    time.HighPart = born.dwHighDateTime;
    time.QuadPart -= 365ULL * 24 * 3600 * 10000000; // 100 ns units
    born.dwLowDateTime = time.LowPart;
    born.dwHighDateTime = time.HighPart;
    EXPECT_TRUE(SetFileTime(file, &born, nullptr, nullptr));
    CloseHandle(file);
    // Wine on a Linux file system cannot set a file's creation time (it reports another):
    // there only the attributes are checked.
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &before));
    const bool birthSettable = before.ftCreationTime.dwLowDateTime == born.dwLowDateTime &&
                               before.ftCreationTime.dwHighDateTime == born.dwHighDateTime;

    WriteDataFile(path, NumberedGrid("b"));
    EXPECT_EQ(ReadDataFile(path), NumberedGrid("b"));
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &after));
    EXPECT_TRUE(after.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) << after.dwFileAttributes;
    if (birthSettable) {
        EXPECT_EQ(after.ftCreationTime.dwLowDateTime, born.dwLowDateTime);
        EXPECT_EQ(after.ftCreationTime.dwHighDateTime, born.dwHighDateTime);
    }
    // No second file, no leftover beside it.
    const auto files = std::filesystem::directory_iterator(dir_.folder());
    EXPECT_EQ(std::distance(begin(files), end(files)), 1);

    const FilePath fresh = Path("été.tmd");
    WriteDataFile(fresh, NumberedGrid("c"));
    EXPECT_EQ(ReadDataFile(fresh), NumberedGrid("c"));
    EXPECT_FALSE(GetFileAttributesW(fresh.Native().c_str()) & FILE_ATTRIBUTE_HIDDEN);
}
#endif

// ---- names

struct SaveNameCase {
    const char* name;
    Bytes fileName;
    Bytes saved;
};

class SaveNameOfAnImportedList : public testing::TestWithParam<SaveNameCase> {};

TEST_P(SaveNameOfAnImportedList, EndsInTmd) {
    EXPECT_EQ(ReplaceExtensionWithTmd(GetParam().fileName), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, SaveNameOfAnImportedList,
    testing::Values(SaveNameCase{"tmw", "lesson.tmw", "lesson.tmd"},
                    SaveNameCase{"txt", "list.txt", "list.tmd"},
                    SaveNameCase{"tmd stays", "list.tmd", "list.tmd"},
                    SaveNameCase{"no extension", "words", "words.tmd"},
                    SaveNameCase{"four letters", "x.html", "x.tmd"},
                    SaveNameCase{"three bytes", "abc", "abc.tmd"},
                    SaveNameCase{"one letter", "a.b", "a.tmd"},
                    SaveNameCase{"two dots", "a.b.c", "a.b.tmd"},
                    SaveNameCase{"hidden name", ".hidden", ".hidden.tmd"},
                    SaveNameCase{"hidden with extension", ".list.tmw", ".list.tmd"},
                    SaveNameCase{"trailing dot", "name.", "name.tmd"},
                    SaveNameCase{"upper case", "LESSON.TMW", "LESSON.tmd"},
                    SaveNameCase{"Japanese", "単語表.tmw"_sj, "単語表.tmd"_sj},
                    SaveNameCase{"Japanese, none", "ことば"_sj, "ことば.tmd"_sj}),
    CaseName());

// ---- the lists shipped with the program

TEST_F(DataFiles, SampleLists) {
    // Real CP932, playable as they are.
    const std::filesystem::path samples =
        std::filesystem::path(TANGOMASU_SOURCE_DIR) / "app" / "samples";
    const FilePath tmd(samples / "Tangomasu-sample.tmd");
    const WordGrid grid = ReadDataFile(tmd);
    std::set<Bytes> words;
    int count = 0;
    for (int row = 1; row <= kWordRows; ++row) {
        const Bytes& word = grid.Words[row];
        if (word.empty()) {
            EXPECT_TRUE(grid.Hints[row].empty()) << "row " << row;
            continue;
        }
        EXPECT_EQ(count, row - 1); // packed from row 1
        ++count;
        EXPECT_TRUE(word.size() <= 12 && cp932::isDecodable(word)) << "row " << row;
        EXPECT_TRUE(!grid.Hints[row].empty() && cp932::isDecodable(grid.Hints[row]));
        EXPECT_TRUE(words.insert(word).second) << "duplicate in row " << row;
    }
    EXPECT_TRUE(count >= 30 && count <= 40) << count;
    // Written exactly as the program writes it.
    const FilePath copy = Path("sample-copy.tmd");
    WriteDataFile(copy, grid);
    EXPECT_EQ(ReadRaw(copy), ReadRaw(tmd));

    WordGrid imported;
    const int n = ImportVer2File(FilePath(samples / "Tangomasu-sample.tmw"), imported);
    EXPECT_TRUE(n >= 25 && n <= 40) << n;
    words.clear();
    for (int row = 1; row <= n; ++row) {
        EXPECT_TRUE(!imported.Words[row].empty() && imported.Words[row].size() <= 12);
        EXPECT_TRUE(!imported.Hints[row].empty());
        EXPECT_TRUE(cp932::isDecodable(imported.Words[row]) &&
                    cp932::isDecodable(imported.Hints[row]));
        EXPECT_TRUE(imported.Words[row].find('"') == Bytes::npos);
        EXPECT_TRUE(words.insert(imported.Words[row]).second);
    }
}

} // namespace
