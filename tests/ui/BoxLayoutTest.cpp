#include "ui/BoxLayout.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::ui {
namespace {

struct Rect {
    int left, top, width, height;
};

void ExpectBox(const Box& box, const Rect& rect, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(box.left, rect.left);
    EXPECT_EQ(box.top, rect.top);
    EXPECT_EQ(box.Width(), rect.width);
    EXPECT_EQ(box.Height(), rect.height);
}

// The message font's base units at each density, as Wine's gives them, and
// the boxes as they showed there (e2e density-change).
struct Density {
    int pixelsPerInch;
    DialogBaseUnits base;
};
constexpr Density kDensities[] = {{96, {6, 12}}, {120, {8, 16}}, {144, {10, 19}}, {192, {13, 25}}};

TEST(BoxLayoutTest, TheInputBoxAtEachDensity)
{
    struct Case {
        int promptHeight; // three lines of the prompt
        Rect prompt, edit, browse, ok, cancel;
        TSize client;
    } const cases[] = {
        {36,
         {12, 12, 246, 36},
         {12, 57, 246, 21},
         {12, 90, 75, 21},
         {102, 90, 75, 21},
         {183, 90, 75, 21},
         {270, 122}},
        {48,
         {16, 16, 328, 48},
         {16, 76, 328, 28},
         {16, 120, 100, 28},
         {136, 120, 100, 28},
         {244, 120, 100, 28},
         {360, 162}},
        {57,
         {20, 19, 410, 57},
         {20, 90, 410, 34},
         {20, 143, 125, 33},
         {170, 143, 125, 33},
         {305, 143, 125, 33},
         {450, 192}},
        {75,
         {26, 25, 533, 75},
         {26, 119, 533, 44},
         {26, 188, 163, 43},
         {221, 188, 163, 43},
         {397, 188, 162, 43},
         {585, 253}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const DialogBaseUnits base = kDensities[i].base;
        SCOPED_TRACE(kDensities[i].pixelsPerInch);
        EXPECT_EQ(InputBoxPromptWidth(base), c.prompt.width);
        const InputBoxLayout layout = LayOutInputBox(base, c.promptHeight);
        ExpectBox(layout.prompt, c.prompt, "prompt");
        ExpectBox(layout.edit, c.edit, "edit");
        ExpectBox(layout.browse, c.browse, "browse");
        ExpectBox(layout.ok, c.ok, "ok");
        ExpectBox(layout.cancel, c.cancel, "cancel");
        EXPECT_EQ(layout.client.cx, c.client.cx);
        EXPECT_EQ(layout.client.cy, c.client.cy);
    }
}

// Edges that meet in dialog units meet in pixels at every density: the field,
// the prompt and Cancel end at one right edge, "Browse..." starts where the
// field does; a taller prompt moves all below it, and the box's bottom, down
// by as much.
TEST(BoxLayoutTest, TheInputBoxKeepsItsEdgesAndGrowsWithItsPrompt)
{
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.pixelsPerInch);
        for (int base = 1; base <= 3; ++base) {
            const InputBoxLayout one = LayOutInputBox(density.base, base * density.base.y);
            EXPECT_EQ(one.prompt.right, one.edit.right);
            EXPECT_EQ(one.cancel.right, one.edit.right);
            EXPECT_EQ(one.browse.left, one.edit.left);
            EXPECT_EQ(one.prompt.left, one.edit.left);
            EXPECT_LT(one.ok.right, one.cancel.left);
            EXPECT_EQ(one.prompt.bottom - one.prompt.top, base * density.base.y);
            const InputBoxLayout taller = LayOutInputBox(density.base, (base + 2) * density.base.y);
            const int grow = 2 * density.base.y;
            EXPECT_EQ(taller.edit.top, one.edit.top + grow);
            EXPECT_EQ(taller.ok.top, one.ok.top + grow);
            EXPECT_EQ(taller.cancel.bottom, one.cancel.bottom + grow);
            EXPECT_EQ(taller.client.cy, one.client.cy + grow);
            EXPECT_EQ(taller.client.cx, one.client.cx);
        }
    }
}

TEST(BoxLayoutTest, TheReportBoxAtEachDensity)
{
    struct Case {
        TSize client;
        int grip;
        Rect text, ok;
    } const cases[] = {
        {{760, 453}, 17, {11, 11, 738, 399}, {342, 421, 75, 21}},
        {{760, 544}, 21, {14, 14, 732, 474}, {330, 502, 100, 28}},
        {{758, 538}, 26, {18, 17, 722, 454}, {316, 488, 125, 33}},
        {{758, 529}, 34, {23, 22, 712, 419}, {297, 463, 163, 44}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(kDensities[i].pixelsPerInch);
        const ReportBoxLayout layout =
            LayOutReportBox(c.client, kDensities[i].base, {0, 0}, 1, c.grip);
        ExpectBox(layout.text, c.text, "text");
        ASSERT_EQ(layout.buttons.size(), 1u);
        ExpectBox(layout.buttons[0], c.ok, "ok");
        ExpectBox(layout.grip, {c.client.cx - c.grip, c.client.cy - c.grip, c.grip, c.grip},
                  "grip");
    }
}

// A question's icon in the top-left corner, the text beside it, Yes and No
// centred one margin apart; the box's least sizes follow its font.
TEST(BoxLayoutTest, TheReportBoxWithAnIconAndTwoButtons)
{
    const DialogBaseUnits base{10, 19}; // 144 pixels per inch
    const ReportBoxLayout layout = LayOutReportBox({600, 400}, base, {48, 48}, 2, 26);
    ExpectBox(layout.icon, {18, 17, 48, 48}, "icon");
    ExpectBox(layout.text, {84, 17, 498, 316}, "text");
    ASSERT_EQ(layout.buttons.size(), 2u);
    ExpectBox(layout.buttons[0], {166, 350, 125, 33}, "yes");
    ExpectBox(layout.buttons[1], {309, 350, 125, 33}, "no");
    EXPECT_EQ(layout.buttons[0].left, 600 - layout.buttons[1].right);
    EXPECT_EQ(ReportBoxLeastSize(base).cx, 300);
    EXPECT_EQ(ReportBoxLeastSize(base).cy, 190);
    EXPECT_EQ(ReportBoxLeastHeight(base), 238);
}

} // namespace
} // namespace ks::ui
