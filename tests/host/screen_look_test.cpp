#include "host/common/screen_look.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "host/common/glyph_map.h"
#include "host/common/unicode_shapes.h"
#include "host/common/utf8.h"
#include "machine/emulated/rom_font.h"
#include "requester/assets/assets.h"

namespace {

using emulated::Rgb;
using emulated::VgaAdapter;
using host::CellLook;
using host::GlyphMap;
using host::Rgb8;

TEST(GlyphMap, RomFontShowsCodePage437AsTheVgaDrawsIt) {
    GlyphMap glyphs;
    glyphs.Update(emulated::romFont8x16);
    const struct {
        uint8_t code;
        char32_t character;
    } cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'}, {0x10, U'►'},
        {0x1B, U'←'}, {0x41, U'A'}, {0x7F, U'⌂'}, {0x82, U'é'}, {0xB0, U'░'}, {0xC9, U'╔'},
        {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U' '},
    };
    for (const auto& c : cases) EXPECT_EQ(glyphs.Character(c.code), c.character) << int(c.code);
    // No glyph is ever sent as a control character.
    for (int code = 0; code < 256; ++code) {
        char32_t c = glyphs.Character(uint8_t(code));
        EXPECT_TRUE(c >= 0x20 && !(c >= 0x7F && c < 0xA0)) << code;
    }
}

TEST(GlyphMap, UserFontGlyphsShowAsTheNearestRomShape) {
    uint8_t font[4096];
    memcpy(font, emulated::romFont8x16, sizeof font);
    auto glyph = [&](int code) { return font + code * 16; };
    auto rom = [](int code) { return emulated::romFont8x16 + code * 16; };
    memcpy(glyph(0x41), rom(0xCD), 16);  // "A" drawn as a double line
    memcpy(glyph(0x80), rom(0xBA), 16);  // 80h drawn as a double upright, one dot off
    glyph(0x80)[3] ^= 0x10;
    memset(glyph(0x81), 0, 16);          // a blank
    memset(glyph(0x82), 0xFF, 16);       // a full block
    memcpy(glyph(0x83), rom(0xFB), 16);  // a tick mark as the root sign
    glyph(0x83)[1] = 0;

    GlyphMap glyphs;
    glyphs.Update(font);
    EXPECT_EQ(glyphs.Character(0x41), U'═');
    EXPECT_EQ(glyphs.Character(0x80), U'║');
    EXPECT_EQ(glyphs.Character(0x81), U' ');
    EXPECT_EQ(glyphs.Character(0x82), U'█');
    EXPECT_EQ(glyphs.Character(0x83), U'√');
    EXPECT_EQ(glyphs.Character(0x42), U'B');  // unchanged glyphs keep their character
    EXPECT_EQ(glyphs.Character(0x01), U'☺');

    glyphs.Update(emulated::romFont8x16);  // back to the ROM font
    EXPECT_EQ(glyphs.Character(0x41), U'A');
}

// Each Unicode shape, drawn one dot off over a letter, shows as its own character.
TEST(GlyphMap, UserGlyphsShowAsUnicodeShapesBeyondCodePage437) {
    uint8_t font[4096];
    memcpy(font, emulated::romFont8x16, sizeof font);
    for (size_t i = 0; i < host::kUnicodeShapeCount; ++i) {
        uint8_t* glyph = font + ('A' + i) * 16;
        for (int row = 0; row < 16; ++row) {
            glyph[row] = 0;
            for (int column = 0; column < 8; ++column) {
                if (host::kUnicodeShapes[i].rows[row][column] == '#') glyph[row] |= 0x80 >> column;
            }
        }
        glyph[8] ^= 0x01;
    }
    GlyphMap glyphs;
    glyphs.Update(font);
    for (size_t i = 0; i < host::kUnicodeShapeCount; ++i) {
        EXPECT_EQ(glyphs.Character(uint8_t('A' + i)), host::kUnicodeShapes[i].character) << i;
    }
}

// The requester font's glyphs that the form and its screens rely on, each as the character that
// shows it best: a field's rounded caps, its tube, the tick mark (a disc on the code of ☺, and
// near enough to it to keep its code), the marker, the blanks.
TEST(GlyphMap, RequesterFontShowsItsOwnPieces) {
    GlyphMap glyphs;
    glyphs.Update(requesterFont);
    const struct {
        uint8_t code;
        char32_t character;
    } cases[] = {
        {0, U' '},   {1, U'☺'},   {46, U'.'},  {240, U'⊂'}, {241, U'═'},
        {242, U'⊃'}, {250, U'·'}, {254, U'■'}, {255, U' '},
    };
    // As text, so that a failure shows the characters.
    auto text = [](char32_t c) {
        char bytes[4];
        return std::string(bytes, host::AppendUtf8(bytes, c));
    };
    std::string shown, expected;
    for (const auto& c : cases) {
        shown += text(glyphs.Character(c.code)) + " ";
        expected += text(c.character) + " ";
    }
    EXPECT_EQ(shown, expected);
}

// A font drawn in its own style still shows its text as the same characters: here the ROM's
// glyphs one dot lower and to the right, and one dot lower with strokes one dot thinner.
TEST(GlyphMap, FontInAnotherStyleKeepsItsText) {
    for (bool thinner : {false, true}) {
        uint8_t font[4096] = {};
        for (int code = 0; code < 256; ++code) {
            for (int row = 1; row < 16; ++row) {
                uint8_t bits = emulated::romFont8x16[code * 16 + row - 1];
                uint8_t firstOfRun = uint8_t(bits & (bits << 1) & ~(bits >> 1));
                font[code * 16 + row] = thinner ? uint8_t(bits & ~firstOfRun) : uint8_t(bits >> 1);
            }
        }
        GlyphMap glyphs;
        glyphs.Update(font);
        std::string wrong;
        for (int code = 0x21; code < 0x7F; ++code) {
            if (glyphs.Character(uint8_t(code)) != char32_t(code)) wrong += char(code);
        }
        EXPECT_EQ(wrong, "") << (thinner ? "thinner" : "shifted");
    }
}

TEST(ScreenLook, DacComponentsScaleToEightBits) {
    const struct {
        uint8_t six, eight;
    } cases[] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::ToRgb8(Rgb{c.six, c.six, c.six}), (Rgb8{c.eight, c.eight, c.eight}))
            << int(c.six);
    }
}

struct ScreenLookTest : ::testing::Test {
    VgaAdapter vga;
    GlyphMap glyphs;
    CellLook cells[host::kCells];

    void SetUp() override {
        memcpy(vga.Font(), emulated::romFont8x16, 4096);
        for (int i = 0; i < 256; ++i) vga.SetDac(uint8_t(i), Rgb{uint8_t(i % 64), 0, 0});
    }
    void Put(int cell, uint8_t code, uint8_t attribute) {
        vga.TextMemory()[2 * cell] = code;
        vga.TextMemory()[2 * cell + 1] = attribute;
    }
    uint8_t RedOf(Rgb8 c) {  // the DAC entry whose red made this colour
        for (int i = 0; i < 64; ++i) {
            if (host::ToRgb8(Rgb{uint8_t(i), 0, 0}) == c) return uint8_t(i);
        }
        return 255;
    }
};

TEST_F(ScreenLookTest, ColoursComeThroughTheAttributePalette) {
    // Text colour c shows the DAC entry that the default palette gives it.
    const uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    host::TextColours colours = host::TextColoursOf(vga);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(RedOf(colours.colour[c]), entries[c]) << c;
    // A cell's attribute names its colours; bit 7 blinks, so the background has three bits.
    const struct {
        uint8_t attribute, foreground, background;
    } cases[] = {{0x07, 7, 0}, {0x14, 4, 1}, {0x68, 8, 6}, {0x7D, 13, 7}, {0xF0, 0, 7}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        Put(int(i), 'A', cases[i].attribute);
    host::ResolveScreen(vga, glyphs, 0, cells);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cells[i].foreground, cases[i].foreground) << i;
        EXPECT_EQ(cells[i].background, cases[i].background) << i;
    }
}

TEST_F(ScreenLookTest, BlinkingCellsHideForSixteenFramesOfThirtyTwo) {
    Put(0, 'B', 0x8C);
    Put(1, 'C', 0x0C);
    for (uint64_t frame : {0, 15, 16, 31, 32, 48}) {
        host::ResolveScreen(vga, glyphs, frame, cells);
        bool shown = (frame / 16) % 2 == 0;
        EXPECT_EQ(cells[0].character, shown ? U'B' : U' ') << frame;
        EXPECT_EQ(cells[0].foreground == cells[0].background, !shown) << frame;
        EXPECT_EQ(cells[1].character, U'C') << frame;
    }
}

// Frame after frame, only what can have changed is resolved: the cells written, the blinking
// ones when the blink phase turns, every cell after the font changed; and the cells then look as
// a whole resolution says.
TEST_F(ScreenLookTest, UpdatesResolveOnlyTheCellsThatCanHaveChanged) {
    Put(0, 'B', 0x8C);
    Put(1, 'C', 0x0C);
    host::ScreenLook look;
    auto count = [](const host::CellSet& set) {
        int n = 0;
        set.ForEach([&n](int) { ++n; });
        return n;
    };
    EXPECT_EQ(count(look.Update(vga, glyphs, false, 0)), host::kCells);
    EXPECT_TRUE(look.Update(vga, glyphs, false, 1).Empty());
    Put(500, 'D', 0x1E);
    std::vector<int> resolved;
    look.Update(vga, glyphs, false, 2).ForEach([&](int cell) { resolved.push_back(cell); });
    EXPECT_EQ(resolved, std::vector<int>{500});
    resolved.clear();
    look.Update(vga, glyphs, false, 16).ForEach([&](int cell) { resolved.push_back(cell); });
    EXPECT_EQ(resolved, std::vector<int>{0});  // the blink phase turned
    EXPECT_EQ(count(look.Update(vga, glyphs, true, 17)), host::kCells);
    host::ResolveScreen(vga, glyphs, 17, cells);
    for (int i = 0; i < host::kCells; ++i) EXPECT_EQ(look.cells()[i], cells[i]) << i;
}

// Each input of the frame that differs from those held names itself, a blink phase only where
// something blinks; the check leaves what is held as it was, and the take brings it up to date.
TEST(FrameInputs, ChangesNameTheInputsThatDiffer) {
    using namespace host;
    const struct {
        const char* name;
        void (*change)(VgaAdapter&);
        uint64_t frame;
        unsigned changes;
    } cases[] = {
        {"nothing", [](VgaAdapter&) {}, 1, 0},
        {"a cell", [](VgaAdapter& v) { v.TextMemory()[2] = 'X'; }, 1, kTextChanged},
        {"a glyph", [](VgaAdapter& v) { v.Font()['A' * 16 + 3] ^= 0x10; }, 1, kFontChanged},
        {"a DAC entry shown",
         [](VgaAdapter& v) {
             v.SetDac(7, Rgb{63, 63, 63});
         },
         1, kColoursChanged},
        {"a DAC entry not shown",
         [](VgaAdapter& v) {
             v.SetDac(200, Rgb{63, 63, 63});
         },
         1, 0},
        {"the cursor's place", [](VgaAdapter& v) { v.cursorColumn = 5; }, 1, kCursorChanged},
        {"the cursor's blink while it shows", [](VgaAdapter&) {}, 8, kCursorBlinkChanged},
        {"the cursor hidden", [](VgaAdapter& v) { v.cursorStart = 0x20; }, 1,
         kCursorChanged | kCursorBlinkChanged},
        {"the text's blink where nothing blinks", [](VgaAdapter&) {}, 16, 0},
        {"a cell made to blink in its hidden phase",
         [](VgaAdapter& v) { v.TextMemory()[1] = 0x8C; }, 16, kTextChanged},
        {"a cell made to blink", [](VgaAdapter& v) { v.TextMemory()[1] = 0x8C; }, 1,
         kTextChanged | kTextBlinkChanged},
    };
    for (const auto& c : cases) {
        VgaAdapter adapter;
        memcpy(adapter.Font(), emulated::romFont8x16, 4096);
        adapter.TextMemory()[0] = 'A';
        adapter.TextMemory()[1] = 0x07;
        adapter.cursorEnd = 15;
        FrameInputs held = {};
        TakeFrameInputs(adapter, 0, &held);
        c.change(adapter);
        EXPECT_EQ(FrameChanges(adapter, c.frame, held), c.changes) << c.name;
        EXPECT_EQ(TakeFrameInputs(adapter, c.frame, &held), c.changes) << c.name;
        EXPECT_EQ(FrameChanges(adapter, c.frame, held), 0u) << c.name;
    }
}

}  // namespace
