#pragma once

// Line-oriented text files, by the rules every file of the program follows:
// - a line ends at LF or CR LF; a CR not followed by LF is dropped; lines
//   have no length limit;
// - every line written, the last included, ends in CR LF;
// - the end-of-file test is true when no byte is left or the next byte is
//   26 (Ctrl-Z); a byte 26 also ends the line being read, and the file;
// - reading at the end gives an empty line and is no error;
// - opening for writing creates the file or empties it.
// Every failure raises EInOutError at once, naming the file. Bytes pass
// through unchanged: no code-page conversion. Only a file opened with
// ResetDecoded, and one written with Rewrite in an encoding, is converted
// between its encoding and the program's UTF-8 (modinfo/TextEncoding.h):
// KSinfo.dat, which players edit.

#include "fs/Errors.h"
#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextEncoding.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ks {

class TextFile {
public:
    TextFile();
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // Closes an open file without reporting: releases it on an error path.
    ~TextFile();

    // Opens an existing file for reading.
    void Reset(const std::string& path);
    // The same, but answers false, raising nothing, when there is no such
    // file (a folder of that name counts as none).
    bool ResetIfExists(const std::string& path);
    // Opens an existing file for reading as the text it is, in whichever
    // encoding an editor saved it (TextEncoding.h): its lines are read in
    // UTF-8, a character of no form as fs::kNoForm. The file is read whole
    // here, and held open until Close.
    void ResetDecoded(const std::string& path);
    // The same, but answers false, raising nothing, when there is no such
    // file.
    bool ResetDecodedIfExists(const std::string& path);
    // Creates the file, or empties it, for writing.
    void Rewrite(const std::string& path);
    // The same, for lines written in `encoding`: the file starts with its
    // byte-order mark, and each line given in UTF-8, its line break
    // included, is turned into that encoding (a character the ANSI code page
    // lacks as fs::kNoForm: see CanEncode).
    void Rewrite(const std::string& path, TextEncoding encoding);

    bool IsOpen() const noexcept;
    // The encoding of the file being read (ANSI unless it was opened with
    // ResetDecoded) or written.
    TextEncoding Encoding() const noexcept;

    // Reading.
    bool Eof();
    std::string ReadLine();
    void ReadLine(std::string& line);

    // Copies the next line (an empty one at the end) to `target` as this
    // file holds it: a line of a file opened with ResetDecoded, written to
    // one rewritten in the same encoding, keeps every byte; to one in another
    // encoding, every character.
    void CopyLineTo(TextFile& target);

    // Writing.
    void WriteLine(const std::string& line);
    // Forces what was written onto the disk.
    void Flush();

    // Writes out what is buffered and closes; raises on failure.
    void Close();

private:
    [[nodiscard]] fs::ErrorCode OpenForReading(const std::string& path);
    // Reads the open file whole, to be read as the text it is.
    void Decode();
    friend bool CopyText(const std::string& source, const std::string& target, bool toDisk);
    friend Comparison CompareTextCopy(const std::string& source, const std::string& copy);

    // Copies every line left to `target`, with the same outcome as
    // `while (!Eof()) target.WriteLine(ReadLine());`, but a block at a time:
    // no line is assembled, and runs of CR LF lines pass through whole.
    void CopyLinesTo(TextFile& target);

    // Raises EInOutError for a failed operation, naming this file.
    void Check(fs::ErrorCode code) const;
    void RequireReading() const;
    void RequireWriting() const;
    // A file open for reading whose bytes the lines put to it are compared
    // with instead of written (CompareTextCopy).
    void StartComparing();
    void Compare(const char* bytes, std::size_t size);
    bool ComparedWhole();
    void AllocateBuffer();
    // Refills the read buffer; false when the data is exhausted.
    bool FillBuffer();
    void Put(const char* bytes, std::size_t size);
    void FlushBuffer();
    void ClearState() noexcept;

    fs::File file_;
    std::string path_; // as last opened: the file an error concerns
    bool writing_ = false;
    bool atEnd_ = false; // reading: the file gave no more bytes
    bool comparing_ = false;
    bool differs_ = false;                       // comparing: a byte put did not match
    TextEncoding encoding_ = TextEncoding::Ansi; // writing: the lines' encoding
    bool encodes_ = false;                       // writing: lines are UTF-8, turned into encoding_
    std::unique_ptr<DecodedText> decoded_;       // reading with ResetDecoded
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // reading: next unread byte; writing: unused
    std::size_t end_ = 0;   // reading: end of valid data; writing: bytes held
};

// Copies a text file line by line, source first and target second. Does
// nothing when the source is not an existing file. Streams: only the line
// being copied is held in memory. Returns whether there was a source to copy.
bool CopyTextFile(const std::string& source, const std::string& target);

// The same, and the target is on the disk when it returns: for a copy that is
// then moved into place, so that a power cut cannot leave it empty there.
bool CopyTextFileToDisk(const std::string& source, const std::string& target);

// Whether `copy` holds exactly the bytes that CopyTextFile(source, copy) would
// write (Same), opening the source first; a file that is not there, or the
// two being one file (AreTwoFiles), answers as CompareBytes does. Streams
// like the copy.
Comparison CompareTextCopy(const std::string& source, const std::string& copy);

} // namespace ks
