#pragma once
// Text files as the program has always read and written them, on CP932 bytes.
//
// Reading: a line ends at a CR; an LF right after that CR belongs to the line end, any other
// LF is an ordinary byte (a file with bare LF ends is one long line); byte 26 (Ctrl-Z) ends
// the file; a last line without a line end is read whole; lines of any length are kept whole;
// once the file has ended every further line reads as empty.
//
// Writing: every line followed by CR LF. The new contents go to a temporary file beside the
// target, which replaces the target only when every byte is written, so a failed save never
// damages the file that was there before.
//
// Failures raise PlatformError with the message the error box shows (see IoErrorMessage).

#include "platform/Text.h"

#include <QString>

#include <cstddef>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

class QSaveFile;

// The error code the program reports for an operating-system error met on `path`: 2 file not
// found, 3 invalid name (or a folder of the path missing), 4 too many open files, 5 access
// denied, 112 disk full, and others as Windows numbers them. On Windows the system's own code
// is used as it is; elsewhere errno is translated.
int IoErrorCode(int osError, const QString& path);

// The error box's text for a code as IoErrorCode gives it: "ﾌｧｲﾙが見つかりません",
// "不正なﾌｧｲﾙ名です", "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます", "ﾌｧｲﾙへのｱｸｾｽが拒否されました", otherwise
// "I/O ｴﾗｰ (code)". No full stop: the error box adds it.
Bytes IoErrorText(int code);

// IoErrorText(IoErrorCode(osError, path)).
Bytes IoErrorMessage(int osError, const QString& path);

// A text file opened for reading. The file is read when it is opened, up to the end of line
// `lineLimit` (or the whole file when it has fewer lines), and closed again at once; ReadLine
// then hands out the lines. So a file that fails part-way fails before anything was used.
class TextFileReader {
public:
    static constexpr std::size_t AllLines = std::numeric_limits<std::size_t>::max();

    // Opens `path` read-only (others may read it at the same time); it must exist.
    TextFileReader(const QString& path, std::size_t lineLimit = AllLines);

    // The same line rules over bytes already in memory.
    static TextFileReader FromBytes(std::string_view content, std::size_t lineLimit = AllLines);

    // The next line without its line end; empty once the file has ended.
    Bytes ReadLine();

    // True once every line of the file has been handed out: further lines read empty.
    bool Eof() const { return next_ >= lines_.size(); }

private:
    TextFileReader() = default;
    void Split(std::string_view content, std::size_t lineLimit);

    std::vector<Bytes> lines_;
    std::size_t next_ = 0;
};

// A text file being written: lines go to a temporary file beside `path`, and Close puts it in
// place of `path` (creating it, or replacing the earlier file whole). A writer destroyed
// without Close, or whose writing failed, leaves `path` exactly as it was.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString& path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Writes the line's bytes as they are, then CR LF.
    void WriteLine(std::string_view line);

    // Writes what is still buffered and replaces the target with the new file.
    void Close();

private:
    void Put(std::string_view bytes);
    void Flush();
    void WriteThrough(std::string_view bytes);
    [[noreturn]] void Fail(int osError);

    QString path_;
    std::unique_ptr<QSaveFile> file_;
    std::string buffer_;
};

// Convenience: the lines of `lines` as one text file at `path`.
void WriteTextLines(const QString& path, const std::vector<Bytes>& lines);

namespace textfile_testing {
// From now on every write of a TextFileWriter fails with this operating-system error after its
// temporary file was made, as a full disk fails (ENOSPC, or ERROR_DISK_FULL on Windows);
// 0 writes for real again. Permissions cannot make a write fail when the tests run as root.
void FailWritesWith(int osError);
} // namespace textfile_testing
