// Which Unicode character shows each glyph of the loaded font. The ROM font shows code page 437
// as the VGA draws it; a user font's glyphs are matched by shape to the nearest ROM glyph or
// Unicode shape (host/unicode_shapes.h), so a font's frame pieces and marks show as the closest
// characters a terminal has.
#pragma once

#include <stdint.h>

#include "machine/emulated/vga_adapter.h"

namespace host {

class GlyphMap {
  public:
    GlyphMap();
    // Follows the font: recomputes the characters when the font differs from the last one seen,
    // and then returns true.
    bool Update(const uint8_t* font);
    char32_t Character(uint8_t code) const { return characters_[code]; }

  private:
    uint8_t font_[emulated::VgaAdapter::kFontSize];
    char32_t characters_[256];
};

}  // namespace host
