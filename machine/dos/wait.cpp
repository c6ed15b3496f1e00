// The microsecond wait. INT 15h AH=86h does it where the BIOS offers it; where the service is
// missing or busy (it answers with the carry set) the wait counts the BIOS timer tick at
// 0040:006Ch, 18.2 times a second, and covers what is less than a tick with a polling loop that
// the start-up calibrated against that tick. A tick is told by a change of the count's low word,
// so the count going back to 0 at midnight is a tick like any other.
#include "machine/machine.h"

namespace {

const uint32_t kTickMicroseconds = 54925;  // 65536 cycles of the 1,193,182 Hz timer

uint32_t loopsPerTick;

// Runs the polling loop until the tick count changes or limit passes have run (limit > 0), and
// gives the number of passes. The calibration and the wait run this same loop.
uint32_t PollTick(uint32_t limit) {
    uint32_t passes = 0;
    uint16_t start;
    asm volatile(
        "movw %w[segment], %%fs\n\t"
        "movw %%fs:0x6c, %w[start]\n"
        "1:\n\t"
        "incl %[passes]\n\t"
        "cmpw %%fs:0x6c, %w[start]\n\t"
        "jne 2f\n\t"
        "cmpl %[passes], %[limit]\n\t"
        "jne 1b\n"
        "2:"
        : [passes] "+r"(passes), [start] "=&r"(start)
        : [segment] "r"(uint16_t{0x40}), [limit] "r"(limit)
        : "cc", "memory");
    return passes;
}

// a * b / c for a < c, through the 64-bit product of MUL.
uint32_t MulDiv(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t high;
    asm("mull %[b]\n\tdivl %[c]" : "+a"(a), "=&d"(high) : [b] "rm"(b), [c] "rm"(c) : "cc");
    return a;
}

// The wait by the tick: whole ticks are counted as they pass, the rest is polling passes. The
// passes run before the first tick are time already waited, so a wait that starts in the middle
// of a tick is not a tick too long. Each tick seen from edge to edge calibrates the loop anew,
// for a processor whose speed has changed since the start.
void WaitByTicks(uint32_t microseconds) {
    if (microseconds < kTickMicroseconds) {
        uint32_t loops = MulDiv(microseconds, loopsPerTick, kTickMicroseconds);
        while (loops > 0) loops -= PollTick(loops);
        return;
    }
    uint32_t first = PollTick(0xFFFFFFFF);
    if (first > loopsPerTick) first = loopsPerTick;
    microseconds -= MulDiv(first, kTickMicroseconds, loopsPerTick);
    for (uint32_t ticks = microseconds / kTickMicroseconds; ticks > 0; --ticks) {
        loopsPerTick = PollTick(0xFFFFFFFF);
    }
    uint32_t loops = MulDiv(microseconds % kTickMicroseconds, loopsPerTick, kTickMicroseconds);
    while (loops > 0) loops -= PollTick(loops);
}

}  // namespace

// Called by the start-up: the passes of the polling loop from one tick to the next.
extern "C" CALLED_BY_START_UP void dos_calibrate_wait() {
    PollTick(0xFFFFFFFF);
    loopsPerTick = PollTick(0xFFFFFFFF);
}

namespace machine {

void Wait(uint32_t microseconds) {
    // CX:DX holds the microseconds.
    bool refused;
    asm volatile("movb $0x86, %%ah\n\tint $0x15"
                 : "=@ccc"(refused)
                 : "c"(uint16_t(microseconds >> 16)), "d"(uint16_t(microseconds))
                 : "ax");
    if (refused) WaitByTicks(microseconds);
}

}  // namespace machine
