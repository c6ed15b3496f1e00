// Text forms of the screen font and of cell images, for review in a diff, and their raw bytes.
//
// Font text: per glyph a header line "glyph XX" (hexadecimal code, then anything, usually the
// character it stands for) and 16 rows of 8 marks, '#' for a set pixel and '.' for a clear one,
// top scan line first. Blank lines and lines starting with ';' are ignored.
//
// Cell image text: three layers of equal height, each introduced by its name on a line of its own:
//   chars       one line per row: 80 characters (code page 437 in Unicode, UTF-8), then '|'
//   foreground  one line per row: 80 hexadecimal digits, bits 0-3 of each attribute
//   background  one line per row: 80 hexadecimal digits, bits 4-7 of each attribute (8 = blink)
// Code 0 is written as U+2400 and code 255 as U+237D, so that both stay visible and distinct from
// the blank, code 32. Lines starting with ';' before the first layer are comments.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "machine/text_mode.h"

namespace artText {

constexpr int kGlyphs = 256;
constexpr int kGlyphBytes = 16;
constexpr int kColumns = text_mode::kColumns;
constexpr int kRowBytes = text_mode::kRowBytes;

// The Unicode code point that stands for code page 437 code `code` in the character layer.
char32_t UnicodeOf(uint8_t code);

std::string FontToText(const std::vector<uint8_t>& font);
// Fills `font` (4096 bytes) from its text form; on a fault returns false and says why in `error`.
bool FontFromText(const std::string& text, std::vector<uint8_t>& font, std::string& error);

// `cells` holds whole rows of 160 bytes; any number of rows.
std::string CellsToText(const std::vector<uint8_t>& cells);
bool CellsFromText(const std::string& text, std::vector<uint8_t>& cells, std::string& error);

}  // namespace artText
