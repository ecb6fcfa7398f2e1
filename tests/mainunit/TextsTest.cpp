// The texts a command ends with are what players and their scripts have
// always seen: each spelled out here once, letter for letter.

#include "CommandTexts.h"
#include "modinfo/ModInfo.h"
#include "transfer/ReportEntries.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::test {
namespace {

TEST(MainUnitTextsTest, EachTextIsSpelledAsPlayersKnowIt)
{
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {kActivatedText, "Mod activated succesfully!"},
        {kDeactivatedText, "Mod deactivated!"},
        {kAlreadyActiveText, "Mod is already active!"},
        {kNotActiveText, "Mod is not active!"},
        {kErrorsHeader, "The following errors occured: \n\r"},
        {CouldNotMoveLine("Trike.bin"), "Could not move: \"Trike.bin\". File not found!\n\r"},
        {kActive, "Active"},
        {kUnactive, "Unactive"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
} // namespace ks::test
