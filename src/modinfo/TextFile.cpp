#include "modinfo/TextFile.h"

#include "modinfo/ByteCopy.h"
#include "modinfo/TextScan.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ks {
namespace {

// Large enough that a copy costs few system calls, small enough that memory
// stays flat whatever the size of the file.
constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

void TextFile::Check(fs::ErrorCode code) const
{
    if (code != fs::kErrorSuccess)
        fs::RaiseInOutError(code, path_);
}

TextFile::TextFile() = default;

TextFile::TextFile(TextFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)), writing_(other.writing_),
      atEnd_(other.atEnd_), comparing_(other.comparing_), differs_(other.differs_),
      encoding_(other.encoding_), decoded_(std::move(other.decoded_)),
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
        encoding_ = other.encoding_;
        decoded_ = std::move(other.decoded_);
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

fs::ErrorCode TextFile::OpenForReading(const std::string& path)
{
    file_ = fs::File();
    path_ = path;
    ClearState();
    AllocateBuffer();
    fs::File opened;
    const fs::ErrorCode error = fs::File::OpenRead(path, opened);
    if (error == fs::kErrorSuccess)
        file_ = std::move(opened);
    return error;
}

void TextFile::Reset(const std::string& path)
{
    Check(OpenForReading(path));
}

bool TextFile::ResetIfExists(const std::string& path)
{
    const fs::ErrorCode error = OpenForReading(path);
    if (error == fs::kErrorSuccess)
        return true;
    if (MeansNotThere(error, path))
        return false;
    fs::RaiseInOutError(error, path);
}

void TextFile::Decode()
{
    std::string bytes;
    for (;;) {
        if (!FillBuffer())
            break;
        bytes.append(buffer_.get(), end_);
    }
    begin_ = 0;
    end_ = 0;
    decoded_ = std::make_unique<DecodedText>(std::move(bytes));
}

void TextFile::ResetDecoded(const std::string& path)
{
    Reset(path);
    Decode();
}

bool TextFile::ResetDecodedIfExists(const std::string& path)
{
    if (!ResetIfExists(path))
        return false;
    Decode();
    return true;
}

void TextFile::Rewrite(const std::string& path, TextEncoding encoding)
{
    Rewrite(path);
    encoding_ = encoding;
    encodes_ = true;
    const std::string_view mark = ByteOrderMark(encoding);
    Put(mark.data(), mark.size());
}

TextEncoding TextFile::Encoding() const noexcept
{
    if (decoded_)
        return decoded_->Encoding();
    return writing_ ? encoding_ : TextEncoding::Ansi;
}

void TextFile::Rewrite(const std::string& path)
{
    file_ = fs::File();
    path_ = path;
    ClearState();
    AllocateBuffer();
    fs::File opened;
    Check(fs::File::OpenWrite(path, opened));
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
    if (decoded_)
        return decoded_->AtEnd();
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
    if (decoded_) {
        decoded_->ReadLine(line);
        return;
    }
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

void TextFile::CopyLineTo(TextFile& target)
{
    RequireReading();
    target.RequireWriting();
    if (!decoded_ || target.encoding_ != decoded_->Encoding()) {
        target.WriteLine(ReadLine());
        return;
    }
    std::string line;
    decoded_->ReadRawLine(line);
    target.Put(line.data(), line.size());
    const std::string lineBreak = Encoded("\r\n", target.encoding_);
    target.Put(lineBreak.data(), lineBreak.size());
}

void TextFile::WriteLine(const std::string& line)
{
    RequireWriting();
    if (encodes_) {
        const std::string encoded = Encoded(line + "\r\n", encoding_);
        Put(encoded.data(), encoded.size());
        return;
    }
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
        throw fs::EInOutError(fs::kErrorFileNotOpen);
    // The handle is released whatever happens; the first failure is reported.
    fs::ErrorCode result = fs::kErrorSuccess;
    if (writing_ && end_ > 0)
        result = file_.Write(buffer_.get(), end_);
    fs::File closing = std::move(file_);
    ClearState();
    const fs::ErrorCode closed = closing.Close();
    Check(result != fs::kErrorSuccess ? result : closed);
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
        throw fs::EInOutError(fs::kErrorFileNotOpen);
    if (writing_)
        throw fs::EInOutError(fs::kErrorNotOpenForInput);
}

void TextFile::RequireWriting() const
{
    if (!file_.IsOpen())
        throw fs::EInOutError(fs::kErrorFileNotOpen);
    if (!writing_)
        throw fs::EInOutError(fs::kErrorNotOpenForOutput);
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
    encoding_ = TextEncoding::Ansi;
    encodes_ = false;
    decoded_.reset();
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

Comparison CompareTextCopy(const std::string& source, const std::string& copy)
{
    TextFile from;
    TextFile to;
    if (!from.ResetIfExists(source) || !to.ResetIfExists(copy))
        return Comparison::NotThere;
    if (!AreTwoFiles(source, copy))
        return Comparison::OneFile;
    to.StartComparing();
    from.CopyLinesTo(to);
    return to.ComparedWhole() ? Comparison::Same : Comparison::Different;
}

} // namespace ks
