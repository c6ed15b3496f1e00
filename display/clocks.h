// The run time's clocks: the microsecond wait behind Delay, and the retrace waits that pace the
// palette fades and the pulse. Both are measured against the BIOS timer tick at start-up.
#pragma once

#include <stdint.h>

// Start-up, after the break handler is in: two to three BIOS ticks, 0.11 to 0.17 s.
void MeasureClocks();

// Busy-waits that many microseconds.
void WaitMicroseconds(uint32_t microseconds);

// Return at the start of the next vertical retrace (one under way is let run out), and once a
// retrace has ended (one under way counts). Where the retrace is not timed, each is a frame's
// time (1/70 s) instead.
void WaitRetraceStart();
void WaitRetraceEnd();
