#include "platform/AtomicFile.h"

#include "platform/IoError.h"

#include <algorithm>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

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

} // namespace

AtomicFile::AtomicFile(const FilePath& target) : target_(FollowLinks(target.Native())) {
    std::error_code error;
    if (std::filesystem::is_directory(target_.Native(), error))
        RaiseIoError(os_error::IsDirectory, target_);
#ifdef _WIN32
    for (int attempt = 0;; ++attempt) {
        temporary_ = target_ + TemporarySuffix();
        HANDLE handle = CreateFileW(temporary_.Native().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            break;
        }
        const int failure = LastOsError();
        if (failure != ERROR_FILE_EXISTS || attempt == Attempts) {
            temporary_ = FilePath();
            RaiseIoError(failure, target_);
        }
    }
#else
    // The new file gets the earlier one's permissions; a new one what the user's mask allows.
    struct stat earlier;
    const bool replacing = ::stat(target_.Native().c_str(), &earlier) == 0;
    // A file the user may not write is not replaced behind their back.
    if (replacing && ::access(target_.Native().c_str(), W_OK) != 0)
        RaiseIoError(errno, target_);
    for (int attempt = 0;; ++attempt) {
        temporary_ = target_ + TemporarySuffix();
        do {
            fd_ =
                ::open(temporary_.Native().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0)
            break;
        const int failure = errno;
        if (failure != EEXIST || attempt == Attempts) {
            temporary_ = FilePath();
            RaiseIoError(failure, target_);
        }
    }
    if (replacing && ::fchmod(fd_, earlier.st_mode & 07777) != 0)
        Fail(errno);
#endif
}

AtomicFile::~AtomicFile() {
    Cancel();
}

void AtomicFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Pieces of at most 1 GiB, which every system takes in one call.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
#ifdef _WIN32
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(piece), &written, nullptr))
            Fail(LastOsError());
#else
        const ssize_t written = ::write(fd_, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (written == 0)
            Fail(ENOSPC); // nothing taken and no reason given: the disk is full
#endif
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFile::Commit() {
#ifdef _WIN32
    if (!FlushFileBuffers(handle_))
        Fail(LastOsError());
    HANDLE handle = handle_;
    handle_ = nullptr;
    if (!::CloseHandle(handle))
        Fail(LastOsError());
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
    if (::fsync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (::rename(temporary_.Native().c_str(), target_.Native().c_str()) != 0)
        Fail(errno);
#endif
    temporary_ = FilePath();
}

void AtomicFile::Cancel() {
    CloseHandle();
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_.Native(), ignored);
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
    Cancel();
    RaiseIoError(osError, target_);
}
