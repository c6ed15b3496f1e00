// The screen set-up: fonts, cursor shapes, cell images in text memory, the return to mode 3.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "display/console.h"
#include "display/screen_setup.h"
#include "host/common/session.h"
#include "machine/emulated/pc.h"
#include "machine/emulated/rom_font.h"

namespace {

using emulated::Rgb;
using emulated::VgaAdapter;

std::vector<uint8_t> PatternFont() {
    std::vector<uint8_t> font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 37 + i / 16);
    return font;
}

std::vector<uint8_t> Text(const host::Session& s, size_t from, size_t count) {
    const uint8_t* text = const_cast<host::Session&>(s).pc().vga().TextMemory();
    return std::vector<uint8_t>(text + from, text + from + count);
}

// The font in block 0 is the one the screen shows: the characters already on it change at once.
TEST(ScreenSetup, RequesterFontReplacesBlockZeroAndRomFontComesBack) {
    host::Session s;
    std::vector<uint8_t> font = PatternFont();
    std::vector<uint8_t> textBefore;
    std::vector<uint8_t> loaded;
    s.Run([&] {
        PutText("text on the screen");
        textBefore = Text(s, 0, 4000);
        LoadRequesterFont(font.data());
        loaded.assign(s.pc().vga().Font(), s.pc().vga().Font() + 4096);
        RestoreRomFont();
    });
    EXPECT_EQ(loaded, font);
    EXPECT_EQ(memcmp(s.pc().vga().Font(), emulated::romFont8x16, 4096), 0);
    EXPECT_EQ(Text(s, 0, 4000), textBefore);
}

class CursorShapes : public testing::TestWithParam<std::pair<uint8_t, uint8_t>> {};

// Whatever shape the cursor had, hiding asks for 23h-04h and showing for 03h-04h, which the
// VGA shows on lines 13 and 14 of the cell.
TEST_P(CursorShapes, HideAndShowUseStartThreeEndFour) {
    host::Session s;
    uint16_t hiddenType = 0;
    bool hiddenVisible = true;
    s.Run([&] {
        s.pc().bios().SetCursorShape(GetParam().first, GetParam().second);
        HideCursor();
        hiddenType = s.pc().bios().CursorType();
        hiddenVisible = s.pc().vga().CursorVisible();
        ShowCursor();
    });
    EXPECT_EQ(hiddenType, 0x2304);
    EXPECT_FALSE(hiddenVisible);
    EXPECT_EQ(s.pc().bios().CursorType(), 0x0304);
    EXPECT_EQ(s.pc().vga().cursorStart, 13);
    EXPECT_EQ(s.pc().vga().cursorEnd, 14);
    EXPECT_TRUE(s.pc().vga().CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Before, CursorShapes,
                         testing::Values(std::make_pair(6, 7), std::make_pair(0, 15),
                                         std::make_pair(0x20, 0), std::make_pair(3, 4),
                                         std::make_pair(0x26, 7)));

// A cell image of distinct bytes, so that any shift or skip shows.
std::vector<uint8_t> Image() {
    std::vector<uint8_t> image(4000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i % 251 + 1);
    return image;
}

class CellImages : public testing::TestWithParam<uint16_t> {};

// The first byteCount bytes are copied as they are; the rest of text memory, the cursor and the
// console's colours stay as they were.
TEST_P(CellImages, CopiesTheCountedBytesOnly) {
    uint16_t count = GetParam();
    host::Session s;
    std::vector<uint8_t> image = Image();
    std::vector<uint8_t> before;
    uint8_t column = 0, row = 0;
    s.Run([&] {
        SetTextColor(0x0E);
        for (int i = 0; i < 2000 - 1; ++i) PutChar(uint8_t('a' + i % 26));
        MoveCursor(33, 21);
        before = Text(s, 0, 4000);
        ShowCellImage(image.data(), count);
        column = CursorColumn();
        row = CursorRow();
        PutChar('Z');
    });
    std::vector<uint8_t> after = Text(s, 0, 4000);
    std::vector<uint8_t> expected = before;
    memcpy(expected.data(), image.data(), count);
    // The character written afterwards, in the console's colour, where the cursor stood.
    size_t z = (20 * 80 + 32) * 2;
    expected[z] = 'Z';
    expected[z + 1] = 0x0E;
    EXPECT_EQ(after, expected);
    EXPECT_EQ(column, 33);
    EXPECT_EQ(row, 21);
}

INSTANTIATE_TEST_SUITE_P(ByteCounts, CellImages, testing::Values(4000, 1760, 161, 0));

TEST(ScreenSetup, ClosingRowsOnlyCoverRowsOneToEleven) {
    host::Session s;
    std::vector<uint8_t> image = Image();
    s.Run([&] {
        for (int i = 0; i < 4000; i += 2) {
            s.pc().vga().TextMemory()[i] = '#';
            s.pc().vga().TextMemory()[i + 1] = 0x1F;
        }
        ShowCellImage(image.data(), 1760);
    });
    EXPECT_EQ(Text(s, 0, 1760), std::vector<uint8_t>(image.begin(), image.begin() + 1760));
    for (int row = 11; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(s.pc().vga().Cell(uint8_t(row), uint8_t(column)), '#');
            ASSERT_EQ(s.pc().vga().CellAttribute(uint8_t(row), uint8_t(column)), 0x1F);
        }
    }
}

// From the requester's own font, shapes and colours, mode 3 brings back the adapter's defaults.
TEST(ScreenSetup, ReturnToTextModeRestoresTheDefaults) {
    host::Session s;
    std::vector<uint8_t> font = PatternFont();
    s.Run([&] {
        LoadRequesterFont(font.data());
        ShowCellImage(Image().data(), 4000);
        HideCursor();
        MoveCursor(40, 20);
        for (int e = 0; e < 64; ++e) s.pc().vga().SetDac(uint8_t(e), Rgb{1, 2, 3});
        ReturnToTextMode();
    });
    const VgaAdapter& vga = s.pc().vga();
    EXPECT_EQ(vga.videoMode, 3);
    EXPECT_EQ(memcmp(vga.Font(), emulated::romFont8x16, 4096), 0);
    for (int i = 0; i < 4000; i += 2) {
        ASSERT_EQ(vga.TextMemory()[i], ' ') << i;
        ASSERT_EQ(vga.TextMemory()[i + 1], 0x07) << i;
    }
    EXPECT_EQ(vga.cursorRow, 0);
    EXPECT_EQ(vga.cursorColumn, 0);
    for (int e = 0; e < 64; ++e) {
        EXPECT_EQ(vga.Dac(uint8_t(e)), emulated::VideoBios::DefaultDac(uint8_t(e))) << e;
    }
}

}  // namespace
