// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A save that keeps the file it replaces: the same file (its other names, its owner and its
// permissions) with new contents, or the old contents whole when the save fails.
//
// Where it can, the new contents go to a temporary file beside the target, which is flushed to
// the disk and then put in the target's place in one step (rename here; ReplaceFileW, or
// MoveFileExW for a new file, on Windows); until then the target is untouched. The temporary
// file gets the target's permission bits (and group), and its name fits wherever the target's
// does.
//
// Where that would make another file of it, the new contents are written into the target
// itself: when it has other names (hard links), belongs to someone else, or lies in a folder
// where no file can be made beside it. First a whole copy of the old contents is made and
// flushed to the disk (beside the target, or in the system's temporary folder); the copy is
// removed only once the new contents are on the disk. A failed write puts the old contents back;
// if even that fails, the copy stays and the error names it.
//
// Only plain files are replaced: a device, a named pipe or a socket is refused with "access
// denied" before anything is made or written, and so is a file the user may not write.
//
// Failures raise PlatformError with the error box's message for the target (see IoError.h).

#include "core/files/FileIo.h"
#include "core/files/FilePath.h"

#include <cstdint>
#include <string_view>

class AtomicFile {
public:
    // Makes the temporary file beside `target`, or the copy of its old contents. A target that
    // is a folder fails at once, as Windows refuses to open one for writing.
    explicit AtomicFile(const FilePath& target);
    // Gives the new contents up (see Cancel) unless Commit has put them in place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes the bytes after those written before.
    void Write(std::string_view bytes);

    // Flushes the new contents to the disk and puts them in place of the old ones.
    void Commit();

    // Gives the new contents up: the temporary file is removed, or the old contents are put
    // back into the target; the target is as it was.
    void Cancel();

    // The path the new contents are saved as (a link followed to the file it names).
    const FilePath& Target() const { return target_; }

    // True when the new contents are written into the target itself.
    bool InPlace() const { return inPlace_; }

private:
    [[noreturn]] void Fail(int osError);
    void WriteRaw(std::string_view bytes);
    void BeginInPlace();
    // Puts the old contents back from the copy; the system's error, or 0.
    int Restore();

    FilePath target_;    // the file to replace (a link followed to the file it names)
    FilePath temporary_; // beside it; empty once committed or cancelled
    FilePath backup_;    // the copy of the old contents of an in-place save; empty when none
    bool inPlace_ = false;
    std::uint64_t written_ = 0; // bytes of new contents written
    fileio::File file_;         // the temporary file, or the target written in place
};

namespace atomicfile_testing {
// From now on the writes of new contents fail with this operating-system error once `after`
// bytes have been written (0: every write; osError 0 writes for real again).
void FailWritesWith(int osError, std::uint64_t after = 0);
// From now on putting old contents back after a failed in-place save fails with this error
// (0: for real).
void FailRestoresWith(int osError);
} // namespace atomicfile_testing
