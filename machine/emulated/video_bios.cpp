/*
 * Carries out the video services directly on the adapter's text memory, font, DAC and cursor
 * fields, which hold nearly all the state. Setting mode 3 runs through the same cursor and font
 * services that programs call. Teletype output moves the cursor and hands over to ScrollUp once it
 * leaves the last row.
 */
#include "machine/emulated/video_bios.h"

#include <string.h>

#include "machine/emulated/rom_font.h"
#include "machine/text_mode.h"

namespace emulated {

namespace {

using text_mode::kColumns;
using text_mode::kRows;
constexpr uint8_t kLastLine = VgaAdapter::kGlyphBytes - 1;  // of the 16-line cell

}  // namespace

// Each component adds 42 for its bit among 0 to 2 and 21 for its bit among 3 to 5: index 56 sets
// just the low three and gives 21, 21, 21.
Rgb VideoBios::DefaultDac(uint8_t index) {
    auto level = [index](int high, int low) {
        return uint8_t(42 * ((index >> high) & 1) + 21 * ((index >> low) & 1));
    };
    return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

void VideoBios::SetVideoMode(uint8_t mode) {
    vga_.videoMode = mode;
    if (mode != 3) return;
    uint8_t* text = vga_.TextMemory();
    for (size_t i = 0; i < VgaAdapter::kTextMemorySize; i += 2) {
        text[i] = ' ';
        text[i + 1] = 0x07;
    }
    vga_.cursorRow = 0;
    vga_.cursorColumn = 0;
    SetCursorShape(6, 7);
    LoadRomFont8x16(0);
    for (int i = 0; i < 64; ++i) vga_.SetDac(uint8_t(i), DefaultDac(uint8_t(i)));
}

void VideoBios::SetCursorShape(uint8_t start, uint8_t end) {
    // Stored before start and end are converted, so that CursorType returns the shape as it was
    // asked for.
    cursorType_ = uint16_t(start << 8 | end);
    if ((start & 0x60) == 0x20) {
        start = 0x1E;
        end = 0;
    } else if (((start | end) & 0xE0) != 0) {
        // Passed on as they are.
    } else if (end < start) {
        // With end 0 the start stays above the end, which the adapter counts as hidden; 6-3
        // becomes 3-15.
        if (end != 0) {
            start = end;
            end = kLastLine;
        }
    } else if (end <= 3) {
        // At the top of the cell: as they are.
    } else if (end - start <= 2) {
        // Keeps the height: 3-5 becomes 12-14.
        start = uint8_t(kLastLine - 1 - (end - start));
        end = kLastLine - 1;
    } else {
        // 0-7 becomes 0-15, and 4-7 becomes 8-15.
        if (start > 2) start = (kLastLine + 1) / 2;
        end = kLastLine;
    }
    vga_.cursorStart = start;
    vga_.cursorEnd = end;
}

void VideoBios::SetCursorPosition(uint8_t row, uint8_t column) {
    vga_.cursorRow = row;
    vga_.cursorColumn = column;
}

uint16_t VideoBios::CursorPosition() const {
    return uint16_t(vga_.cursorRow << 8 | vga_.cursorColumn);
}

uint16_t VideoBios::CellAtCursor() const {
    // The cursor may have been set beyond the screen; the wrap keeps the offset even and inside
    // text memory.
    size_t offset =
        (size_t(vga_.cursorRow) * kColumns + vga_.cursorColumn) * 2 % VgaAdapter::kTextMemorySize;
    const uint8_t* text = vga_.TextMemory();
    return uint16_t(text[offset + 1] << 8 | text[offset]);
}

void VideoBios::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                         uint8_t bottom, uint8_t right) {
    if (bottom >= kRows) bottom = kRows - 1;
    if (right >= kColumns) right = kColumns - 1;
    if (top > bottom || left > right) return;
    unsigned height = bottom - top + 1u;
    if (lines == 0 || lines > height) lines = uint8_t(height);
    uint8_t* text = vga_.TextMemory();
    size_t width = (right - left + 1u) * 2;
    for (unsigned row = top; row <= bottom; ++row) {
        uint8_t* line = text + (row * kColumns + left) * 2;
        if (row + lines <= bottom) {
            memcpy(line, line + lines * kColumns * 2, width);
        } else {
            for (size_t i = 0; i < width; i += 2) {
                line[i] = ' ';
                line[i + 1] = attribute;
            }
        }
    }
}

void VideoBios::Teletype(uint8_t character) {
    uint8_t row = vga_.cursorRow;
    uint8_t column = vga_.cursorColumn;
    switch (character) {
    case 7: ++beeps; return;
    case 8:
        if (column > 0) --column;
        break;
    case 10: ++row; break;
    case 13: column = 0; break;
    default:
        vga_.TextMemory()[(row * kColumns + column) * 2 % VgaAdapter::kTextMemorySize] = character;
        if (++column == kColumns) {
            column = 0;
            ++row;
        }
        break;
    }
    // After a wrap the column is already 0, so the attribute comes from the last row's first cell,
    // read before the scroll moves it.
    if (row >= kRows) {
        row = kRows - 1;
        // The new line takes the attribute of the cell under the cursor.
        uint8_t attribute = vga_.CellAttribute(row, column);
        ScrollUp(1, attribute, 0, 0, kRows - 1, kColumns - 1);
    }
    vga_.cursorRow = row;
    vga_.cursorColumn = column;
}

void VideoBios::LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                             const uint8_t* table) {
    if (block != 0) return;
    size_t lines =
        bytesPerGlyph < VgaAdapter::kGlyphBytes ? bytesPerGlyph : VgaAdapter::kGlyphBytes;
    for (uint16_t i = 0; i < count; ++i) {
        // Codes wrap after 255 to 0, which keeps the copy inside the font. Glyphs shorter than 16
        // lines leave the cell's lower lines as they were.
        uint8_t code = uint8_t(first + i);
        memcpy(vga_.Font() + code * VgaAdapter::kGlyphBytes, table + size_t(i) * bytesPerGlyph,
               lines);
    }
}

void VideoBios::LoadRomFont8x16(uint8_t block) {
    if (block != 0) return;
    memcpy(vga_.Font(), romFont8x16, VgaAdapter::kFontSize);
}

}  // namespace emulated
