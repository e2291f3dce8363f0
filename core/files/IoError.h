// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error codes and texts of failed file operations, as the error box shows them, and the
// operating system's own error numbers they come from.

#include "core/files/FilePath.h"
#include "core/text/Text.h"

#include <cerrno>

// The error code the program reports for an operating-system error met on `path`: 2 file not
// found, 3 invalid name (or a folder of the path missing), 4 too many open files, 5 access
// denied, 112 disk full, and others as Windows numbers them. On Windows the system's own code
// is used as it is; elsewhere errno is translated.
int IoErrorCode(int osError, const FilePath& path);

// The error box's text for a code as IoErrorCode gives it: "ﾌｧｲﾙが見つかりません",
// "不正なﾌｧｲﾙ名です", "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます", "ﾌｧｲﾙへのｱｸｾｽが拒否されました", otherwise
// "I/O ｴﾗｰ (code)". No full stop: the error box adds it.
Bytes IoErrorText(int code);

// The error box's text for a step that ran out of memory: "ﾒﾓﾘが不足しています".
Bytes OutOfMemoryText();

// IoErrorText(IoErrorCode(osError, path)).
Bytes IoErrorMessage(int osError, const FilePath& path);

// Raises PlatformError with IoErrorMessage(osError, path).
[[noreturn]] void RaiseIoError(int osError, const FilePath& path);

// The calling thread's last operating-system error: GetLastError() on Windows, errno elsewhere.
int LastOsError();

// The system's numbers for the failures the file functions find for themselves.
namespace os_error {
#ifdef _WIN32
inline constexpr int kAccessDenied = 5;   // ERROR_ACCESS_DENIED
inline constexpr int kIsDirectory = 5;    // what CreateFile says of a directory
inline constexpr int kDiskFull = 112;     // ERROR_DISK_FULL
inline constexpr int kInUse = 32;         // ERROR_SHARING_VIOLATION
inline constexpr int kCantResolve = 1921; // ERROR_CANT_RESOLVE_FILENAME: a loop of links
#else
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kIsDirectory = EISDIR;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kInUse = EBUSY;
inline constexpr int kCantResolve = ELOOP;
#endif
} // namespace os_error
