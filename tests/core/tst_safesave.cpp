// SPDX-License-Identifier: GPL-3.0-or-later
// The safe save when the world around it fails: a save cut off at any system call leaves the
// old list, the new one, or a record that puts the old one back and is found at the next
// start; two saves into one file take turns; what dead saves leave is removed by the next save
// into that folder; a loop of links is refused; the access control list and the extended
// attributes of the file saved over are kept, and no permission is added.

#include "core/files/AtomicFile.h"
#include "core/files/FileIo.h"
#include "core/files/IoError.h"
#include "core/files/SaveRecovery.h"
#include "core/words/DataFiles.h"
#include "tests/support/CoreFixtures.h"

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Cells of 20 kB: a save takes some 30 writes of its own besides the copy of the old list.
constexpr std::size_t kCellBytes = 20000;

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The bytes a save of `grid` gives, through a file of its own.
std::string BytesOf(const WordGrid& grid, const ScratchFolder& dir) {
    const FilePath path = dir.Path("bytes-of.tmd");
    WriteDataFile(path, grid);
    std::string bytes = ReadRaw(path);
    fs::remove(path.Native());
    return bytes;
}

class SafeSave : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Folder());
        // The records go to a state folder of this test's own.
        const fs::path state = dir_.folder() / "state";
#ifdef _WIN32
        _wputenv_s(L"LOCALAPPDATA", state.c_str());
#else
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
#endif
        old_ = LargeGrid("old", kCellBytes);
        new_ = LargeGrid("new", kCellBytes);
        oldBytes_ = BytesOf(old_, dir_);
        newBytes_ = BytesOf(new_, dir_);
    }
    void TearDown() override {
        atomicfile_testing::WaitForLockUpTo(5000);
        atomicfile_testing::BeforeEachWrite({});
        atomicfile_testing::FailWritesWith(0);
        atomicfile_testing::FailRestoresWith(0);
    }

    fs::path Folder() const {
        return dir_.folder() / "lists";
    }
    FilePath Target() const {
        return FilePath(Folder() / "list.tmd");
    }
    // The old list in the target; with a second name, so that it is saved in place.
    void PutOldList(bool linked) {
        std::error_code ignored;
        fs::remove(Folder() / "link.tmd", ignored);
        WriteRaw(Target(), oldBytes_);
        if (linked)
            fs::create_hard_link(Target().Native(), Folder() / "link.tmd");
    }
    // A torn file: a save in place fails part-way, and so does putting the old list back.
    void TearTheList() {
        PutOldList(true);
        atomicfile_testing::FailWritesWith(kDiskFullError, 100000);
        atomicfile_testing::FailRestoresWith(kDiskFullError);
        EXPECT_NE(RaisedMessage([&] { WriteDataFile(Target(), new_); }), "<nothing raised>");
        atomicfile_testing::FailWritesWith(0);
        atomicfile_testing::FailRestoresWith(0);
        EXPECT_NE(ReadRaw(Target()), oldBytes_);
    }
    std::set<std::string> ListNames(bool linked) const {
        return linked ? std::set<std::string>{"link.tmd", "list.tmd"}
                      : std::set<std::string>{"list.tmd"};
    }

    ScratchFolder dir_;
    WordGrid old_, new_;
    std::string oldBytes_, newBytes_;
};

// ---- a save cut off in place

TEST_F(SafeSave, ATornFileIsOfferedBackByTheRecord) {
    TearTheList();

    // Found at the next start, and at the next open of the file by either of its names.
    const std::vector<LeftoverSave> saves = LeftoverSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(fs::equivalent(saves[0].target.Native(), Target().Native()));
    EXPECT_EQ(ReadRaw(saves[0].copy), oldBytes_);
    EXPECT_EQ(LeftoverSavesOf(FilePath(Folder() / "link.tmd")).size(), 1u);
    EXPECT_TRUE(LeftoverSavesOf(dir_.Path("other.tmd")).empty());

    PutBack(saves[0]);
    EXPECT_EQ(ReadRaw(Target()), oldBytes_);
    EXPECT_EQ(ReadRaw(FilePath(Folder() / "link.tmd")), oldBytes_);
    EXPECT_TRUE(LeftoverSaves().empty());
    EXPECT_EQ(NamesIn(Folder()), ListNames(true));
}

TEST_F(SafeSave, ARecordWhoseCopyIsGoneIsRemovedQuietly) {
    TearTheList();
    std::vector<LeftoverSave> saves = LeftoverSaves();
    ASSERT_EQ(saves.size(), 1u);
    fs::remove(saves[0].copy.Native());
    EXPECT_TRUE(LeftoverSaves().empty());
    EXPECT_TRUE(NamesIn(RecoveryFolder()).empty());
}

// While a save runs its record is its own, not offered, and its copy is no stray file, however
// long ago it was written.
TEST_F(SafeSave, ARunningSavesRecordAndCopyAreLeftAlone) {
    PutOldList(true);
    std::size_t offered = 99;
    std::set<std::string> during;
    atomicfile_testing::BeforeEachWrite([&] {
        if (!during.empty())
            return;
        offered = LeftoverSaves().size();
        // (Windows refuses it for a file open without sharing: the open keeps it anyway.)
        std::error_code refused;
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::last_write_time(
                entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(1), refused);
        RemoveStrayFiles(Folder());
        during = NamesIn(Folder());
    });
    WriteDataFile(Target(), new_);
    EXPECT_EQ(offered, 0u);
    EXPECT_EQ(during.size(), 3u); // the list, its other name and the copy
    EXPECT_EQ(ReadRaw(Target()), newBytes_);
    EXPECT_EQ(NamesIn(Folder()), ListNames(true));
    EXPECT_TRUE(NamesIn(RecoveryFolder()).empty()); // the record went with the save
}

// ---- two saves into one file

#ifndef _WIN32
// Windows keeps a second writer out by the share mode of the first one's open; elsewhere the
// saves share an advisory lock.
TEST_F(SafeSave, ASecondSaveWaitsForTheFirst) {
    PutOldList(true);
    const WordGrid other = LargeGrid("other", kCellBytes);
    std::atomic<bool> started{false};
    std::thread second;
    Bytes secondMessage = "<not run>";
    // The first save, part-way through its writes, starts the second and gives it time to
    // write if it would.
    atomicfile_testing::BeforeEachWrite([&] {
        if (started.exchange(true))
            return;
        second = std::thread(
            [&] { secondMessage = RaisedMessage([&] { WriteDataFile(Target(), other); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    EXPECT_EQ(RaisedMessage([&] { WriteDataFile(Target(), new_); }), "<nothing raised>");
    second.join();
    EXPECT_EQ(secondMessage, "<nothing raised>");
    // The second, which waited, is the one in the file, whole.
    EXPECT_EQ(ReadDataFile(Target()), other);
    EXPECT_EQ(NamesIn(Folder()), ListNames(true));
}

TEST_F(SafeSave, ASaveThatWaitsTooLongGivesUpAndSaysWhy) {
    for (const bool linked : {true, false}) {
        PutOldList(linked);
        fileio::File other;
        ASSERT_EQ(other.Open(Target().Native(), fileio::Access::Read), 0);
        ASSERT_TRUE(other.TryLock());
        atomicfile_testing::WaitForLockUpTo(200);
        EXPECT_EQ(RaisedMessage([&] { WriteDataFile(Target(), new_); }),
                  SaveInProgressMessage(Target()));
        EXPECT_EQ(ReadRaw(Target()), oldBytes_);
        EXPECT_EQ(NamesIn(Folder()), ListNames(linked));
    }
}
#endif

// ---- what dead saves leave

#ifndef _WIN32
struct StrayCase {
    const char* name;
    std::string file;
    bool old;  // last written a minute ago
    bool held; // held open and locked, as by a running save
    bool removed;
};

class StrayFiles : public SafeSave, public testing::WithParamInterface<StrayCase> {};

TEST_P(StrayFiles, GoAtTheNextSaveIntoTheFolder) {
    const StrayCase& c = GetParam();
    PutOldList(false);
    const fs::path stray = Folder() / c.file;
    WriteRaw(FilePath(stray), "left");
    if (c.old)
        fs::last_write_time(stray, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    fileio::File holder;
    if (c.held) {
        ASSERT_EQ(holder.Open(stray, fileio::Access::Read), 0);
        ASSERT_TRUE(holder.TryLock());
    }
    WriteDataFile(Target(), new_);
    EXPECT_EQ(fs::exists(stray), !c.removed);
    EXPECT_EQ(ReadRaw(Target()), newBytes_);
}

INSTANTIATE_TEST_SUITE_P(
    SafeSave, StrayFiles,
    testing::Values(
        StrayCase{"a dead save's file", "list.tmd.tangomasu-Ab3xYz", true, false, true},
        StrayCase{"of another list", "other.tmd.tangomasu-0000zz", true, false, true},
        StrayCase{"short name", "~tangomasu-Qw9ZZ1.tmd", true, false, true},
        StrayCase{"just written", "list.tmd.tangomasu-Ab3xYz", false, false, false},
        StrayCase{"held by a running save", "list.tmd.tangomasu-Ab3xYz", true, true, false},
        StrayCase{"the user's own", "list.tmd.Ab3xYz", true, false, false},
        StrayCase{"five letters", "list.tmd.tangomasu-Ab3xY", true, false, false},
        StrayCase{"a dot in the letters", "list.tmd.tangomasu-Ab.xYz", true, false, false}),
    CaseName());

TEST_F(SafeSave, ACopyARecordNamesIsNoStray) {
    TearTheList();
    const std::vector<LeftoverSave> saves = LeftoverSaves();
    ASSERT_EQ(saves.size(), 1u);
    fs::last_write_time(saves[0].copy.Native(),
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));
    WriteDataFile(FilePath(Folder() / "another.tmd"), new_);
    EXPECT_EQ(ReadRaw(saves[0].copy), oldBytes_);
}
#endif

// ---- links and attributes

#ifndef _WIN32
TEST_F(SafeSave, ALoopOfLinksIsRefusedAsTheOpenRefusesIt) {
    fs::create_symlink("b.tmd", Folder() / "a.tmd");
    fs::create_symlink("a.tmd", Folder() / "b.tmd");
    const FilePath loop(Folder() / "a.tmd");
    const Bytes opened = RaisedMessage([&] { ReadDataFile(loop); });
    EXPECT_EQ(opened, "I/O ｴﾗｰ (1921)"_sj);
    EXPECT_EQ(RaisedMessage([&] { WriteDataFile(loop, new_); }), opened);
    EXPECT_TRUE(fs::is_symlink(Folder() / "a.tmd"));
    EXPECT_TRUE(fs::is_symlink(Folder() / "b.tmd"));
    EXPECT_EQ(NamesIn(Folder()), (std::set<std::string>{"a.tmd", "b.tmd"}));
}

// A POSIX access control list as the kernel keeps it in "system.posix_acl_access".
std::string Acl(std::initializer_list<std::array<unsigned, 3>> entries) {
    std::string bytes;
    auto put = [&](unsigned value, int size) {
        for (int k = 0; k < size; ++k)
            bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    put(2, 4); // the format's version
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return bytes;
}
constexpr unsigned kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
constexpr unsigned kNoId = 0xFFFFFFFF, kNobody = 65534;

std::string Attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

// The file saved over keeps "user:nobody:rw- group::r-- mask::rw-" and its attribute
// "user.x", and its group gets no more than it had, whether the save replaces it or writes in
// place; a folder's default list does not reach it.
TEST_F(SafeSave, TheAccessListAndAttributesAreKept) {
    const std::string acl = Acl({{kUserObj, 6, kNoId},
                                 {kUser, 6, kNobody},
                                 {kGroupObj, 4, kNoId},
                                 {kMask, 6, kNoId},
                                 {kOther, 0, kNoId}});
    // Every group member may write what is made in the folder.
    const std::string folderDefault =
        Acl({{kUserObj, 7, kNoId}, {kGroupObj, 7, kNoId}, {kOther, 7, kNoId}});
    for (const bool linked : {false, true}) {
        PutOldList(linked);
        if (::setxattr(Target().Native().c_str(), "system.posix_acl_access", acl.data(), acl.size(),
                       0) != 0 ||
            ::setxattr(Target().Native().c_str(), "user.x", "1", 1, 0) != 0 ||
            ::setxattr(Folder().c_str(), "system.posix_acl_default", folderDefault.data(),
                       folderDefault.size(), 0) != 0)
            GTEST_SKIP() << "the test folder's file system keeps no access lists or attributes";
        struct stat before {};
        ::stat(Target().Native().c_str(), &before);

        WriteDataFile(Target(), new_);

        struct stat after {};
        ::stat(Target().Native().c_str(), &after);
        EXPECT_EQ(ReadRaw(Target()), newBytes_);
        EXPECT_EQ(Attribute(Target().Native(), "system.posix_acl_access"), acl) << linked;
        EXPECT_EQ(Attribute(Target().Native(), "user.x"), "1") << linked;
        EXPECT_EQ(after.st_mode, before.st_mode) << linked;
        EXPECT_EQ(NamesIn(Folder()), ListNames(linked));
        ::removexattr(Folder().c_str(), "system.posix_acl_default");
    }
}

// ---- kills at exact system calls

// Where the program `name` is found on the PATH; empty when it is not.
std::string Found(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t from = 0; from <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', from), folders.size());
        const fs::path candidate = fs::path(folders.substr(from, end - from)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        from = end + 1;
    }
    return {};
}

struct KillCase {
    const char* name;
    bool linked;      // saved in place
    const char* call; // the system call the save is killed at
};

class KilledSave : public SafeSave, public testing::WithParamInterface<KillCase> {
protected:
    // Runs the save of the new list under strace, killed at the `when`th call of `call`; true
    // when it was killed, false when it ended first (a save that failed is a failure).
    bool SaveKilledAt(const std::string& strace, const char* call, int when) {
        const std::string trace = std::string("trace=") + call;
        const std::string inject =
            std::string("inject=") + call + ":signal=SIGKILL:when=" + std::to_string(when);
        const std::string target = Target().Native().string();
        const std::string cells = std::to_string(kCellBytes);
        // The leak check of a sanitizer build cannot run under a tracer; the save's own leaks
        // are the suite's other tests' to find.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
            ::execl(strace.c_str(), "strace", "-f", "-qq", "-o", "/dev/null", "-e", trace.c_str(),
                    "-e", inject.c_str(), TANGOMASU_SAVE_LIST, target.c_str(), "new", cells.c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool killed =
            WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << call << " " << when << ": the save ended with " << status;
        }
        return killed;
    }
};

// Whatever call the save is killed at, the file holds the old list or the new one, or the
// record of the cut-off save names it and a whole copy of the old list, which puts it back.
// What the killed save left beside the file goes at the next save into the folder.
TEST_P(KilledSave, LeavesAWholeListOrItsRecord) {
    const KillCase& c = GetParam();
    const std::string strace = Found("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed (tools/bootstrap.sh test installs it)";
    int kills = 0, torn = 0;
    for (int when = 1; when < 400; ++when) {
        PutOldList(c.linked);
        if (!SaveKilledAt(strace, c.call, when))
            break;
        ++kills;
        const std::string now = ReadRaw(Target());
        const std::vector<LeftoverSave> saves = LeftoverSavesOf(Target());
        if (now != oldBytes_ && now != newBytes_) {
            ++torn;
            ASSERT_EQ(saves.size(), 1u) << c.call << " " << when << ": torn, and no record";
        }
        for (const LeftoverSave& save : saves) {
            EXPECT_EQ(ReadRaw(save.copy), oldBytes_) << c.call << " " << when;
            PutBack(save);
            EXPECT_EQ(ReadRaw(Target()), oldBytes_) << c.call << " " << when;
        }
        EXPECT_TRUE(LeftoverSaves().empty());
        // The next save, once what was left has not been written for a while, leaves the
        // folder as clean as it was.
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::minutes(1));
        WriteDataFile(Target(), old_);
        EXPECT_EQ(NamesIn(Folder()), ListNames(c.linked)) << c.call << " " << when;
    }
    EXPECT_GT(kills, 0) << "the save never made the call " << c.call;
    std::printf("%s: %d kills, %d left the file torn\n", c.name, kills, torn);
}

INSTANTIATE_TEST_SUITE_P(SafeSave, KilledSave,
                         testing::Values(KillCase{"in place, at each write", true, "write"},
                                         KillCase{"in place, at each ftruncate", true, "ftruncate"},
                                         KillCase{"in place, at each fsync", true, "fsync"},
                                         KillCase{"in place, at each unlink", true, "unlink"},
                                         KillCase{"replaced, at each write", false, "write"},
                                         KillCase{"replaced, at each fsync", false, "fsync"},
                                         KillCase{"replaced, at each rename", false, "rename"}),
                         CaseName());
#endif

} // namespace
