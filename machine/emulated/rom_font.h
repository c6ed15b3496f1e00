// The adapter's own 8x16 ROM font: 256 glyphs of 16 scan lines, bit 7 the leftmost dot.
#pragma once

#include <stdint.h>

namespace emulated {

extern const uint8_t romFont8x16[4096];

}  // namespace emulated
