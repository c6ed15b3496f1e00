// The form screen: its labels, field frames and tick boxes, which the form's field table relies
// on, its breathing title, and the logo's colours.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "requester/assets/assets.h"
#include "tests/support.h"

namespace {

using support::CellAt;
using support::TextAt;

// Checks the form picture cell by cell against tables of labels, framed fields and tick boxes. The
// first tests look each entry up in the picture. KnownCells then turns the same tables into a set
// of cells, and the later tests use it with InLogo to show that nothing else is drawn below the
// logo and that the special colours stay in their places. An element added to the picture
// therefore needs its table entry too, or those later tests fail.
struct Label {
    int row, column;
    const char* text;
    uint8_t attribute;
};

// The title's text begins with a space, so its twelve characters cover columns 5 to 16, the cells
// that the colour test takes as the title.
const Label kLabels[] = {
    {14, 3, "handle", 0x05},       {15, 3, "boardname", 0x05},    {15, 38, "info", 0x05},
    {15, 42, "...", 0x08},         {16, 3, "boardnumber", 0x05},  {17, 3, "voicenumber", 0x05},
    {18, 3, "realname", 0x05},     {20, 3, "ansee", 0x05},        {20, 18, "login ansi", 0x05},
    {21, 3, "ascee", 0x05},        {21, 18, "advert logo", 0x05}, {22, 3, "vga", 0x05},
    {22, 18, "...........", 0x08}, {23, 3, "preferable", 0x05},   {24, 3, "artist", 0x05},
    {1, 5, " d A L V E K", 0x04},
};

// The text fields as the form edits them: first cell, row and end column (the right cap).
struct Field {
    const char* name;
    int column, row, endColumn;
};

const Field kFramedFields[] = {
    {"handle", 11, 14, 34},      {"boardName", 14, 15, 34}, {"boardNumber", 16, 16, 34},
    {"voiceNumber", 16, 17, 34}, {"realName", 13, 18, 34},  {"artist", 11, 24, 32},
    {"info 1", 37, 16, 77},      {"info 2", 37, 17, 77},    {"info 3", 37, 18, 77},
    {"info 4", 37, 19, 77},      {"info 5", 37, 20, 77},    {"info 6", 37, 21, 77},
    {"info 7", 37, 22, 77},      {"info 8", 37, 23, 77},
};

// The option lists' mark cells, between the caps of their tick boxes.
const int kTickColumns[] = {10, 31};
// Combined with the two columns these give six boxes of three cells each, the first on columns 9
// to 11 of row 20.
const int kTickRows[] = {20, 21, 22};

TEST(FormScreen, LabelsAndTitleStandWhereTheFormExpectsThem) {
    for (const Label& label : kLabels) {
        const int length = static_cast<int>(std::string(label.text).size());
        EXPECT_EQ(TextAt(formScreen, label.column, label.row, length), label.text);
        for (int c = label.column; c < label.column + length; ++c)
            EXPECT_EQ(CellAt(formScreen, c, label.row).attribute, label.attribute)
                << label.text << " column " << c;
    }
}

TEST(FormScreen, EveryTextFieldLiesInItsFrame) {
    for (const Field& field : kFramedFields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(CellAt(formScreen, field.column - 1, field.row).code, 240);
        EXPECT_EQ(CellAt(formScreen, field.column - 1, field.row).attribute, 0x08);
        EXPECT_EQ(CellAt(formScreen, field.endColumn, field.row).code, 242);
        EXPECT_EQ(CellAt(formScreen, field.endColumn, field.row).attribute, 0x08);
        // The end column is the cap itself and stays out of this loop: handle's inner cells are
        // columns 11 to 33, 23 in all.
        for (int c = field.column; c < field.endColumn; ++c) {
            EXPECT_EQ(CellAt(formScreen, c, field.row).code, 241) << "column " << c;
            EXPECT_EQ(CellAt(formScreen, c, field.row).attribute, 0x08) << "column " << c;
        }
    }
}

TEST(FormScreen, ThirdItemFieldIsElevenDotsWithABlankAfter) {
    // This field has no caps, so it is not among the framed fields; KnownCells gets its cells from
    // the label of eleven dots.
    for (int c = 18; c <= 28; ++c) {
        EXPECT_EQ(CellAt(formScreen, c, 22).code, '.');
        EXPECT_EQ(CellAt(formScreen, c, 22).attribute, 0x08);
    }
    EXPECT_TRUE(support::IsBlankCode(CellAt(formScreen, 29, 22).code));
}

TEST(FormScreen, TickBoxesAreEmptyBetweenTheirCaps) {
    for (int column : kTickColumns) {
        for (int row : kTickRows) {
            EXPECT_EQ(CellAt(formScreen, column - 1, row).code, 240) << column << "," << row;
            EXPECT_EQ(CellAt(formScreen, column - 1, row).attribute, 0x08);
            EXPECT_TRUE(support::IsBlankCode(CellAt(formScreen, column, row).code))
                << column << "," << row;
            EXPECT_EQ(CellAt(formScreen, column, row).Background(), 0);
            EXPECT_EQ(CellAt(formScreen, column + 1, row).code, 242) << column << "," << row;
            EXPECT_EQ(CellAt(formScreen, column + 1, row).attribute, 0x08);
        }
    }
}

// Marks every cell that the tables above account for.
std::set<std::pair<int, int>> KnownCells() {
    std::set<std::pair<int, int>> known;
    // The column comes first in each pair, then the row. Lookups must use the same order.
    for (const Label& label : kLabels)
        for (int c = 0; c < static_cast<int>(std::string(label.text).size()); ++c)
            known.insert({label.column + c, label.row});
    // Unlike the frame test's loop, this one takes in both caps: handle marks columns 10 to 34.
    for (const Field& field : kFramedFields)
        for (int c = field.column - 1; c <= field.endColumn; ++c) known.insert({c, field.row});
    for (int column : kTickColumns)
        for (int row : kTickRows)
            for (int c = column - 1; c <= column + 1; ++c) known.insert({c, row});
    return known;
}

// The picture takes the full width down to row 13 and a narrower part of the next two rows. The
// info label and its dots, columns 38 to 44 of row 15, reach into that part, so the colour test
// asks KnownCells as well.
bool InLogo(int column, int row) {
    return row <= 13 || ((row == 14 || row == 15) && column >= 41 && column <= 70);
}

TEST(FormScreen, BelowTheLogoOnlyTheFormIsDrawn) {
    const std::set<std::pair<int, int>> known = KnownCells();
    for (int row = 14; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (known.count({column, row}) || InLogo(column, row)) continue;
            EXPECT_FALSE(support::ShowsSomething(CellAt(formScreen, column, row)))
                << column << "," << row;
        }
    }
}

TEST(FormScreen, BreathingAndLabelColoursAreOnlyWhereTheyBelong) {
    const std::set<std::pair<int, int>> known = KnownCells();
    int logoCells = 0;
    int logoCellsBelowRow13 = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const support::Cell cell = CellAt(formScreen, column, row);
            // Bit 7 of a text attribute means blinking or a bright background, depending on the
            // adapter's mode; no cell of the form may set it.
            EXPECT_EQ(cell.attribute & 0x80, 0) << column << "," << row;
            const bool title = row == 1 && column >= 5 && column <= 16;
            // Comparing with the flag tests both directions: each title cell must use colour 4,
            // and a cell anywhere else must not.
            EXPECT_EQ(cell.Foreground() == 4 || cell.Background() == 4, title)
                << column << "," << row;
            // A background of 5 gets in here only to fail, since the attribute must be exactly
            // 0x05, colour 5 on black.
            if (cell.Foreground() == 5 || cell.Background() == 5) {
                EXPECT_TRUE(known.count({column, row})) << column << "," << row;
                EXPECT_EQ(cell.attribute, 0x05) << column << "," << row;
            }
            // The signature stands inside the logo's rows but has its own test, so it is kept out
            // of the logo's palette check and count.
            const bool signature = row == 12 && column >= 72 && column <= 74;
            if (!InLogo(column, row) || known.count({column, row}) || signature ||
                !support::ShowsSomething(cell))
                continue;
            ++logoCells;
            if (row >= 14) ++logoCellsBelowRow13;
            EXPECT_TRUE(std::set<int>({0, 1, 7}).count(cell.Background())) << column << "," << row;
            // A blank character shows only its background, so its foreground may hold a colour
            // outside the palette.
            if (!support::IsBlankCode(cell.code)) {
                EXPECT_TRUE(std::set<int>({1, 7, 8, 9, 15}).count(cell.Foreground()))
                    << column << "," << row;
            }
        }
    }
    // These lower bounds keep the palette checks from passing on an empty picture, where the loop
    // would skip every cell.
    EXPECT_GT(logoCells, 300);
    EXPECT_GT(logoCellsBelowRow13, 10);
}

TEST(FormScreen, ArtistSignatureIsThreeDarkGreyCharacters) {
    for (int c = 72; c <= 74; ++c) {
        EXPECT_FALSE(support::IsBlankCode(CellAt(formScreen, c, 12).code));
        EXPECT_EQ(CellAt(formScreen, c, 12).attribute, 0x08);
    }
}

}  // namespace
