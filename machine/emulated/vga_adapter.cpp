#include "machine/emulated/vga_adapter.h"

#include "machine/vga_ports.h"

namespace emulated {

namespace {

uint8_t& Component(Rgb& colour, uint8_t component) {
    return component == 0 ? colour.r : component == 1 ? colour.g : colour.b;
}

}  // namespace

uint8_t VgaAdapter::InputStatus(uint64_t tick) {
    uint64_t phase = tick % kTicksPerFrame;
    bool retrace = phase >= kRetraceStart && phase < kRetraceStart + kRetraceTicks;
    return retrace ? vga::kVerticalRetrace | vga::kDisplayDisabled : 0x00;
}

uint64_t VgaAdapter::NextRetraceEdge(uint64_t tick) {
    uint64_t frameStart = tick - tick % kTicksPerFrame;
    uint64_t phase = tick - frameStart;
    if (phase < kRetraceStart) return frameStart + kRetraceStart;
    if (phase < kRetraceStart + kRetraceTicks) return frameStart + kRetraceStart + kRetraceTicks;
    return frameStart + kTicksPerFrame + kRetraceStart;
}

uint8_t VgaAdapter::PaletteEntry(uint8_t colour) {
    colour &= 0x0F;
    if (colour == 6) return 20;
    if (colour >= 8) return 56 + (colour - 8);
    return colour;
}

void VgaAdapter::SetDac(uint8_t index, Rgb colour) {
    dac_[index] = Rgb{uint8_t(colour.r & 0x3F), uint8_t(colour.g & 0x3F), uint8_t(colour.b & 0x3F)};
}

uint8_t VgaAdapter::In(uint16_t port, uint64_t tick) {
    switch (port) {
    case vga::kDacReadIndex: return dacReading_ ? 0x03 : 0x00;
    case vga::kDacWriteIndex: return dacWriteIndex_;
    case vga::kDacData: {
        uint8_t value = Component(dac_[dacReadIndex_], dacComponent_);
        if (++dacComponent_ == 3) {
            dacComponent_ = 0;
            ++dacReadIndex_;
        }
        return value;
    }
    case vga::kInputStatus1: return InputStatus(tick);
    default: return 0xFF;
    }
}

void VgaAdapter::Out(uint16_t port, uint8_t value) {
    switch (port) {
    case vga::kDacReadIndex:
        dacReadIndex_ = value;
        dacComponent_ = 0;
        dacReading_ = true;
        break;
    case vga::kDacWriteIndex:
        dacWriteIndex_ = value;
        dacComponent_ = 0;
        dacReading_ = false;
        break;
    case vga::kDacData:
        Component(dac_[dacWriteIndex_], dacComponent_) = value & 0x3F;
        if (++dacComponent_ == 3) {
            dacComponent_ = 0;
            ++dacWriteIndex_;
        }
        break;
    default: break;
    }
}

}  // namespace emulated
