// Every fixed fact of the info screen's cell image: the frame and its gaps, the labels, the
// board's line, the parentheses, the logo's box and colours, and the blanks everywhere else.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "infoscreen/assets/assets.h"
#include "tools/art_text/art_text.h"

namespace {

// Checks the info screen's cell image by reading it through one accessor with screen coordinates
// that count from 1. Separate tests pin the frame, labels, board line, parentheses and logo. The
// blank test then marks those places in a coverage set, leaves out the logo's box, and demands a
// grey blank in the remaining cells. Its spans repeat positions the other tests use, so moving an
// item means changing both. The last test compares the image with its text form, byte for byte.
struct Cell {
    uint8_t character;
    uint8_t attribute;
};

// Two bytes a cell and 160 a row: column 80 of row 19 is at 160 * 18 + 2 * 79 = 3038. Nothing
// checks the range, and column 81 would read column 1 of the next row.
Cell At(int column, int row) {
    int offset = 160 * (row - 1) + 2 * (column - 1);
    return {infoCells[offset], infoCells[offset + 1]};
}

const uint8_t kFrame = 0x08;

// Marks the cells that a check has accounted for, so that the rest can be checked as blanks.
class Coverage {
  public:
    // Columns stay below 100, so each cell has a number of its own: column 16 of row 15 is 1516.
    // Marking a cell twice changes nothing.
    void Mark(int column, int row) { seen_.insert(row * 100 + column); }
    bool Marked(int column, int row) const { return seen_.count(row * 100 + column) != 0; }

  private:
    std::set<int> seen_;
};

void ExpectText(int column, int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        Cell cell = At(column + int(i), row);
        EXPECT_EQ(cell.character, uint8_t(text[i])) << "column " << column + i << ", row " << row;
        EXPECT_EQ(cell.attribute, attribute) << "column " << column + i << ", row " << row;
    }
}

// Column 4 belongs to the logo only down to row 7; from row 8 on the frame's left side stands
// there.
bool InLogoBox(int column, int row) {
    return row >= 2 && row <= 12 && column >= 2 && column <= 30 && !(column == 4 && row >= 8);
}

TEST(InfoCells, HoldNoControlCodeNoBlinkAndEndInABlank) {
    for (int row = 1; row <= 19; ++row) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_GE(At(column, row).character, 32) << column << "," << row;
            // Bit 7 of the attribute is the blink bit in text mode, so a value below 128 does not
            // blink.
            EXPECT_LT(At(column, row).attribute, 128) << column << "," << row;
        }
    }
    EXPECT_EQ(At(80, 19).character, ' ');
    EXPECT_EQ(At(80, 19).attribute, 0x07);
}

TEST(InfoCells, FrameIsOpenAtItsTopLeftAndGappedOnTheRight) {
    ExpectText(31, 6, "+" + std::string(45, '-') + "+", kFrame);
    ExpectText(4, 19, "+" + std::string(72, '-') + "+", kFrame);
    for (int row = 8; row <= 18; ++row) ExpectText(4, row, "|", kFrame);
    for (int row = 7; row <= 18; ++row) {
        // The gaps are blanks only in the image: the finished screen has bars in these three rows
        // too, drawn by the program.
        bool gap = row == 8 || row == 10 || row == 13;
        ExpectText(77, row, gap ? " " : "|", gap ? 0x07 : kFrame);
    }
    // Above row 8 on the left and before column 31 on top, only the logo may stand.
    for (int row = 2; row <= 7; ++row) EXPECT_NE(At(4, row).character, '|') << row;
    for (int column = 1; column <= 30; ++column) {
        EXPECT_NE(At(column, 6).character, '-') << column;
        EXPECT_NE(At(column, 6).character, '+') << column;
    }
}

// The program writes its values one blank after these labels: "original filesize:" takes columns
// 32 to 49 and its number starts at 51. A longer label would run into its value.
TEST(InfoCells, LabelsStandInColumn32) {
    ExpectText(32, 10, "original filesize:", kFrame);
    ExpectText(32, 11, "uploaded on:", kFrame);
    ExpectText(32, 12, "around", kFrame);
    ExpectText(32, 13, "filetype:", kFrame);
}

// Reads characters at every second column from `column` while `accept` takes them, checking the
// single blank after each one; returns the text and leaves `column` on the last character.
std::string SpacedText(int& column, bool (*accept)(uint8_t), uint8_t attribute) {
    std::string text;
    // The limit is tested before the cell is read. If the first character is refused, the text is
    // empty and `column` keeps its starting value, which the callers' length checks catch.
    for (int c = column; c <= 80 && accept(At(c, 15).character); c += 2) {
        EXPECT_EQ(At(c, 15).attribute, attribute) << "column " << c;
        if (At(c + 1, 15).character != ' ') ADD_FAILURE() << "no blank after column " << c;
        text += char(At(c, 15).character);
        column = c;
    }
    return text;
}

TEST(InfoCells, BoardLineSpacesNameAndInternationalNumber) {
    int column = 16;
    std::string name = SpacedText(
        column, [](uint8_t c) { return c >= 'a' && c <= 'z'; }, 0x0C);
    EXPECT_GE(name.size(), 3u);
    // Letters stand on even columns from 16, so the last can be at 34 at most, which allows ten.
    EXPECT_LT(column, 36);
    for (int c = 1; c < 16; ++c) EXPECT_EQ(At(c, 15).character, c == 4 ? '|' : ' ') << c;
    // The scan stops at the first character it refuses, so this catches a capital or a digit
    // behind the name.
    for (int c = column + 1; c < 37; ++c) EXPECT_EQ(At(c, 15).character, ' ') << c;
    ExpectText(37, 15, "%", kFrame);
    ExpectText(38, 15, "  ", 0x07);

    column = 40;
    std::string number = SpacedText(
        column, [](uint8_t c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }, 0x0A);
    ASSERT_GE(number.size(), 8u);
    EXPECT_EQ(number[0], '+');
    // From column 40 in steps of two, 66 is the 14th character. The blank test's span for this row
    // ends at the same column.
    EXPECT_LE(column, 66);
    for (int c = column + 1; c < 77; ++c) EXPECT_EQ(At(c, 15).character, ' ') << c;
}

TEST(InfoCells, SloganRowHasOnlyItsParentheses) {
    ExpectText(11, 17, "(", kFrame);
    ExpectText(70, 17, ")", kFrame);
    ExpectText(12, 17, std::string(58, ' '), 0x07);
}

// The logo's three parts, each in its own colours and its own part of the box.
struct LogoPart {
    std::set<uint8_t> attributes;
    int firstRow, lastRow, firstColumn, lastColumn;
};
// No attribute belongs to two parts, so a cell's attribute alone tells its part, even in rows 4 to
// 8 where the boxes overlap.
const LogoPart kScatter{{0x02, 0x0A, 0x7A}, 2, 8, 2, 30};
const LogoPart kFigure{{0x0F, 0x07, 0x08, 0x7F}, 4, 8, 5, 25};
const LogoPart kFlame{{0x06, 0x0C, 0x6C, 0x7C}, 7, 12, 8, 27};

TEST(InfoCells, LogoKeepsToItsBoxGlyphsAndColours) {
    const std::set<uint8_t> glyphs{220, 223, 221, 222, 219, 176, 177, 178, 254};
    std::vector<int> perAttribute(256, 0);
    // Starting values beyond the box: without a single glyph they stay as they are and the edge
    // checks fail.
    int firstRow = 99, lastRow = 0, firstColumn = 99, lastColumn = 0;
    for (int row = 1; row <= 19; ++row) {
        for (int column = 1; column <= 80; ++column) {
            Cell cell = At(column, row);
            if (!InLogoBox(column, row)) continue;
            if (row == 6 && column >= 31) continue;
            // Blanks leave before the counting. They have attribute 0x07, which is also one of the
            // figure's, and would otherwise satisfy its count and stretch the measured edges.
            if (cell.character == ' ') {
                EXPECT_EQ(cell.attribute, 0x07) << column << "," << row;
                continue;
            }
            EXPECT_EQ(glyphs.count(cell.character), 1u) << column << "," << row;
            ++perAttribute[cell.attribute];
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
            firstColumn = std::min(firstColumn, column);
            lastColumn = std::max(lastColumn, column);
            bool placed = false;
            for (const LogoPart* part : {&kScatter, &kFigure, &kFlame}) {
                if (part->attributes.count(cell.attribute) == 0) continue;
                placed = true;
                EXPECT_TRUE(row >= part->firstRow && row <= part->lastRow &&
                            column >= part->firstColumn && column <= part->lastColumn)
                    << "attribute " << int(cell.attribute) << " at " << column << "," << row;
            }
            // An attribute in none of the three sets, such as 0x0E, matches no part and fails
            // here.
            EXPECT_TRUE(placed) << "attribute " << int(cell.attribute) << " at " << column << ","
                                << row;
        }
    }
    // The logo fills its box, and every part shows its colours.
    EXPECT_EQ(firstRow, 2);
    EXPECT_EQ(lastRow, 12);
    EXPECT_EQ(firstColumn, 2);
    // The right edge has some play: the last glyph may stand anywhere from column 27 to 30.
    EXPECT_GE(lastColumn, 27);
    EXPECT_EQ(perAttribute[0x7A], 1);
    for (uint8_t a : {0x02, 0x0A, 0x0F, 0x07, 0x08, 0x7F, 0x06, 0x0C, 0x6C, 0x7C})
        EXPECT_GT(perAttribute[a], 0) << "attribute " << int(a);
}

TEST(InfoCells, EverythingElseIsBlankInLightGrey) {
    Coverage known;
    auto span = [&](int column, int row, int count) {
        for (int i = 0; i < count; ++i) known.Mark(column + i, row);
    };
    // Columns 31 to 77, the corners included: 45 dashes and two plus signs.
    span(31, 6, 47);
    span(4, 19, 74);
    for (int row = 7; row <= 18; ++row) known.Mark(77, row);
    for (int row = 8; row <= 18; ++row) known.Mark(4, row);
    // The counts are the labels' lengths, so the places for the values behind them are still
    // checked as blanks.
    span(32, 10, 18);
    span(32, 11, 12);
    span(32, 12, 6);
    span(32, 13, 9);
    span(16, 15, 51);
    known.Mark(11, 17);
    known.Mark(70, 17);
    for (int row = 1; row <= 19; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (known.Marked(column, row) || InLogoBox(column, row)) continue;
            EXPECT_EQ(At(column, row).character, ' ') << column << "," << row;
            EXPECT_EQ(At(column, row).attribute, 0x07) << column << "," << row;
        }
    }
}

TEST(InfoCells, TextFormGivesTheSameBytes) {
    // Binary mode keeps the line ends as they are in the file.
    std::ifstream in(INFO_CELLS_TEXT, std::ios::binary);
    ASSERT_TRUE(in) << INFO_CELLS_TEXT;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(artText::CellsFromText(text, bytes, error)) << error;
    // The vectors' comparison includes their lengths, so a text form with a row too few or too
    // many fails as well.
    EXPECT_EQ(bytes, std::vector<uint8_t>(infoCells, infoCells + sizeof infoCells));
}

}  // namespace
