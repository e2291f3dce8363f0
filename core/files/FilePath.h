// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's path as the system names it: the system's own string (wide on Windows, the file
// system's bytes elsewhere), which is what every open uses, so any name the system has can be
// opened whether or not CP932 can spell it. Only the captions and the error box need the name
// as the program's bytes; FileName and DisplayText give it, with "?" for each character CP932
// has no code for, as the system's own code-page conversion does.
//
// Paths are made only here and in ui/QtText: the current folder (FilePath::CurrentFolder) and, at
// the widget edge, a file dialog's choice (FilePathFromQString). The rules and the file formats
// only pass them on.

#include "core/text/Text.h"

#include <filesystem>
#include <string_view>

class FilePath {
public:
    // The separator the system writes between folders: '\' on Windows, '/' elsewhere.
    static constexpr char kSeparator =
        static_cast<char>(std::filesystem::path::preferred_separator);

    FilePath() = default;
    explicit FilePath(std::filesystem::path native) : native_(std::move(native)) {}

    // The current folder, as the system names it; "." when it can no longer be found (a
    // folder removed under the program), so that the opens report the failure.
    static FilePath CurrentFolder();

    // The system's own path, for opening the file.
    const std::filesystem::path& Native() const { return native_; }

    // This path with `ascii` appended as it is, without a separator added: the classic
    // "folder + '\' + name" concatenation. Only for ASCII text (the program's own file names).
    FilePath operator+(std::string_view ascii) const;

    // The last component, without its folder ("list.tmd"), in CP932.
    Bytes FileName() const;

    // The last component as a path of its own, spelt as the system spells it.
    FilePath WithoutFolder() const { return FilePath(native_.filename()); }

    // The whole path as the error box shows it, in CP932.
    Bytes DisplayText() const;

    bool empty() const { return native_.empty(); }
    bool operator==(const FilePath&) const = default;

private:
    std::filesystem::path native_;
};
