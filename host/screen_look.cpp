/*
 * Resolves the adapter's text memory and colours into what a viewer sees, and tells whether a new
 * frame would look different. TakeFrameInputs keeps a copy of what a frame depends on and reports
 * the differences as bits. ResolveScreen gives characters and colour numbers for the cells,
 * without the cursor; the numbers become RGB through TextColoursOf.
 */
#include "host/screen_look.h"

#include <string.h>

namespace host {
namespace {

// Adding 31, half of 63 rounded down, rounds to the nearest: 32 gives 8191 / 63 = 130, where plain
// division gives 129. The input must be at most 63, which gives 255; more would wrap in the cast.
uint8_t Scale(uint8_t six) { return static_cast<uint8_t>((six * 255 + 31) / 63); }

}  // namespace

Rgb8 ToRgb8(emulated::Rgb c) { return Rgb8{Scale(c.r), Scale(c.g), Scale(c.b)}; }

Rgb8 ForegroundOf(const emulated::VgaAdapter& vga, uint8_t attribute) {
    return ToRgb8(vga.TextColour(attribute & 0x0F));
}

Rgb8 BackgroundOf(const emulated::VgaAdapter& vga, uint8_t attribute) {
    return ToRgb8(vga.TextColour((attribute >> 4) & 0x07));
}

TextColours TextColoursOf(const emulated::VgaAdapter& vga) {
    TextColours colours;
    for (int c = 0; c < kTextColours; ++c) colours.colour[c] = ToRgb8(vga.TextColour(uint8_t(c)));
    return colours;
}

// *inputs is compared before it is written, so it must be initialised before the first call.
unsigned TakeFrameInputs(const emulated::VgaAdapter& vga, uint64_t frame, FrameInputs* inputs) {
    // Compared in place, copied only when changed: most frames change nothing.
    unsigned changed = 0;
    if (memcmp(inputs->text, vga.TextMemory(), sizeof inputs->text) != 0) {
        memcpy(inputs->text, vga.TextMemory(), sizeof inputs->text);
        changed |= kTextChanged;
    }
    if (memcmp(inputs->font, vga.Font(), sizeof inputs->font) != 0) {
        memcpy(inputs->font, vga.Font(), sizeof inputs->font);
        changed |= kFontChanged;
    }
    const TextColours colours = TextColoursOf(vga);
    // The colours are plain bytes without padding, so memcmp sees nothing but them.
    if (memcmp(&inputs->colours, &colours, sizeof colours) != 0) {
        inputs->colours = colours;
        changed |= kColoursChanged;
    }
    const uint8_t cursor[4] = {vga.cursorRow, vga.cursorColumn, vga.cursorStart, vga.cursorEnd};
    if (memcmp(inputs->cursor, cursor, sizeof cursor) != 0) {
        memcpy(inputs->cursor, cursor, sizeof cursor);
        changed |= kCursorChanged;
    }
    // A blink phase changes the frame only where something blinks.
    bool blinking = false;
    // The copy already equals text memory here. Attributes are its odd bytes.
    for (int i = 0; i < kCells; ++i) blinking |= (inputs->text[2 * i + 1] & 0x80) != 0;
    const bool textBlinkOn = blinking && TextBlinkOn(frame);
    const bool cursorBlinkOn = vga.CursorVisible() && CursorBlinkOn(frame);
    if (textBlinkOn != inputs->textBlinkOn || cursorBlinkOn != inputs->cursorBlinkOn) {
        inputs->textBlinkOn = textBlinkOn;
        inputs->cursorBlinkOn = cursorBlinkOn;
        changed |= kBlinkChanged;
    }
    return changed;
}

void ResolveScreen(const emulated::VgaAdapter& vga, const GlyphMap& glyphs, uint64_t frame,
                   CellLook cells[kCells]) {
    const bool blinkOn = TextBlinkOn(frame);
    const uint8_t* text = vga.TextMemory();
    for (int i = 0; i < kCells; ++i) {
        uint8_t code = text[2 * i];
        uint8_t attribute = text[2 * i + 1];
        CellLook& cell = cells[i];
        cell.background = (attribute >> 4) & 0x07;
        if ((attribute & 0x80) && !blinkOn) {
            cell.character = U' ';
            // Hidden cells with the same background compare equal whatever their code: attributes
            // 9Eh and 97h both give a space in colour 1 on 1.
            cell.foreground = cell.background;
        } else {
            cell.character = glyphs.Character(code);
            cell.foreground = attribute & 0x0F;
        }
    }
}

}  // namespace host
