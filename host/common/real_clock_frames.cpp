/*
 * Converts between emulated ticks, frame numbers and real times, each frame standing for its
 * retrace.
 */
#include "host/common/real_clock_frames.h"

#include "machine/emulated/vga_adapter.h"

namespace host {

uint64_t LatestRetrace(uint64_t tick) {
    using emulated::VgaAdapter;
    // Guards the unsigned subtraction from wrapping.
    return tick < VgaAdapter::kRetraceStart
               ? 0
               : (tick - VgaAdapter::kRetraceStart) / emulated::kTicksPerFrame;
}

RealTimePoint RetraceTime(const emulated::RealClock& clock, uint64_t frame) {
    return clock.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(frame));
}

// Gives frame itself back when the next retrace is still ahead.
uint64_t DueFrame(const emulated::RealClock& clock, uint64_t frame, RealTimePoint now) {
    while (RetraceTime(clock, frame + 1) <= now) ++frame;
    return frame;
}

}  // namespace host
