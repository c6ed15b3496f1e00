#include "machine/emulated/rom_font.h"

namespace emulated {

// Blank glyphs until the font is drawn.
const uint8_t romFont8x16[4096] = {};

}  // namespace emulated
