// Code page 437 as the VGA draws it, and back from Unicode.
#pragma once

#include <stdint.h>

namespace host {

// The Unicode character that shows the ROM font's glyph for a code. Codes 00h-1Fh and 7Fh are
// the VGA's pictures (☺ ► ⌂ ...), never control characters; the blank glyphs 00h and FFh are
// spaces.
char32_t GlyphCharacter(uint8_t code);

// The code of a Unicode character in code page 437, the pictures of 01h-1Fh and 7Fh included:
// GlyphCharacter the other way, but for the blank glyphs (00h is U+0000, FFh U+00A0). Returns
// false for a character outside the code page.
bool CharacterCode(char32_t character, uint8_t* code);

// The code page 437 character of a typed Unicode character: printable ASCII, the characters
// of codes 80h-FFh and ¶ and § (14h, 15h). Returns false for everything else (controls, the
// pictures, other scripts).
bool TypedCharacterCode(char32_t character, uint8_t* code);

}  // namespace host
