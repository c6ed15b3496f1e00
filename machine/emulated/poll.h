// Polls of a port or of the keyboard at one time. On hardware time passes between two reads;
// here it does not, so the first two reads at one time both see the present, and a third is a
// busy-wait that the device answers by moving the clock on to its next change.
#pragma once

#include <stdint.h>

namespace emulated {

struct Poll {
    bool any = false;
    uint64_t tick = 0;
    unsigned count = 0;
    bool Repeated(uint64_t now) const { return any && tick == now && count >= 2; }
    void Note(uint64_t now) {
        if (!any || tick != now) count = 0;
        any = true;
        tick = now;
        ++count;
    }
    void Reset() { any = false; }
};

}  // namespace emulated
