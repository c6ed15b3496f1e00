// The VGA adapter as the programs see it in text mode: the DAC, input status 1, text memory,
// font block 0, the hardware cursor and the attribute controller's default palette.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "machine/emulated/clock.h"
#include "machine/text_mode.h"
#include "machine/vga_ports.h"

namespace emulated {

// A DAC entry: six bits of red, green and blue (0 to 63).
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

class VgaAdapter {
  public:
    static constexpr size_t kTextMemorySize = 0x8000;  // segment B800h, 32 KB
    static constexpr size_t kGlyphBytes = 16;
    static constexpr size_t kFontSize = 256 * kGlyphBytes;
    // The vertical retrace: scan lines 412 and 413 of each frame of 449 (the 400 visible lines
    // come first), two lines of 800 dots, about 64 us.
    static constexpr uint64_t kRetraceStart = 412 * kTicksPerLine;
    static constexpr uint64_t kRetraceTicks = 2 * kTicksPerLine;

    // Port access (machine/vga_ports.h). Ports the adapter does not decode read as FFh and
    // ignore writes. Defined here, so that a fade's thousands of DAC accesses a step inline into
    // the machine interface.
    uint8_t In(uint16_t port, uint64_t tick);
    void Out(uint16_t port, uint8_t value);

    // Input status 1 at the given time: both its bits set during the vertical retrace.
    static uint8_t InputStatus(uint64_t tick);
    // The first tick after tick at which the retrace starts or ends.
    static uint64_t NextRetraceEdge(uint64_t tick);
    static uint64_t RetraceStartOfFrame(uint64_t frame) {
        return frame * kTicksPerFrame + kRetraceStart;
    }

    Rgb Dac(uint8_t index) const { return Rgb{dac_[index][0], dac_[index][1], dac_[index][2]}; }
    void SetDac(uint8_t index, Rgb colour);  // keeps the low six bits, as the DAC does

    // Text memory, byte offsets wrap at 32 KB.
    uint8_t* TextMemory() { return text_; }
    const uint8_t* TextMemory() const { return text_; }
    uint8_t Cell(uint8_t row, uint8_t column) const {
        return text_[row * text_mode::kRowBytes + column * 2];
    }
    uint8_t CellAttribute(uint8_t row, uint8_t column) const {
        return text_[row * text_mode::kRowBytes + column * 2 + 1];
    }

    // Font block 0: 256 glyphs of 16 scan lines, top line first, bit 7 the leftmost dot.
    uint8_t* Font() { return font_; }
    const uint8_t* Font() const { return font_; }

    // The hardware cursor of page 0, as the BIOS counts it from 0, and its shape registers.
    uint8_t cursorRow = 0;
    uint8_t cursorColumn = 0;
    uint8_t cursorStart = 0;  // bit 5 hides the cursor
    uint8_t cursorEnd = 0;
    bool CursorVisible() const {
        return (cursorStart & 0x20) == 0 && (cursorStart & 0x1F) <= (cursorEnd & 0x1F);
    }

    uint8_t videoMode = 0;

    // The attribute controller's default palette: text colour c (0 to 15) shows this DAC entry.
    static uint8_t PaletteEntry(uint8_t colour);
    // The colour that text colour c shows now.
    Rgb TextColour(uint8_t colour) const { return Dac(PaletteEntry(colour)); }

  private:
    uint8_t dac_[256][3] = {};  // red, green and blue of each entry
    // The DAC's port state (machine/vga_ports.h): its two indexes, the component that the data
    // port goes to next, and whether the last index set was the read index.
    uint8_t dacReadIndex_ = 0;
    uint8_t dacWriteIndex_ = 0;
    uint8_t dacComponent_ = 0;
    bool dacReading_ = false;
    uint8_t text_[kTextMemorySize] = {};
    uint8_t font_[kFontSize] = {};
};

inline uint8_t VgaAdapter::In(uint16_t port, uint64_t tick) {
    switch (port) {
    case vga::kDacReadIndex: return dacReading_ ? 0x03 : 0x00;
    case vga::kDacWriteIndex: return dacWriteIndex_;
    case vga::kDacData: {
        uint8_t value = dac_[dacReadIndex_][dacComponent_];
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

inline void VgaAdapter::Out(uint16_t port, uint8_t value) {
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
        dac_[dacWriteIndex_][dacComponent_] = value & 0x3F;
        if (++dacComponent_ == 3) {
            dacComponent_ = 0;
            ++dacWriteIndex_;
        }
        break;
    default: break;
    }
}

}  // namespace emulated
