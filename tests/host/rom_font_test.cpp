#include "machine/emulated/rom_font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/line_pieces.h"

namespace {

const uint8_t* Glyph(int code) { return emulated::romFont8x16 + code * 16; }
bool Lit(int code, int row, int column) { return Glyph(code)[row] & (0x80 >> column); }

std::set<int> LitColumns(int code, int row) {
    std::set<int> columns;
    for (int x = 0; x < 8; ++x) {
        if (Lit(code, row, x)) columns.insert(x);
    }
    return columns;
}
std::set<int> LitRows(int code, int column) {
    std::set<int> rows;
    for (int y = 0; y < 16; ++y) {
        if (Lit(code, y, column)) rows.insert(y);
    }
    return rows;
}

// Line pieces join their neighbours when each arm meets the cell's edge where every other
// piece's does: single lines on column 3 and row 7, double lines on columns 1 and 5 and rows 5
// and 9; an edge without an arm stays dark.
TEST(RomFont, LinePiecesMeetTheEdgesWhereTheirNeighboursDo) {
    const std::set<int> vertical[3] = {{}, {3}, {1, 5}};
    const std::set<int> horizontal[3] = {{}, {7}, {5, 9}};
    for (const support::LinePiece& p : support::kLinePieces) {
        EXPECT_EQ(LitColumns(p.code, 0), vertical[p.up]) << std::hex << int(p.code);
        EXPECT_EQ(LitColumns(p.code, 15), vertical[p.down]) << std::hex << int(p.code);
        EXPECT_EQ(LitRows(p.code, 0), horizontal[p.left]) << std::hex << int(p.code);
        EXPECT_EQ(LitRows(p.code, 7), horizontal[p.right]) << std::hex << int(p.code);
    }
}

TEST(RomFont, BlocksFillTheirPartOfTheCell) {
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(Glyph(0xDB)[y], 0xFF) << y;
        EXPECT_EQ(Glyph(0xDC)[y], y >= 8 ? 0xFF : 0x00) << y;
        EXPECT_EQ(Glyph(0xDF)[y], y < 8 ? 0xFF : 0x00) << y;
        EXPECT_EQ(Glyph(0xDD)[y], 0xF0) << y;
        EXPECT_EQ(Glyph(0xDE)[y], 0x0F) << y;
    }
}

// Shades: a quarter, half and three quarters of the dots, in a pattern that repeats every two
// rows and every four columns, so that cells side by side and above each other run on seamlessly.
TEST(RomFont, ShadesTileSeamlessly) {
    const int expectedDots[3] = {32, 64, 96};
    for (int i = 0; i < 3; ++i) {
        int code = 0xB0 + i;
        int dots = 0;
        for (int y = 0; y < 16; ++y) {
            dots += __builtin_popcount(Glyph(code)[y]);
            EXPECT_EQ(Glyph(code)[y], Glyph(code)[y % 2]) << code << " row " << y;
            EXPECT_EQ(Glyph(code)[y] >> 4, Glyph(code)[y] & 15) << code << " row " << y;
        }
        EXPECT_EQ(dots, expectedDots[i]) << code;
    }
    for (int y = 0; y < 16; ++y) EXPECT_EQ(Glyph(0xB2)[y], uint8_t(~Glyph(0xB0)[y])) << y;
}

TEST(RomFont, TextGlyphsAreDistinctAndSpaced) {
    for (int code : {0x00, 0x20, 0xFF}) {
        for (int y = 0; y < 16; ++y) EXPECT_EQ(Glyph(code)[y], 0) << code;
    }
    std::set<std::string> shapes;
    for (int code = 0x21; code < 0x7F; ++code) {
        std::string shape(reinterpret_cast<const char*>(Glyph(code)), 16);
        EXPECT_NE(shape, std::string(16, '\0')) << char(code) << " is blank";
        EXPECT_TRUE(shapes.insert(shape).second) << char(code) << " repeats a glyph";
        // The eighth column stays dark (but for "_"), so that letters never touch.
        if (code != '_') {
            EXPECT_TRUE(LitRows(code, 7).empty()) << char(code);
        }
    }
}

}  // namespace
