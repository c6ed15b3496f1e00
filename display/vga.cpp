// The DAC and the retrace status, through the adapter's ports.
#include "display/vga.h"

#include "machine/machine.h"

namespace {

const uint16_t kDacReadIndex = 0x3C7;   // the entry that the next reads of 3C9h give
const uint16_t kDacWriteIndex = 0x3C8;  // the entry that the next writes to 3C9h set
const uint16_t kDacData = 0x3C9;        // red, green, blue, then on to the next entry
const uint16_t kInputStatus1 = 0x3DA;
const uint8_t kVerticalRetrace = 0x08;

}  // namespace

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    machine::Out(kDacWriteIndex, index);
    machine::Out(kDacData, red);
    machine::Out(kDacData, green);
    machine::Out(kDacData, blue);
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    machine::Out(kDacReadIndex, index);
    red = machine::In(kDacData);
    green = machine::In(kDacData);
    blue = machine::In(kDacData);
}

bool InVerticalRetrace() { return (machine::In(kInputStatus1) & kVerticalRetrace) != 0; }
