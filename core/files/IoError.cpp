// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/IoError.h"

#include "core/files/PlatformError.h"
#include "core/files/WindowsApi.h"

#include <cstdio>
#include <system_error>

namespace {

#ifndef _WIN32
// Windows' numbers for the failures that have no message of their own; the program has always
// shown them as "I/O ｴﾗｰ (n)", so the other systems show the same numbers.
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorNotSameDevice = 17;
constexpr int kErrorNotReady = 21;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorFileTooLarge = 223;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorCantResolveFilename = 1921;

// Windows tells a missing file from a missing folder; so do we.
bool FolderExists(const FilePath& path) {
    std::error_code error;
    // Made absolute first because a bare name such as "list.tmd" has an empty parent path, which
    // would count as a missing folder; absolute, its parent is the current folder.
    const std::filesystem::path absolute = std::filesystem::absolute(path.Native(), error);
    if (error)
        return false;
    // An error while looking gives false too, so a folder that cannot be examined counts as
    // missing.
    return std::filesystem::is_directory(absolute.parent_path(), error);
}
#endif

} // namespace

// Several errno values share one number here. Codes 2 to 5 have a sentence in IoErrorText; the
// others are shown as numbers, so ENOSPC becomes 112 and reads "I/O ｴﾗｰ (112)".
int IoErrorCode(int osError, const FilePath& path) {
#ifdef _WIN32
    (void)path;
    return osError;
#else
    switch (osError) {
    case ENOENT:
        // ENOENT does not say which part of the path is missing: for "a/b.tmd" the answer is 2
        // when folder a exists and 3 when it does not.
        return FolderExists(path) ? 2 : 3;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EXDEV:
        return kErrorNotSameDevice;
    case ENXIO:
    case ENODEV:
        return kErrorNotReady;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    case EEXIST:
        return kErrorFileExists;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case EFBIG:
        return kErrorFileTooLarge;
    case EIO:
        return kErrorIoDevice;
    case ELOOP:
        return kErrorCantResolveFilename;
    default:
        return osError;
    }
#endif
}

// Takes a code already translated by IoErrorCode; a raw errno would pick the wrong sentence or
// show the wrong number.
Bytes IoErrorText(int code) {
    switch (code) {
    case 2:
        return "ﾌｧｲﾙが見つかりません"_sj;
    case 3:
        return "不正なﾌｧｲﾙ名です"_sj;
    case 4:
        return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"_sj;
    case 5:
        return "ﾌｧｲﾙへのｱｸｾｽが拒否されました"_sj;
    default: {
        // The longest int, "-2147483648", takes 11 characters and a NUL, so 16 are enough.
        char number[16];
        std::snprintf(number, sizeof number, "%d", code);
        return "I/O ｴﾗｰ ("_sj + number + ")";
    }
    }
}

Bytes OutOfMemoryText() {
    return "ﾒﾓﾘが不足しています"_sj;
}

Bytes IoErrorMessage(int osError, const FilePath& path) {
    return IoErrorText(IoErrorCode(osError, path));
}

// The path only helps to choose between codes 2 and 3; the message does not name the file.
void RaiseIoError(int osError, const FilePath& path) {
    throw PlatformError(IoErrorMessage(osError, path));
}

// To be read straight after the failed call, since a later system call may overwrite the value.
int LastOsError() {
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}
