// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the save. Any bytes opened as a puzzle data file, saved and opened again
// give the same grid, whether the save makes a new file, replaces one or writes into one in
// place (a file with a second name); any bytes written through the safe save in pieces are the
// file's bytes afterwards. Nothing is left beside the file, and no record of a cut-off save.

#include "core/files/AtomicFile.h"
#include "core/files/PlatformError.h"
#include "core/files/SaveRecovery.h"
#include "core/words/DataFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The run's own folder: the lists in lists/, the records of in-place saves in state/.
const fs::path& Root() {
    static const fs::path root =
        fs::temp_directory_path() / ("fuzz_saver." + std::to_string(::getpid()));
    return root;
}

const fs::path& Folder() {
    static const fs::path folder = Root() / "lists";
    return folder;
}

FilePath In(const char* name) {
    return FilePath(Folder() / name);
}

void WriteBytes(const FilePath& path, std::string_view bytes) {
    std::ofstream file(path.Native(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(file.good(), "the test's own file");
}

std::string BytesOf(const FilePath& path) {
    std::ifstream file(path.Native(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
        names.insert(entry.path().filename().string());
    return names;
}

// The grid of `input` saved as a new file, over a file and in place, then opened again.
void ReadWriteRead(std::string_view input) {
    WriteBytes(In("input.tmd"), input);
    WriteBytes(In("linked.tmd"), input);
    fs::create_hard_link(In("linked.tmd").Native(), In("other-name.tmd").Native());
    try {
        const WordGrid grid = ReadDataFile(In("input.tmd"));
        WriteDataFile(In("new.tmd"), grid);
        Require(ReadDataFile(In("new.tmd")) == grid, "a new file opens as the grid saved");
        WriteDataFile(In("input.tmd"), grid);
        Require(ReadDataFile(In("input.tmd")) == grid, "a replaced file opens as the grid saved");
        Require(BytesOf(In("input.tmd")) == BytesOf(In("new.tmd")), "both saves wrote the same");
        WriteDataFile(In("linked.tmd"), grid);
        Require(ReadDataFile(In("other-name.tmd")) == grid, "a file saved in place too");
        Require(BytesOf(In("other-name.tmd")) == BytesOf(In("new.tmd")), "in place the same");
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        Require(false, "a plain file of the user's own saves without error");
    }
    Require(Names() ==
                std::set<std::string>{"input.tmd", "linked.tmd", "new.tmd", "other-name.tmd"},
            "nothing left beside the files");
    Require(LeftoverSaves().empty(), "no record of a cut-off save");
    for (const char* name : {"input.tmd", "linked.tmd", "new.tmd", "other-name.tmd"})
        fs::remove(In(name).Native());
}

// The input's bytes through the safe save in pieces cut where the input says.
void Pieces(std::string_view input) {
    const FilePath target = In("pieces.tmd");
    WriteBytes(target, "earlier contents");
    {
        AtomicFile file(target);
        std::string_view rest = input;
        while (!rest.empty()) {
            const std::size_t piece =
                std::min<std::size_t>(rest.size(), 1 + static_cast<unsigned char>(rest[0]) % 97);
            file.Write(rest.substr(0, piece));
            rest.remove_prefix(piece);
        }
        file.Commit();
    }
    Require(BytesOf(target) == input, "the file holds the bytes written");
    Require(Names() == std::set<std::string>{"pieces.tmd"}, "nothing left beside the file");
    fs::remove(target.Native());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(Folder());
    fs::create_directories(Root() / "state");
    ::setenv("XDG_STATE_HOME", (Root() / "state").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ReadWriteRead(input);
    Pieces(input);
    return 0;
}
