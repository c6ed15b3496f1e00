// The highlight pulse: DAC entry 4 breathes between dark grey and white, one step every three
// vertical retraces, so that everything drawn in text colour 4 (the active field, the option
// marker, parts of the screen art) fades up and down while the program waits for a key.
#pragma once

#include <stdint.h>

// The three components written to DAC entry 4 last; they always move together.
struct PulseLevel {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// The lowest and highest level the pulse writes: 150 keeps 22 of 63 in the DAC, 191 keeps 63.
constexpr uint16_t kPulseFloor = 150;
constexpr uint16_t kPulseCeiling = 191;

// 0 while the level falls; any other value (only 1 is stored) while it rises.
extern uint8_t pulseRising;
extern PulseLevel pulseLevel;

// Turns at the floor or the ceiling, moves the level one up or down, writes it to DAC entry 4,
// then waits for the end of three vertical retraces.
void PulseStep();
// Steps the pulse until a key is waiting, at least once; the key stays unread.
void PulseUntilKey();
