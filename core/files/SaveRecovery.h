// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an in-place save leaves for the next start when it is cut off (the program killed, the
// machine stopped): a record naming the file saved into and the whole copy of its old
// contents. The save writes the record, flushed to the disk, before it writes into the file,
// holds it open while it writes, and removes it once the new contents are on the disk and the
// copy is gone. A record whose save is still running is held open by it and is left alone.
//
// The records live in the user's state folder: tangomasu/ under $XDG_STATE_HOME (or
// ~/.local/state), %LOCALAPPDATA%\Tangomasu on Windows.

#include "core/files/FileIo.h"
#include "core/files/FilePath.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// A save that was cut off: `target` may hold part of the new contents; `copy` holds the whole
// old contents.
struct LeftoverSave {
    FilePath target;
    FilePath copy;
    std::filesystem::path record;
    std::int64_t startedAt = 0; // seconds since 1970
};

// The folder the records are kept in; empty when the system names no such folder.
std::filesystem::path RecoveryFolder();

// The saves cut off whose copy is still there, oldest first. A record whose copy has gone
// (the save was cut off after it removed the copy), or that was itself cut off while it was
// written, is removed on the way.
std::vector<LeftoverSave> LeftoverSaves();

// Those of them that saved into `file`, by whichever of its names.
std::vector<LeftoverSave> LeftoverSavesOf(const FilePath& file);

// Puts the old contents back into the file, then removes the copy and the record. Raises
// PlatformError with the error box's message for the file when it cannot.
void PutBack(const LeftoverSave& save);

// The copies the records of cut-off saves name: they are not stray files. (A running save
// holds its copy open, which keeps it from being taken for one.)
std::vector<std::filesystem::path> RecordedCopies();

// The record of a running in-place save, held open for as long as it runs.
class RecoveryRecord {
public:
    RecoveryRecord() = default;
    ~RecoveryRecord() { file_.Close(); }
    RecoveryRecord(const RecoveryRecord&) = delete;
    RecoveryRecord& operator=(const RecoveryRecord&) = delete;

    // Writes the record and flushes it to the disk; false when it cannot be written.
    bool Write(const FilePath& target, const FilePath& copy);
    // The save has ended and its copy is gone (or it is to be kept): the record goes.
    void Remove();
    // The record stays for the next start; this save lets go of it.
    void Leave() { file_.Close(); }

private:
    fileio::File file_;
    std::filesystem::path path_; // empty when there is no record
};
