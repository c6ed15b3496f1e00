#include "host/glyph_map.h"

#include <string.h>

#include "host/cp437.h"
#include "machine/emulated/rom_font.h"

namespace host {
namespace {

const uint8_t* Glyph(const uint8_t* font, int code) { return font + code * 16; }

int Distance(const uint8_t* a, const uint8_t* b) {
    int distance = 0;
    for (int row = 0; row < 16; ++row) distance += __builtin_popcount(a[row] ^ b[row]);
    return distance;
}

// The ROM glyph most like a glyph: the same code when the glyph is unchanged, otherwise the
// fewest differing dots, ties to the first in an order that puts ASCII and the line and block
// characters before the pictures of 01h-1Fh. The blank 00h and FFh are left to the space.
int NearestRomGlyph(const uint8_t* glyph, int code) {
    const uint8_t* rom = emulated::romFont8x16;
    if (Distance(glyph, Glyph(rom, code)) == 0) return code;
    int best = 0x20;
    int bestDistance = Distance(glyph, Glyph(rom, best));
    for (int i = 0x20; i < 0x20 + 0xFF - 1; ++i) {
        int candidate = i <= 0xFE ? i : i - 0xFE;   // 20h-FEh, then 01h-1Fh
        int distance = Distance(glyph, Glyph(rom, candidate));
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

GlyphMap::GlyphMap() {
    memcpy(font_, emulated::romFont8x16, sizeof font_);
    for (int code = 0; code < 256; ++code) characters_[code] = GlyphCharacter(uint8_t(code));
}

void GlyphMap::Update(const uint8_t* font) {
    if (memcmp(font, font_, sizeof font_) == 0) return;
    memcpy(font_, font, sizeof font_);
    for (int code = 0; code < 256; ++code) {
        characters_[code] = GlyphCharacter(uint8_t(NearestRomGlyph(Glyph(font_, code), code)));
    }
}

}  // namespace host
