#pragma once

// Finding the bytes of a text file that matter to its reader and to its copy:
// the line breaks and the end-of-file byte. Text is mostly bytes above 26,
// so both scan a word (8 bytes) at a time and look byte by byte only at a
// word that holds one.

#include <cstddef>

namespace ks {

// Byte 26 (Ctrl+Z) where a line begins ends a text file.
inline constexpr char kCtrlZ = 26;

// The index of the first LF, CR or byte 26 in [from, to) of `data`, or `to`.
std::size_t FindLineByte(const char* data, std::size_t from, std::size_t to);

// The index of the first byte in [from, to) that a copy must act on, or `to`:
// a LF alone, a CR not followed by LF in the data, or a byte 26. CR LF pairs,
// the common line break, pass without a stop, which keeps a copy of ordinary
// text close to the speed of the disk.
std::size_t FindCopyAction(const char* data, std::size_t from, std::size_t to);

} // namespace ks
