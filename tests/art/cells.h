// Reading cell images and glyphs in the tests of the art.
#pragma once

#include <stdint.h>

#include <string>

#include "requester/assets/assets.h"

namespace art {

struct Cell {
    uint8_t code;
    uint8_t attribute;
    uint8_t Foreground() const { return attribute & 15; }
    uint8_t Background() const { return (attribute >> 4) & 7; }
};

// Column and row count from 1, as the console does.
inline Cell CellAt(const uint8_t* image, int column, int row) {
    const uint8_t* p = image + 160 * (row - 1) + 2 * (column - 1);
    return Cell{p[0], p[1]};
}

inline bool GlyphIsBlank(uint8_t code) {
    for (int k = 0; k < 16; ++k)
        if (requesterFont[16 * code + k] != 0) return false;
    return true;
}

// Blank codes shared by the requester font and the ROM font.
inline bool IsBlankCode(uint8_t code) { return code == 0 || code == 32 || code == 255; }

// Whether a cell shows anything: a glyph with pixels, or a background other than black.
inline bool ShowsSomething(const Cell& cell) {
    return !IsBlankCode(cell.code) || cell.Background() != 0;
}

// The text of `length` cells from `column` on, as character codes.
inline std::string TextAt(const uint8_t* image, int column, int row, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c)
        text += static_cast<char>(CellAt(image, c, row).code);
    return text;
}

}  // namespace art
