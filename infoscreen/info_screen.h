// The upload info screen: its cell image drawn through the console, the archive's facts written
// into the frame, and the slogan pulsing through shades of grey until a key is waiting.
#pragma once

#include <stdint.h>

#include "display/counted_string.h"

extern CountedString slogan;
// The slogan's foreground colours, one for each shade index 1 to 6 (at [index - 1]).
extern uint8_t sloganShades[6];

// Clears the screen and draws every cell of the image, one console write per cell. Leaves the
// console's colours at those of the last cell (light grey on black).
void DrawInfoScreen();

// Everything after the console's start-up: draws, writes the facts, cycles the slogan until a key
// is waiting at the end of a cycle, clears the screen and ends with exit code 0. The key stays in
// the keyboard buffer.
[[noreturn]] void RunInfoScreen();
