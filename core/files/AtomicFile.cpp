// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/AtomicFile.h"

#include "core/files/IoError.h"
#include "core/files/PlatformError.h"
#include "core/files/WindowsApi.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// ---- plain file handles, as the system has them

#ifdef _WIN32
using Handle = HANDLE;
const Handle NoHandle = INVALID_HANDLE_VALUE;
#else
using Handle = int;
constexpr Handle NoHandle = -1;
#endif

enum class Access { Read, WriteExisting, CreateNew };

// Opens `path`; 0, or the system's error.
int OpenFile(const std::filesystem::path& path, Access access, Handle& handle) {
#ifdef _WIN32
    const DWORD desired = access == Access::Read ? GENERIC_READ : GENERIC_WRITE;
    const DWORD disposition = access == Access::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    handle = CreateFileW(path.c_str(), desired, FILE_SHARE_READ, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? LastOsError() : 0;
#else
    int flags = O_CLOEXEC | O_NOCTTY;
    if (access == Access::Read)
        flags |= O_RDONLY;
    else if (access == Access::WriteExisting)
        flags |= O_WRONLY;
    else
        flags |= O_WRONLY | O_CREAT | O_EXCL;
    // A copy of the user's words is for the user alone.
    do {
        handle = ::open(path.c_str(), flags, 0600);
    } while (handle < 0 && errno == EINTR);
    return handle < 0 ? errno : 0;
#endif
}

void CloseFile(Handle& handle) {
    if (handle == NoHandle)
        return;
#ifdef _WIN32
    ::CloseHandle(handle);
#else
    ::close(handle);
#endif
    handle = NoHandle;
}

// Closes the handle whatever happens.
struct HandleGuard {
    Handle handle = NoHandle;
    ~HandleGuard() { CloseFile(handle); }
};

int ReadSome(Handle handle, char* into, std::size_t count, std::size_t& got) {
#ifdef _WIN32
    DWORD read = 0;
    if (!ReadFile(handle, into, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &read,
                  nullptr))
        return LastOsError();
    got = read;
    return 0;
#else
    for (;;) {
        const ssize_t read = ::read(handle, into, count);
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
#endif
}

int WriteAll(Handle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // Pieces of at most 1 GiB, which every system takes in one call.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
#ifdef _WIN32
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(piece), &written, nullptr))
            return LastOsError();
#else
        const ssize_t written = ::write(handle, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return os_error::DiskFull; // nothing taken and no reason given: the disk is full
#endif
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int SeekTo(Handle handle, std::uint64_t offset) {
#ifdef _WIN32
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) ? 0 : LastOsError();
#else
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
#endif
}

// Cuts the file off at `size` bytes.
int TruncateAt(Handle handle, std::uint64_t size) {
#ifdef _WIN32
    if (const int error = SeekTo(handle, size))
        return error;
    return SetEndOfFile(handle) ? 0 : LastOsError();
#else
    int result;
    do {
        result = ::ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result != 0 ? errno : 0;
#endif
}

int SyncFile(Handle handle) {
#ifdef _WIN32
    return FlushFileBuffers(handle) ? 0 : LastOsError();
#else
    return ::fsync(handle) != 0 ? errno : 0;
#endif
}

// Copies what `from` holds from its current offset into `to` at its current offset; the number
// of bytes copied goes to `copied`. 0, or the system's error.
int CopyContents(Handle from, Handle to, std::uint64_t& copied) {
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(Chunk);
    copied = 0;
    for (;;) {
        std::size_t got = 0;
        if (const int error = ReadSome(from, buffer.get(), Chunk, got))
            return error;
        if (got == 0)
            return 0;
        if (const int error = WriteAll(to, std::string_view(buffer.get(), got)))
            return error;
        copied += got;
    }
}

void RemoveFile(const FilePath& path) {
    std::error_code ignored;
    std::filesystem::remove(path.Native(), ignored);
}

} // namespace

AtomicFile::AtomicFile(const FilePath& target) : target_(FollowLinks(target.Native())) {
    std::error_code error;
    if (std::filesystem::is_directory(target_.Native(), error))
        RaiseIoError(os_error::IsDirectory, target_);
    const std::filesystem::path folder = target_.Native().parent_path();
    const std::filesystem::path name = target_.Native().filename();
    bool inPlace = false;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(target_.Native().c_str());
    bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    {
        // A device ("CON", "COM1", a pipe) is no file to save into; nor is a read-only file.
        HANDLE probe = CreateFileW(target_.Native().c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            replacing = true;
            const DWORD type = GetFileType(probe);
            BY_HANDLE_FILE_INFORMATION info{};
            const bool known = GetFileInformationByHandle(probe, &info) != 0;
            ::CloseHandle(probe);
            if (type != FILE_TYPE_DISK)
                RaiseIoError(os_error::AccessDenied, target_);
            if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
                RaiseIoError(os_error::AccessDenied, target_);
            // Replacing a file with other names would part it from them.
            inPlace = known && info.nNumberOfLinks > 1;
        }
    }
    for (int attempt = 0; !inPlace; ++attempt) {
        temporary_ = FilePath(NameFor(folder, name, TemporarySuffix()));
        HANDLE handle = CreateFileW(temporary_.Native().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            break;
        }
        const int failure = LastOsError();
        temporary_ = FilePath();
        // A folder where no file can be made: the file itself may still be written.
        if (failure == ERROR_ACCESS_DENIED && replacing) {
            inPlace = true;
            break;
        }
        if (failure != ERROR_FILE_EXISTS || attempt == Attempts)
            RaiseIoError(failure, target_);
    }
#else
    struct stat earlier;
    const bool replacing = ::stat(target_.Native().c_str(), &earlier) == 0;
    if (replacing) {
        // Devices, named pipes and sockets are not files a list is saved in: a rename would
        // put a plain file in their place, and writing into one could block or reach hardware.
        if (!S_ISREG(earlier.st_mode))
            RaiseIoError(os_error::AccessDenied, target_);
        // A file the user may not write is not replaced behind their back.
        if (::access(target_.Native().c_str(), W_OK) != 0)
            RaiseIoError(errno, target_);
        // A new file would part the file from its other names, or give it a new owner.
        inPlace = earlier.st_nlink > 1 || earlier.st_uid != ::geteuid();
    }
    for (int attempt = 0; !inPlace; ++attempt) {
        temporary_ = FilePath(NameFor(folder, name, TemporarySuffix()));
        do {
            fd_ =
                ::open(temporary_.Native().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0)
            break;
        const int failure = errno;
        temporary_ = FilePath();
        // A folder the user may not write to: the file itself may still be written.
        if ((failure == EACCES || failure == EPERM) && replacing) {
            inPlace = true;
            break;
        }
        if (failure != EEXIST || attempt == Attempts)
            RaiseIoError(failure, target_);
    }
    if (!inPlace && replacing) {
        // The new file gets the earlier one's group and permissions; a new one what the user's
        // mask allows. A group the user cannot give it is kept by writing in place instead.
        if (earlier.st_gid != ::getegid() &&
            ::fchown(fd_, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
            Cancel();
            inPlace = true;
        } else if (::fchmod(fd_, earlier.st_mode & 07777) != 0) {
            Fail(errno);
        }
    }
#endif
    if (inPlace)
        BeginInPlace();
}

void AtomicFile::BeginInPlace() {
    HandleGuard source;
    if (const int error = OpenFile(target_.Native(), Access::Read, source.handle))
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
    HandleGuard copy;
    int failure = 0;
    for (const std::filesystem::path& folder : folders) {
        for (int attempt = 0; attempt <= Attempts; ++attempt) {
            backup_ = FilePath(NameFor(folder, name, TemporarySuffix()));
            failure = OpenFile(backup_.Native(), Access::CreateNew, copy.handle);
#ifdef _WIN32
            if (failure != ERROR_FILE_EXISTS)
                break;
#else
            if (failure != EEXIST)
                break;
#endif
        }
        if (failure == 0)
            break;
        backup_ = FilePath();
    }
    if (copy.handle == NoHandle)
        RaiseIoError(failure, target_);
    std::uint64_t copied = 0;
    failure = CopyContents(source.handle, copy.handle, copied);
    if (failure == 0)
        failure = SyncFile(copy.handle);
    CloseFile(copy.handle);
    CloseFile(source.handle);
    if (failure == 0) {
        Handle handle = NoHandle;
        failure = OpenFile(target_.Native(), Access::WriteExisting, handle);
#ifdef _WIN32
        handle_ = failure == 0 ? handle : nullptr;
#else
        fd_ = handle;
#endif
    }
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
#ifdef _WIN32
    const Handle handle = handle_ ? static_cast<Handle>(handle_) : NoHandle;
#else
    const Handle handle = fd_;
#endif
    if (const int error = WriteAll(handle, bytes))
        Fail(error);
    written_ += bytes.size();
}

void AtomicFile::Commit() {
#ifdef _WIN32
    HANDLE handle = handle_;
#else
    const int handle = fd_;
#endif
    if (inPlace_) {
        // The new contents may be shorter than the old.
        if (const int error = TruncateAt(handle, written_))
            Fail(error);
    }
    if (const int error = SyncFile(handle))
        Fail(error);
#ifdef _WIN32
    handle_ = nullptr;
    if (!::CloseHandle(handle))
        Fail(LastOsError());
#else
    fd_ = -1;
    if (::close(handle) != 0)
        Fail(errno);
#endif
    if (inPlace_) {
        // The new contents are on the disk: the copy of the old ones has done its work.
        RemoveFile(backup_);
        backup_ = FilePath();
        return;
    }
#ifdef _WIN32
    // ReplaceFileW keeps the earlier file's attributes and security; a new file is moved in.
    const bool earlierFile =
        GetFileAttributesW(target_.Native().c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced =
        earlierFile ? ReplaceFileW(target_.Native().c_str(), temporary_.Native().c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                    : MoveFileExW(temporary_.Native().c_str(), target_.Native().c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        Fail(LastOsError());
#else
    if (::rename(temporary_.Native().c_str(), target_.Native().c_str()) != 0)
        Fail(errno);
#endif
    temporary_ = FilePath();
}

int AtomicFile::Restore() {
    if (const int fault = failRestoresWith.load())
        return fault;
    HandleGuard copy;
    if (const int error = OpenFile(backup_.Native(), Access::Read, copy.handle))
        return error;
#ifdef _WIN32
    Handle handle = handle_ ? static_cast<Handle>(handle_) : NoHandle;
#else
    Handle handle = fd_;
#endif
    HandleGuard reopened;
    if (handle == NoHandle) {
        if (const int error = OpenFile(target_.Native(), Access::WriteExisting, reopened.handle))
            return error;
        handle = reopened.handle;
    }
    std::uint64_t copied = 0;
    if (const int error = SeekTo(handle, 0))
        return error;
    if (const int error = CopyContents(copy.handle, handle, copied))
        return error;
    if (const int error = TruncateAt(handle, copied))
        return error;
    return SyncFile(handle);
}

void AtomicFile::Cancel() {
    if (inPlace_ && !backup_.empty()) {
        // Nothing written, nothing to put back.
        const int error = written_ == 0 ? 0 : Restore();
        CloseHandle();
        if (error == 0)
            RemoveFile(backup_);
        backup_ = FilePath();
        return;
    }
    CloseHandle();
    if (!temporary_.empty()) {
        RemoveFile(temporary_);
        temporary_ = FilePath();
    }
}

void AtomicFile::CloseHandle() {
#ifdef _WIN32
    if (handle_)
        ::CloseHandle(handle_);
    handle_ = nullptr;
#else
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
#endif
}

void AtomicFile::Fail(int osError) {
    if (inPlace_ && !backup_.empty()) {
        const int error = written_ == 0 ? 0 : Restore();
        CloseHandle();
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
