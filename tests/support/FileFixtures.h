// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files written and read byte for byte, and the message a call raises: plain C++ on the core's
// paths, shared by the core's tests (through CoreFixtures.h) and the window tests.

#include "core/files/FilePath.h"
#include "core/files/PlatformError.h"
#include "core/text/Text.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

// Makes `path` a file of exactly `bytes`; false when it could not be written.
[[nodiscard]] inline bool WriteRawFile(const FilePath& path, std::string_view bytes) {
    std::ofstream file(path.Native(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.good();
}

// The bytes of the file at `path`, or "<cannot open>".
inline std::string ReadRaw(const FilePath& path) {
    std::ifstream file(path.Native(), std::ios::binary);
    if (!file)
        return "<cannot open>";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The message a call raises, or "<nothing raised>".
inline Bytes RaisedMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return "<nothing raised>";
}
