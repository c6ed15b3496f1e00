// The requester's palette fades: the 256 DAC entries saved, faded to black and back in 64 steps,
// each step at the start of a vertical retrace.
#pragma once

#include <stdint.h>

// Entry e's red, green and blue at bytes 3e, 3e + 1 and 3e + 2, as the DAC gave them back (0-63).
extern uint8_t savedPalette[768];

// Copies DAC entries 0 to 255 into savedPalette; no retrace wait.
void SavePalette();
// 64 steps towards black over entries 1 to 255 (entry 0 keeps its colour), one retrace each.
void FadeOut();
// One retrace wait, then entries 0 to 255 set to black.
void BlackOut();
// 64 steps up towards savedPalette over entries 0 to 255, one retrace each.
void FadeIn();
