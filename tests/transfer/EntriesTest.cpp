/*
 * Checks which entries IsSafeEntry refuses and which it accepts, each tried as plain text with no
 * file on disk.
 */
#include "transfer/Entries.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::test {
namespace {

// The refused entries climb out, start at a root or drive, name a stream or a device, or reach an
// information file at the top level. The last check passes the length 12 (ten letters, the NUL and
// "x"), since a plain literal would end at the NUL.
TEST(EntriesTest, UnsafeEntriesAreRecognised)
{
    // Windows drops trailing dots and blanks: ".. " and "..." climb too, and
    // "KSinfo.dat." is the mod information file.
    for (const char* entry : {"..",
                              "..\\x",
                              "../x",
                              "a\\..\\..\\x",
                              "a/../x",
                              "a\\..",
                              ".. \\x",
                              "a\\...\\b",
                              "\\x",
                              "/x",
                              "\\\\server\\share\\x",
                              "C:x",
                              "C:\\x",
                              "c:/x",
                              "x:stream",
                              "a\\b:c",
                              "KSinfo.dat",
                              "ksinfo.DAT",
                              ".\\KSinfo.dat",
                              "KSinfo.dat. ",
                              "KSinfo.dat\\",
                              ".\\\\KSinfo.dat",
                              "KSInfo2.dat",
                              "con",
                              "COM1.wav",
                              "sub\\lpt9",
                              "Aux .txt"})
        EXPECT_FALSE(IsSafeEntry(entry)) << entry;
    // Near misses that must pass: dots that are only part of a name, an information file's name
    // inside a subfolder or with more text after it, and "com10", whose number has two digits
    // where the device names have one.
    for (const char* entry : {"", "x", "a\\b.txt", "a/b", "..x", "x..", ".\\x", "a..\\b", "<sfx> ",
                              "sub\\KSinfo.dat", "KSinfo.dat.bak", "com10", "console.txt"})
        EXPECT_TRUE(IsSafeEntry(entry)) << entry;
    // A NUL byte would cut the path short at the system call.
    EXPECT_FALSE(IsSafeEntry(std::string("KSinfo.dat\0x", 12)));
}

} // namespace
} // namespace ks::test
