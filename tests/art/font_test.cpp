// The requester font: the glyphs the screens and widgets rely on, and a complete set besides.
#include <gtest/gtest.h>

#include <vector>

#include "requester/assets/assets.h"
#include "tests/line_pieces.h"

namespace {

struct FixedGlyph {
    int code;
    std::vector<uint8_t> lines;
};

const FixedGlyph kFixedGlyphs[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1,
     {0x00, 0x00, 0x3C, 0x7E, 0xFF, 0x8F, 0x8F, 0x89, 0x89, 0x89, 0x8F, 0xFB, 0xE3, 0x7E, 0x3C,
      0x00}},
    {46, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x18, 0x18, 0, 0, 0, 0}},
    {240, {0, 0, 0, 0, 0, 0x3F, 0x60, 0x40, 0x60, 0x3F, 0, 0, 0, 0, 0, 0}},
    {241, {0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0}},
    {242, {0, 0, 0, 0, 0, 0xFC, 0x06, 0x02, 0x06, 0xFC, 0, 0, 0, 0, 0, 0}},
    {250, {0, 0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0}},
    {254, {0, 0, 0, 0, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0, 0, 0, 0, 0}},
    {255, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(RequesterFont, WidgetAndFrameGlyphsAreExact) {
    for (const FixedGlyph& glyph : kFixedGlyphs) {
        const std::vector<uint8_t> lines(requesterFont + 16 * glyph.code,
                                         requesterFont + 16 * glyph.code + 16);
        EXPECT_EQ(lines, glyph.lines) << "glyph " << glyph.code;
    }
}

bool GlyphIsBlank(uint8_t code) {
    for (int k = 0; k < 16; ++k) {
        if (requesterFont[16 * code + k] != 0) return false;
    }
    return true;
}

TEST(RequesterFont, OnlyTheBlankCodesAreBlank) {
    for (int code = 0; code < 256; ++code) {
        const bool blank = code == 0 || code == 32 || code == 255;
        EXPECT_EQ(GlyphIsBlank(static_cast<uint8_t>(code)), blank) << "glyph " << code;
    }
}

TEST(RequesterFont, EveryDrawnGlyphIsItsOwn) {
    // Two codes with one shape would leave a character unreadable (only the blanks share one).
    for (int a = 1; a < 255; ++a) {
        for (int b = a + 1; b < 255; ++b) {
            if (a == 32 || b == 32) continue;
            bool same = true;
            for (int k = 0; k < 16 && same; ++k)
                same = requesterFont[16 * a + k] == requesterFont[16 * b + k];
            EXPECT_FALSE(same) << "glyphs " << a << " and " << b;
        }
    }
}

// Box-drawing pieces: arms up, down, left and right, 0 none, 1 single line, 2 double line.
bool Pixel(int code, int x, int y) { return (requesterFont[16 * code + y] >> (7 - x)) & 1; }

// The pixels where an arm of the given weight crosses the cell's edge: the single line runs on
// column 3 or scan line 7, the double lines on columns 2 and 4 or scan lines 6 and 8.
std::vector<int> Crossings(int weight) {
    if (weight == 1) return {0};
    if (weight == 2) return {-1, 1};
    return {};
}

TEST(RequesterFont, BoxDrawingPiecesJoinAtTheCellEdges) {
    for (const support::LinePiece& piece : support::kLinePieces) {
        for (int offset = -1; offset <= 1; ++offset) {
            const auto expected = [&](int weight) {
                for (int o : Crossings(weight))
                    if (o == offset) return true;
                return false;
            };
            EXPECT_EQ(Pixel(piece.code, 3 + offset, 0), expected(piece.up)) << piece.code;
            EXPECT_EQ(Pixel(piece.code, 3 + offset, 15), expected(piece.down)) << piece.code;
            EXPECT_EQ(Pixel(piece.code, 0, 7 + offset), expected(piece.left)) << piece.code;
            EXPECT_EQ(Pixel(piece.code, 7, 7 + offset), expected(piece.right)) << piece.code;
        }
    }
}

TEST(RequesterFont, BlocksFillTheirPartOfTheCell) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(requesterFont[16 * 219 + k], 0xFF);
        EXPECT_EQ(requesterFont[16 * 220 + k], k >= 8 ? 0xFF : 0x00);
        EXPECT_EQ(requesterFont[16 * 221 + k], 0xF0);
        EXPECT_EQ(requesterFont[16 * 222 + k], 0x0F);
        EXPECT_EQ(requesterFont[16 * 223 + k], k < 8 ? 0xFF : 0x00);
    }
    // the shades grow darker from 176 to 178
    int set[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 16; ++k)
            set[s] += __builtin_popcount(requesterFont[16 * (176 + s) + k]);
    EXPECT_LT(set[0], set[1]);
    EXPECT_LT(set[1], set[2]);
}

}  // namespace
