#include "platform/TextFile.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char CtrlZ = 26;

std::atomic<int> failWritesWith{0};

// Windows reports a file too big for memory as error 8, whatever the system.
[[noreturn]] void RaiseOutOfMemory() {
    throw PlatformError(IoErrorText(8));
}

// Room for the bytes of a file, grown in large steps and never zero-filled, so that reading a
// file of any size costs one pass over its bytes and about its size in memory.
class ByteBuffer {
public:
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_.get(), size_}; }
    void grow(std::size_t capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    void added(std::size_t count) { size_ += count; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The open file of a read, closed whatever happens.
class InputFile {
public:
    explicit InputFile(const FilePath& path) : path_(path) {
#ifdef _WIN32
        handle_ =
            CreateFileW(path.Native().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            RaiseIoError(LastOsError(), path_);
        LARGE_INTEGER size;
        if (GetFileSizeEx(handle_, &size) && size.QuadPart > 0)
            sizeHint_ = static_cast<std::size_t>(size.QuadPart);
#else
        // Not blocking on open: a named pipe without a writer must not hang the program.
        do {
            fd_ = ::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            RaiseIoError(errno, path_);
        struct stat info;
        if (::fstat(fd_, &info) != 0)
            RaiseIoError(errno, path_);
        if (S_ISDIR(info.st_mode))
            RaiseIoError(os_error::IsDirectory, path_);
        // Pipes and devices (a terminal, /dev/zero) may never end: only plain files are text
        // files here.
        if (!S_ISREG(info.st_mode))
            RaiseIoError(os_error::AccessDenied, path_);
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        if (info.st_size > 0)
            sizeHint_ = static_cast<std::size_t>(info.st_size);
#endif
    }

    ~InputFile() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
#else
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file had when it was opened (0 when unknown).
    std::size_t sizeHint() const {
        return sizeHint_;
    }

    // Reads up to `count` bytes; 0 at the end of the file.
    std::size_t read(char* into, std::size_t count) {
        count = std::min<std::size_t>(count, std::size_t{1} << 30);
#ifdef _WIN32
        DWORD got = 0;
        if (!ReadFile(handle_, into, static_cast<DWORD>(count), &got, nullptr))
            RaiseIoError(LastOsError(), path_);
        return got;
#else
        for (;;) {
            const ssize_t got = ::read(fd_, into, count);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                RaiseIoError(errno, path_);
        }
#endif
    }

private:
    FilePath path_;
    std::size_t sizeHint_ = 0;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

// Reads the file in large chunks until its end, a Ctrl-Z, or the end of line `lineLimit`:
// what lies after those is never looked at, so a list of ten thousand lines or a huge log
// costs only the part that is used.
ByteBuffer ReadFileBytes(const FilePath& path, std::size_t lineLimit) {
    InputFile file(path);
    ByteBuffer buffer;
    if (lineLimit == 0)
        return buffer;
    constexpr std::size_t FirstChunk = std::size_t{4} << 20;
    const std::size_t expected = file.sizeHint() + 1; // + 1: the end is seen without growing
    std::size_t lineEnds = 0;
    for (;;) {
        if (buffer.size() == buffer.capacity()) {
            std::size_t capacity;
            if (buffer.capacity() == 0)
                capacity = std::min(expected, FirstChunk);
            else if (expected > buffer.capacity())
                capacity = expected;
            else
                capacity = buffer.capacity() * 2; // the file grew while being read
            buffer.grow(std::max<std::size_t>(capacity, 4096));
        }
        const std::size_t start = buffer.size();
        const std::size_t got = file.read(buffer.data() + start, buffer.capacity() - start);
        if (got == 0)
            break;
        buffer.added(got);
        const char* from = buffer.data() + start;
        const char* end = from + got;
        bool done = false;
        if (const void* z = std::memchr(from, CtrlZ, got)) {
            end = static_cast<const char*>(z);
            done = true;
        }
        if (lineLimit != TextFileReader::AllLines) {
            for (const char* p = from; p < end && lineEnds < lineLimit;) {
                const void* cr = std::memchr(p, CR, static_cast<std::size_t>(end - p));
                if (!cr)
                    break;
                ++lineEnds;
                p = static_cast<const char*>(cr) + 1;
            }
            done = done || lineEnds >= lineLimit;
        }
        if (done)
            break;
    }
    return buffer;
}

} // namespace

// ---- reading

TextFileReader::TextFileReader(const FilePath& path, std::size_t lineLimit) {
    try {
        const ByteBuffer content = ReadFileBytes(path, lineLimit);
        Split(content.view(), lineLimit);
    } catch (const std::bad_alloc&) {
        lines_.clear();
        RaiseOutOfMemory();
    }
}

TextFileReader TextFileReader::FromBytes(std::string_view content, std::size_t lineLimit) {
    TextFileReader reader;
    reader.Split(content, lineLimit);
    return reader;
}

void TextFileReader::Split(std::string_view content, std::size_t lineLimit) {
    if (const std::size_t z = content.find(CtrlZ); z != std::string_view::npos)
        content = content.substr(0, z);
    std::size_t pos = 0;
    while (pos < content.size() && lines_.size() < lineLimit) {
        const std::size_t cr = content.find(CR, pos);
        if (cr == std::string_view::npos) {
            lines_.emplace_back(content.substr(pos));
            break;
        }
        lines_.emplace_back(content.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < content.size() && content[pos] == LF)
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
constexpr std::size_t WriteChunk = 64 * 1024;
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
    if (buffer_.size() + bytes.size() > WriteChunk)
        Flush();
    if (bytes.size() < WriteChunk)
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
