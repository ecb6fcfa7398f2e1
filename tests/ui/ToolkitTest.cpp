#include "ui/Toolkit.h"

#include "fs/Errors.h"
#include "fs/FileSystem.h"
#include "support/SystemWords.h"
#include "support/TestFolder.h"
#include "ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace ks::ui {
namespace {

using ui::headless::ShownDialog;

const std::string kInUseStep =
    "The file is in use by another program: close the game, or the editor that holds it.";
const std::string kReadOnlyStep =
    "The file is read-only, or Windows does not let you change it: clear \"Read-only\" in its "
    "Properties, or start this program with \"Run as administrator\".";
const std::string kTooLongStep = "Its path is too long for Windows: move the game or the mod to a "
                                 "folder with a shorter path.";
const std::string kDiskFullStep =
    "The disk is full: make room on it, for example by emptying the Recycle Bin.";

TEST(ErrorBoxTextTest, AddsAFullStopOnlyAfterACharacterAboveTheFullStop)
{
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"", ""},
        {"Done.", "Done."},  // "." itself (46): no second one
        {"a-", "a-"},        // 45
        {"a,", "a,"},        // 44
        {"a ", "a "},        // 32
        {"a\n", "a\n"},      // 10
        {"path/", "path/."}, // 47
        {"!", "!"},          // 33
        {"\xE9", "\xE9."},   // 233: bytes count unsigned
        {std::string("a\0", 2), std::string("a\0", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ErrorBoxText(c.message), c.shown) << "message: " << c.message;
}

// The box names the file with its full path, says what to do about the
// usual causes, and keeps the error's notes last.
TEST(ErrorBoxTextTest, NamesTheFileAndTheNextStep)
{
    const test::TestFolder folder;
    struct Case {
        fs::ErrorCode code;
        std::string file;
        std::string note;
        std::string shown;
    };
    const std::string game = "C:\\Games\\Emperor\\data\\sfx\\GeneralSFX.txt";
    // Past what the system resolves (Wine would resolve the first 64
    // characters of the first, and not the second).
    const std::string longName = "KSinfo.dat" + std::string(65590, 'n');
    const std::string longerName(100000, 'n');
    const Case cases[] = {
        {fs::kErrorSharingViolation, game, "",
         "I/O error 32.\n\rFile: \"" + game + "\"\n\r" + kInUseStep},
        {fs::kErrorLockViolation, game, "",
         "I/O error 33.\n\rFile: \"" + game + "\"\n\r" + kInUseStep},
        // A name relative to the working folder is shown with that folder.
        {fs::kErrorAccessDenied, "KSinfo.dat", "Nothing was changed.",
         "File access denied.\n\rFile: \"" + folder.Path() + "KSinfo.dat\"\n\r" + kReadOnlyStep +
             "\n\rNothing was changed."},
        {fs::kErrorFilenameTooLong, longName, "",
         "I/O error 206.\n\rFile: \"" + folder.Path() + longName + "\"\n\r" + kTooLongStep},
        {fs::kErrorFilenameTooLong, longerName, "",
         "I/O error 206.\n\rFile: \"" + folder.Path() + longerName + "\"\n\r" + kTooLongStep},
        {fs::kErrorFilenameTooLong, game, "",
         "I/O error 206.\n\rFile: \"" + game + "\"\n\r" + kTooLongStep},
        {fs::kErrorDiskFull, game, "",
         "I/O error 112.\n\rFile: \"" + game + "\"\n\r" + kDiskFullStep},
        {fs::kErrorHandleDiskFull, game, "",
         "I/O error 39.\n\rFile: \"" + game + "\"\n\r" + kDiskFullStep},
        {fs::kErrorDiskWriteFailed, game, "",
         "Disk full.\n\rFile: \"" + game + "\"\n\r" + kDiskFullStep},
        // No advice for a cause that tells its own story.
        {fs::kErrorFileNotFound, game, "", "File not found.\n\rFile: \"" + game + "\""},
        {fs::kErrorFileNotFound, "", "", "File not found."},
        {fs::kErrorAccessDenied, "", "a note",
         "File access denied.\n\r" + kReadOnlyStep + "\n\ra note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 100));
        fs::EInOutError error(c.code);
        error.SetFileName(c.file);
        if (!c.note.empty())
            error.AddNote(c.note);
        EXPECT_EQ(ui::ErrorBoxText(error), c.shown);
    }
    // An error of its own message keeps it as the first line.
    EXPECT_EQ(ui::ErrorBoxText(fs::EInOutError(fs::kErrorSuccess, "Unable to create directory")),
              "Unable to create directory.");
}

// A code without a text of ours gets Windows' own words on the next-step
// line, as FormatMessageW gives them; where the system has none (the POSIX
// twin, Wine for 362), the box is as before. Codes we describe, and the
// run-time codes the program made up, keep exactly their texts.
TEST(ErrorBoxTextTest, GivesWindowsOwnWordsForACodeWithoutOurs)
{
    const std::string game = "C:\\Games\\Emperor\\data\\model\\Trike.bin";
    const std::string file = "\n\rFile: \"" + game + "\"";
    struct Case {
        fs::ErrorCode code;
        std::string shown;
    };
    const Case cases[] = {
        {1921, test::WithWords("I/O error 1921." + file, "\n\r", test::SystemWords(1921))},
        {362, test::WithWords("I/O error 362." + file, "\n\r", test::SystemWords(362))},
        {fs::kErrorIoDevice,
         test::WithWords("I/O error 1117." + file, "\n\r", test::SystemWords(1117))},
        {fs::kErrorFileNotOpen, "I/O error 103." + file},
        {fs::kErrorNotOpenForInput, "I/O error 104." + file},
        {fs::kErrorNotOpenForOutput, "I/O error 105." + file},
        {fs::kErrorFileNotFound, "File not found." + file},
        {fs::kErrorPathNotFound, "Invalid filename." + file},
        {fs::kErrorTooManyOpenFiles, "Too many open files." + file},
        {fs::kErrorCannotMake, "Unable to create directory." + file},
        {fs::kErrorDiskWriteFailed, "Disk full." + file + "\n\r" + kDiskFullStep},
        {fs::kErrorSharingViolation, "I/O error 32." + file + "\n\r" + kInUseStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fs::EInOutError error(c.code);
        error.SetFileName(game);
        error.AddNote("Nothing was changed.");
        EXPECT_EQ(ui::ErrorBoxText(error), c.shown + "\n\rNothing was changed.");
    }
    // An error with a message of its own has said what went wrong; a step of
    // ours still stands below it.
    fs::EInOutError damaged(fs::kErrorFileCorrupt, "The record is damaged");
    damaged.SetFileName(game);
    EXPECT_EQ(ui::ErrorBoxText(damaged), "The record is damaged." + file);
    fs::EInOutError held(fs::kErrorSharingViolation, "The record is held");
    EXPECT_EQ(ui::ErrorBoxText(held), "The record is held.\n\r" + kInUseStep);
#ifdef _WIN32
    EXPECT_NE(test::SystemWords(1921), "") << "a code with a description is compared";
    EXPECT_NE(test::SystemWords(fs::kErrorFileCorrupt), "") << "the damaged record is a test";
#else
    EXPECT_EQ(ui::NextStep(1921), "");
#endif
}

TEST(NormalizeLineBreaksTest, EveryBreakBecomesOneCrLf)
{
    struct Case {
        std::string text;
        std::string normalized;
    };
    const Case cases[] = {
        {"a\n\rb", "a\r\nb"}, // the program's own break: one line break
        {"a\r\nb", "a\r\nb"},         {"a\nb", "a\r\nb"},     {"a\rb", "a\r\nb"},
        {"a\n\r\n\rb", "a\r\n\r\nb"}, // two breaks, an empty line between
        {"a\r\n\rb", "a\r\n\r\nb"},   {"a\n\n", "a\r\n\r\n"}, {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeLineBreaks(c.text), c.normalized);
}

// A button's caption drawn while the access keys' underlines are hidden: as
// DrawText shows it with the underline, less the underline.
TEST(WithoutAccessKeyTest, DropsTheMarkAndKeepsADoubledAmpersand)
{
    struct Case {
        std::string caption;
        std::string shown;
    };
    const Case cases[] = {
        {"&Activate", "Activate"},
        {"&Deactivate", "Deactivate"},
        {"Save &as", "Save as"},
        {"Fish && chips", "Fish & chips"},
        {"&&&Both", "&Both"}, // a literal "&", then the access key B
        {"&&&&", "&&"},
        {"No key", "No key"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutAccessKey(c.caption), c.shown) << c.caption;
}

TEST(ShownLineCountTest, EachBreakStartsALineButAFinalOne)
{
    struct Case {
        std::string text;
        int lines;
    };
    const Case cases[] = {
        {"", 1},      {"one", 1},       {"a\n\rb", 2},         {"a\r\nb", 2}, {"a\nb\rc", 3},
        {"a\n\r", 1}, {"a\n\r\n\r", 2}, {"a\n\r\n\rb\n\r", 3}, {"\n\r", 1},   {"\n\r\n\r", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ShownLineCount(c.text), c.lines) << c.text;
}

// A small form of its own: the toolkit's rules, not the program's window.
class TestForm : public TForm {
public:
    static TFormLayout Layout()
    {
        TFormLayout layout;
        layout.caption = "Test";
        layout.left = 100;
        layout.top = 50;
        layout.clientWidth = 200;
        layout.clientHeight = 100;
        layout.font = {"MS Sans Serif", -11, false, clBlack};
        return layout;
    }

    TestForm()
        : TForm(Layout()), Label(AddControl<TLabel>("Label", 10, 20, 150, 13, "A label")),
          Button(AddControl<TSpeedButton>("Button", 20, 60, 80, 30, "Button"))
    {
    }

    TLabel& Label;
    TSpeedButton& Button;
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() { Application.SetTitle("Title"); }

    headless::Session ui_;
    headless::ScriptedDialogs& dialogs_ = ui_.dialogs;
    headless::HeadlessBackend& backend_ = ui_.backend;
};

// The headless metric: 6 pixels a character and 13 a line in this font.
TEST_F(ToolkitTest, LabelsSizeThemselvesToTheirCaption)
{
    TestForm form;
    // The stored 150 x 13 gives way to the caption's own size at once.
    EXPECT_EQ(form.Label.Left(), 10);
    EXPECT_EQ(form.Label.Top(), 20);
    EXPECT_EQ(form.Label.Width(), 7 * 6);
    EXPECT_EQ(form.Label.Height(), 13);

    form.Label.SetCaption("Short\n\rA longer line");
    EXPECT_EQ(form.Label.Caption(), "Short\n\rA longer line");
    EXPECT_EQ(form.Label.Width(), 13 * 6); // the longer, second line
    EXPECT_EQ(form.Label.Height(), 2 * 13);
    EXPECT_EQ(form.Label.Left(), 10);
    EXPECT_EQ(form.Label.Top(), 20);

    // An empty caption keeps the height of one line.
    form.Label.SetCaption("");
    EXPECT_EQ(form.Label.Height(), 13);

    // Buttons keep their stored size whatever the caption.
    form.Button.SetCaption("A much longer caption than before");
    EXPECT_EQ(form.Button.Width(), 80);
    EXPECT_EQ(form.Button.Height(), 30);
}

TEST_F(ToolkitTest, AnErrorLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    TestForm form;
    int clicks = 0;
    form.Button.OnClick = [&] {
        ++clicks;
        throw fs::EInOutError(fs::kErrorFileNotFound);
    };
    form.Button.Click();
    form.Button.Click();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(dialogs_.Shown().size(), 2u);
    EXPECT_EQ(dialogs_.Shown()[0].kind, ShownDialog::Kind::Message);
    EXPECT_EQ(dialogs_.Shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(dialogs_.Shown()[0].text, "File not found.");

    dialogs_.Clear();
    Application.HandleEvent([] { throw std::runtime_error("I/O error 32"); });
    Application.HandleEvent([] { throw std::runtime_error("Nothing to add."); });
    Application.HandleEvent([] {});
    EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{"I/O error 32.", "Nothing to add."}));

    // Notes stand below the message, which keeps its full stop, and below
    // what to do about the cause.
    dialogs_.Clear();
    Application.HandleEvent([] {
        fs::EInOutError error(fs::kErrorAccessDenied);
        error.AddNote("First note.");
        error.AddNote("Second note");
        throw error;
    });
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"File access denied.\n\r" + kReadOnlyStep +
                                       "\n\rFirst note.\n\rSecond note"});
}

TEST_F(ToolkitTest, ActivateRunsTheHandlerEachTimeAndCatchesItsErrors)
{
    TestForm form;
    int activations = 0;
    form.OnActivate = [&] {
        if (++activations == 1)
            throw fs::EInOutError(fs::kErrorAccessDenied);
    };
    form.Activate();
    form.Activate();
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"File access denied.\n\r" + kReadOnlyStep});
}

// While one event handler runs, the file system's work lets the window
// respond, and nowhere else; what comes in meanwhile (another click, the
// form's activation) is dropped, and a close waits for the handler's end,
// after the error box that ends it too.
TEST_F(ToolkitTest, OneEventHandlerAtATimeAndACloseWaitsForItsEnd)
{
    const test::TestFolder folder;
    TestForm form;
    int clicks = 0;
    int activations = 0;
    form.OnActivate = [&] { ++activations; };
    backend_.whileBusy = [&] {
        form.Button.Click();
        form.Activate();
        form.Close();
        EXPECT_TRUE(backend_.Closed().empty());
    };
    form.Button.OnClick = [&] {
        ++clicks;
        ASSERT_EQ(fs::CreateFolder("made"), fs::kErrorSuccess);
        throw fs::EInOutError(fs::kErrorFileNotFound);
    };

    ASSERT_EQ(fs::CreateFolder("outside"), fs::kErrorSuccess);
    EXPECT_EQ(backend_.ResponseCount(), 0);
    form.Button.Click();
    EXPECT_EQ(backend_.ResponseCount(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File not found."});
    ASSERT_EQ(backend_.Closed().size(), 1u);
    EXPECT_EQ(backend_.Closed()[0], &form);
    EXPECT_EQ(backend_.BoxesShownBeforeClose()[0], 1u);

    // Afterwards both run again, and a close is at once.
    form.Button.OnClick = [&] { ++clicks; };
    form.Activate();
    form.Button.Click();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(backend_.Closed().size(), 1u);
    form.Close();
    EXPECT_EQ(backend_.Closed().size(), 2u);
}

TEST_F(ToolkitTest, AtTheDesignDensityTheLayoutStandsAsStored)
{
    TestForm form;
    EXPECT_EQ(form.Font().height, -11);
    EXPECT_EQ(form.ClientWidth(), 200);
    EXPECT_EQ(form.ClientHeight(), 100);
    EXPECT_EQ(form.Button.Left(), 20);
    EXPECT_EQ(form.Button.Top(), 60);
    EXPECT_EQ(form.Button.Width(), 80);
    EXPECT_EQ(form.Button.Height(), 30);
    EXPECT_EQ(form.Left(), 100);
    EXPECT_EQ(form.Top(), 50);
}

TEST_F(ToolkitTest, AtOtherDensitiesTheLayoutFollowsTheFontsTextHeight)
{
    // The stored layout was made for a text height of 13 pixels; at another
    // density the font follows the density, and every stored size follows
    // the font's new text height, rounded half away from zero.
    struct Case {
        int pixelsPerInch;
        int fontHeight; // -11 at 96 pixels per inch
        int textHeight; // what the metric gives for it
        int clientWidth, clientHeight;
        int buttonLeft, buttonTop, buttonWidth, buttonHeight;
        int labelLeft;
    };
    const Case cases[] = {
        {120, -14, 16, 246, 123, 25, 74, 98, 37, 12},
        {144, -17, 19, 292, 146, 29, 88, 117, 44, 15},
        {192, -22, 24, 369, 185, 37, 111, 148, 55, 18},
        {72, -8, 10, 154, 77, 15, 46, 62, 23, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        backend_.SetPixelsPerInch(c.pixelsPerInch);
        TestForm form;
        EXPECT_EQ(form.Font().height, c.fontHeight);
        EXPECT_EQ(form.ClientWidth(), c.clientWidth);
        EXPECT_EQ(form.ClientHeight(), c.clientHeight);
        EXPECT_EQ(form.Button.Left(), c.buttonLeft);
        EXPECT_EQ(form.Button.Top(), c.buttonTop);
        EXPECT_EQ(form.Button.Width(), c.buttonWidth);
        EXPECT_EQ(form.Button.Height(), c.buttonHeight);
        EXPECT_EQ(form.Label.Left(), c.labelLeft);
        // Labels measure their text in the scaled font.
        EXPECT_EQ(form.Label.Height(), c.textHeight);
        // The stored position is screen pixels and is not scaled.
        EXPECT_EQ(form.Left(), 100);
    }
}

// A form moved to a screen of another density is laid out there exactly as
// a form made there: the same font, client size and controls, its labels
// measured in the new font (their captions as they stand now). Its client
// size there is known before the move.
TEST_F(ToolkitTest, ADensityChangeLaysTheFormOutAsAFormMadeThere)
{
    const int densities[] = {96, 120, 144, 192};
    const auto same = [](const TForm& seen, const TForm& made) {
        EXPECT_EQ(seen.PixelsPerInch(), made.PixelsPerInch());
        EXPECT_EQ(seen.Font().height, made.Font().height);
        EXPECT_EQ(seen.ClientWidth(), made.ClientWidth());
        EXPECT_EQ(seen.ClientHeight(), made.ClientHeight());
        EXPECT_EQ(seen.Width(), made.Width());
        EXPECT_EQ(seen.Height(), made.Height());
        ASSERT_EQ(seen.Controls().size(), made.Controls().size());
        for (std::size_t i = 0; i < seen.Controls().size(); ++i) {
            const TControl& a = *seen.Controls()[i];
            const TControl& b = *made.Controls()[i];
            SCOPED_TRACE(a.Name());
            EXPECT_EQ(a.Left(), b.Left());
            EXPECT_EQ(a.Top(), b.Top());
            EXPECT_EQ(a.Width(), b.Width());
            EXPECT_EQ(a.Height(), b.Height());
        }
    };
    for (const int from : densities)
        for (const int to : densities) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            backend_.SetPixelsPerInch(to);
            TestForm made;
            made.Label.SetCaption("Two\n\rlines");
            backend_.SetPixelsPerInch(from);
            TestForm moved;
            moved.Label.SetCaption("Two\n\rlines");
            const TSize expected = moved.ClientSizeAt(to);
            EXPECT_EQ(expected.cx, made.ClientWidth());
            EXPECT_EQ(expected.cy, made.ClientHeight());
            const int rescales = backend_.RescaleCount();
            moved.SetPixelsPerInch(to);
            EXPECT_EQ(backend_.RescaleCount(), rescales + 1);
            same(moved, made);
            // And back, as it started.
            backend_.SetPixelsPerInch(from);
            TestForm fresh;
            fresh.Label.SetCaption("Two\n\rlines");
            moved.SetPixelsPerInch(from);
            same(moved, fresh);
        }
}

TEST_F(ToolkitTest, FormsMoveOneEdgeAtATimeAndKeepTheirSize)
{
    TestForm form;
    const int width = form.Width();
    const int height = form.Height();
    form.SetTop(300);
    EXPECT_EQ(form.Top(), 300);
    EXPECT_EQ(form.Left(), 100);
    form.SetLeft(400);
    EXPECT_EQ(form.Left(), 400);
    EXPECT_EQ(form.Top(), 300);
    EXPECT_EQ(form.Width(), width);
    EXPECT_EQ(form.Height(), height);
}

TEST_F(ToolkitTest, TheFirstFormCreatedIsTheMainFormAndRunShowsIt)
{
    TestForm* first = nullptr;
    TestForm* second = nullptr;
    Application.CreateForm(first);
    Application.CreateForm(second);
    EXPECT_EQ(Application.MainForm(), first);
    Application.Run();
    EXPECT_EQ(backend_.RunCount(), 1);
    EXPECT_EQ(backend_.RanForm(), first);
    Application.Terminate();
    EXPECT_EQ(Application.MainForm(), nullptr);
}

// A report longer than a screenful, or than a glance takes in, goes into the
// scrollable report box; anything shorter stays the plain message box. An
// error box goes by the same rule, with the error icon in either box.
TEST_F(ToolkitTest, ReportsAndErrorsPastAScreenfulGoToTheReportBox)
{
    // Lines of `width` characters, in words of ten.
    const auto lines = [](int count, std::size_t width) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            for (std::size_t at = 0; at < width; ++at)
                text += at % 10 == 9 ? ' ' : 'x';
            text += "\n\r";
        }
        return text;
    };
    struct Case {
        const char* why;
        TSize screen;
        int pixelsPerInch;
        std::string text;
        ShownDialog::Kind kind;
    };
    const Case cases[] = {
        {"20 lines", {1024, 768}, 96, lines(20, 40), ShownDialog::Kind::Message},
        {"21 lines", {1024, 768}, 96, lines(21, 40), ShownDialog::Kind::Report},
        {"3 lines, too tall once wrapped",
         {1024, 768},
         96,
         lines(3, 4000),
         ShownDialog::Kind::Report},
        {"10 wide lines", {1024, 768}, 96, lines(10, 80), ShownDialog::Kind::Message},
        {"10 wide lines, small screen", {200, 150}, 96, lines(10, 80), ShownDialog::Kind::Report},
        {"15 wider lines", {1024, 768}, 96, lines(15, 100), ShownDialog::Kind::Message},
        {"15 wider lines, 192 pixels per inch",
         {1024, 768},
         192,
         lines(15, 100),
         ShownDialog::Kind::Report},
        // A box breaks lines between words only.
        {"a name as wide as half the screen",
         {1024, 768},
         96,
         "Could not move: \"" + std::string(80, 'x') + "\"",
         ShownDialog::Kind::Message},
        {"a name wider than half the screen",
         {1024, 768},
         96,
         "Could not move: \"" + std::string(90, 'x') + "\"",
         ShownDialog::Kind::Report},
        // Past what the system's message box shows at all (32,767).
        {"a name of 100,000 characters",
         {1024, 768},
         96,
         "I/O error 206.\n\rFile: \"C:\\" + std::string(100000, 'x') + "\"\n\r" + kTooLongStep,
         ShownDialog::Kind::Report},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs_.Clear();
        backend_.SetScreenSize(c.screen);
        backend_.SetPixelsPerInch(c.pixelsPerInch);
        ui::ShowReport(c.text);
        // The error box of an error with this text (it needs no full stop).
        Application.HandleEvent([&] { throw std::runtime_error(c.text); });
        ASSERT_EQ(dialogs_.Shown().size(), 2u);
        for (const BoxIcon icon : {BoxIcon::None, BoxIcon::Error}) {
            const ShownDialog& shown = dialogs_.Shown()[icon == BoxIcon::None ? 0 : 1];
            EXPECT_EQ(shown.kind, c.kind);
            EXPECT_EQ(shown.icon, icon);
            EXPECT_TRUE(shown.text == c.text) << "the text differs";
        }
    }
}

// A NUL byte would end a text there for Windows: every box and caption shows
// it as "?", and shows the rest.
TEST_F(ToolkitTest, NulBytesShowAsQuestionMarks)
{
    const std::string nul(1, '\0');
    dialogs_.CancelInput();
    EXPECT_EQ(ui::InputBox("Cap" + nul, "Pro" + nul + "mpt", "C:" + nul), "C:?");
    ui::ShowMessage("Could not find \"" + nul + "C" + nul + ":\"");
    ui::ShowReport("entry" + nul + "\n\r");
    Application.HandleEvent([&] {
        fs::EInOutError error(fs::kErrorFileNotFound);
        error.SetFileName("C:\\a" + nul + "b");
        error.AddNote("note" + nul);
        throw error;
    });
    ASSERT_EQ(dialogs_.Shown().size(), 4u);
    EXPECT_EQ(dialogs_.Shown()[0].caption, "Cap?");
    EXPECT_EQ(dialogs_.Shown()[0].text, "Pro?mpt");
    EXPECT_EQ(dialogs_.Shown()[0].defaultText, "C:?");
    EXPECT_EQ(dialogs_.Messages(),
              (std::vector<std::string>{"Could not find \"?C?:\"", "entry?\n\r",
                                        "File not found.\n\rFile: \"C:\\a?b\"\n\rnote?"}));

    TestForm form;
    form.Label.SetCaption("Un" + nul + "active");
    EXPECT_EQ(form.Label.Caption(), "Un?active");
    EXPECT_EQ(form.Label.Width(), 9 * 6);
}

// The application holds the one backend: it shows the boxes, and after
// Terminate nothing is shown through a backend that may be gone.
TEST_F(ToolkitTest, TheApplicationsBackendShowsTheBoxesUntilTerminate)
{
    dialogs_.CancelInput();
    EXPECT_EQ(ui::InputBox("Caption", "Prompt", "C:\\"), "C:\\");
    ui::ShowMessage("Hello");
    ASSERT_EQ(dialogs_.Shown().size(), 2u);
    EXPECT_EQ(dialogs_.Shown()[0].kind, ShownDialog::Kind::Input);
    EXPECT_EQ(dialogs_.Shown()[0].caption, "Caption");
    EXPECT_EQ(dialogs_.Shown()[1].text, "Hello");

    Application.Terminate();
    EXPECT_THROW(ui::ShowMessage("Gone"), std::logic_error);
    EXPECT_THROW(Application.HandleEvent([] { throw std::runtime_error("Gone"); }),
                 std::logic_error);
    EXPECT_THROW(TestForm(), std::logic_error);
    EXPECT_EQ(dialogs_.Shown().size(), 2u);
}

} // namespace
} // namespace ks::ui
