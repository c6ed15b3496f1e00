// Character output: glyphs, control codes, the wrap after column 80 and the scroll on row 25,
// PutText, ClearScreen.
#include <gtest/gtest.h>

#include <string>

#include "display/console.h"
#include "host/common/session.h"
#include "tests/support.h"

namespace {

using namespace support;

// Runs short console programs on an emulated PC, then reads the cursor, the cells and whole rows
// back to see what the output did. Where movement or erasing matters, the screen is filled
// beforehand with one letter per row, in attribute 07h, so a row that moved or changed can be
// recognised. The programs hand this attribute to the console in two halves, the low four bits as
// text colour 14 and the high four as background 1. Columns and rows count from 1.
const uint8_t kAttribute = 0x1E;  // yellow on blue, set before each write

// One character put at the start position, with the cursor position and beep count it must lead
// to. When written is false, the start cell must still hold its row's letter.
struct PutCase {
    const char* name;
    Position start;
    uint8_t character;
    Position expected;
    bool written;  // the character and attribute land in the start cell
    unsigned beeps;
};

void PutOneCharacter(const PutCase& c) {
    StartConsole();
    SetTextColor(kAttribute & 0x0F);
    SetTextBackground(kAttribute >> 4);
    MoveCursor(uint8_t(c.start.column), uint8_t(c.start.row));
    PutChar(c.character);
    EndProgram(0);
}

TABLE_TEST(PutCharTest, PutCase);

TEST_P(PutCharTest, WritesOrMovesAsTheCodeSays) {
    const PutCase& c = GetParam();
    host::Session session;
    FillRowsWithLetters(session.pc());
    ASSERT_EQ(session.Run([&c] { PutOneCharacter(c); }), 0);
    emulated::Pc& pc = session.pc();
    EXPECT_EQ(Cursor(pc), c.expected);
    EXPECT_EQ(pc.bios().beeps, c.beeps);
    // The letter that the fill put in the start row, for example 'E' for row 5.
    uint8_t before = uint8_t('A' + c.start.row - 1);
    if (c.written) {
        // Looks at the start cell, not at the cursor, which has moved on: after the wrap from (80,
        // 5) the cursor is at (1, 6).
        EXPECT_EQ(CellAt(pc, c.start.column, c.start.row).code, c.character);
        EXPECT_EQ(CellAt(pc, c.start.column, c.start.row).attribute, kAttribute);
    } else {
        EXPECT_EQ(CellAt(pc, c.start.column, c.start.row).code, before) << "nothing is erased";
        EXPECT_EQ(CellAt(pc, c.start.column, c.start.row).attribute, 0x07);
    }
    // No case starts in row 1, so it keeps its 'A's unless the screen scrolls, which would bring
    // up the 'B's of row 2.
    EXPECT_EQ(RowText(pc, 1), std::string(80, 'A')) << "no scroll";
}

// Only 7, 8, 10 and 13 act as control codes here; 0, 9, 12, 26 and 255 are drawn as glyphs. The
// row 25 cases are limited to codes that do not scroll, as the scrolling ones have tests of their
// own below.
INSTANTIATE_TEST_SUITE_P(
    Codes, PutCharTest,
    testing::Values(PutCase{"Letter", {10, 5}, 'x', {11, 5}, true, 0},
                    PutCase{"Glyph0", {10, 5}, 0, {11, 5}, true, 0},
                    PutCase{"Glyph255", {10, 5}, 255, {11, 5}, true, 0},
                    PutCase{"Glyph9", {10, 5}, 9, {11, 5}, true, 0},
                    PutCase{"Glyph12", {10, 5}, 12, {11, 5}, true, 0},
                    PutCase{"Glyph26", {10, 5}, 26, {11, 5}, true, 0},
                    PutCase{"Bell", {10, 5}, 7, {10, 5}, false, 1},
                    PutCase{"Backspace", {10, 5}, 8, {9, 5}, false, 0},
                    PutCase{"BackspaceInColumn1", {1, 5}, 8, {1, 5}, false, 0},
                    PutCase{"LineFeed", {10, 5}, 10, {10, 6}, false, 0},
                    PutCase{"CarriageReturn", {10, 5}, 13, {1, 5}, false, 0},
                    PutCase{"WrapAfterColumn80", {80, 5}, 'x', {1, 6}, true, 0},
                    PutCase{"Column80OfRow24", {80, 24}, 'x', {1, 25}, true, 0},
                    PutCase{"BellOnRow25", {80, 25}, 7, {80, 25}, false, 1},
                    PutCase{"CarriageReturnOnRow25", {80, 25}, 13, {1, 25}, false, 0}),
    [](const testing::TestParamInfo<PutCase>& info) { return std::string(info.param.name); });

// Row 25 scrolls: the rows move up one, the top row is gone, the new row 25 is blank in the
// current attribute.
void ExpectScrolledOnce(emulated::Pc& pc) {
    // After one scroll each row shows the letter of the row below it: row 1 has 'B' and row 24 has
    // 'Y'.
    for (int row = 1; row <= 24; ++row) {
        // Column 80 is left out because one caller writes a 'z' there before the scroll; each
        // caller checks that cell itself.
        EXPECT_EQ(RowText(pc, row).substr(0, 79), std::string(79, char('A' + row))) << row;
    }
    EXPECT_EQ(RowText(pc, 25), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) {
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_EQ(CellAt(pc, column, 25).attribute, kAttribute) << column;
    }
}

void LineFeedOnRow25() {
    StartConsole();
    SetTextColor(kAttribute & 0x0F);
    SetTextBackground(kAttribute >> 4);
    // A column other than 1, so that a line feed which also returned the carriage would be
    // noticed.
    MoveCursor(30, 25);
    PutChar(10);
    EndProgram(0);
}

TEST(Scroll, LineFeedOnRow25ScrollsTheScreenAndKeepsTheColumn) {
    host::Session session;
    FillRowsWithLetters(session.pc());
    ASSERT_EQ(session.Run(LineFeedOnRow25), 0);
    ExpectScrolledOnce(session.pc());
    EXPECT_EQ(CellAt(session.pc(), 80, 24).code, 'Y');
    EXPECT_EQ(Cursor(session.pc()), (Position{30, 25}));
}

void WriteInColumn80OfRow25() {
    StartConsole();
    SetTextColor(kAttribute & 0x0F);
    SetTextBackground(kAttribute >> 4);
    MoveCursor(80, 25);
    PutChar('z');
    EndProgram(0);
}

TEST(Scroll, CharacterInColumn80OfRow25ScrollsAtOnce) {
    host::Session session;
    FillRowsWithLetters(session.pc());
    ASSERT_EQ(session.Run(WriteInColumn80OfRow25), 0);
    ExpectScrolledOnce(session.pc());
    // The 'z' goes into (80, 25) and then moves up with its row. Had the scroll come first, it
    // would be in row 25 instead.
    EXPECT_EQ(CellAt(session.pc(), 80, 24).code, 'z') << "written before the scroll";
    EXPECT_EQ(CellAt(session.pc(), 80, 24).attribute, kAttribute);
    // The wrap is complete as soon as the character is out; it does not wait for the next one.
    EXPECT_EQ(Cursor(session.pc()), (Position{1, 25}));
}

void WriteTwoScreensOfText() {
    StartConsole();
    // Since 80 is a multiple of ten, every full row starts with '0' and reads the same. The 4005
    // characters make 50 full rows and five more, and the screen scrolls after each of the rows 25
    // to 50.
    for (int i = 0; i < 2 * 2000 + 5; ++i) PutChar(uint8_t('0' + i % 10));
    EndProgram(0);
}

TEST(Scroll, RunningTextWrapsRowByRow) {
    host::Session session;
    ASSERT_EQ(session.Run(WriteTwoScreensOfText), 0);
    // 4005 characters from (1, 1): the last full row ends in row 24, five more sit in row 25.
    EXPECT_EQ(RowText(session.pc(), 24),
              "01234567890123456789012345678901234567890123456789"
              "012345678901234567890123456789");
    EXPECT_EQ(RowText(session.pc(), 25), "01234" + std::string(75, ' '));
    EXPECT_EQ(Cursor(session.pc()), (Position{6, 25}));
}

void PutTexts() {
    StartConsole();
    MoveCursor(5, 2);
    // The count of 6 ends at 'c', so 'N' and 'O' lie beyond it and must not appear. The 0 in
    // second place is a character like the others and does not end the text.
    CountedString text = {6, {'a', 0, 'b', 13, 10, 'c', 'N', 'O'}};
    PutText(text);
    // Continues after the 'c' in column 1: 'd' and 'e' fill columns 2 and 3, the backspace returns
    // to column 3, and 'f' replaces the 'e' there.
    PutText("de\bf");
    EndProgram(0);
}

TEST(PutText, WritesEachCharacterOfTheCountAndNoMore) {
    host::Session session;
    ASSERT_EQ(session.Run(PutTexts), 0);
    emulated::Pc& pc = session.pc();
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    EXPECT_EQ(RowText(pc, 2).substr(0, 8), std::string("    a\0b ", 8));
    EXPECT_EQ(RowText(pc, 3).substr(0, 5), "cdf  ") << "backspace, then f over e";
    EXPECT_EQ(Cursor(pc), (Position{4, 3}));
}

void ClearInColour() {
    StartConsole();
    MoveCursor(40, 12);
    // 143 is 8Fh, colour 15 with the top bit set. Background 4 adds 40h and the top bit stays,
    // which gives the CFh expected in every cell.
    SetTextColor(143);
    SetTextBackground(4);
    ClearScreen();
    EndProgram(0);
}

TEST(ClearScreen, BlanksEveryCellInTheCurrentAttributeAndHomesTheCursor) {
    host::Session session;
    FillRowsWithLetters(session.pc());
    // The screen takes 80 * 25 * 2 = 4000 bytes, so this is the first cell after it. Its marker
    // 55h is neither a blank nor the attribute, so a clear that ran too far would change it.
    uint8_t* beyond = session.pc().vga().TextMemory() + 4000;
    beyond[0] = beyond[1] = 0x55;
    ASSERT_EQ(session.Run(ClearInColour), 0);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(RowText(session.pc(), row), std::string(80, ' ')) << row;
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(CellAt(session.pc(), column, row).attribute, 0xCF) << column << ", " << row;
        }
    }
    EXPECT_EQ(beyond[0], 0x55) << "nothing beyond the screen";
    EXPECT_EQ(beyond[1], 0x55);
    EXPECT_EQ(Cursor(session.pc()), (Position{1, 1}));
}

}  // namespace
