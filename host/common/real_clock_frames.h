// The frames of an emulated PC that runs on the real clock, as every front end paces them: the
// emulated time runs ahead of the real time by up to RealClock::kMaxAhead, so that a program's
// busy-waits on the retrace wake the process only when there is something to be seen, and a
// frame that shows a change is presented at the real time of its retrace.
#pragma once

#include <stdint.h>

#include "machine/emulated/clock.h"

namespace host {

using RealTimePoint = emulated::RealClock::TimePoint;

// Whether a wait until deadline returns at once: the emulated time may run that far ahead.
inline bool WithinRunAhead(RealTimePoint deadline, RealTimePoint now) {
    return deadline - now <= emulated::RealClock::kMaxAhead;
}

// The last frame whose retrace has started by tick (0 before the first).
uint64_t LatestRetrace(uint64_t tick);

// The real time at which the frame's retrace starts.
RealTimePoint RetraceTime(const emulated::RealClock& clock, uint64_t frame);

// The last frame from frame on whose retrace has started by the real time now.
uint64_t DueFrame(const emulated::RealClock& clock, uint64_t frame, RealTimePoint now);

}  // namespace host
