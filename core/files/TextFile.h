// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files as the program has always read and written them, on CP932 bytes.
//
// Reading: a line ends at a CR; an LF right after that CR belongs to the line end, any other
// LF is an ordinary byte (a file with bare LF ends is one long line); byte 26 (Ctrl-Z) ends
// the file; a last line without a line end is read whole; lines of any length are kept whole;
// once the file has ended every further line reads as empty.
//
// Writing: every line followed by CR LF, through the safe save (AtomicFile): the new contents
// go to a temporary file beside the target, which replaces it once every byte is written, or,
// where a new file would not be the same file, into the target itself after a copy of its old
// contents was made. Either way a failed save leaves the file that was there before as it was.
//
// Failures raise PlatformError with the message the error box shows (see IoError.h).

#include "core/files/AtomicFile.h"
#include "core/files/FilePath.h"
#include "core/files/IoError.h"
#include "core/text/Text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

// Told now and then while a file is read: how many of its bytes are done, and its size.
using ReadProgress = std::function<void(std::uint64_t done, std::uint64_t size)>;

// A text file opened for reading. The file is read when it is opened, up to the end of line
// `lineLimit` (or the whole file when it has fewer lines), and closed again at once; ReadLine
// then hands out the lines. So a file that fails part-way fails before anything was used.
//
// The lines are read straight into their own strings, each given its whole length at once, so
// reading a file costs about its size in memory (the part read), never twice that. A file too
// big for the memory fails with "I/O ｴﾗｰ (8)", as Windows numbers it.
class TextFileReader {
public:
    static constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

    // Opens `path` read-only (others may read it at the same time); it must exist. `progress`,
    // when given, is told how far the read has come after every large piece.
    explicit TextFileReader(const FilePath& path, std::size_t lineLimit = kAllLines,
                            const ReadProgress& progress = {});

    // The same line rules over bytes already in memory.
    static TextFileReader FromBytes(std::string_view content, std::size_t lineLimit = kAllLines);

    // The next line without its line end; empty once the file has ended.
    Bytes ReadLine();

    // True once every line of the file has been handed out: further lines read empty.
    bool Eof() const { return next_ >= lines_.size(); }

private:
    TextFileReader() = default;
    void ReadLines(const FilePath& path, std::size_t lineLimit, const ReadProgress& progress);
    void Split(std::string_view content, std::size_t lineLimit);

    std::vector<Bytes> lines_;
    std::size_t next_ = 0;
};

// A text file being written through the safe save (AtomicFile): lines go to a temporary file
// beside `path` or into `path` itself, and Close puts them in place (creating the file, or
// replacing the earlier contents whole). A writer destroyed without Close, or whose writing
// failed, leaves `path` with the contents it had.
class TextFileWriter {
public:
    explicit TextFileWriter(const FilePath& path);

    // Writes the line's bytes as they are, then CR LF.
    void WriteLine(std::string_view line);

    // Writes what is still buffered and replaces the target with the new file.
    void Close();

private:
    void Put(std::string_view bytes);
    void Flush();
    void WriteThrough(std::string_view bytes);

    std::optional<AtomicFile> file_; // empty once closed or failed
    std::string buffer_;
};

namespace textfile_testing {
// From now on every write of a TextFileWriter fails with this operating-system error after its
// temporary file was made, as a full disk fails (ENOSPC, or ERROR_DISK_FULL on Windows);
// 0 writes for real again. Permissions cannot make a write fail when the tests run as root.
void FailWritesWith(int osError);
} // namespace textfile_testing
