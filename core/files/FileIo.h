// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating system's file calls, written once for the line reader, the safe save and the
// sound folder lookup: open, read, write, flush, cut, lock, rename and remove, on POSIX and on
// Windows. Every call returns 0 or the system's own error number (errno, or GetLastError() on
// Windows), which IoErrorCode turns into the program's codes; an interrupted POSIX call is
// retried here and nowhere else.

#include "core/files/FilePath.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fileio {

#ifdef _WIN32
using Handle = void*; // HANDLE
#else
using Handle = int;
#endif

enum class Access {
    Read,          // an existing file, read-only; others may read it too
    WriteExisting, // an existing file, for writing in it
    CreateNew,     // a new file for writing, refused when the name is taken; for the user alone
    CreateHidden,  // the same, and no one else may open it while it is open
    CreateShared,  // the same as CreateHidden, with what the user's mask allows
    Lock,          // an existing file, only to hold its lock (see TryLock); nothing on Windows
};

// What a name stands for.
enum class Kind { Missing, PlainFile, Folder, Other };

// An open file, closed when it goes.
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = None(); }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `path`; a named pipe without a writer does not block the open.
    int Open(const std::filesystem::path& path, Access access);

    bool IsOpen() const { return handle_ != None(); }
    Handle Native() const { return handle_; }

    // What the open file is, and its size (0 when not a plain file).
    int Describe(Kind& kind, std::uint64_t& size) const;

    // Up to `count` bytes into `into`; `got` is 0 at the end of the file.
    int Read(char* into, std::size_t count, std::size_t& got);
    // Every byte, in pieces the system takes in one call.
    int WriteAll(std::string_view bytes);
    int Position(std::uint64_t& offset) const;
    int Seek(std::uint64_t offset);
    // Cuts the file off at `size` bytes.
    int Truncate(std::uint64_t size);
    // Flushes what was written to the disk.
    int Sync();
    // Takes the advisory lock on the file that the program's saves share, held until the file
    // is closed (or its process ends): false when another open of the file holds it. On
    // Windows the share mode of a writer's open keeps the others out instead, and this always
    // succeeds.
    bool TryLock();
    // Closes the file; its error, or 0.
    int Close();

private:
    static Handle None();
    Handle handle_ = None();
};

// True when a writer of the program holds `path` open: it holds its lock, or on Windows opened
// it for writing. A file that cannot be opened at all counts as in use.
bool InUse(const std::filesystem::path& path);

// Copies what `from` holds from its current offset into `to` at its current offset.
int CopyContents(File& from, File& to, std::uint64_t& copied);

// What `path` names, links followed.
Kind KindOf(const std::filesystem::path& path);

// What a save needs to know of the file it replaces.
struct Status {
    Kind kind = Kind::Missing;
    std::uint64_t links = 1; // its names (hard links)
    bool othersOwn = false;  // it belongs to another user
    int writeRefused = 0;    // the error a write would meet (a read-only file), or 0
    std::uint32_t mode = 0;  // POSIX: its permission bits
    std::uint32_t group = 0; // POSIX: its group
};

// `status` for `path`, links followed; a missing file is no error (kind Missing).
int Inspect(const std::filesystem::path& path, Status& status);

// Gives a new file that is to replace `earlier` (at `earlierPath`) the earlier file's group,
// permissions, access control list and extended attributes. `possible` is false when any of
// them cannot be given, so the new file would differ.
int TakeOver(File& file, const std::filesystem::path& earlierPath, const Status& earlier,
             bool& possible);

// The errors of a new file's creation that have a way round: the name is taken, or the folder
// takes no new file from this user.
bool NameTaken(int error);
bool FolderRefuses(int error);

// Puts `from` in place of `to` in one step: rename, or on Windows ReplaceFileW (which keeps the
// earlier file's attributes and security) or MoveFileExW for a new file.
int Replace(const std::filesystem::path& from, const std::filesystem::path& to);

// The seconds since the file was last written; 0 when unknown.
double SecondsSinceWritten(const std::filesystem::path& path);

// True when `path` is a plain file (not followed when a link) that belongs to this user.
bool IsOwnPlainFile(const std::filesystem::path& path);

// Removes the file; its error, or 0.
int Remove(const std::filesystem::path& path);

// Six letters or digits chosen at random, for names of files that must not be taken yet.
std::string RandomLetters();

// The folder the running program lies in, with a separator at its end; empty when the system
// does not say.
FilePath ProgramFolder();

} // namespace fileio
