// Code page 437 as the VGA draws it, and back from Unicode.
#pragma once

#include <stdint.h>

namespace host {

// The Unicode character that shows the ROM font's glyph for a code. Codes 00h-1Fh and 7Fh are
// the VGA's pictures (☺ ► ⌂ ...), never control characters; the blank glyphs 00h and FFh are
// spaces.
char32_t GlyphCharacter(uint8_t code);

// The code page 437 character of a typed Unicode character: printable ASCII and the characters
// of codes 80h-FFh. Returns false for everything else (controls, pictures, other scripts).
bool TypedCharacterCode(char32_t character, uint8_t* code);

// Appends the UTF-8 form of a character to out and returns the new end.
char* AppendUtf8(char* out, char32_t character);

}  // namespace host
