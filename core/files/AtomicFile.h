// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A save that keeps the file it replaces: the same file (its other names, its owner and its
// permissions) with new contents, or the old contents whole when the save fails.
//
// Where it can, the new contents go to a temporary file beside the target, which is flushed to
// the disk and then put in the target's place in one step (rename here; ReplaceFileW, or
// MoveFileExW for a new file, on Windows); until then the target is untouched. The temporary
// file is the user's alone until it has the target's group, permission bits, access control
// list and extended attributes; its name fits wherever the target's does, and tells it for
// what it is ("list.tmd.tangomasu-Ab3xYz"), so that one left by a save that died is known
// and removed by the next save into that folder.
//
// Where that would make another file of it, the new contents are written into the target
// itself: when it has other names (hard links), belongs to someone else, has attributes the
// user cannot give a new file, or lies in a folder where no file can be made beside it. First
// a whole copy of the old contents is made and flushed to the disk (beside the target, or in
// the system's temporary folder), and a record naming both (SaveRecovery.h), so that a save
// cut off half-way is offered back at the next start; the copy and then the record are
// removed only once the new contents are on the disk. A failed write puts the old contents
// back; if even that fails, the copy stays and the error names it.
//
// Two saves into one file never write at once: the second waits for the first (an advisory
// lock on the file, held for the whole save), and after a few seconds gives up with
// SaveInProgressMessage, the file untouched by it.
//
// Only plain files are replaced: a device, a named pipe or a socket is refused with "access
// denied" before anything is made or written, and so is a file the user may not write. A
// symbolic link is followed to the file it names; one that cannot be followed (a loop) is
// refused as opening it is.
//
// Failures raise PlatformError with the error box's message for the target (see IoError.h).

#include "core/files/FileIo.h"
#include "core/files/FilePath.h"
#include "core/files/SaveRecovery.h"
#include "core/text/Text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
    void LockTarget();
    void BeginInPlace();
    void ForgetCopy(bool restored);
    void DropTemporary();
    // Puts the old contents back from the copy; the system's error, or 0.
    int Restore();

    FilePath target_;    // the file to replace (a link followed to the file it names)
    FilePath temporary_; // beside it; empty once committed or cancelled
    FilePath backup_;    // the copy of the old contents of an in-place save; empty when none
    bool inPlace_ = false;
    std::uint64_t written_ = 0; // bytes of new contents written
    fileio::File file_;         // the temporary file, or the target written in place
    fileio::File lock_;         // the earlier file, locked while this save runs
    fileio::File copy_;         // the copy of the old contents of an in-place save
    RecoveryRecord record_;     // of an in-place save, while the file may be torn
};

// Removes the temporary files and the unrecorded copies in `folder` that saves of this user
// left when they died: named as only the saves name them, unwritten for a while and held by no
// running save. Every save does it for the folder it saves into.
void RemoveStrayFiles(const std::filesystem::path& folder);

// What a save says when another save into the same file is still running after a wait.
Bytes SaveInProgressMessage(const FilePath& target);

namespace atomicfile_testing {
// A second save into a file waits this long for the first (5 s unless set).
void WaitForLockUpTo(int milliseconds);
// Runs `step` before every write of new contents (an empty function: none); set only while
// no save runs.
void BeforeEachWrite(std::function<void()> step);
// From now on the writes of new contents fail with this operating-system error once `after`
// bytes have been written (0: every write; osError 0 writes for real again).
void FailWritesWith(int osError, std::uint64_t after = 0);
// From now on putting old contents back after a failed in-place save fails with this error
// (0: for real).
void FailRestoresWith(int osError);
} // namespace atomicfile_testing
