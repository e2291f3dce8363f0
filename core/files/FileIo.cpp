// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/FileIo.h"

#include "core/files/IoError.h"
#include "core/files/WindowsApi.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace fileio {

namespace {

// Pieces of at most 1 GiB, which every system takes in one call.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

#ifndef _WIN32
// Calls `call` again for as long as a signal interrupts it.
template <class Call> auto Retried(Call call) {
    // A negative result is taken as the failure, and errno is looked at only then, since a call
    // that succeeds may leave an old EINTR in it. A signal that comes after part of a transfer
    // gives a positive count, which is returned as it is.
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// The system call is made as the argument, so errno is read straight after it, before another call
// can change it.
int ErrorOf(int result) {
    return result < 0 ? errno : 0;
}
#endif

} // namespace

// This is also what a failed open returns on each system, so after a failed Open the object
// already counts as closed.
Handle File::None() {
#ifdef _WIN32
    return INVALID_HANDLE_VALUE;
#else
    return -1;
#endif
}

// Closing here also drops a lock held through the old handle. A move onto itself must be left
// alone, or it would close the very file it is to keep; `other` is emptied so that its destructor
// does not close the handle a second time.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = None();
    }
    return *this;
}

int File::Open(const std::filesystem::path& path, Access access) {
    Close();
#ifdef _WIN32
    // A handle held only for a lock would stand in the way of the save's own opens and of
    // ReplaceFileW; the writers' share modes keep them apart instead.
    if (access == Access::Lock)
        return 0;
    // Sharing for reading alone means that a second open for writing is refused while this handle
    // lives; that is what keeps two writers apart here.
    const DWORD desired = access == Access::Read ? GENERIC_READ : GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    DWORD share = FILE_SHARE_READ;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (access == Access::Read)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (access == Access::CreateNew || access == Access::CreateHidden ||
        access == Access::CreateShared)
        disposition = CREATE_NEW;
    // The new contents of a save are seen by no one until they are in place.
    if (access == Access::CreateHidden || access == Access::CreateShared)
        share = 0;
    handle_ = CreateFileW(path.c_str(), desired, share, nullptr, disposition, flags, nullptr);
    return handle_ == INVALID_HANDLE_VALUE ? LastOsError() : 0;
#else
    // A child program must not inherit the descriptor: a flock lock belongs to the open file, so
    // an inherited copy would hold the lock after this process had closed its own.
    int flags = O_CLOEXEC | O_NOCTTY;
    mode_t mode = 0600; // a copy of the user's words is for the user alone
    switch (access) {
    case Access::Read:
    case Access::Lock:
        // Not blocking on open: a named pipe without a writer must not hang the program.
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    // There is no O_TRUNC: the old bytes stay until they are overwritten, and shorter new contents
    // need Truncate to cut off the old tail.
    case Access::WriteExisting:
        flags |= O_WRONLY;
        break;
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by a link that leads
    // nowhere, so an existing file is not opened by mistake. NameTaken recognises that error.
    case Access::CreateNew:
    case Access::CreateHidden:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    case Access::CreateShared:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        // The system takes the user's mask off this: with a mask of 022, 0666 becomes 0644.
        mode = 0666;
        break;
    }
    handle_ = Retried([&] { return ::open(path.c_str(), flags, mode); });
    if (handle_ < 0)
        return errno;
    // The flag was wanted for the open alone; it is taken off so that later reads wait for data
    // instead of failing with EAGAIN. If it cannot be taken off, the open still counts as a
    // success.
    if (access == Access::Read || access == Access::Lock) {
        const int status = ::fcntl(handle_, F_GETFL);
        if (status >= 0)
            ::fcntl(handle_, F_SETFL, status & ~O_NONBLOCK);
    }
    return 0;
#endif
}

int File::Describe(Kind& kind, std::uint64_t& size) const {
    size = 0;
#ifdef _WIN32
    // A folder does not turn up here, because CreateFileW refuses to open one without
    // FILE_FLAG_BACKUP_SEMANTICS, which Open does not pass.
    if (GetFileType(handle_) != FILE_TYPE_DISK) {
        kind = Kind::Other;
        return 0;
    }
    kind = Kind::PlainFile;
    LARGE_INTEGER length;
    if (GetFileSizeEx(handle_, &length) && length.QuadPart > 0)
        size = static_cast<std::uint64_t>(length.QuadPart);
    return 0;
#else
    struct stat info;
    if (::fstat(handle_, &info) != 0)
        return errno;
    kind = S_ISREG(info.st_mode)   ? Kind::PlainFile
           : S_ISDIR(info.st_mode) ? Kind::Folder
                                   : Kind::Other;
    if (kind == Kind::PlainFile && info.st_size > 0)
        size = static_cast<std::uint64_t>(info.st_size);
    return 0;
#endif
}

// One call may give fewer bytes than asked for before the end is reached, so callers go on until
// `got` is 0, as CopyContents does. On an error `got` is left as it was.
int File::Read(char* into, std::size_t count, std::size_t& got) {
    count = std::min(count, kMaxPiece);
#ifdef _WIN32
    DWORD read = 0;
    if (!ReadFile(handle_, into, static_cast<DWORD>(count), &read, nullptr))
        return LastOsError();
    got = read;
    return 0;
#else
    const ssize_t read = Retried([&] { return ::read(handle_, into, count); });
    if (read < 0)
        return errno;
    got = static_cast<std::size_t>(read);
    return 0;
#endif
}

// When this fails, some of the bytes may already be in the file, and the caller is not told how
// many. If each call takes its whole piece, 2.5 GiB goes out as 1, 1 and 0.5 GiB.
int File::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kMaxPiece);
#ifdef _WIN32
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(piece), &written, nullptr))
            return LastOsError();
#else
        const ssize_t written = Retried([&] { return ::write(handle_, bytes.data(), piece); });
        if (written < 0)
            return errno;
        // Without this the loop would not end, as removing a prefix of 0 bytes leaves the same
        // bytes to write.
        if (written == 0)
            return os_error::kDiskFull; // nothing taken and no reason given: the disk is full
#endif
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int File::Position(std::uint64_t& offset) const {
#ifdef _WIN32
    LARGE_INTEGER zero{}, at{};
    if (!SetFilePointerEx(handle_, zero, &at, FILE_CURRENT))
        return LastOsError();
    offset = static_cast<std::uint64_t>(at.QuadPart);
#else
    const off_t at = ::lseek(handle_, 0, SEEK_CUR);
    if (at < 0)
        return errno;
    offset = static_cast<std::uint64_t>(at);
#endif
    return 0;
}

int File::Seek(std::uint64_t offset) {
#ifdef _WIN32
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) ? 0 : LastOsError();
#else
    return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
#endif
}

// The offset afterwards differs between the systems: on Windows it moves to `size`, on POSIX it
// stays. After writing up to 100, Truncate(40) makes the next write land at 40 on Windows but at
// 100 on POSIX, with a gap of 60 zero bytes before it. Seek first when writing on. A size beyond
// the end lengthens the file.
int File::Truncate(std::uint64_t size) {
#ifdef _WIN32
    if (const int error = Seek(size))
        return error;
    return SetEndOfFile(handle_) ? 0 : LastOsError();
#else
    return ErrorOf(Retried([&] { return ::ftruncate(handle_, static_cast<off_t>(size)); }));
#endif
}

// For a file that is to be renamed into place this has to come before Replace; otherwise a power
// cut could leave the target's name on contents that did not reach the disk.
int File::Sync() {
#ifdef _WIN32
    return FlushFileBuffers(handle_) ? 0 : LastOsError();
#else
    return ErrorOf(::fsync(handle_));
#endif
}

// LOCK_NB makes a held lock an immediate false, so waiting is up to the caller; other failures
// give false too. The lock goes with the open, not the process, so two opens within one program
// also keep each other out, and a read-only open is enough to take it.
bool File::TryLock() {
#ifdef _WIN32
    return true;
#else
    return Retried([&] { return ::flock(handle_, LOCK_EX | LOCK_NB); }) == 0;
#endif
}

int File::Close() {
    if (handle_ == None())
        return 0;
    // The handle is forgotten before it is closed, so a failed close is not tried again by the
    // destructor. It is not retried after a signal either: Linux has freed the descriptor by then,
    // and the number may already belong to a file another thread has opened.
    const Handle handle = handle_;
    handle_ = None();
#ifdef _WIN32
    return ::CloseHandle(handle) ? 0 : LastOsError();
#else
    return ErrorOf(::close(handle));
#endif
}

bool InUse(const std::filesystem::path& path) {
#ifdef _WIN32
    // No sharing at all: refused while any other handle is open on the file.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    ::CloseHandle(handle);
    return false;
#else
    // A lock won here is dropped when `file` goes out of scope on return, so asking leaves nothing
    // held.
    File file;
    if (file.Open(path, Access::Read) != 0)
        return true;
    return !file.TryLock();
#endif
}

// Neither file is rewound, cut or flushed here; that is the caller's part. A source of 2.5 MiB is
// read as 1, 1 and 0.5 MiB if each read is full, and then 0 ends the loop. After an error `copied`
// counts the whole chunks written, so `to` may hold somewhat more.
int CopyContents(File& from, File& to, std::uint64_t& copied) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    copied = 0;
    for (;;) {
        std::size_t got = 0;
        if (const int error = from.Read(buffer.get(), kChunk, got))
            return error;
        if (got == 0)
            return 0;
        if (const int error = to.WriteAll(std::string_view(buffer.get(), got)))
            return error;
        copied += got;
    }
}

Kind KindOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A failure to look, such as a folder that may not be searched, is reported as Missing too.
    // Inspect tells the two apart.
    if (status.type() == std::filesystem::file_type::not_found || error)
        return Kind::Missing;
    if (status.type() == std::filesystem::file_type::regular)
        return Kind::PlainFile;
    if (status.type() == std::filesystem::file_type::directory)
        return Kind::Folder;
    return Kind::Other;
}

int Inspect(const std::filesystem::path& path, Status& status) {
    status = Status();
#ifdef _WIN32
    // Asked separately, because the open below can fail for a file that is there; such a file must
    // be reported as a plain file and not as Missing.
    const bool exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A device ("CON", "COM1", a pipe) is no file to save into; nor is a read-only file.
    HANDLE probe = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        status.kind = exists ? Kind::PlainFile : Kind::Missing;
        return 0;
    }
    const DWORD type = GetFileType(probe);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(probe, &info) != 0;
    ::CloseHandle(probe);
    status.kind = type != FILE_TYPE_DISK                                        ? Kind::Other
                  : known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder
                                                                                : Kind::PlainFile;
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        status.writeRefused = os_error::kAccessDenied;
    if (known)
        status.links = info.nNumberOfLinks;
    return 0;
#else
    struct stat info;
    // A link that leads nowhere gives ENOENT as well and so counts as Missing, while a loop of
    // links or a folder that may not be searched is returned as an error.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    status.kind = S_ISREG(info.st_mode)   ? Kind::PlainFile
                  : S_ISDIR(info.st_mode) ? Kind::Folder
                                          : Kind::Other;
    status.links = info.st_nlink;
    // A new file would belong to the effective user, so replacing someone else's file by rename
    // would change its owner.
    status.othersOwn = info.st_uid != ::geteuid();
    // Cuts off the bits for the file's type and keeps the set-user, set-group and sticky bits:
    // 0100640 becomes 0640.
    status.mode = info.st_mode & 07777;
    status.group = info.st_gid;
    // A rename needs write permission on the folder, not on the file, so without this question a
    // read-only file would be replaced without complaint.
    if (::access(path.c_str(), W_OK) != 0)
        status.writeRefused = errno;
    return 0;
#endif
}

#ifndef _WIN32
namespace {

// The names of a file's extended attributes (its access control list among them, as
// "system.posix_acl_access"); false when they cannot be read. A file system without them has
// none.
bool AttributeNames(const std::function<ssize_t(char*, std::size_t)>& list,
                    std::vector<std::string>& names) {
    names.clear();
    // The size is asked first and the names are fetched after it, so the list can grow in between;
    // the tries are limited so that a file which keeps changing cannot hold the save up for good.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string all(static_cast<std::size_t>(size), '\0');
        const ssize_t got = list(all.data(), all.size());
        if (got < 0 && errno == ERANGE)
            continue; // it grew meanwhile
        if (got < 0)
            return false;
        all.resize(static_cast<std::size_t>(got));
        // The names come one after another, each ended by a zero byte. For "user.a" and "user.b"
        // the list is 14 bytes long: the first ends at 6, the next starts at 7 and ends at 13, and
        // 14 stops the loop.
        for (std::size_t from = 0; from < all.size();) {
            const std::size_t end = all.find('\0', from);
            names.push_back(all.substr(from, end - from));
            from = end == std::string::npos ? all.size() : end + 1;
        }
        return true;
    }
    return false;
}

// The extended attributes of `from` on the open file `to`, and no others: false when one of
// them cannot be read, written or removed.
bool CopyAttributes(const std::filesystem::path& from, int to) {
    // The earlier file is read by its path, the new one through its descriptor. On false the new
    // file may have been given some of the attributes already.
    std::vector<std::string> wanted, present;
    if (!AttributeNames(
            [&](char* into, std::size_t size) { return ::listxattr(from.c_str(), into, size); },
            wanted) ||
        !AttributeNames([&](char* into, std::size_t size) { return ::flistxattr(to, into, size); },
                        present))
        return false;
    // What the new file got of its own (a folder's default access control list) goes first.
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    for (const std::string& name : wanted) {
        // A value that grows between the two calls makes the second fail with ERANGE, which counts
        // as an attribute that cannot be copied.
        const ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
}

} // namespace
#endif

int TakeOver(File& file, const std::filesystem::path& earlierPath, const Status& earlier,
             bool& possible) {
    // Two answers are given: a returned error means that a step failed outright, while 0 with
    // `possible` false means that this file cannot stand in for the earlier one and the save
    // should write in place.
    possible = true;
#ifdef _WIN32
    // ReplaceFileW gives the new file the earlier one's security, and on Windows itself its
    // attributes and creation time; those two are given here as well, since Wine's ReplaceFileW
    // only renames the new file over the old. What cannot be given is kept by writing in place.
    (void)earlier;
    WIN32_FILE_ATTRIBUTE_DATA old{};
    if (!GetFileAttributesExW(earlierPath.c_str(), GetFileExInfoStandard, &old))
        return LastOsError();
    FILE_BASIC_INFO basic{}; // times left at zero stay as they are
    basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = LONG(old.ftCreationTime.dwHighDateTime);
    basic.FileAttributes =
        old.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    // Zero would mean "leave the attributes alone", so an archive mark the new file got at its
    // creation would stay although the earlier file had none. FILE_ATTRIBUTE_NORMAL clears it.
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file.Native(), FileBasicInfo, &basic, sizeof basic))
        possible = false;
    return 0;
#else
    // The owner of -1 stays unchanged. An ordinary user can give a file only to a group he belongs
    // to. The group has to come before the permission bits, because a change of group can clear
    // the set-user and set-group bits, which fchmod then puts back.
    if (earlier.group != ::getegid() &&
        ::fchown(file.Native(), static_cast<uid_t>(-1), earlier.group) != 0) {
        possible = false;
        return 0;
    }
    if (::fchmod(file.Native(), earlier.mode) != 0)
        return errno;
    // The access control list goes with the attributes; set after the permission bits, it
    // gives them back as they were, its mask as the group's bits.
    possible = CopyAttributes(earlierPath, file.Native());
    return 0;
#endif
}

bool NameTaken(int error) {
#ifdef _WIN32
    return error == ERROR_FILE_EXISTS;
#else
    return error == EEXIST;
#endif
}

bool FolderRefuses(int error) {
#ifdef _WIN32
    return error == ERROR_ACCESS_DENIED;
#else
    // A read-only file system (EROFS) is not counted here, and neither is a full disk.
    return error == EACCES || error == EPERM;
#endif
}

int Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // ReplaceFileW needs a file to replace, so a target that does not exist yet takes the other
    // call.
    const bool earlierFile = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced = earlierFile
                              ? ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                              : MoveFileExW(from.c_str(), to.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return replaced ? 0 : LastOsError();
#else
    // Both paths must lie on one file system, or rename fails with EXDEV. A program that already
    // has the old file open goes on reading the old contents.
    return ErrorOf(::rename(from.c_str(), to.c_str()));
#endif
}

double SecondsSinceWritten(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return 0;
    // The age is negative when the file's time lies in the future, as after the clock was set
    // back. Like the 0 for unknown, that makes the file look fresh to a test for a minimum age.
    const std::chrono::duration<double> age =
        std::filesystem::file_time_type::clock::now() - written;
    return age.count();
}

bool IsOwnPlainFile(const std::filesystem::path& path) {
#ifdef _WIN32
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() ==
           std::filesystem::file_type::regular;
#else
    struct stat info;
    // lstat looks at the link itself, so a link to one of the user's own files gives false, as
    // does a missing name.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
#endif
}

int Remove(const std::filesystem::path& path) {
#ifdef _WIN32
    return DeleteFileW(path.c_str()) ? 0 : LastOsError();
#else
    // A folder is refused, even an empty one, and a name that is already gone is an error
    // (ENOENT). Other hard links keep the contents.
    return ErrorOf(::unlink(path.c_str()));
#endif
}

std::string RandomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both ends are included. The array holds 62 characters and a closing zero, so 63 - 2 = 61 is
    // the last index that gives a letter or digit. Six picks make about 57 billion names, which
    // makes a clash rare but not impossible, so the file still has to be created with a mode that
    // refuses a taken name.
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string chosen;
    for (int k = 0; k < 6; ++k)
        chosen += letters[pick(generator)];
    return chosen;
}

FilePath ProgramFolder() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut off and the full buffer size returned, so only a smaller
        // length proves it whole. The buffer grows from 260 to 520 to 1040 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
#else
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path off without an error and adds no closing zero, so a completely
    // filled buffer is treated as cut off.
    if (length <= 0 || std::size_t(length) >= path.size())
        return {};
    path.resize(std::size_t(length));
    const std::size_t slash = path.find_last_of('/');
#endif
    if (slash == path.npos)
        return {};
    // Keeps the separator: for "/opt/app/run" the last slash is at 8, and the 9 characters
    // "/opt/app/" remain.
    path.resize(slash + 1);
    return FilePath(std::filesystem::path(std::move(path)));
}

} // namespace fileio
