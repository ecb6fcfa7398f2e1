#include "modinfo/TextFile.h"

#include "modinfo/ByteCopy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ks {
namespace {

// Large enough that a copy costs few system calls, small enough that memory
// stays flat whatever the size of the file.
constexpr std::size_t kBufferSize = 64 * 1024;

constexpr char kCtrlZ = 26;

bool IsLineByte(char c)
{
    return c == '\n' || c == '\r' || c == kCtrlZ;
}

// The index of the first LF, CR or byte 26 in [from, to), or `to`. Text is
// mostly bytes above 26, so it is scanned a word at a time for any byte below
// 27 and only such a word is looked at byte by byte.
std::size_t FindLineByte(const char* data, std::size_t from, std::size_t to)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (to - from >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + from, sizeof word);
        if (((word - kOnes * 27) & ~word & kHighBits) != 0) {
            for (std::size_t i = from; i < from + sizeof word; ++i)
                if (IsLineByte(data[i]))
                    return i;
        }
        from += sizeof word;
    }
    while (from < to && !IsLineByte(data[from]))
        ++from;
    return from;
}

// The high bit of each byte of `word` that equals `c`, exactly.
std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t diff = word ^ (kOnes * c);
    return ~(((diff & kLow7) + kLow7) | diff | kLow7);
}

// Whether a word (read in memory order, low byte first) can be passed as it
// stands: its only LF, CR and 26 bytes are CR LF pairs, one of which may have
// begun in the word before (`crBefore`) or go on in the word after (then
// `crBefore` is set for that one). Decided without a branch per byte: each
// line of ordinary text puts a pair into a word or two.
bool PassesAsPairs(std::uint64_t word, bool& crBefore)
{
    if constexpr (std::endian::native != std::endian::little)
        return false; // the pair test below needs the first byte lowest
    constexpr std::uint64_t kFirstByte = 0x80u;
    constexpr std::uint64_t kLastByte = 0x8000000000000000u;
    const std::uint64_t cr = BytesEqualTo(word, '\r');
    const std::uint64_t lf = BytesEqualTo(word, '\n');
    if (BytesEqualTo(word, kCtrlZ) != 0 || lf != ((cr << 8) | (crBefore ? kFirstByte : 0)))
        return false;
    crBefore = (cr & kLastByte) != 0;
    return true;
}

// The index of the first byte in [from, to) that a copy must act on, or `to`:
// a LF alone, a CR not followed by LF in the data, or a byte 26. CR LF pairs,
// the common line break, pass without a stop, which keeps a copy of ordinary
// text close to the speed of the disk.
std::size_t FindCopyAction(const char* data, std::size_t from, std::size_t to)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // Whether the last byte passed is a CR whose LF is still to come.
    bool crBefore = false;
    while (to - from >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + from, sizeof word);
        const bool plain = !crBefore && ((word - kOnes * 27) & ~word & kHighBits) == 0;
        if (plain || PassesAsPairs(word, crBefore)) {
            from += sizeof word;
            continue;
        }
        // Byte by byte from here, the pending CR included.
        if (crBefore) {
            --from;
            crBefore = false;
        }
        const std::size_t wordEnd = from + sizeof word;
        while (from < wordEnd) {
            if (data[from] == '\r' && from + 1 < to && data[from + 1] == '\n')
                from += 2; // may step into the next word, which is then read from there
            else if (IsLineByte(data[from]))
                return from;
            else
                ++from;
        }
    }
    if (crBefore)
        --from;
    while (from < to) {
        if (data[from] == '\r' && from + 1 < to && data[from + 1] == '\n')
            from += 2;
        else if (IsLineByte(data[from]))
            return from;
        else
            ++from;
    }
    return from;
}

} // namespace

void TextFile::Check(ErrorCode code) const
{
    if (code != kErrorSuccess)
        RaiseInOutError(code, path_);
}

TextFile::TextFile() = default;

TextFile::TextFile(TextFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)), writing_(other.writing_),
      atEnd_(other.atEnd_), comparing_(other.comparing_), differs_(other.differs_),
      buffer_(std::move(other.buffer_)), begin_(other.begin_), end_(other.end_)
{
    other.ClearState();
}

TextFile& TextFile::operator=(TextFile&& other) noexcept
{
    if (this != &other) {
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        writing_ = other.writing_;
        atEnd_ = other.atEnd_;
        comparing_ = other.comparing_;
        differs_ = other.differs_;
        buffer_ = std::move(other.buffer_);
        begin_ = other.begin_;
        end_ = other.end_;
        other.ClearState();
    }
    return *this;
}

// Whatever is still buffered for writing is dropped: a file left open is
// being abandoned on an error path, and half a buffer more would not make it
// whole.
TextFile::~TextFile() = default;

ErrorCode TextFile::OpenForReading(const std::string& path)
{
    file_ = platform::File();
    path_ = path;
    ClearState();
    AllocateBuffer();
    platform::File opened;
    const ErrorCode error = platform::File::OpenRead(path, opened);
    if (error == kErrorSuccess)
        file_ = std::move(opened);
    return error;
}

void TextFile::Reset(const std::string& path)
{
    Check(OpenForReading(path));
}

bool TextFile::ResetIfExists(const std::string& path)
{
    const ErrorCode error = OpenForReading(path);
    if (error == kErrorSuccess)
        return true;
    if (MeansNotThere(error, path))
        return false;
    RaiseInOutError(error, path);
}

void TextFile::Rewrite(const std::string& path)
{
    file_ = platform::File();
    path_ = path;
    ClearState();
    AllocateBuffer();
    platform::File opened;
    Check(platform::File::OpenWrite(path, opened));
    file_ = std::move(opened);
    writing_ = true;
}

bool TextFile::IsOpen() const noexcept
{
    return file_.IsOpen();
}

bool TextFile::Eof()
{
    RequireReading();
    if (begin_ == end_ && !FillBuffer())
        return true;
    return buffer_[begin_] == kCtrlZ;
}

std::string TextFile::ReadLine()
{
    std::string line;
    ReadLine(line);
    return line;
}

void TextFile::ReadLine(std::string& line)
{
    RequireReading();
    line.clear();
    for (;;) {
        if (begin_ == end_ && !FillBuffer())
            return;
        const char* data = buffer_.get();
        const std::size_t i = FindLineByte(data, begin_, end_);
        line.append(data + begin_, i - begin_);
        if (i == end_) {
            begin_ = end_;
            continue;
        }
        if (data[i] == kCtrlZ) {
            // Left unread: the file ends here, for Eof and for every later read.
            begin_ = i;
            return;
        }
        begin_ = i + 1;
        if (data[i] == '\n')
            return;
        // A CR is never part of a line: before a LF the LF ends the line, and
        // on its own it is dropped.
    }
}

void TextFile::WriteLine(const std::string& line)
{
    RequireWriting();
    Put(line.data(), line.size());
    Put("\r\n", 2);
}

void TextFile::Flush()
{
    RequireWriting();
    FlushBuffer();
    Check(file_.Flush());
}

void TextFile::Close()
{
    if (!file_.IsOpen())
        throw EInOutError(kErrorFileNotOpen);
    // The handle is released whatever happens; the first failure is reported.
    ErrorCode result = kErrorSuccess;
    if (writing_ && end_ > 0)
        result = file_.Write(buffer_.get(), end_);
    platform::File closing = std::move(file_);
    ClearState();
    const ErrorCode closed = closing.Close();
    Check(result != kErrorSuccess ? result : closed);
}

void TextFile::CopyLinesTo(TextFile& target)
{
    RequireReading();
    if (!target.comparing_)
        target.RequireWriting();
    // Whether bytes of the current line were read: then the end of the data
    // or a byte 26 still ends it with a line break.
    bool inLine = false;
    for (;;) {
        if (begin_ == end_ && !FillBuffer()) {
            if (inLine)
                target.Put("\r\n", 2);
            return;
        }
        const char* data = buffer_.get();
        // Bytes from `run` on are copied unchanged, CR LF pairs included.
        std::size_t run = begin_;
        for (;;) {
            const std::size_t j = FindCopyAction(data, run, end_);
            // A LF in the bytes passed over ended a CR LF pair; a lone one
            // would have stopped the scan.
            if (j > run)
                inLine = data[j - 1] != '\n';
            if (j == end_) {
                target.Put(data + run, end_ - run);
                begin_ = end_;
                break;
            }
            target.Put(data + run, j - run);
            if (data[j] == kCtrlZ) {
                if (inLine)
                    target.Put("\r\n", 2);
                begin_ = j;
                return;
            }
            if (data[j] == '\n') {
                target.Put("\r\n", 2);
                inLine = false;
            } else {
                // A lone CR is dropped; one that ends the buffer is dropped
                // too, and a LF after it ends the line on its own.
                inLine = true;
            }
            run = j + 1;
        }
    }
}

void TextFile::RequireReading() const
{
    if (!file_.IsOpen())
        throw EInOutError(kErrorFileNotOpen);
    if (writing_)
        throw EInOutError(kErrorNotOpenForInput);
}

void TextFile::RequireWriting() const
{
    if (!file_.IsOpen())
        throw EInOutError(kErrorFileNotOpen);
    if (!writing_)
        throw EInOutError(kErrorNotOpenForOutput);
}

void TextFile::AllocateBuffer()
{
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
}

bool TextFile::FillBuffer()
{
    begin_ = 0;
    end_ = 0;
    if (atEnd_)
        return false;
    std::size_t done = 0;
    Check(file_.Read(buffer_.get(), kBufferSize, done));
    if (done == 0) {
        atEnd_ = true;
        return false;
    }
    end_ = done;
    return true;
}

void TextFile::Put(const char* bytes, std::size_t size)
{
    if (comparing_) {
        Compare(bytes, size);
        return;
    }
    // A block at least half the buffer's size goes out as it stands, once
    // what is held before it is out: copying it into the buffer first would
    // only cost time.
    if (size >= kBufferSize / 2 || size > kBufferSize - end_) {
        FlushBuffer();
        if (size >= kBufferSize / 2) {
            Check(file_.Write(bytes, size));
            return;
        }
    }
    std::memcpy(buffer_.get() + end_, bytes, size);
    end_ += size;
}

void TextFile::FlushBuffer()
{
    if (end_ == 0)
        return;
    const std::size_t held = std::exchange(end_, 0);
    Check(file_.Write(buffer_.get(), held));
}

void TextFile::StartComparing()
{
    RequireReading();
    comparing_ = true;
    differs_ = false;
}

void TextFile::Compare(const char* bytes, std::size_t size)
{
    while (size > 0 && !differs_) {
        if (begin_ == end_ && !FillBuffer()) {
            differs_ = true; // the file is shorter
            return;
        }
        const std::size_t n = std::min(size, end_ - begin_);
        if (std::memcmp(buffer_.get() + begin_, bytes, n) != 0)
            differs_ = true;
        begin_ += n;
        bytes += n;
        size -= n;
    }
}

bool TextFile::ComparedWhole()
{
    return !differs_ && begin_ == end_ && !FillBuffer();
}

void TextFile::ClearState() noexcept
{
    writing_ = false;
    atEnd_ = false;
    comparing_ = false;
    differs_ = false;
    begin_ = 0;
    end_ = 0;
}

bool CopyText(const std::string& source, const std::string& target, bool toDisk)
{
    // Whether the source is there is decided by opening it, not by a test
    // beforehand: a test that fails for another reason (no access, a sharing
    // conflict) must raise, never pass for "missing" and silently skip a
    // copy that later steps rely on, such as the backup of a sound list.
    TextFile from;
    if (!from.ResetIfExists(source))
        return false;
    TextFile to;
    to.Rewrite(target);
    from.CopyLinesTo(to);
    from.Close();
    if (toDisk)
        to.Flush();
    to.Close();
    return true;
}

bool CopyTextFile(const std::string& source, const std::string& target)
{
    return CopyText(source, target, false);
}

bool CopyTextFileToDisk(const std::string& source, const std::string& target)
{
    return CopyText(source, target, true);
}

bool SameAsTextCopy(const std::string& source, const std::string& copy)
{
    TextFile from;
    TextFile to;
    if (!from.ResetIfExists(source) || !to.ResetIfExists(copy))
        return false;
    to.StartComparing();
    from.CopyLinesTo(to);
    return to.ComparedWhole();
}

} // namespace ks
