// The mode set's defaults and the video BIOS services over the adapter.
#include <gtest/gtest.h>

#include <string.h>

#include "machine/emulated/rom_font.h"
#include "machine/emulated/video_bios.h"

namespace emulated {
namespace {

// Calls the video BIOS services and checks what they leave in the adapter: DAC entries, text
// memory, font glyphs and cursor registers. The BIOS works on the adapter it is given, so results
// show up in vga, while the mode, cursor position and beeps are asked of bios. The fixture
// declares vga before bios because bios is built on it; the parameterized suites make the same
// pair locally. Tests that need blank cells or a known font start with SetVideoMode(3), and those
// that prove a reset spoil the state first.
class VideoBiosTest : public testing::Test {
  protected:
    VgaAdapter vga;
    VideoBios bios{vga};

    // A cell is two bytes, the character at the even offset and its attribute at the odd one,
    // hence the step of 2. The loop covers all of text memory, not just the cells on screen.
    void Fill(uint8_t character, uint8_t attribute) {
        for (size_t i = 0; i < VgaAdapter::kTextMemorySize; i += 2) {
            vga.TextMemory()[i] = character;
            vga.TextMemory()[i + 1] = attribute;
        }
    }
    // Trailing blanks are cut so that expectations stay short. On a blank row find_last_not_of
    // gives npos, and npos + 1 wraps to 0, so the result is "".
    std::string Row(uint8_t row) const {
        std::string text;
        for (uint8_t c = 0; c < 80; ++c) text += char(vga.Cell(row, c));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

struct EgaCase {
    uint8_t index;
    Rgb colour;
};

class DefaultDac : public testing::TestWithParam<EgaCase> {};

TEST_P(DefaultDac, ModeThreeLoadsTheEgaColours) {
    VgaAdapter vga;
    VideoBios bios(vga);
    bios.SetVideoMode(3);
    EXPECT_EQ(vga.Dac(GetParam().index), GetParam().colour);
}

// The index holds two bits per component: bits 2, 1 and 0 add 42 to red, green and blue, bits 5, 4
// and 3 add 21. Entry 20 is 010100 in binary, so red 42 and green 21; entry 38 is 100110, so red
// 42 + 21 = 63 and green 42.
INSTANTIATE_TEST_SUITE_P(
    Entries, DefaultDac,
    testing::Values(EgaCase{0, {0, 0, 0}}, EgaCase{1, {0, 0, 42}}, EgaCase{2, {0, 42, 0}},
                    EgaCase{3, {0, 42, 42}}, EgaCase{4, {42, 0, 0}}, EgaCase{5, {42, 0, 42}},
                    EgaCase{7, {42, 42, 42}}, EgaCase{20, {42, 21, 0}},  // brown
                    EgaCase{56, {21, 21, 21}}, EgaCase{57, {21, 21, 63}}, EgaCase{62, {63, 63, 21}},
                    EgaCase{63, {63, 63, 63}}, EgaCase{6, {42, 42, 0}}, EgaCase{38, {63, 42, 0}}),
    [](const testing::TestParamInfo<EgaCase>& info) {
        // Test names must be unique within the suite, so an index may appear in the list once.
        return "Entry" + std::to_string(info.param.index);
    });

TEST_F(VideoBiosTest, ModeThreeKeepsDacEntriesAbove63) {
    // None of 1, 2 and 3 is a component that the mode set loads (0, 21, 42 or 63), so an
    // overwritten entry can't pass for a kept one.
    for (int i = 0; i < 256; ++i) vga.SetDac(uint8_t(i), Rgb{1, 2, 3});
    bios.SetVideoMode(3);
    for (int i = 64; i < 256; ++i) EXPECT_EQ(vga.Dac(uint8_t(i)), (Rgb{1, 2, 3})) << i;
    // The last entry of the loaded range shows that the load did take place and where it stops.
    EXPECT_EQ(vga.Dac(63), (Rgb{63, 63, 63}));
}

TEST_F(VideoBiosTest, ModeThreeClearsTextMemoryAndHomesTheCursor) {
    Fill('x', 0x4E);
    // Spoiled on purpose: the comparison with the ROM font at the end holds only if the mode set
    // loads the glyphs again.
    memset(vga.Font(), 0xFF, VgaAdapter::kFontSize);
    bios.SetCursorPosition(12, 40);
    // Bit 5 of the start hides the cursor, so CursorVisible() below proves that the mode set gave
    // the shape back.
    bios.SetCursorShape(0x20, 0);
    bios.SetVideoMode(3);
    EXPECT_EQ(bios.VideoMode(), 3);
    for (size_t i = 0; i < VgaAdapter::kTextMemorySize; i += 2) {
        ASSERT_EQ(vga.TextMemory()[i], ' ') << i;
        ASSERT_EQ(vga.TextMemory()[i + 1], 0x07) << i;
    }
    EXPECT_EQ(bios.CursorPosition(), 0x0000);
    EXPECT_EQ(bios.CursorType(), 0x0607);
    EXPECT_EQ(vga.cursorStart, 13);
    EXPECT_EQ(vga.cursorEnd, 14);
    EXPECT_TRUE(vga.CursorVisible());
    EXPECT_EQ(memcmp(vga.Font(), romFont8x16, VgaAdapter::kFontSize), 0);
}

TEST_F(VideoBiosTest, OtherModesAreOnlyRecorded) {
    Fill('x', 0x4E);
    bios.SetVideoMode(0x13);
    EXPECT_EQ(bios.VideoMode(), 0x13);
    // The filled cell survives: a mode other than 3 here changes the reported number without
    // clearing the text.
    EXPECT_EQ(vga.Cell(0, 0), 'x');
}

// The cursor shape in the lines of an 8-line cell, and the lines of the 16-line cell that the
// adapter's registers get for it, as a VGA BIOS sets them (measured on DOSBox).
struct ShapeCase {
    uint16_t type;  // CH << 8 | CL
    uint8_t start, end;
    bool visible;
};

class CursorEmulation : public testing::TestWithParam<ShapeCase> {};

TEST_P(CursorEmulation, ScalesTheShapeToTheSixteenLineCell) {
    VgaAdapter vga;
    VideoBios bios(vga);
    bios.SetVideoMode(3);
    const ShapeCase& c = GetParam();
    bios.SetCursorShape(uint8_t(c.type >> 8), uint8_t(c.type));
    // The type reads back as it was asked for; the scaling shows only in the adapter's registers.
    EXPECT_EQ(bios.CursorType(), c.type);
    EXPECT_EQ(vga.cursorStart, c.start);
    EXPECT_EQ(vga.cursorEnd, c.end);
    EXPECT_EQ(vga.CursorVisible(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorEmulation,
    testing::Values(ShapeCase{0x0304, 13, 14, true},    // the requester's
                    ShapeCase{0x0607, 13, 14, true},    // the mode set's and the info screen's
                    ShapeCase{0x0707, 14, 14, true},    // one line
                    ShapeCase{0x0507, 12, 14, true},    // three lines
                    ShapeCase{0x0E0F, 13, 14, true},    // two lines, counted in 16
                    ShapeCase{0x2304, 0x1E, 0, false},  // bit 5: none
                    ShapeCase{0x2000, 0x1E, 0, false},  // the info screen's, CL as it was
                    ShapeCase{0x6607, 0x66, 7, false},  // bits 5 and 6: as they are
                    ShapeCase{0x4607, 0x46, 7, true},   // bit 6: as they are
                    ShapeCase{0x0627, 0x06, 0x27, true},
                    ShapeCase{0x0007, 0, 15, true},  // from the top: to the last line
                    ShapeCase{0x000F, 0, 15, true}, ShapeCase{0x0205, 2, 15, true},
                    ShapeCase{0x0407, 8, 15, true},  // further down: the lower half
                    ShapeCase{0x0102, 1, 2, true},   // at the top of the cell: as it is
                    ShapeCase{0x0000, 0, 0, true},
                    ShapeCase{0x0503, 3, 15, true},   // end above start
                    ShapeCase{0x0700, 7, 0, false}),  // the same, end 0: as it is
    [](const testing::TestParamInfo<ShapeCase>& info) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string name = "Cx";
        // Four hex digits from the top nibble down, leading zeros kept: 0x0304 gives Cx0304. A
        // type listed twice would give two tests the same name.
        for (int shift = 12; shift >= 0; shift -= 4)
            name += kDigits[(info.param.type >> shift) & 15];
        return name;
    });

TEST_F(VideoBiosTest, CellAtCursorGivesAttributeAndCharacter) {
    bios.SetVideoMode(3);
    // Cell 24 * 80 + 79 = 1999 is the last of the 25 rows, at byte 3998.
    vga.TextMemory()[(24 * 80 + 79) * 2] = 'Q';
    vga.TextMemory()[(24 * 80 + 79) * 2 + 1] = 0x9A;
    bios.SetCursorPosition(24, 79);
    // Row in the high byte, column in the low one: 24 is 0x18 and 79 is 0x4F.
    EXPECT_EQ(bios.CursorPosition(), 0x184F);
    EXPECT_EQ(bios.CellAtCursor(), 0x9A51);
}

TEST_F(VideoBiosTest, ScrollUpMovesTheWindowAndBlanksWithTheAttribute) {
    bios.SetVideoMode(3);
    // Each row gets its own letter, A to Y, so a letter tells which row a cell came from. The
    // attributes stay 0x07 from the mode set.
    for (uint8_t r = 0; r < 25; ++r) {
        for (uint8_t c = 0; c < 80; ++c) vga.TextMemory()[(r * 80 + c) * 2] = uint8_t('A' + r);
    }
    bios.ScrollUp(2, 0x1F, 0, 0, 24, 79);
    EXPECT_EQ(vga.Cell(0, 0), 'C');
    EXPECT_EQ(vga.Cell(22, 79), 'Y');
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(vga.CellAttribute(23, 0), 0x1F);
    EXPECT_EQ(vga.CellAttribute(24, 79), 0x1F);
    // A window: only its columns move; lines 0 clears it.
    bios.ScrollUp(1, 0x70, 0, 10, 1, 19);
    // Row 1 held D after the first scroll; only its columns 10 to 19 moved up into row 0.
    EXPECT_EQ(Row(0), std::string(10, 'C') + std::string(10, 'D') + std::string(60, 'C'));
    bios.ScrollUp(0, 0x07, 5, 0, 6, 79);
    EXPECT_EQ(Row(5), "");
    // Row 7 lies just below the cleared window and still has the letter of original row 9.
    EXPECT_EQ(Row(7), std::string(80, 'J'));
}

TEST_F(VideoBiosTest, TeletypeWritesAtTheCursorAndScrollsOnTheLastRow) {
    bios.SetVideoMode(3);
    vga.TextMemory()[1] = 0x4E;
    // Backspace steps back onto the b, which c then overwrites; the bell counts a beep and writes
    // no cell.
    for (char c : std::string("ab\bc\r\nde\a")) bios.Teletype(uint8_t(c));
    EXPECT_EQ(Row(0), "ac");
    EXPECT_EQ(vga.CellAttribute(0, 0), 0x4E);  // the cell keeps its attribute
    EXPECT_EQ(Row(1), "de");
    EXPECT_EQ(bios.beeps, 1u);
    bios.SetCursorPosition(24, 79);
    bios.Teletype('z');
    // The z is written in the last cell first, then the screen scrolls, so it ends up on row 23
    // and the cursor at the start of row 24.
    EXPECT_EQ(Row(23), std::string(79, ' ') + "z");
    EXPECT_EQ(Row(0), "de");
    EXPECT_EQ(bios.CursorPosition(), 0x1800);
}

TEST_F(VideoBiosTest, UserFontReplacesGlyphsOfBlockZero) {
    bios.SetVideoMode(3);
    uint8_t table[256 * 16];
    // The bytes vary within a glyph and between neighbours, so a shifted copy would not compare
    // equal.
    for (size_t i = 0; i < sizeof table; ++i) table[i] = uint8_t(i * 7);
    bios.LoadUserFont(16, 0, 256, 0, table);
    EXPECT_EQ(memcmp(vga.Font(), table, sizeof table), 0);
    // Part of the set, from a later code; another block leaves block 0 alone.
    uint8_t glyph[2 * 16];
    memset(glyph, 0x81, sizeof glyph);
    bios.LoadUserFont(16, 0, 2, 65, glyph);
    // Two glyphs from code 65 fill bytes 1040 to 1071; the checks take the first and last of these
    // and the byte just after.
    EXPECT_EQ(vga.Font()[65 * 16], 0x81);
    EXPECT_EQ(vga.Font()[66 * 16 + 15], 0x81);
    EXPECT_EQ(vga.Font()[67 * 16], table[67 * 16]);
    bios.LoadUserFont(16, 1, 256, 0, glyph);
    EXPECT_EQ(vga.Font()[0], table[0]);
    bios.LoadRomFont8x16(0);
    EXPECT_EQ(memcmp(vga.Font(), romFont8x16, VgaAdapter::kFontSize), 0);
}

TEST(AttributePalette, TextColoursShowTheirDacEntries) {
    const uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    VgaAdapter vga;
    // Each index gets a colour of its own, the low six bits in red and the top two in green, so
    // equal colours mean the same entry.
    for (int i = 0; i < 256; ++i) vga.SetDac(uint8_t(i), Rgb{uint8_t(i & 63), uint8_t(i >> 6), 0});
    for (uint8_t c = 0; c < 16; ++c) {
        EXPECT_EQ(VgaAdapter::PaletteEntry(c), entries[c]);
        EXPECT_EQ(vga.TextColour(c), vga.Dac(entries[c]));
    }
}

}  // namespace
}  // namespace emulated
