#pragma once
// A file replaced whole or not at all: the new contents go to a temporary file beside the
// target, which is flushed to the disk and then put in the target's place in one step
// (rename here; ReplaceFileW, or MoveFileExW for a new file, on Windows). Until then the
// target is untouched, so a failed or abandoned save never damages the file that was there.
//
// Failures raise PlatformError with the error box's message for the target (see IoError.h).

#include "platform/FilePath.h"

#include <string_view>

class AtomicFile {
public:
    // Makes the temporary file beside `target`. A target that is a folder fails at once, as
    // Windows refuses to open one for writing.
    explicit AtomicFile(const FilePath& target);
    // Removes the temporary file unless Commit has put it in place.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes the bytes at the end of the temporary file.
    void Write(std::string_view bytes);

    // Flushes the temporary file to the disk, closes it and puts it in place of the target.
    void Commit();

    // Gives the new contents up: the temporary file is removed, the target stays as it was.
    void Cancel();

    // The path the new contents go to, and the one they are saved as.
    const FilePath& Target() const { return target_; }

private:
    [[noreturn]] void Fail(int osError);
    void CloseHandle();

    FilePath target_;    // the file to replace (a link followed to the file it names)
    FilePath temporary_; // beside it; empty once committed or cancelled
#ifdef _WIN32
    void* handle_ = nullptr; // HANDLE; nullptr when closed
#else
    int fd_ = -1;
#endif
};
