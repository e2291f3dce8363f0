// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/AtomicFile.h"

#include "core/files/FileIo.h"
#include "core/files/IoError.h"
#include "core/files/PlatformError.h"
#include "core/files/SaveRecovery.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> failWritesWith{0};
std::atomic<std::uint64_t> failWritesAfter{0};
std::atomic<int> failRestoresWith{0};

std::atomic<int> lockWaitMilliseconds{5000};
std::function<void()> beforeEachWrite; // set and cleared by a test while no save runs

// How many links the system follows in one path before it gives up (Linux's limit).
constexpr int kLinkLimit = 40;

// A save through a symbolic link replaces the file the link names and keeps the link. A link
// that cannot be followed (a loop, a chain too long, one that cannot be read) is refused as
// opening it is, rather than replaced with a plain file.
std::filesystem::path FollowLinks(const FilePath& given) {
    std::filesystem::path path = given.Native();
    std::error_code error;
    for (int depth = 0; std::filesystem::is_symlink(path, error); ++depth) {
        if (depth == kLinkLimit)
            RaiseIoError(os_error::kCantResolve, given);
        std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            RaiseIoError(error.value(), given);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Every temporary file of a save, and every copy of the old contents of an in-place save, is
// named so: "list.tmd.tangomasu-Ab3xYz" beside "list.tmd", so that a user who finds it knows
// what it is; or, where that would pass the longest name a folder takes, "~tangomasu-Ab3xYz.tmd".
// No other program makes such names, so one whose save has died can be told and removed.
constexpr std::string_view kMarker = ".tangomasu-";
constexpr std::string_view kShortStart = "~tangomasu-";
constexpr std::string_view kShortEnd = ".tmd";
constexpr std::size_t kLetterCount = 6;

constexpr int kAttempts = 100; // names already taken before giving up

// The longest name of one folder entry: 255 bytes on the usual POSIX file systems, 255 UTF-16
// units on NTFS.
constexpr std::size_t kNameLimit = 255;

// A stray file of a dead save is left this long after it was last written, so that a save
// between making its file and taking its lock is never taken for a dead one.
constexpr double kStrayAge = 10;

// The name of a new file in `folder` for the file `name`.
std::filesystem::path NameFor(const std::filesystem::path& folder,
                              const std::filesystem::path& name) {
    using Native = std::filesystem::path::string_type;
    const std::string letters = fileio::RandomLetters();
    const std::string suffix = std::string(kMarker) + letters;
    Native candidate = name.native() + Native(suffix.begin(), suffix.end());
    if (candidate.size() > kNameLimit) {
        const std::string shortName = std::string(kShortStart) + letters + std::string(kShortEnd);
        candidate = Native(shortName.begin(), shortName.end());
    }
    return folder / candidate;
}

bool AreLetters(std::string_view text) {
    return text.size() == kLetterCount && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// True for a name NameFor makes.
bool IsSaveFileName(const std::filesystem::path& path) {
    const std::u8string name8 = path.filename().u8string();
    const std::string_view name(reinterpret_cast<const char*>(name8.data()), name8.size());
    if (name.starts_with(kShortStart) && name.ends_with(kShortEnd) &&
        AreLetters(
            name.substr(kShortStart.size(), name.size() - kShortStart.size() - kShortEnd.size())))
        return true;
    if (name.size() <= kMarker.size() + kLetterCount)
        return false;
    const std::string_view tail = name.substr(name.size() - kMarker.size() - kLetterCount);
    return tail.starts_with(kMarker) && AreLetters(tail.substr(kMarker.size()));
}

void RemoveFile(const FilePath& path) {
    fileio::Remove(path.Native());
}

} // namespace

void RemoveStrayFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> recorded;
    bool recordsRead = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        if (!IsSaveFileName(path) || !fileio::IsOwnPlainFile(path) ||
            fileio::SecondsSinceWritten(path) < kStrayAge)
            continue;
        // A copy of old contents that a record names waits for the user.
        if (!recordsRead) {
            recorded = RecordedCopies();
            recordsRead = true;
        }
        if (std::any_of(recorded.begin(), recorded.end(), [&](const std::filesystem::path& copy) {
                std::error_code ignored;
                return std::filesystem::equivalent(copy, path, ignored);
            }))
            continue;
        if (!fileio::InUse(path))
            fileio::Remove(path);
    }
}

Bytes SaveInProgressMessage(const FilePath& target) {
    return IoErrorMessage(os_error::kInUse, target) + ". 別の保存がこのﾌｧｲﾙに書き込み中です"_sj;
}

AtomicFile::AtomicFile(const FilePath& target) : target_(FollowLinks(target)) {
    std::error_code error;
    if (std::filesystem::is_directory(target_.Native(), error))
        RaiseIoError(os_error::kIsDirectory, target_);
    const std::filesystem::path folder = target_.Native().parent_path();
    const std::filesystem::path name = target_.Native().filename();
    fileio::Status earlier;
    if (fileio::Inspect(target_.Native(), earlier) != 0)
        earlier = fileio::Status(); // the save's own opens say why
    const bool replacing = earlier.kind != fileio::Kind::Missing;
    bool inPlace = false;
    if (replacing) {
        // Devices, named pipes and sockets are not files a list is saved in: a rename would
        // put a plain file in their place, and writing into one could block or reach hardware.
        if (earlier.kind != fileio::Kind::PlainFile)
            RaiseIoError(os_error::kAccessDenied, target_);
        // A file the user may not write is not replaced behind their back.
        if (earlier.writeRefused != 0)
            RaiseIoError(earlier.writeRefused, target_);
        // A new file would part the file from its other names, or give it a new owner.
        inPlace = earlier.links > 1 || earlier.othersOwn;
        LockTarget();
    }
    RemoveStrayFiles(folder);
    for (int attempt = 0; !inPlace; ++attempt) {
        temporary_ = FilePath(NameFor(folder, name));
        // The new file is the user's alone until it has the earlier one's permissions.
        const int failure =
            file_.Open(temporary_.Native(),
                       replacing ? fileio::Access::CreateHidden : fileio::Access::CreateShared);
        if (failure == 0) {
            file_.TryLock(); // a new file: no one else can hold it yet
            break;
        }
        temporary_ = FilePath();
        // A folder the user may not write to: the file itself may still be written.
        if (fileio::FolderRefuses(failure) && replacing) {
            inPlace = true;
            break;
        }
        if (!fileio::NameTaken(failure) || attempt == kAttempts)
            RaiseIoError(failure, target_);
    }
    if (!inPlace && replacing) {
        // The new file gets the earlier one's group, permissions, access control list and
        // extended attributes; a new one what the user's mask allows. What the user cannot give
        // it is kept by writing in place instead.
        bool possible = true;
        if (const int failure = fileio::TakeOver(file_, target_.Native(), earlier, possible))
            Fail(failure);
        if (!possible) {
            DropTemporary();
            inPlace = true;
        }
    }
    if (inPlace)
        BeginInPlace();
}

void AtomicFile::LockTarget() {
    // Held from before anything is made until the save is done, so that two saves into one
    // file never write into it at once. A file that cannot be opened to be locked is met by
    // the save's own opens.
    if (lock_.Open(target_.Native(), fileio::Access::Lock) != 0)
        return;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMilliseconds.load());
    while (!lock_.TryLock()) {
        if (std::chrono::steady_clock::now() >= until) {
            lock_.Close();
            throw PlatformError(SaveInProgressMessage(target_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void AtomicFile::BeginInPlace() {
    fileio::File source;
    if (const int error = source.Open(target_.Native(), fileio::Access::Read))
        RaiseIoError(error, target_);
    // The copy of the old contents: beside the target when a file can be made there, else in
    // the system's temporary folder.
    const std::filesystem::path name = target_.Native().filename();
    std::error_code error;
    std::filesystem::path elsewhere = std::filesystem::temp_directory_path(error);
    if (error)
        elsewhere.clear();
    std::vector<std::filesystem::path> folders{target_.Native().parent_path()};
    if (!elsewhere.empty())
        folders.push_back(elsewhere);
    fileio::File& copy = copy_;
    int failure = 0;
    for (const std::filesystem::path& folder : folders) {
        if (folder != folders.front())
            RemoveStrayFiles(folder);
        for (int attempt = 0; attempt <= kAttempts; ++attempt) {
            backup_ = FilePath(NameFor(folder, name));
            failure = copy.Open(backup_.Native(), fileio::Access::CreateNew);
            if (!fileio::NameTaken(failure))
                break;
        }
        if (failure == 0)
            break;
        backup_ = FilePath();
    }
    if (!copy.IsOpen())
        RaiseIoError(failure, target_);
    // Held open and locked for the whole save, so that no other save takes it for a stray
    // file; one cut off before its record is written is one.
    copy.TryLock();
    std::uint64_t copied = 0;
    failure = fileio::CopyContents(source, copy, copied);
    if (failure == 0)
        failure = copy.Sync();
    // From here on the file may be torn: the record tells the next start where its old
    // contents are. Where no record can be written the save goes on as it did without one;
    // a failure still puts the old contents back or names the copy.
    if (failure == 0)
        record_.Write(target_, backup_);
    source.Close();
    if (failure == 0)
        failure = file_.Open(target_.Native(), fileio::Access::WriteExisting);
    if (failure != 0) {
        copy.Close();
        RemoveFile(backup_);
        backup_ = FilePath();
        record_.Remove();
        RaiseIoError(failure, target_);
    }
    inPlace_ = true;
}

AtomicFile::~AtomicFile() {
    Cancel();
}

void AtomicFile::Write(std::string_view bytes) {
    if (const int fault = failWritesWith.load()) {
        const std::uint64_t after = failWritesAfter.load();
        if (written_ < after)
            WriteRaw(bytes.substr(0, static_cast<std::size_t>(
                                         std::min<std::uint64_t>(bytes.size(), after - written_))));
        if (written_ >= after)
            Fail(fault);
    }
    WriteRaw(bytes);
}

void AtomicFile::WriteRaw(std::string_view bytes) {
    if (beforeEachWrite)
        beforeEachWrite();
    if (const int error = file_.WriteAll(bytes))
        Fail(error);
    written_ += bytes.size();
}

void AtomicFile::Commit() {
    if (inPlace_) {
        // The new contents may be shorter than the old.
        if (const int error = file_.Truncate(written_))
            Fail(error);
    }
    if (const int error = file_.Sync())
        Fail(error);
    if (const int error = file_.Close())
        Fail(error);
    if (inPlace_) {
        // The new contents are on the disk: the copy of the old ones has done its work, and
        // then the record that names it.
        copy_.Close();
        RemoveFile(backup_);
        backup_ = FilePath();
        record_.Remove();
        lock_.Close();
        return;
    }
    if (const int error = fileio::Replace(temporary_.Native(), target_.Native()))
        Fail(error);
    temporary_ = FilePath();
    lock_.Close();
}

int AtomicFile::Restore() {
    if (const int fault = failRestoresWith.load())
        return fault;
    // Read through a new open, which Windows refuses while the copy is open for writing.
    copy_.Close();
    fileio::File copy;
    if (const int error = copy.Open(backup_.Native(), fileio::Access::Read))
        return error;
    if (!file_.IsOpen())
        if (const int error = file_.Open(target_.Native(), fileio::Access::WriteExisting))
            return error;
    std::uint64_t copied = 0;
    if (const int error = file_.Seek(0))
        return error;
    if (const int error = fileio::CopyContents(copy, file_, copied))
        return error;
    if (const int error = file_.Truncate(copied))
        return error;
    return file_.Sync();
}

void AtomicFile::Cancel() {
    if (inPlace_ && !backup_.empty()) {
        // Nothing written, nothing to put back.
        const int error = written_ == 0 ? 0 : Restore();
        file_.Close();
        ForgetCopy(error == 0);
        return;
    }
    DropTemporary();
    lock_.Close();
}

void AtomicFile::DropTemporary() {
    file_.Close();
    if (!temporary_.empty()) {
        RemoveFile(temporary_);
        temporary_ = FilePath();
    }
}

void AtomicFile::ForgetCopy(bool restored) {
    // The old contents are back in the file, and the copy goes; otherwise the copy and its
    // record stay, and the next start offers to put them back.
    copy_.Close();
    if (restored) {
        RemoveFile(backup_);
        record_.Remove();
    } else {
        record_.Leave();
    }
    backup_ = FilePath();
    lock_.Close();
}

void AtomicFile::Fail(int osError) {
    if (inPlace_ && !backup_.empty()) {
        const int error = written_ == 0 ? 0 : Restore();
        file_.Close();
        const FilePath kept = backup_;
        ForgetCopy(error == 0);
        // The old contents are back in the file: the failure is all there is to tell.
        if (error == 0)
            RaiseIoError(osError, target_);
        // The file holds part of the new contents; the old ones are whole in the copy, which
        // stays for the user.
        throw PlatformError(IoErrorMessage(osError, target_) + ". 元のﾌｧｲﾙの内容は "_sj +
                            kept.DisplayText() + " に残してあります"_sj);
    }
    Cancel();
    RaiseIoError(osError, target_);
}

namespace atomicfile_testing {
void WaitForLockUpTo(int milliseconds) {
    lockWaitMilliseconds.store(milliseconds);
}
void BeforeEachWrite(std::function<void()> step) {
    beforeEachWrite = std::move(step);
}
void FailWritesWith(int osError, std::uint64_t after) {
    failWritesAfter.store(after);
    failWritesWith.store(osError);
}
void FailRestoresWith(int osError) {
    failRestoresWith.store(osError);
}
} // namespace atomicfile_testing
