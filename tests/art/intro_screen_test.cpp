// The intro screen: its picture's palette, the signature and the breathing title row.
#include <gtest/gtest.h>

#include <set>

#include "requester/assets/assets.h"
#include "tests/support.h"

namespace {

using support::CellAt;

// Checks the intro picture by regions: the title on row 23, the empty rows around it, and the
// drawing on rows 2 to 19 with a signature set into row 16. Each test scans its cells directly and
// shares no state with the others. Colour 4 is kept for the title letters, so the drawing's
// palette leaves it out.
TEST(IntroScreen, TitleRowHoldsFourteenBreathingLettersSixColumnsApart) {
    const char title[] = "dALVEK^ReQUeST";
    for (int column = 1; column <= 80; ++column) {
        const support::Cell cell = CellAt(introScreen, column, 23);
        // Letters stand on columns 1, 7, 13 and so on to 79, where (79 - 1) / 6 = 13 picks the
        // last of the fourteen.
        if ((column - 1) % 6 == 0) {
            EXPECT_EQ(cell.code, static_cast<uint8_t>(title[(column - 1) / 6])) << column;
            EXPECT_EQ(cell.attribute, 0x04) << column;
        } else {
            EXPECT_FALSE(support::ShowsSomething(cell)) << column;
        }
    }
}

TEST(IntroScreen, ColourFourIsOnlyInTheTitle) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const support::Cell cell = CellAt(introScreen, column, row);
            EXPECT_EQ(cell.attribute & 0x80, 0) << column << "," << row;
            const bool titleLetter = row == 23 && (column - 1) % 6 == 0;
            EXPECT_EQ(cell.Foreground() == 4 || cell.Background() == 4, titleLetter)
                << column << "," << row;
        }
    }
}

TEST(IntroScreen, RowsAroundTheTitleShowNothing) {
    for (int row : {1, 20, 21, 22, 24, 25})
        for (int column = 1; column <= 80; ++column)
            EXPECT_FALSE(support::ShowsSomething(CellAt(introScreen, column, row)))
                << column << "," << row;
}

TEST(IntroScreen, PictureIsBlocksAndShadesInItsOwnPalette) {
    const std::set<int> foregrounds = {2, 5, 6, 7, 8, 10, 13, 14, 15};
    const std::set<int> backgrounds = {0, 2, 5, 6, 7};
    const std::set<int> codes = {0, 32, 255, 176, 177, 178, 219, 220, 221, 222, 223, 254};
    bool magentaForeground = false, magentaBackground = false;
    int drawn = 0;
    for (int row = 2; row <= 19; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // The signature's cells hold letters, which are not among the block codes, and are
            // checked in their own test.
            if (row == 16 && column >= 42 && column <= 50) continue;
            const support::Cell cell = CellAt(introScreen, column, row);
            if (!support::ShowsSomething(cell)) continue;
            ++drawn;
            EXPECT_TRUE(codes.count(cell.code)) << column << "," << row;
            EXPECT_TRUE(backgrounds.count(cell.Background())) << column << "," << row;
            if (!support::IsBlankCode(cell.code)) {
                EXPECT_TRUE(foregrounds.count(cell.Foreground())) << column << "," << row;
            }
            // Colour 5 has to be seen both ways, as the foreground of a character that is not
            // blank and as a background.
            magentaForeground |= !support::IsBlankCode(cell.code) && cell.Foreground() == 5;
            magentaBackground |= cell.Background() == 5;
        }
    }
    EXPECT_TRUE(magentaForeground);
    EXPECT_TRUE(magentaBackground);
    // Out of 18 * 80 - 9 = 1431 cells looked at, more than 400 must show something, so an empty
    // picture cannot pass.
    EXPECT_GT(drawn, 400);
}

TEST(IntroScreen, SignatureIsDarkGrey) {
    int letters = 0;
    for (int column = 42; column <= 50; ++column) {
        const support::Cell cell = CellAt(introScreen, column, 16);
        // The attribute must hold on all nine cells, blanks included, while only three of them
        // need a character.
        EXPECT_EQ(cell.attribute, 0x08) << column;
        letters += !support::IsBlankCode(cell.code);
    }
    EXPECT_GE(letters, 3);
}

}  // namespace
