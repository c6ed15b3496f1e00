// The closing screen, shown with the ROM font and the standard palette.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "requester/assets/assets.h"
#include "tests/support.h"

namespace {

using support::CellAt;
using support::TextAt;

// Row comes before column here, while CellAt and TextAt take the column first. Both count from 1.
struct Text {
    int row, column;
    const char* text;
    uint8_t attribute;
};

// The attributes are all on black: 0x0F is white, 0x07 light grey and 0x08 dark grey. Blanks
// inside the strings count as text, so the pieces of row 9 join without a gap from column 4 to 40,
// each starting where the one before ends: 4 + 7 = 11, 11 + 10 = 21.
const Text kTexts[] = {
    {3, 10, "dALVEK", 0x0F},
    {3, 17, "Requester", 0x07},
    {3, 26, "....", 0x08},
    {3, 50, "::::::::", 0x08},
    {4, 10, "cODin' Done by", 0x07},
    {5, 10, "bUGFix Done by", 0x07},
    {6, 10, "D-Sign Done by", 0x07},
    {4, 5, ":::", 0x08},
    {5, 6, "::", 0x08},
    {6, 7, ":", 0x08},
    {4, 25, ":::", 0x08},
    {5, 25, ":::", 0x08},
    {6, 25, ":::", 0x08},
    {6, 48, "dLV'96", 0x07},
    {9, 4, "rename ", 0x07},
    {9, 11, "dalvek.req", 0x0F},
    {9, 21, " to ", 0x07},
    {9, 25, "<handle>.req", 0x0F},
    {9, 37, " and", 0x07},
    {10, 4, "upload it to one of our hqz...", 0x07},
};

TEST(ClosingScreen, TextsStandInTheirColours) {
    for (const Text& text : kTexts) {
        const int length = static_cast<int>(std::string(text.text).size());
        EXPECT_EQ(TextAt(closingScreen, text.column, text.row, length), text.text);
        for (int c = text.column; c < text.column + length; ++c)
            EXPECT_EQ(CellAt(closingScreen, c, text.row).attribute, text.attribute)
                << text.text << " column " << c;
    }
    // The blank between the two title words, at columns 10 to 15 and 17 on, belongs to neither
    // table entry.
    EXPECT_EQ(CellAt(closingScreen, 16, 3).code, ' ');
}

// Walks each credit row from left to right: name, blank, dots, blank, group. The names themselves
// are not spelled out here, only their place, colour and least length.
TEST(ClosingScreen, CreditRowsNameHandleDotsAndGroup) {
    for (int row = 4; row <= 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(CellAt(closingScreen, 28, row).code, ' ');
        int column = 29;
        while (CellAt(closingScreen, column, row).code != ' ') {
            EXPECT_EQ(CellAt(closingScreen, column, row).attribute, 0x0F) << column;
            ++column;
        }
        // The name starts at column 29, so a single character would leave column at 30; at least
        // two are asked for.
        EXPECT_GT(column, 30);
        ++column;
        int dots = 0;
        while (CellAt(closingScreen, column, row).code == '.') {
            EXPECT_EQ(CellAt(closingScreen, column, row).attribute, 0x08) << column;
            ++column;
            ++dots;
        }
        EXPECT_GE(dots, 3);
        EXPECT_EQ(CellAt(closingScreen, column, row).code, ' ');
        ++column;
        // Row 6 has no group to measure. Its dots and blank must end just before column 48, where
        // the table above expects "dLV'96".
        if (row == 6) {
            EXPECT_EQ(column, 48);
            continue;
        }
        const int group = column;
        // Column 57 is where the emblem's columns begin, so the group ends there even if no blank
        // comes first.
        while (column < 57 && CellAt(closingScreen, column, row).code != ' ') {
            EXPECT_EQ(CellAt(closingScreen, column, row).attribute, 0x07) << column;
            ++column;
        }
        EXPECT_GE(column - group, 3);
    }
}

// Columns 47 to 79 are 33 cells. Both end cells must be filled, which fixes the extent; of the
// wording, only the presence of capitals and small letters is checked.
TEST(ClosingScreen, RemarkIsThirtyThreeDarkGreyCharactersInMixedCapitals) {
    bool upper = false, lower = false;
    for (int column = 47; column <= 79; ++column) {
        const support::Cell cell = CellAt(closingScreen, column, 11);
        EXPECT_EQ(cell.attribute, 0x08) << column;
        upper |= cell.code >= 'A' && cell.code <= 'Z';
        lower |= cell.code >= 'a' && cell.code <= 'z';
    }
    EXPECT_NE(CellAt(closingScreen, 47, 11).code, ' ');
    EXPECT_NE(CellAt(closingScreen, 79, 11).code, ' ');
    EXPECT_TRUE(upper && lower);
}

TEST(ClosingScreen, ArrowIsDarkGreyBoxDrawingWithAHead) {
    // Single-line corners, cross and strokes of code page 437, and the head.
    const std::set<int> pieces = {0xDA, 0xC4, 0xBF, 0xC0, 0xC5, 0xD9, 0xB3, '>'};
    std::set<int> used;
    for (int row = 8; row <= 10; ++row) {
        for (int column = 49; column <= 56; ++column) {
            const support::Cell cell = CellAt(closingScreen, column, row);
            if (cell.code == ' ') continue;
            EXPECT_TRUE(pieces.count(cell.code)) << column << "," << row;
            EXPECT_EQ(cell.attribute, 0x08) << column << "," << row;
            used.insert(cell.code);
        }
    }
    // Equality works both ways: the loop has already named any foreign code by its place, and this
    // also fails when one of the eight pieces is never used.
    EXPECT_EQ(used, pieces);
}

TEST(ClosingScreen, FrameAndEmblemAreBlocksInTheirColours) {
    // The shades, the full and half blocks and the small square of code page 437. Cells with other
    // codes are passed over, so texts on the same rows do not disturb the colour sets.
    const std::set<int> blocks = {176, 177, 178, 219, 220, 221, 222, 223, 254};
    std::set<int> frameColours, emblemColours;
    for (int row = 1; row <= 9; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const support::Cell cell = CellAt(closingScreen, column, row);
            if (!blocks.count(cell.code)) continue;
            // Blocks in columns 57 to 78 count as the emblem, on any of the nine rows; blocks
            // elsewhere are the frame and must keep to rows 2 to 7.
            if (column >= 57 && column <= 78) {
                emblemColours.insert(cell.Foreground());
                // A half block shows two colours in one cell, so the background counts as an
                // emblem colour too, unless it is black.
                if (cell.Background()) emblemColours.insert(cell.Background());
            } else {
                EXPECT_GE(row, 2) << column;
                EXPECT_LE(row, 7) << column;
                frameColours.insert(cell.Foreground());
                EXPECT_EQ(cell.Background(), 0) << column << "," << row;
            }
        }
    }
    // The frame must use both of its colours and no other. The emblem must use 4 and 12, and may
    // add 7, 8 and 15.
    EXPECT_EQ(frameColours, (std::set<int>{6, 8}));
    EXPECT_TRUE(emblemColours.count(4) && emblemColours.count(12));
    for (int colour : emblemColours)
        EXPECT_TRUE(std::set<int>({4, 12, 7, 8, 15}).count(colour)) << colour;
}

TEST(ClosingScreen, HoldsNoCodeTheRequesterFontRedraws) {
    // The closing screen is shown after the ROM font is back, so codes that the form draws as its
    // own signs, such as 1 for a tick, 241 for an empty field cell and 250 for the marker, must
    // not appear in it.
    const std::set<int> forbidden = {0, 1, 240, 241, 242, 250};
    // 1760 bytes are 11 rows of 160. Each step of two takes one cell, its code at i and its
    // attribute at i + 1. The cell number in a message counts from 0, so cell 80 is the first of
    // row 2.
    for (int i = 0; i < 1760; i += 2) {
        EXPECT_FALSE(forbidden.count(closingScreen[i])) << "cell " << i / 2;
        // Bit 7 of an attribute makes the character blink in the standard text mode, so it has to
        // be clear in every cell.
        EXPECT_EQ(closingScreen[i + 1] & 0x80, 0) << "cell " << i / 2;
    }
}

}  // namespace
