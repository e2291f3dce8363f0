// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/SaveRecovery.h"

#include "core/files/IoError.h"
#include "core/files/PlatformError.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The first line of a record; a file without it is no record of ours.
constexpr std::string_view kHeader = "Tangomasu in-place save 1\n";
// Write builds record names from these two and IsRecordName looks for them; records under a
// changed name would no longer be found.
constexpr std::string_view kRecordPrefix = "save-";
constexpr std::string_view kRecordEnding = ".rec";
// A record is a few hundred bytes; anything longer is not one.
constexpr std::size_t kRecordLimit = 1 << 16;

// Paths as UTF-8 text on Windows and as the file system's bytes elsewhere, NUL after each: a
// POSIX name may hold a line break, never a NUL.
std::string Field(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end()) + '\0';
}

// The reverse of Field. The char8_t string makes the path read the bytes as UTF-8; on Windows a
// plain char string would be read in the system's code page.
std::filesystem::path PathOf(std::string_view field) {
    return std::filesystem::path(std::u8string(field.begin(), field.end()));
}

bool IsRecordName(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    return text.starts_with(kRecordPrefix) && text.ends_with(kRecordEnding);
}

// The record at `path`, when it is one.
bool ReadRecord(const std::filesystem::path& path, LeftoverSave& save) {
    fileio::File file;
    if (file.Open(path, fileio::Access::Read) != 0)
        return false;
    std::string content(kRecordLimit, '\0');
    std::size_t size = 0;
    // A read may return less than was asked for, so reading goes on until one gives 0 bytes or the
    // buffer is full; got starts at 1 only to let the loop begin.
    for (std::size_t got = 1; got != 0 && size < content.size(); size += got)
        if (file.Read(content.data() + size, content.size() - size, got) != 0)
            return false;
    content.resize(size);
    std::string_view rest(content);
    if (!rest.starts_with(kHeader))
        return false;
    rest.remove_prefix(kHeader.size());
    // The fields in the order Write puts them: target, copy, start time, each closed by its NUL. A
    // field without one means the record was cut short.
    std::string_view fields[3];
    for (std::string_view& field : fields) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            return false;
        field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    if (fields[0].empty() || fields[1].empty())
        return false;
    save.target = FilePath(PathOf(fields[0]));
    save.copy = FilePath(PathOf(fields[1]));
    save.record = path;
    // A time that is not a number becomes 0, which sorts the save as the oldest but does not lose
    // it.
    save.startedAt = std::strtoll(std::string(fields[2]).c_str(), nullptr, 10);
    return true;
}

// Every record in the folder but those of running saves, which hold theirs open.
std::vector<LeftoverSave> Records() {
    std::vector<LeftoverSave> saves;
    const std::filesystem::path folder = RecoveryFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return saves;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        // The name is checked first because a file that passes these tests and cannot be read as a
        // record is deleted below.
        if (!IsRecordName(path) || !fileio::IsOwnPlainFile(path))
            continue;
        // Must come before ReadRecord: a running save may not have written its whole record yet,
        // and it would be taken for one cut off and removed.
        if (fileio::InUse(path))
            continue;
        LeftoverSave save;
        if (!ReadRecord(path, save)) {
            // Cut off while it was written: its save had not begun to write into the file.
            fileio::Remove(path);
            continue;
        }
        saves.push_back(std::move(save));
    }
    // Times are whole seconds, so saves begun within the same second come in no fixed order.
    std::sort(saves.begin(), saves.end(), [](const LeftoverSave& a, const LeftoverSave& b) {
        return a.startedAt < b.startedAt;
    });
    return saves;
}

} // namespace

std::filesystem::path RecoveryFolder() {
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local)
        return {};
    return std::filesystem::path(local) / L"Tangomasu";
#else
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over, as it would name a different folder with each current
    // folder; HOME is held to the same rule below.
    if (state && *state == '/')
        return std::filesystem::path(state) / "tangomasu";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        return {};
    return std::filesystem::path(home) / ".local" / "state" / "tangomasu";
#endif
}

std::vector<LeftoverSave> LeftoverSaves() {
    std::vector<LeftoverSave> saves = Records();
    // The test also tidies up: a save whose copy is no longer a plain file loses its record on
    // disk as well as its place in the list.
    std::erase_if(saves, [](const LeftoverSave& save) {
        if (fileio::KindOf(save.copy.Native()) == fileio::Kind::PlainFile)
            return false;
        // The save removed the copy and was cut off before its record: nothing to put back.
        fileio::Remove(save.record);
        return true;
    });
    return saves;
}

std::vector<LeftoverSave> LeftoverSavesOf(const FilePath& file) {
    std::vector<LeftoverSave> saves = LeftoverSaves();
    std::erase_if(saves, [&](const LeftoverSave& save) {
        std::error_code error;
        // Compares the files themselves, not the spelling of their paths, so a link to the target
        // matches. When either file cannot be examined the answer is false and the save is left
        // out.
        return !std::filesystem::equivalent(save.target.Native(), file.Native(), error);
    });
    return saves;
}

// Copy and record are removed only after the target has been written, cut to length, flushed and
// closed. A failure at any earlier step raises with both still in place, so the same save can be
// put back again later.
void PutBack(const LeftoverSave& save) {
    // Held while the contents go back, so that another start of the program leaves it alone.
    fileio::File record;
    if (record.Open(save.record, fileio::Access::Read) != 0 || !record.TryLock())
        RaiseIoError(os_error::kInUse, save.target);
    fileio::File copy, target;
    if (const int error = copy.Open(save.copy.Native(), fileio::Access::Read))
        RaiseIoError(error, save.copy);
    if (const int error = target.Open(save.target.Native(), fileio::Access::WriteExisting))
        RaiseIoError(error, save.target);
    if (!target.TryLock())
        RaiseIoError(os_error::kInUse, save.target);
    std::uint64_t copied = 0;
    int error = fileio::CopyContents(copy, target, copied);
    // The cut-off save may have left the target longer than the old contents: with 900 bytes there
    // and 600 copied back, the last 300 would stay behind.
    if (error == 0)
        error = target.Truncate(copied);
    if (error == 0)
        error = target.Sync();
    // Closed here and not left to the destructor, so that an error reported on closing still
    // counts before the copy is given up.
    if (error == 0)
        error = target.Close();
    if (error != 0)
        RaiseIoError(error, save.target);
    copy.Close();
    // The copy goes before the record. Stopped between the two, the record names a copy that is
    // gone and LeftoverSaves clears it; the other way round, a copy would be left that no record
    // names.
    fileio::Remove(save.copy.Native());
    record.Close();
    fileio::Remove(save.record);
}

// Built on Records, not LeftoverSaves, so it does not check that the copies still exist and may
// name some that are gone.
std::vector<std::filesystem::path> RecordedCopies() {
    std::vector<std::filesystem::path> copies;
    for (const LeftoverSave& save : Records())
        copies.push_back(save.copy.Native());
    return copies;
}

// The caller may write into the target only after this has returned true; until then no record is
// sure to be on the disk.
bool RecoveryRecord::Write(const FilePath& target, const FilePath& copy) {
    const std::filesystem::path folder = RecoveryFolder();
    if (folder.empty())
        return false;
    std::error_code error;
    // The error is not looked at here: without the folder, the Open below fails and Write returns
    // false.
    std::filesystem::create_directories(folder, error);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = folder /
                (std::string(kRecordPrefix) + fileio::RandomLetters() + std::string(kRecordEnding));
        const int failure = file_.Open(path_, fileio::Access::CreateNew);
        if (failure == 0)
            break;
        // The name tried belongs to no record of this object, and perhaps to another save; kept in
        // path_, it would let Remove delete that file. An empty path_ after the loop also tells
        // that all 100 names were taken.
        path_.clear();
        if (!fileio::NameTaken(failure))
            return false;
    }
    if (path_.empty())
        return false;
    // Wall-clock time, because the records are compared by a later run of the program, perhaps
    // after a restart of the machine.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // The closing NUL shows that the record is whole: without it a time cut from "1700000000" to
    // "1700" would pass for a real one.
    const std::string content = std::string(kHeader) + Field(target.Native()) +
                                Field(copy.Native()) + std::to_string(now) + '\0';
    // Locked before the contents are written, so that another start of the program finds the
    // record in use while it is incomplete. If any step fails, the partial record is removed.
    if (!file_.TryLock() || file_.WriteAll(content) != 0 || file_.Sync() != 0) {
        Remove();
        return false;
    }
    return true;
}

void RecoveryRecord::Remove() {
    file_.Close();
    // With no record written, or after an earlier Remove, path_ is empty and nothing is deleted.
    if (!path_.empty())
        fileio::Remove(path_);
    path_.clear();
}
