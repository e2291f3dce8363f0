// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as the system names them: the bare name and the whole path in CP932 for captions and
// the error box, with "?" where CP932 has no code, and files opened by the system's own name
// whatever CP932 can spell.

#include "core/files/FilePath.h"
#include "core/words/DataFiles.h"
#include "tests/support/CoreFixtures.h"

#include <filesystem>
#include <string>

namespace {

// A path from UTF-8 text, as the system would give it.
FilePath Utf8Path(std::string_view utf8) {
    return FilePath(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())));
}

struct NameCase {
    const char* name;
    const char* path; // UTF-8
    Bytes fileName;   // CP932
};

class FileNameOfAPath : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameOfAPath, IsTheLastPartInCp932) {
    EXPECT_EQ(Utf8Path(GetParam().path).FileName(), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameOfAPath,
    testing::Values(NameCase{"FolderDropped", "lists/lesson.tmw", "lesson.tmw"},
                    NameCase{"BareName", "words", "words"},
                    NameCase{"Japanese", "どうぶつ/どうぶつ.tmd", "どうぶつ.tmd"_sj},
                    NameCase{"HalfWidthKana", "ﾃｽﾄ.tmd", "ﾃｽﾄ.tmd"_sj},
                    NameCase{"WaveDash", "a～b",
                             "a\x81\x60"
                             "b"},
                    // One "?" per character: the emoji is one character of two UTF-16 units.
                    NameCase{"CharactersCp932Lacks",
                             "x/a\xF0\x9F\x98\x80\xC3\xA9"
                             "b.tmd",
                             "a??b.tmd"},
                    NameCase{"EndsInASeparator", "lists/", ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(FilePath, DisplayTextIsTheWholePathInCp932) {
    const std::filesystem::path native = std::filesystem::path(u8"効果音") / u8"é" / "pinpon.wav";
    const Bytes separator(1, FilePath::kSeparator);
    EXPECT_EQ(FilePath(native).DisplayText(),
              "効果音"_sj + separator + "?" + separator + "pinpon.wav");
}

#ifndef _WIN32
// Bytes that are no UTF-8 are a name all the same: shown with "?", opened as they are.
TEST(FilePath, NameBytesThatAreNoUtf8ShowAsMarks) {
    const FilePath path(std::filesystem::path(std::string("folder/a\xFF\xFE"
                                                          "b")));
    EXPECT_EQ(path.FileName(), "a??b");
}
#endif

TEST(FilePath, AppendingAddsNoSeparator) {
    const FilePath folder = Utf8Path("sounds");
    EXPECT_EQ((folder + "/").Native(), std::filesystem::path("sounds/"));
    EXPECT_EQ((folder + "/" + "boo.wav").FileName(), "boo.wav");
    EXPECT_EQ((folder + "x").Native(), std::filesystem::path("soundsx"));
}

TEST(FilePath, CurrentFolderIsTheSystemsOwn) {
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.folder() / u8"現在のフォルダー é";
    std::filesystem::create_directory(folder);
    CurrentFolderScope here(folder);
    EXPECT_EQ(FilePath::CurrentFolder().Native(), std::filesystem::current_path());
    EXPECT_EQ(FilePath::CurrentFolder().FileName(), "現在のフォルダー ?"_sj);
}

// A list saved and opened in a folder whose name CP932 cannot spell: the file functions use
// the system's own name, never one spelt in CP932 and back.
TEST(FilePath, FilesOpenWhateverCp932CanSpell) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.Path("é😀").Native());
    const FilePath path = scratch.Path("é😀/ü.tmd");
    const WordGrid grid = NumberedGrid("n");
    WriteDataFile(path, grid);
    EXPECT_EQ(ReadDataFile(path), grid);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.folder() / u8"é😀" / u8"ü.tmd"));
    EXPECT_EQ(path.FileName(), "?.tmd");
}

} // namespace
