// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/TextFile.h"

#include "core/files/FileIo.h"
#include "core/files/PlatformError.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

std::atomic<int> failWritesWith{0};

// Windows reports a file too big for memory as error 8, whatever the system.
[[noreturn]] void RaiseOutOfMemory() {
    throw PlatformError(IoErrorText(8));
}

// The open file of a read, closed whatever happens; its failures raised for `path`.
class InputFile {
public:
    explicit InputFile(const FilePath& path) : path_(path) {
        Check(file_.Open(path.Native(), fileio::Access::Read));
        fileio::Kind kind = fileio::Kind::Other;
        Check(file_.Describe(kind, sizeHint_));
        if (kind == fileio::Kind::Folder)
            RaiseIoError(os_error::kIsDirectory, path_);
        // Pipes and devices (a terminal, /dev/zero) may never end: only plain files are text
        // files here.
        if (kind != fileio::Kind::PlainFile)
            RaiseIoError(os_error::kAccessDenied, path_);
    }

    // The size the file had when it was opened (0 when unknown).
    std::uint64_t sizeHint() const { return sizeHint_; }

    // The offset the next read starts at, and a move there.
    std::uint64_t position() {
        std::uint64_t at = 0;
        Check(file_.Position(at));
        return at;
    }
    void seek(std::uint64_t offset) { Check(file_.Seek(offset)); }

    // Reads up to `count` bytes; 0 at the end of the file.
    std::size_t read(char* into, std::size_t count) {
        std::size_t got = 0;
        Check(file_.Read(into, count, got));
        return got;
    }

private:
    void Check(int osError) const {
        if (osError != 0)
            RaiseIoError(osError, path_);
    }

    FilePath path_;
    fileio::File file_;
    std::uint64_t sizeHint_ = 0;
};

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// The length of the line that goes on at the file's current offset: the bytes up to the next
// CR, Ctrl-Z or the end. Read through `scratch` and not kept; the offset is put back.
std::uint64_t RestOfLine(InputFile& file, char* scratch, std::size_t scratchSize,
                         std::uint64_t& scanned, const ReadProgress& progress,
                         std::uint64_t fileSize) {
    const std::uint64_t from = file.position();
    std::uint64_t length = 0;
    for (;;) {
        const std::size_t got = file.read(scratch, scratchSize);
        if (got == 0)
            break;
        scanned += got;
        if (progress)
            progress(std::min(scanned, fileSize), fileSize);
        // Two memchr passes are much faster than one search for either byte.
        const std::string_view piece(scratch, got);
        const std::size_t end = std::min(piece.find(kCR), piece.find(kCtrlZ));
        if (end != std::string_view::npos) {
            length += end;
            break;
        }
        length += got;
    }
    file.seek(from);
    return length;
}

} // namespace

void TextFileReader::ReadLines(const FilePath& path, std::size_t lineLimit,
                               const ReadProgress& progress) {
    InputFile file(path);
    if (lineLimit == 0)
        return;
    const std::uint64_t fileSize = file.sizeHint();
    const std::size_t chunkSize =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(fileSize + 1, 4096, kReadChunk));
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunkSize);
    // Progress counts every byte read once, the look-ahead of a long line included, as half of
    // the work: a file of one long line is read twice.
    std::uint64_t consumed = 0;
    std::uint64_t scanned = 0;
    const ReadProgress report = progress ? ReadProgress([&](std::uint64_t, std::uint64_t) {
        progress(std::min((consumed + scanned) / 2, fileSize), fileSize);
    })
                                         : ReadProgress();

    Bytes line;
    bool inLine = false; // some bytes (or nothing before a CR) of `line` have been read
    bool afterCr = false;
    for (bool ended = false; !ended;) {
        const std::size_t got = file.read(chunk.get(), chunkSize);
        if (got == 0)
            break;
        consumed += got;
        if (report)
            report(0, 0);
        std::string_view data(chunk.get(), got);
        if (afterCr && data.front() == kLF)
            data.remove_prefix(1);
        afterCr = false;
        if (const std::size_t z = data.find(kCtrlZ); z != std::string_view::npos) {
            data = data.substr(0, z);
            ended = true;
        }
        while (!data.empty()) {
            const std::size_t cr = data.find(kCR);
            if (cr == std::string_view::npos) {
                const bool growing = line.size() + data.size() > line.capacity();
                line.append(data);
                inLine = true;
                // The line goes on past this chunk. Before it grows further it is given room
                // for the whole of it at once, found by reading ahead: a string that grows
                // step by step is moved to a bigger block each time, and holds the line twice
                // for a moment.
                if (growing && !ended) {
                    const std::uint64_t rest =
                        RestOfLine(file, chunk.get(), chunkSize, scanned, report, fileSize);
                    if (line.size() + rest > line.capacity())
                        line.reserve(static_cast<std::size_t>(line.size() + rest));
                }
                break;
            }
            line.append(data.substr(0, cr));
            lines_.push_back(std::move(line));
            line = Bytes();
            inLine = false;
            if (lines_.size() >= lineLimit) {
                ended = true;
                break;
            }
            data.remove_prefix(cr + 1);
            if (data.empty())
                afterCr = true;
            else if (data.front() == kLF)
                data.remove_prefix(1);
        }
    }
    if (inLine && lines_.size() < lineLimit)
        lines_.push_back(std::move(line));
}

// ---- reading

TextFileReader::TextFileReader(const FilePath& path, std::size_t lineLimit,
                               const ReadProgress& progress) {
    try {
        ReadLines(path, lineLimit, progress);
    } catch (const std::bad_alloc&) {
        lines_ = {};
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        lines_ = {};
        RaiseOutOfMemory();
    } catch (...) {
        lines_ = {};
        throw;
    }
}

TextFileReader TextFileReader::FromBytes(std::string_view content, std::size_t lineLimit) {
    TextFileReader reader;
    reader.Split(content, lineLimit);
    return reader;
}

void TextFileReader::Split(std::string_view content, std::size_t lineLimit) {
    if (const std::size_t z = content.find(kCtrlZ); z != std::string_view::npos)
        content = content.substr(0, z);
    std::size_t pos = 0;
    while (pos < content.size() && lines_.size() < lineLimit) {
        const std::size_t cr = content.find(kCR, pos);
        if (cr == std::string_view::npos) {
            lines_.emplace_back(content.substr(pos));
            break;
        }
        lines_.emplace_back(content.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < content.size() && content[pos] == kLF)
            ++pos;
    }
}

Bytes TextFileReader::ReadLine() {
    if (Eof())
        return {};
    return std::move(lines_[next_++]);
}

// ---- writing

namespace {
constexpr std::size_t kWriteChunk = 64 * 1024;
}

TextFileWriter::TextFileWriter(const FilePath& path) {
    file_.emplace(path);
}

void TextFileWriter::WriteLine(std::string_view line) {
    Put(line);
    Put("\r\n");
}

void TextFileWriter::Close() {
    if (!file_)
        return; // closed already, or its failure has been raised
    Flush();
    try {
        file_->Commit();
    } catch (...) {
        file_.reset();
        throw;
    }
    file_.reset();
}

void TextFileWriter::Put(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kWriteChunk)
        Flush();
    if (bytes.size() < kWriteChunk)
        buffer_.append(bytes);
    else
        WriteThrough(bytes); // a huge cell goes out as it is, without a second copy
}

void TextFileWriter::Flush() {
    WriteThrough(buffer_);
    buffer_.clear();
}

void TextFileWriter::WriteThrough(std::string_view bytes) {
    if (!file_)
        return;
    try {
        if (const int fault = failWritesWith.load())
            RaiseIoError(fault, file_->Target());
        file_->Write(bytes);
    } catch (...) {
        // The temporary file goes with the failure; the target stays as it was.
        file_.reset();
        buffer_.clear();
        throw;
    }
}

namespace textfile_testing {
void FailWritesWith(int osError) {
    failWritesWith.store(osError);
}
} // namespace textfile_testing
