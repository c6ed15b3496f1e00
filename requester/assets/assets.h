// The requester's font and screen images, in the adapter's own layouts: the font as 256 glyphs
// of 16 scan lines, the screens as cell images of character and attribute bytes, 160 a row.
#pragma once

#include <stdint.h>

extern const uint8_t requesterFont[4096];
extern const uint8_t introScreen[4000];
extern const uint8_t formScreen[4000];
extern const uint8_t closingScreen[1760];  // rows 1-11 of the closing screen
