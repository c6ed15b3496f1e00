/*
 * Draws the emulated text screen dot by dot, and dumps its text and DAC in readable form.
 * DrawCells makes each cell's dots and then its colours, two steps kept apart so that
 * RecolourCells can redo the second alone. RenderScreen spreads the dots into a palette image,
 * which WriteSnapshot hands to WritePng. RenderScreen reads text memory again after DrawCells has,
 * so the adapter must not change while it runs.
 */
#include "host/snapshot.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "host/glyph_map.h"
#include "host/screen_look.h"
#include "host/utf8.h"

namespace host {

bool CellDots::operator==(const CellDots& other) const {
    return memcmp(lines, other.lines, sizeof lines) == 0 && foreground == other.foreground &&
           background == other.background;
}

namespace {

// A cell's two colours from its attribute: background bits 4-6, foreground bits 0-3 (the
// background again where no dot is lit).
void Colour(CellDots& dots, uint8_t attribute, const TextColours& colours) {
    // The OR of the lines is zero only when no dot is lit. The foreground then cannot be seen and
    // takes the background's colour, so blank cells with attributes 07h and 0Eh compare equal.
    uint16_t any = 0;
    for (uint16_t line : dots.lines) any |= line;
    dots.background = colours.colour[(attribute >> 4) & 7];
    dots.foreground = any ? colours.colour[attribute & 15] : dots.background;
}

}  // namespace

void DrawCells(const emulated::VgaAdapter& vga, uint64_t frame, CellDots cells[kCells]) {
    const uint8_t* text = vga.TextMemory();
    const uint8_t* font = vga.Font();
    const bool blinkOn = TextBlinkOn(frame);
    const bool cursorOn = vga.CursorVisible() && CursorBlinkOn(frame);
    // A cursor row of 25 or more gives an index of at least 2000, which no cell matches, so no
    // cursor is drawn.
    const int cursorCell = vga.cursorRow * kColumns + vga.cursorColumn;
    // Only the low five bits of these registers are a scan line. They reach 31, past the cell's 16
    // lines, hence the second limit in the cursor's loop; a start after the end draws nothing.
    const int cursorStart = vga.cursorStart & 0x1F;
    const int cursorEnd = vga.cursorEnd & 0x1F;
    const TextColours colours = TextColoursOf(vga);
    for (int cell = 0; cell < kCells; ++cell) {
        uint8_t code = text[2 * cell];
        uint8_t attribute = text[2 * cell + 1];
        CellDots& dots = cells[cell];
        if ((attribute & 0x80) && !blinkOn) {
            memset(dots.lines, 0, sizeof dots.lines);  // a blinking cell in its hidden phase
        } else {
            const uint8_t* glyph = font + code * emulated::VgaAdapter::kGlyphBytes;
            const uint16_t ninth = code >= 0xC0 && code <= 0xDF ? 1 : 0;  // the line characters
            for (int line = 0; line < kCellHeight; ++line) {
                // The glyph's eight bits move up to bits 8-1 and its lowest is repeated in bit 0
                // for a line character: FFh becomes 1FFh in character C4h, but 1FEh in 41h.
                dots.lines[line] = uint16_t(glyph[line] << 1 | (glyph[line] & ninth));
            }
        }
        // The cursor comes after the glyph, so it also shows over a hidden blinking cell, and
        // before Colour, which must count its dots as lit or a blank cell's cursor would take the
        // background colour.
        if (cursorOn && cell == cursorCell) {
            for (int line = cursorStart; line <= cursorEnd && line < kCellHeight; ++line) {
                dots.lines[line] = 0x1FF;
            }
        }
        Colour(dots, attribute, colours);
    }
}

// The attributes are read from text memory as it is now, so it must still hold what the cells were
// drawn from.
void RecolourCells(const emulated::VgaAdapter& vga, CellDots cells[kCells]) {
    const TextColours colours = TextColoursOf(vga);
    const uint8_t* text = vga.TextMemory();
    for (int cell = 0; cell < kCells; ++cell) Colour(cells[cell], text[2 * cell + 1], colours);
}

PaletteImage RenderScreen(const emulated::VgaAdapter& vga, uint64_t frame) {
    std::vector<CellDots> cells(kCells);
    DrawCells(vga, frame, cells.data());
    // The palette is the 16 text colours, and each dot names its cell's foreground or
    // background colour: the DAC's colours exactly, in a quarter of the bytes of RGB.
    const TextColours colours = TextColoursOf(vga);
    std::vector<PaletteColour> palette;
    for (const Rgb8& c : colours.colour) palette.push_back({c.r, c.g, c.b});
    PaletteImage image(kSnapshotWidth, kSnapshotHeight, std::move(palette));
    const uint8_t* text = vga.TextMemory();
    for (int cell = 0; cell < kCells; ++cell) {
        const CellDots& dots = cells[cell];
        const uint8_t attribute = text[2 * cell + 1];
        const uint8_t fg = attribute & 15, bg = (attribute >> 4) & 7;
        // The cell's top left dot: cell 81 is row 1, column 1, so its index is 1 x 16 x 720 + 1 x
        // 9 = 11529.
        uint8_t* p = &image.pixels[size_t(cell / kColumns * kCellHeight * kSnapshotWidth +
                                          cell % kColumns * kCellWidth)];
        for (int line = 0; line < kCellHeight; ++line, p += kSnapshotWidth) {
            for (int dot = 0; dot < kCellWidth; ++dot) {
                // Dot 0 tests bit 8, the leftmost, and dot 8 tests bit 0.
                p[dot] = dots.lines[line] & (0x100 >> dot) ? fg : bg;
            }
        }
    }
    return image;
}

bool WriteSnapshot(const std::string& path, const emulated::VgaAdapter& vga, uint64_t frame) {
    return WritePng(path, RenderScreen(vga, frame));
}

// No frame is asked for: blinking cells are dumped with their character whatever the phase, and
// the cursor is left out.
std::string TextDump(const emulated::VgaAdapter& vga) {
    GlyphMap glyphs;
    glyphs.Update(vga.Font());
    const uint8_t* text = vga.TextMemory();
    std::string dump;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Four bytes hold the longest UTF-8 character, and append takes the returned count, so
            // no ending zero is needed.
            char utf8[4];
            dump.append(utf8,
                        AppendUtf8(utf8, glyphs.Character(text[(row * kColumns + column) * 2])));
        }
        dump += '\n';
    }
    dump += '\n';
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02X", text[(row * kColumns + column) * 2 + 1]);
            dump += hex;
        }
        dump += '\n';
    }
    return dump;
}

std::string DacDump(const emulated::VgaAdapter& vga) {
    std::string dump;
    for (int i = 0; i < 256; ++i) {
        emulated::Rgb c = vga.Dac(uint8_t(i));
        // The longest line, "255 63 63 63" with its newline and ending zero, takes 14 bytes.
        char line[24];
        snprintf(line, sizeof line, "%d %d %d %d\n", i, c.r, c.g, c.b);
        dump += line;
    }
    return dump;
}

}  // namespace host
