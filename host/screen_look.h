// The screen as it looks: each text cell resolved to a character and two colours, through the
// loaded font, the attribute palette, the DAC and the blink phase.
#pragma once

#include <stdint.h>

#include "host/glyph_map.h"
#include "machine/emulated/vga_adapter.h"

namespace host {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb8& o) const { return !(*this == o); }
};

// A DAC colour of six bits a component on the full 8-bit scale: v x 255 / 63, rounded.
Rgb8 ToRgb8(emulated::Rgb colour);

// The VGA's blink: blinking characters show for 16 frames and hide for 16; the cursor shows
// for 8 frames and hides for 8.
inline bool TextBlinkOn(uint64_t frame) { return (frame & 16) == 0; }
inline bool CursorBlinkOn(uint64_t frame) { return (frame & 8) == 0; }

// The foreground and background of an attribute: colour bits 0-3 and 4-6 through the palette
// and the DAC; bit 7 blinks.
Rgb8 ForegroundOf(const emulated::VgaAdapter& vga, uint8_t attribute);
Rgb8 BackgroundOf(const emulated::VgaAdapter& vga, uint8_t attribute);

// A cell as it shows: what character draws its glyph and which of the 16 text colours its two
// parts take.
struct CellLook {
    char32_t character;  // a space while a blinking cell hides
    uint8_t foreground;  // text colour 0-15; the background's while a blinking cell hides
    uint8_t background;  // text colour 0-7 (bit 7 of the attribute blinks)
    bool operator==(const CellLook& o) const {
        return character == o.character && foreground == o.foreground && background == o.background;
    }
    bool operator!=(const CellLook& o) const { return !(*this == o); }
};

// Text mode shows 16 colours at a time: colour c is the DAC entry that attribute palette
// register c names.
constexpr int kTextColours = 16;
struct TextColours {
    Rgb8 colour[kTextColours];
};
TextColours TextColoursOf(const emulated::VgaAdapter& vga);

// What a frame is drawn from: text memory, the font, the 16 text colours, the cursor's place and
// shape, and the blink phases of what blinks. When none of it changed, neither did the frame.
struct FrameInputs {
    uint8_t text[2 * kCells];
    uint8_t font[emulated::VgaAdapter::kFontSize];
    TextColours colours;
    uint8_t cursor[4];  // row, column, start and end line
    bool textBlinkOn, cursorBlinkOn;
};

// What changed of a frame's inputs, as bits.
enum FrameChange : unsigned {
    kTextChanged = 1,
    kFontChanged = 2,
    kColoursChanged = 4,
    kCursorChanged = 8,
    kBlinkChanged = 16,
};

// Takes the inputs of the frame from the adapter into *inputs; says which differ from what it
// held (0 for none).
unsigned TakeFrameInputs(const emulated::VgaAdapter& vga, uint64_t frame, FrameInputs* inputs);

// The 80x25 cells of page 0 as they look at the given frame.
void ResolveScreen(const emulated::VgaAdapter& vga, const GlyphMap& glyphs, uint64_t frame,
                   CellLook cells[kCells]);

}  // namespace host
