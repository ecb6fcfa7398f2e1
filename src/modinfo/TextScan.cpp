#include "modinfo/TextScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace ks {
namespace {

bool IsLineByte(char c)
{
    return c == '\n' || c == '\r' || c == kCtrlZ;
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

} // namespace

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

} // namespace ks
