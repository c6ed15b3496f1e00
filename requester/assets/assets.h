// The requester's font and screen images, in the adapter's own layouts: the font as 256 glyphs
// of 16 scan lines, the screens as cell images of character and attribute bytes, 160 a row.
#pragma once

#include <stdint.h>

#include "machine/text_mode.h"

extern const uint8_t requesterFont[4096];
extern const uint8_t introScreen[text_mode::kScreenBytes];
extern const uint8_t formScreen[text_mode::kScreenBytes];
extern const uint8_t closingScreen[11 * text_mode::kRowBytes];  // rows 1-11 of the closing screen
