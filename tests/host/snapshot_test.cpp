/*
 * Checks the picture that the host renders from a VGA adapter's text memory, font and palette. Two
 * tests fill the fixture's adapter by hand, render it and look at single dots: the ninth column of
 * each cell, and the cursor. The last one runs the smoke program in a session, writes a PNG at
 * frame 64 and compares its dots with a stored picture.
 */
#include "host/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string.h>

#include <string>
#include <vector>

#include "host/session.h"
#include "machine/emulated/rom_font.h"
#include "tests/host/smoke/smoke.h"

namespace {

using emulated::Rgb;
using emulated::VgaAdapter;

struct SnapshotTest : ::testing::Test {
    VgaAdapter vga;

    void SetUp() override {
        // 256 characters of 16 lines, one byte a line: 4096 bytes.
        memcpy(vga.Font(), emulated::romFont8x16, 4096);
        // DAC levels run from 0 to 63, so 42 is shown as 42 * 255 / 63 = 170, the red that Lit
        // looks for. Entry 1 has no red, so red alone tells foreground from background.
        vga.SetDac(7, Rgb{42, 42, 42});
        vga.SetDac(1, Rgb{0, 0, 42});
        // Hides the cursor, so that a cell's dots come from its character alone until a test
        // shapes one.
        vga.cursorStart = 0x20;
    }
    void Put(int column, uint8_t code) {
        vga.TextMemory()[2 * column] = code;
        // Foreground 7 on background 1, the two DAC entries that SetUp fills.
        vga.TextMemory()[2 * column + 1] = 0x17;
    }
    static bool Lit(const host::PaletteImage& image, int x, int y) {
        return image.At(x, y).r == 170;  // foreground grey, not blue
    }
};

TEST_F(SnapshotTest, NinthDotRepeatsTheEighthOnlyForLineCharacters) {
    const uint8_t codes[] = {0xC4, 0xDB, 0xB2, 'H', 0xC0, 0xDF, 0xBF, 0xE0};
    for (int i = 0; i < 8; ++i) Put(i, codes[i]);
    host::PaletteImage image = host::RenderScreen(vga, 0);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    for (int i = 0; i < 8; ++i) {
        // The codes test both ends of the range, 0xC0 and 0xDF, and their neighbours outside it,
        // 0xBF and 0xE0.
        bool lineCharacter = codes[i] >= 0xC0 && codes[i] <= 0xDF;
        for (int line = 0; line < 16; ++line) {
            bool eighth = Lit(image, i * 9 + 7, line);
            EXPECT_EQ(Lit(image, i * 9 + 8, line), lineCharacter && eighth)
                << "code " << int(codes[i]) << " line " << line;
        }
    }
}

TEST_F(SnapshotTest, CursorAsShapedAndInItsBlinkPhase) {
    Put(3, ' ');
    vga.cursorRow = 0;
    vga.cursorColumn = 3;
    vga.cursorStart = 6;
    vga.cursorEnd = 9;
    auto cursorLines = [&](uint64_t frame) {
        host::PaletteImage image = host::RenderScreen(vga, frame);
        std::string lines;
        for (int line = 0; line < 16; ++line) {
            int lit = 0;
            // The cursor is in column 3, whose nine dots start at 3 * 9 = 27.
            for (int dot = 0; dot < 9; ++dot) lit += Lit(image, 27 + dot, line);
            EXPECT_TRUE(lit == 0 || lit == 9) << line;
            lines += lit ? '#' : '.';
        }
        return lines;
    };
    EXPECT_EQ(cursorLines(0), "......####......");
    EXPECT_EQ(cursorLines(8), "................");  // the off half of its blink
    vga.cursorStart = 0x26;                         // bit 5 hides it
    EXPECT_EQ(cursorLines(0), "................");
    vga.cursorStart = 10;  // start after end: none either
    EXPECT_EQ(cursorLines(0), "................");
}

// A PNG file's dots as RGB, three bytes a dot; none when it cannot be read.
struct RgbDots {
    int width = 0, height = 0;
    bool palette = false;  // the file's own colours were a palette
    std::vector<uint8_t> rgb;
};
RgbDots ReadPng(const std::string& path) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    RgbDots dots;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return dots;
    // Read before the next line asks for RGB, which overwrites the file's own format.
    dots.palette = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    png.format = PNG_FORMAT_RGB;
    dots.rgb.resize(PNG_IMAGE_SIZE(png));
    // The buffer is already sized here, so a failed read returns a fresh, empty result.
    if (!png_image_finish_read(&png, nullptr, dots.rgb.data(), 0, nullptr)) return RgbDots();
    dots.width = int(png.width);
    dots.height = int(png.height);
    return dots;
}

// The smoke program's screen, reviewed by eye once and kept as smoke_screen.png; the snapshot
// is written with a palette, the 16 colours that a text screen shows.
TEST(Snapshot, KnownScreenMatchesTheReviewedPicture) {
    host::Session session;
    session.SetKeys("\"z\" Up F1 @100 \"q\"");
    std::string actual = ::testing::TempDir() + "smoke_screen.png";
    session.AtFrame(64, [&] { ASSERT_TRUE(host::WriteSnapshot(actual, session.pc().vga(), 64)); });
    ASSERT_EQ(session.Run(RunSmoke), 0);
    const RgbDots expected = ReadPng(SOURCE_DIR "/smoke_screen.png");
    const RgbDots written = ReadPng(actual);
    // An unreadable picture has width 0 and stops the test here; two empty results would otherwise
    // compare equal.
    ASSERT_EQ(expected.width, 720) << "no reviewed picture";
    EXPECT_EQ(written.width, 720);
    EXPECT_TRUE(written.rgb == expected.rgb) << "the snapshot differs; see " << actual;
    EXPECT_TRUE(written.palette);
}

}  // namespace
