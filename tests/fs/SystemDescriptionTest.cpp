// Windows' own words for an error code, against what FormatMessageW itself
// says in the test. The POSIX twin has none.

#include "fs/SystemDescription.h"

#include "support/SystemWords.h"

#include <gtest/gtest.h>

namespace ks::fs {
namespace {

// 1921: a listed file that is a link to itself; 362: a cloud file whose
// provider is not running; 1117: a failing disk. 0x20000001 has the bit of
// the codes that programs define for themselves: no system describes it.
constexpr ErrorCode kCantResolveFilename = 1921;
constexpr ErrorCode kCloudProviderNotRunning = 362;
constexpr ErrorCode kProgramDefined = 0x20000001;

TEST(SystemDescriptionTest, IsTheSystemsOwnTextWithoutItsLineBreak)
{
    for (const ErrorCode code :
         {kCantResolveFilename, kCloudProviderNotRunning, kErrorIoDevice, kProgramDefined}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SystemDescription(code), test::SystemWords(code));
    }
    EXPECT_EQ(SystemDescription(kProgramDefined), "");
#ifdef _WIN32
    // Windows and Wine both describe 1921 and 1117; Wine has no text for
    // 362, Windows has one.
    EXPECT_NE(SystemDescription(kCantResolveFilename), "");
    EXPECT_NE(SystemDescription(kErrorIoDevice), "");
    EXPECT_EQ(SystemDescription(kCloudProviderNotRunning).empty(), test::UnderWine());
    const std::string resolved = SystemDescription(kCantResolveFilename);
    EXPECT_NE(resolved.back(), '\n');
    EXPECT_NE(resolved.back(), ' ');
#else
    EXPECT_EQ(SystemDescription(kCantResolveFilename), "");
#endif
}

// The run-time codes the program made up mean something else to Windows
// (103 is "Too many semaphore requests"), and success is no error.
TEST(SystemDescriptionTest, NoneForCodesThatAreNotWindowsErrors)
{
    for (const ErrorCode code : {kErrorSuccess, kErrorDiskWriteFailed, kErrorFileNotOpen,
                                 kErrorNotOpenForInput, kErrorNotOpenForOutput}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SystemDescription(code), "");
#ifdef _WIN32
        // Which is not for want of a text.
        EXPECT_NE(test::SystemWords(code), "");
#endif
    }
}

} // namespace
} // namespace ks::fs
