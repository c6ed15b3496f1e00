/*
 * Moves the grey level in DAC entry 4 up and down between floor and ceiling, paced by the retrace,
 * with its direction and level shared with the intro and the form.
 */
#include "requester/pulse.h"

#include "display/clocks.h"
#include "display/console.h"
#include "display/vga.h"
#include "machine/program.h"

PROGRAM_DATA uint8_t pulseRising;
PROGRAM_DATA PulseLevel pulseLevel;

void PulseStep() {
    // Only red is tested, and only for equality, so a level has to start within 150 to 191.
    // Turning comes before moving: 191 is followed by 190, and 150 by 151.
    if (pulseRising == 0 && pulseLevel.red == kPulseFloor) {
        pulseRising = 1;
    }
    if (pulseRising != 0 && pulseLevel.red == kPulseCeiling) {
        pulseRising = 0;
    }
    if (pulseRising != 0) {
        ++pulseLevel.red;
        ++pulseLevel.green;
        ++pulseLevel.blue;
    } else {
        --pulseLevel.red;
        --pulseLevel.green;
        --pulseLevel.blue;
    }
    // The DAC port takes a byte; the adapter keeps its low six bits.
    SetDacEntry(4, static_cast<uint8_t>(pulseLevel.red), static_cast<uint8_t>(pulseLevel.green),
                static_cast<uint8_t>(pulseLevel.blue));
    for (uint8_t retrace = 0; retrace < 3; ++retrace) {
        WaitRetraceEnd();
    }
}

void PulseUntilKey() {
    do {
        PulseStep();
    } while (!KeyWaiting());
}
