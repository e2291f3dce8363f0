// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/FilePath.h"

#include "core/text/Cp932.h"

#include <string>
#include <system_error>

namespace {

// The system's string for a path as UTF-16 text: on Windows it is that already; elsewhere the
// file system's bytes are read as UTF-8, as the desktop names files.
std::u16string SystemText(const std::filesystem::path& path) {
    const auto& native = path.native();
#ifdef _WIN32
    return std::u16string(native.begin(), native.end());
#else
    return cp932::decodeUtf8(native);
#endif
}

} // namespace

FilePath FilePath::CurrentFolder() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return FilePath(".");
    return FilePath(std::move(current));
}

FilePath FilePath::operator+(std::string_view ascii) const {
    std::filesystem::path joined = native_;
    joined += std::filesystem::path::string_type(ascii.begin(), ascii.end());
    return FilePath(std::move(joined));
}

Bytes FilePath::FileName() const {
    return cp932::encodeOrMark(SystemText(native_.filename()));
}

Bytes FilePath::DisplayText() const {
    return cp932::encodeOrMark(SystemText(native_));
}
