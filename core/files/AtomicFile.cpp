// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/AtomicFile.h"

#include "core/files/FileIo.h"
#include "core/files/IoError.h"
#include "core/files/PlatformError.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::atomic<int> failWritesWith{0};
std::atomic<std::uint64_t> failWritesAfter{0};
std::atomic<int> failRestoresWith{0};

// A save through a symbolic link replaces the file the link names and keeps the link.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    std::error_code error;
    for (int depth = 0; depth < 128 && std::filesystem::is_symlink(path, error); ++depth) {
        std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// ".Ab3xYz": six letters or digits, as a temporary file's name beside the target ends.
std::string TemporarySuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string suffix = ".";
    for (int k = 0; k < 6; ++k)
        suffix += letters[pick(generator)];
    return suffix;
}

constexpr int Attempts = 100; // names already taken before giving up

// The longest name of one folder entry: 255 bytes on the usual POSIX file systems, 255 UTF-16
// units on NTFS.
constexpr std::size_t NameLimit = 255;

// The name of a new file in `folder` for the file `name`: the name with `suffix` after it
// ("list.tmd.Ab3xYz") when that fits, so that a user who finds it knows what it is; else a
// short name of its own, which fits wherever the target's name does.
std::filesystem::path NameFor(const std::filesystem::path& folder,
                              const std::filesystem::path& name, const std::string& suffix) {
    using Native = std::filesystem::path::string_type;
    Native candidate = name.native() + Native(suffix.begin(), suffix.end());
    if (candidate.size() > NameLimit) {
        const std::string shortName = "~tangomasu" + suffix + ".tmd";
        candidate = Native(shortName.begin(), shortName.end());
    }
    return folder / candidate;
}

void RemoveFile(const FilePath& path) {
    fileio::Remove(path.Native());
}

} // namespace

AtomicFile::AtomicFile(const FilePath& target) : target_(FollowLinks(target.Native())) {
    std::error_code error;
    if (std::filesystem::is_directory(target_.Native(), error))
        RaiseIoError(os_error::IsDirectory, target_);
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
            RaiseIoError(os_error::AccessDenied, target_);
        // A file the user may not write is not replaced behind their back.
        if (earlier.writeRefused != 0)
            RaiseIoError(earlier.writeRefused, target_);
        // A new file would part the file from its other names, or give it a new owner.
        inPlace = earlier.links > 1 || earlier.othersOwn;
    }
    for (int attempt = 0; !inPlace; ++attempt) {
        temporary_ = FilePath(NameFor(folder, name, TemporarySuffix()));
        const int failure = file_.Open(temporary_.Native(), fileio::Access::CreateShared);
        if (failure == 0)
            break;
        temporary_ = FilePath();
        // A folder the user may not write to: the file itself may still be written.
        if (fileio::FolderRefuses(failure) && replacing) {
            inPlace = true;
            break;
        }
        if (!fileio::NameTaken(failure) || attempt == Attempts)
            RaiseIoError(failure, target_);
    }
    if (!inPlace && replacing) {
        // The new file gets the earlier one's group and permissions; a new one what the user's
        // mask allows. A group the user cannot give it is kept by writing in place instead.
        bool possible = true;
        if (const int failure = fileio::TakeOver(file_, earlier, possible))
            Fail(failure);
        if (!possible) {
            Cancel();
            inPlace = true;
        }
    }
    if (inPlace)
        BeginInPlace();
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
    fileio::File copy;
    int failure = 0;
    for (const std::filesystem::path& folder : folders) {
        for (int attempt = 0; attempt <= Attempts; ++attempt) {
            backup_ = FilePath(NameFor(folder, name, TemporarySuffix()));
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
    std::uint64_t copied = 0;
    failure = fileio::CopyContents(source, copy, copied);
    if (failure == 0)
        failure = copy.Sync();
    copy.Close();
    source.Close();
    if (failure == 0)
        failure = file_.Open(target_.Native(), fileio::Access::WriteExisting);
    if (failure != 0) {
        RemoveFile(backup_);
        backup_ = FilePath();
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
        // The new contents are on the disk: the copy of the old ones has done its work.
        RemoveFile(backup_);
        backup_ = FilePath();
        return;
    }
    if (const int error = fileio::Replace(temporary_.Native(), target_.Native()))
        Fail(error);
    temporary_ = FilePath();
}

int AtomicFile::Restore() {
    if (const int fault = failRestoresWith.load())
        return fault;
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
        if (error == 0)
            RemoveFile(backup_);
        backup_ = FilePath();
        return;
    }
    file_.Close();
    if (!temporary_.empty()) {
        RemoveFile(temporary_);
        temporary_ = FilePath();
    }
}

void AtomicFile::Fail(int osError) {
    if (inPlace_ && !backup_.empty()) {
        const int error = written_ == 0 ? 0 : Restore();
        file_.Close();
        if (error == 0) {
            // The old contents are back in the file: the failure is all there is to tell.
            RemoveFile(backup_);
            backup_ = FilePath();
            RaiseIoError(osError, target_);
        }
        // The file holds part of the new contents; the old ones are whole in the copy, which
        // stays for the user.
        const FilePath kept = backup_;
        backup_ = FilePath();
        throw PlatformError(IoErrorMessage(osError, target_) + ". 元のﾌｧｲﾙの内容は "_sj +
                            kept.DisplayText() + " に残してあります"_sj);
    }
    Cancel();
    RaiseIoError(osError, target_);
}

namespace atomicfile_testing {
void FailWritesWith(int osError, std::uint64_t after) {
    failWritesAfter.store(after);
    failWritesWith.store(osError);
}
void FailRestoresWith(int osError) {
    failRestoresWith.store(osError);
}
} // namespace atomicfile_testing
