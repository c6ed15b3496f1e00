/*
 * Derives the retrace from the tick count alone, and fits colours to the palette and the DAC's six
 * bits.
 */
#include "machine/emulated/vga_adapter.h"

#include "machine/vga_ports.h"

namespace emulated {

uint8_t VgaAdapter::InputStatus(uint64_t tick) {
    uint64_t phase = tick % kTicksPerFrame;
    bool retrace = phase >= kRetraceStart && phase < kRetraceStart + kRetraceTicks;
    return retrace ? vga::kVerticalRetrace | vga::kDisplayDisabled : 0x00;
}

// Looks strictly past tick: right at the retrace's start it gives the end, and right at the end
// the next frame's start.
uint64_t VgaAdapter::NextRetraceEdge(uint64_t tick) {
    uint64_t frameStart = tick - tick % kTicksPerFrame;
    uint64_t phase = tick - frameStart;
    if (phase < kRetraceStart) return frameStart + kRetraceStart;
    if (phase < kRetraceStart + kRetraceTicks) return frameStart + kRetraceStart + kRetraceTicks;
    return frameStart + kTicksPerFrame + kRetraceStart;
}

uint8_t VgaAdapter::PaletteEntry(uint8_t colour) {
    colour &= 0x0F;
    // Mode 3 loads entry 20 with 42, 21, 0, a brown; entry 6 would give 42, 42, 0.
    if (colour == 6) return 20;
    if (colour >= 8) return 56 + (colour - 8);
    return colour;
}

void VgaAdapter::SetDac(uint8_t index, Rgb colour) {
    dac_[index][0] = colour.r & 0x3F;
    dac_[index][1] = colour.g & 0x3F;
    dac_[index][2] = colour.b & 0x3F;
}

}  // namespace emulated
