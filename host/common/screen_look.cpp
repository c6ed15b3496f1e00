/*
 * Reads the VGA adapter's state in two separate ways. FrameChanges and TakeFrameInputs compare it
 * with a FrameInputs that the caller keeps between frames, and report what differs as bits.
 * ResolveScreen and ScreenLook::Update turn text memory into cells through one shared Resolve, the
 * first from scratch, the second only where its own copy of the text, the blink phase or the font
 * calls for it. Text memory is two bytes a cell, the character code and then the attribute.
 */
#include "host/common/screen_look.h"

#include <string.h>

namespace host {
namespace {

// Adding 31, half of 63, rounds to the nearest: 32 gives 8191 / 63 = 130. The input must stay
// within 0-63, since 64 would give 259, which wraps to 3 in a byte.
uint8_t Scale(uint8_t six) { return static_cast<uint8_t>((six * 255 + 31) / 63); }

}  // namespace

Rgb8 ToRgb8(emulated::Rgb c) { return Rgb8{Scale(c.r), Scale(c.g), Scale(c.b)}; }

Rgb8 ForegroundOf(const emulated::VgaAdapter& vga, uint8_t attribute) {
    return ToRgb8(vga.TextColour(attribute & 0x0F));
}

// The mask keeps the blink bit out of the colour: attribute 9Fh has background 1, not 9.
Rgb8 BackgroundOf(const emulated::VgaAdapter& vga, uint8_t attribute) {
    return ToRgb8(vga.TextColour((attribute >> 4) & 0x07));
}

TextColours TextColoursOf(const emulated::VgaAdapter& vga) {
    TextColours colours;
    for (int c = 0; c < kTextColours; ++c) colours.colour[c] = ToRgb8(vga.TextColour(uint8_t(c)));
    return colours;
}

namespace {

// The blink phases as the frame shows them: a phase counts only where something blinks.
void BlinkPhases(const emulated::VgaAdapter& vga, uint64_t frame, bool* textBlinkOn,
                 bool* cursorBlinkOn) {
    *textBlinkOn = AnyBlinking(vga.TextMemory()) && TextBlinkOn(frame);
    *cursorBlinkOn = vga.CursorVisible() && CursorBlinkOn(frame);
}

void CursorOf(const emulated::VgaAdapter& vga, uint8_t cursor[4]) {
    const uint8_t registers[4] = {vga.cursorRow, vga.cursorColumn, vga.cursorStart, vga.cursorEnd};
    memcpy(cursor, registers, sizeof registers);
}

}  // namespace

unsigned FrameChanges(const emulated::VgaAdapter& vga, uint64_t frame, const FrameInputs& inputs) {
    unsigned changed = 0;
    if (memcmp(inputs.text, vga.TextMemory(), sizeof inputs.text) != 0) changed |= kTextChanged;
    if (memcmp(inputs.font, vga.Font(), sizeof inputs.font) != 0) changed |= kFontChanged;
    const TextColours colours = TextColoursOf(vga);
    // Rgb8 is three bytes without padding, so comparing the raw bytes compares just the colours.
    if (memcmp(&inputs.colours, &colours, sizeof colours) != 0) changed |= kColoursChanged;
    uint8_t cursor[4];
    CursorOf(vga, cursor);
    if (memcmp(inputs.cursor, cursor, sizeof cursor) != 0) changed |= kCursorChanged;
    bool textBlinkOn, cursorBlinkOn;
    BlinkPhases(vga, frame, &textBlinkOn, &cursorBlinkOn);
    if (textBlinkOn != inputs.textBlinkOn) changed |= kTextBlinkChanged;
    if (cursorBlinkOn != inputs.cursorBlinkOn) changed |= kCursorBlinkChanged;
    return changed;
}

unsigned TakeFrameInputs(const emulated::VgaAdapter& vga, uint64_t frame, FrameInputs* inputs) {
    // Compared in place, copied only when changed: most frames change nothing.
    const unsigned changed = FrameChanges(vga, frame, *inputs);
    if (changed & kTextChanged) memcpy(inputs->text, vga.TextMemory(), sizeof inputs->text);
    if (changed & kFontChanged) memcpy(inputs->font, vga.Font(), sizeof inputs->font);
    if (changed & kColoursChanged) inputs->colours = TextColoursOf(vga);
    if (changed & kCursorChanged) CursorOf(vga, inputs->cursor);
    // One call refreshes both phases; the one whose bit is clear gets the value it already had.
    if (changed & (kTextBlinkChanged | kCursorBlinkChanged)) {
        BlinkPhases(vga, frame, &inputs->textBlinkOn, &inputs->cursorBlinkOn);
    }
    return changed;
}

namespace {

// The blink bits of four cells' attributes, as eight bytes of text memory hold them.
constexpr uint64_t kBlinkBits = 0x8000800080008000;
// The block loops would miss the cells of a remainder; 80x25 makes 2000 cells, 500 blocks.
static_assert(kCells % 4 == 0, "the screen is looked at four cells at a time");

// With attribute 8Eh a cell shows its character in 14 on 0, and while hidden a space in 0 on 0, so
// hidden cells on one background compare equal whatever their codes. Colours stay numbers, not RGB
// values, so a palette or DAC change leaves resolved cells valid.
CellLook Resolve(const GlyphMap& glyphs, uint8_t code, uint8_t attribute, bool blinkOn) {
    CellLook cell;
    cell.background = (attribute >> 4) & 0x07;
    if ((attribute & 0x80) && !blinkOn) {
        cell.character = U' ';
        cell.foreground = cell.background;
    } else {
        cell.character = glyphs.Character(code);
        cell.foreground = attribute & 0x0F;
    }
    return cell;
}

}  // namespace

// Adds cell by cell so that the spare bits of the last word stay clear; ForEach would otherwise
// visit cells beyond the screen.
CellSet CellSet::All() {
    CellSet all;
    for (int cell = 0; cell < kCells; ++cell) all.Add(cell);
    return all;
}

bool CellSet::Empty() const {
    for (uint64_t word : words_) {
        if (word != 0) return false;
    }
    return true;
}

void ResolveScreen(const emulated::VgaAdapter& vga, const GlyphMap& glyphs, uint64_t frame,
                   CellLook cells[kCells]) {
    const bool blinkOn = TextBlinkOn(frame);
    const uint8_t* text = vga.TextMemory();
    for (int i = 0; i < kCells; ++i)
        cells[i] = Resolve(glyphs, text[2 * i], text[2 * i + 1], blinkOn);
}

// The font itself is not looked at here: a font change that the caller doesn't pass on leaves
// unchanged cells with their old characters.
CellSet ScreenLook::Update(const emulated::VgaAdapter& vga, const GlyphMap& glyphs,
                           bool fontChanged, uint64_t frame) {
    const bool blinkOn = TextBlinkOn(frame);
    const bool all = !valid_ || fontChanged;
    // Measured against the last update, not the previous frame: going from frame 10 to 40 skips a
    // whole hidden phase and rightly turns nothing.
    const bool blinkTurned = blinkOn != blinkOn_;
    const uint8_t* text = vga.TextMemory();
    CellSet resolved;
    // Four cells at a time where they are as they were: most of the screen, most frames.
    for (int block = 0; block < kCells / 4; ++block) {
        uint64_t now, before;
        memcpy(&now, text + 8 * block, 8);
        memcpy(&before, text_ + 8 * block, 8);
        if (!all && now == before && !(blinkTurned && (now & kBlinkBits))) continue;
        for (int i = 4 * block; i < 4 * block + 4; ++i) {
            uint8_t code = text[2 * i], attribute = text[2 * i + 1];
            // Within a block that differs, cells that stayed the same are still passed over, so
            // the returned set holds no neighbours of a changed cell.
            if (!all && code == text_[2 * i] && attribute == text_[2 * i + 1] &&
                !(blinkTurned && (attribute & 0x80))) {
                continue;
            }
            text_[2 * i] = code;
            text_[2 * i + 1] = attribute;
            cells_[i] = Resolve(glyphs, code, attribute, blinkOn);
            resolved.Add(i);
        }
    }
    valid_ = true;
    blinkOn_ = blinkOn;
    return resolved;
}

bool AnyBlinking(const uint8_t* text) {
    for (int block = 0; block < kCells / 4; ++block) {
        uint64_t cells;
        // Copying into an integer reads eight bytes at once without needing text to be aligned.
        memcpy(&cells, text + 8 * block, 8);
        if (cells & kBlinkBits) return true;
    }
    return false;
}

}  // namespace host
