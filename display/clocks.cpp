// The run time's clocks, each checked against the BIOS timer tick (0040:006Ch, 18.2 a second,
// 54,925 us), the one clock that every PC keeps right.
//
// The polling loop, which covers what is less than a tick in the tick-counting wait, is
// calibrated by its passes from one tick edge to the next. Each pass looks at the retrace too and
// counts its changes: a VGA shows about 3.85 retraces in a tick (70.086 Hz). Where that tick
// shows far more (an adapter whose retrace bit turns over at every read, as in some virtual
// machines) or far fewer (a bit that never moves), the retrace is not timed, and each retrace
// wait lasts a frame's time by the microsecond wait instead.
//
// The BIOS's wait (INT 15h AH=86h) is tried from the next edge on: waits of an eighth of a tick
// in a row until the tick moves on, 7 to 10 of them where the BIOS keeps time (its own clock
// ticks every 976 us). Where it takes far fewer (a BIOS that waits twice as long as asked) or
// far more, or the BIOS refuses the call, every wait counts the ticks itself; so does a wait
// that the BIOS refuses later on.
#include "display/clocks.h"

#include "machine/machine.h"
#include "machine/program.h"
#include "machine/vga_ports.h"

namespace {

const uint32_t kTickMicroseconds = 54925;   // 65536 cycles of the 1,193,182 Hz timer
const uint32_t kFrameMicroseconds = 14268;  // a frame of the 70.086 Hz text mode
const uint32_t kProbeMicroseconds = 6866;   // an eighth of a tick
const uint8_t kFewestProbes = 7;
const uint8_t kMostProbes = 10;
// Changes of the retrace bit in a tick, two for each retrace: 7 or 8 on a VGA.
const uint8_t kFewestRetraceChanges = 4;
const uint8_t kMostRetraceChanges = 12;
const uint32_t kUntilTheTick = 0;  // a limit of no passes: none

PROGRAM_DATA uint32_t loopsPerTick;
// The retrace bit as the polling loop last saw it, and the times it has seen it change.
PROGRAM_DATA uint8_t lastRetraceBit;
PROGRAM_DATA uint32_t retraceChanges;
// Both false until the start-up has measured: a retrace that is timed, a BIOS wait that is used.
PROGRAM_DATA uint8_t retraceUntimed;
PROGRAM_DATA uint8_t biosWaitOff;

// Input status 1's retrace bit, as it stands in the register.
uint8_t RetraceBit() { return machine::In(vga::kInputStatus1) & vga::kVerticalRetrace; }

// Runs the polling loop until the tick count changes or limit passes have run (limit > 0), and
// gives the number of passes. The calibration and the waits run this same loop.
uint32_t PollTick(uint32_t limit) {
    uint16_t start = machine::TimerTick();
    uint32_t passes = 0;
    do {
        uint8_t bit = RetraceBit();
        if (bit != lastRetraceBit) {
            lastRetraceBit = bit;
            ++retraceChanges;
        }
        ++passes;
    } while (machine::TimerTick() == start && passes != limit);
    return passes;
}

// The passes of the polling loop that take that many microseconds, under a tick: the
// microseconds as a 16-bit fraction of the tick, so that every product fits in 32 bits.
uint32_t PassesFor(uint32_t microseconds) {
    uint32_t fraction = (microseconds << 16) / kTickMicroseconds;
    return (loopsPerTick >> 16) * fraction + ((loopsPerTick & 0xFFFF) * fraction >> 16);
}

// The wait by the tick: whole ticks are counted as they pass, the rest is polling passes. The
// passes run up to the first edge are time already waited, so a wait that starts in the middle
// of a tick is not a tick too long. Each tick seen from edge to edge calibrates the loop anew,
// for a processor whose speed has changed since the start.
void WaitByTicks(uint32_t microseconds) {
    uint32_t ticks = microseconds / kTickMicroseconds;
    uint32_t passes = PassesFor(microseconds % kTickMicroseconds);
    if (ticks > 0) {
        uint32_t first = PollTick(kUntilTheTick);
        if (first > loopsPerTick) first = loopsPerTick;
        if (first > passes) {
            --ticks;
            passes += loopsPerTick;
        }
        passes -= first;
        for (; ticks > 0; --ticks) loopsPerTick = PollTick(kUntilTheTick);
    }
    while (passes > 0) passes -= PollTick(passes);
}

}  // namespace

void MeasureClocks() {
    PollTick(kUntilTheTick);
    retraceChanges = 0;
    loopsPerTick = PollTick(kUntilTheTick);
    retraceUntimed = retraceChanges < kFewestRetraceChanges || retraceChanges > kMostRetraceChanges;
    // The tick has just moved on: the probes start on its edge. A refusal ends them, too few when
    // it comes first.
    uint16_t start = machine::TimerTick();
    uint8_t probes = 0;
    do {
        if (!machine::BiosWait(kProbeMicroseconds)) break;
        ++probes;
    } while (machine::TimerTick() == start && probes <= kMostProbes);
    biosWaitOff = probes < kFewestProbes || probes > kMostProbes;
}

void WaitMicroseconds(uint32_t microseconds) {
    if (!biosWaitOff && machine::BiosWait(microseconds)) return;
    WaitByTicks(microseconds);
}

namespace {

// Waits while the retrace bit is as given, then while it is not: the edge away from that state.
void WaitRetraceEdge(uint8_t from) {
    if (retraceUntimed) return WaitMicroseconds(kFrameMicroseconds);
    while (RetraceBit() == from) {}
    while (RetraceBit() != from) {}
}

}  // namespace

void WaitRetraceStart() { WaitRetraceEdge(vga::kVerticalRetrace); }

void WaitRetraceEnd() { WaitRetraceEdge(0); }
