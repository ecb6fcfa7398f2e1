// What the boxes show the player: reports of any length, errors that say
// which file and what to do, and texts shown in full whatever bytes they hold.

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "mainunit/ModFixture.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

using fs::FaultOp;
using ui::headless::ShownDialog;

class BoxesTest : public ModFixture {
protected:
    // KSinfo.dat listing `missing` more buildings that the mod folder lacks.
    void LayOutWithMissingEntries(int missing)
    {
        LayOut();
        std::string info = *ReadBytes("KSinfo.dat");
        std::string entries;
        for (int i = 0; i < missing; ++i)
            entries += "Missing" + std::to_string(i) + ".xbf\r\n";
        const std::string header = "Kestrane test mod\r\n";
        info.insert(info.find(header) + header.size(), entries);
        WriteBytes("KSinfo.dat", info);
    }
};

// Each failed move is one line of the report: past a screenful it needs a
// box that scrolls, with nothing left out.
TEST_F(BoxesTest, ALongReportOpensInTheReportBoxWhole)
{
    struct Case {
        int missing;
        ShownDialog::Kind kind;
    };
    // The report's first line and each entry are a line of their own.
    const Case cases[] = {{19, ShownDialog::Kind::Message},
                          {20, ShownDialog::Kind::Report},
                          {600, ShownDialog::Kind::Report}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        LayOutWithMissingEntries(c.missing);
        TMainForm& form = StartProgram();
        dialogs_.Clear();
        form.InstallButton.Click();

        std::string report = kErrorsHeader;
        for (int i = 0; i < c.missing; ++i)
            report += CouldNotMoveLine("Missing" + std::to_string(i) + ".xbf");
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        EXPECT_EQ(dialogs_.Shown()[0].kind, c.kind);
        EXPECT_TRUE(dialogs_.Shown()[0].text == report) << "the report differs";
        EXPECT_EQ(form.StatusLabel.Caption(), "Active");
        form.UninstallButton.Click();
    }
}

// A KSinfo.dat saved as UTF-16 without a byte-order mark is read by the
// byte, so a NUL byte follows every character of the game folder: the
// question asked again shows each as "?", and the whole line.
TEST_F(BoxesTest, ARefusalShowsTheNulBytesOfAnInfoFileSavedAsUtf16WithoutAMark)
{
    std::string utf16;
    for (const char c : std::string("Unactive\r\nC:\\G\\\r\n"))
        utf16 += std::string{c, '\0'};
    WriteBytes("KSinfo.dat", utf16);
    // The recorded folder is not the game: the question says which it is.
    dialogs_.CancelInput();
    StartProgram();

    ASSERT_FALSE(dialogs_.Shown().empty());
    EXPECT_NE(dialogs_.Shown()[0].text.find("\"?C?:?\\?G?\\??\\\", does not hold the game"),
              std::string::npos)
        << dialogs_.Shown()[0].text;
}

// The first start cannot record the answer: the box says which file, what
// to do about it, that the answer was lost, and how to go on.
TEST_F(BoxesTest, AFailedFirstStartSaysWhatWasLostAndWhatToDo)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    ASSERT_EQ(fs::SetReadOnly("KSinfo.dat", true), fs::kErrorSuccess);
    dialogs_.AnswerInput(gamePath_);
    StartProgram();

    ASSERT_EQ(dialogs_.Shown().back().icon, ui::BoxIcon::Error);
    EXPECT_EQ(dialogs_.Shown().back().text,
              "File access denied.\n\rFile: \"" + folder_.Path() +
                  "KSinfo.dat\"\n\rThe file is read-only, or Windows does not let you change it: "
                  "clear \"Read-only\" in its Properties, or start this program with \"Run as "
                  "administrator\".\n\rThe game folder you gave was not recorded: it is asked "
                  "for again at the next start.\n\rClose this window, put that right and start "
                  "KSActivator.exe again: until then Activate and Deactivate cannot find the "
                  "game.");
}

// Whatever single operation fails, at start-up or in a command, the error
// box names the file it concerns.
TEST_F(BoxesTest, EveryErrorBoxNamesItsFile)
{
    enum class Step { Start, Activate, Deactivate };
    int errorBoxes = 0;
    for (const Step step : {Step::Start, Step::Activate, Step::Deactivate}) {
        for (int op = 0; op < static_cast<int>(FaultOp::Count); ++op) {
            const auto faultOp = static_cast<FaultOp>(op);
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(fs::FaultOpName(faultOp)) + " #" + std::to_string(n) +
                             " failing in step " + std::to_string(static_cast<int>(step)));
                TestFolder run;
                gamePath_ = run.Path() + "game\\";
                const std::string empty = "[Empty]";
                LayOut("Unactive", step == Step::Start ? &empty : nullptr);
                dialogs_.Clear();
                if (step == Step::Start) {
                    // A failing look at the answer has it asked again.
                    dialogs_.AnswerInput(gamePath_);
                    dialogs_.CancelInput();
                } else
                    StartProgram();
                if (step == Step::Deactivate)
                    form_->InstallButton.Click();

                fs::ArmFault(faultOp, n, fs::kErrorSharingViolation);
                if (step == Step::Start)
                    StartProgram();
                else if (step == Step::Activate)
                    form_->InstallButton.Click();
                else
                    form_->UninstallButton.Click();
                const bool fired = fs::FaultFired();
                fs::DisarmFaults();

                for (const ShownDialog& box : dialogs_.Shown()) {
                    if (box.icon != ui::BoxIcon::Error)
                        continue;
                    ++errorBoxes;
                    EXPECT_NE(box.text.find("\n\rFile: \"" + run.Path()), std::string::npos)
                        << box.text;
                }
                if (!fired || HasFailure())
                    break;
            }
        }
    }
    EXPECT_GT(errorBoxes, 10);
}

} // namespace
} // namespace ks::test
