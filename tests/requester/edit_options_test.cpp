// The option list: moving, ticking, the repaint after each key, the resting look after Enter
// and the look that Esc leaves, on the kinds list of the form (column 10, rows 20 to 22).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "requester/answers.h"
#include "requester/edit_options.h"
#include "tests/support.h"

namespace {

using namespace support;

constexpr int kColumn = 10;
constexpr int kFirstRow = 20;

struct OptionsCase {
    const char* name;
    // Ticks from an earlier visit, drawn as that visit's Enter left them: the mark in colour 14.
    std::array<uint16_t, 3> initial;
    const char* keys;
    std::array<uint16_t, 3> flags;
    uint8_t finish;
    // The option cells of rows 20, 21 and 22, and their colours.
    std::string shown;
    std::string colours;
    int cursorColumn, cursorRow;
};

// Test names carry the case; the case itself is not printed.

const OptionsCase kOptionsCases[] = {
    {"EnterBlanksEveryCell", {0, 0, 0}, "Enter", {0, 0, 0}, 0, "   ", "444", 11, 22},
    {"SpaceTicksAndEnterRepaintsInColour14",
     {0, 0, 0},
     "Space Enter",
     {1, 0, 0},
     0,
     "\x01  ",
     "E44",
     11,
     20},
    {"SpaceTwiceUnticksAndTheMarkerComesBack",
     {0, 0, 0},
     "Space Space Esc",
     {0, 0, 0},
     1,
     "\xFA  ",
     "444",
     11,
     20},
    {"TickedCurrentOptionShowsNoMarker",
     {0, 0, 0},
     "Down Space Esc",
     {0, 1, 0},
     1,
     " \x01 ",
     "444",
     10,
     21},
    {"EscRepaintKeepsTheMarker", {0, 0, 0}, "Down Esc", {0, 0, 0}, 1, " \xFA ", "444", 11, 21},
    {"DownFromTheLastGoesToTheFirst",
     {0, 0, 0},
     "Down Down Down Space Enter",
     {1, 0, 0},
     0,
     "\x01  ",
     "E44",
     11,
     20},
    {"UpFromTheFirstGoesToTheLast",
     {0, 0, 0},
     "Up Space Enter",
     {0, 0, 1},
     0,
     "  \x01",
     "44E",
     11,
     22},
    {"UpAndDownMoveOneOption",
     {0, 0, 0},
     "Down Down Up Space Esc",
     {0, 1, 0},
     1,
     " \x01 ",
     "444",
     10,
     21},
    {"OtherKeysOnlyRepaint",
     {0, 0, 0},
     "Left Right F1 Home \"a\" Backspace Tab #0 Esc",
     {0, 0, 0},
     1,
     "\xFA  ",
     "444",
     11,
     20},
    {"EarlierMarksKeepColour14AndNoMarkerOnATickedFirstOption",
     {1, 0, 1},
     "Esc",
     {1, 0, 1},
     1,
     "\x01 \x01",
     "E4E",
     10,
     20},
    {"UntickingAnEarlierMark", {1, 0, 1}, "Up Space Esc", {1, 0, 0}, 1, "\x01 \xFA", "E44", 11, 22},
    {"EnterRepaintsEarlierAndNewMarks",
     {0, 1, 0},
     "Space Enter",
     {1, 1, 0},
     0,
     "\x01\x01 ",
     "EE4",
     11,
     21},
};

TABLE_TEST(EditOptionsKeys, OptionsCase);

TEST_P(EditOptionsKeys, TicksAndPaints) {
    const OptionsCase& c = GetParam();
    host::Session session;
    for (int i = 0; i < 3; ++i) {
        SetCell(session.pc(), kColumn, kFirstRow + i, c.initial[i] ? 1 : ' ',
                c.initial[i] ? 14 : 7);
    }
    session.SetKeys(c.keys);
    std::array<uint16_t, 3> flags{};
    uint8_t finish = 9;
    RunProgram(session, [&] {
        for (int i = 0; i < 3; ++i) answers.kinds[i] = c.initial[i];
        EditOptions(answers.kinds, kColumn, kFirstRow, 2, 1);
        for (int i = 0; i < 3; ++i) flags[i] = answers.kinds[i];
        finish = finishFlag;
    });
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(finish, c.finish);
    std::string shown, colours;
    for (int i = 0; i < 3; ++i) {
        shown += TextAt(session.pc(), kColumn, kFirstRow + i, 1);
        colours += ColoursAt(session.pc(), kColumn, kFirstRow + i, 1);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(colours, c.colours);
    EXPECT_EQ(Cursor(session.pc()), (Position{c.cursorColumn, c.cursorRow}));
    // Nothing is drawn outside the option cells.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextAt(session.pc(), kColumn - 1, kFirstRow + i, 1), " ");
        EXPECT_EQ(TextAt(session.pc(), kColumn + 1, kFirstRow + i, 1), " ");
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditOptionsKeys, testing::ValuesIn(kOptionsCases),
                         [](const testing::TestParamInfo<OptionsCase>& info) {
                             return std::string(info.param.name);
                         });

// On entry only the first option's cell is drawn: the marker, in colour 4.
TEST(EditOptionsEntry, DrawsTheMarkerOnTheFirstOptionOnly) {
    host::Session session;
    session.SetKeys(AfterStartUp("Esc"));
    std::string shown, colours;
    session.AtFrame(StartUpFrame() + 5, [&] {
        for (int i = 0; i < 3; ++i) {
            shown += TextAt(session.pc(), kColumn, kFirstRow + i, 1);
            colours += ColoursAt(session.pc(), kColumn, kFirstRow + i, 1);
        }
    });
    RunProgram(session, [&] { EditOptions(answers.kinds, kColumn, kFirstRow, 2, 1); });
    EXPECT_EQ(shown, "\xFA  ");
    EXPECT_EQ(colours, "477");
}

}  // namespace
