// The DAC and the retrace status, through the adapter's ports.
#include "display/vga.h"

#include "machine/machine.h"
#include "machine/vga_ports.h"

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    machine::Out(vga::kDacWriteIndex, index);
    machine::Out(vga::kDacData, red);
    machine::Out(vga::kDacData, green);
    machine::Out(vga::kDacData, blue);
}

// A VGA gives back six bits; some adapters give back all eight that were written, and show the
// low six. The upper two are dropped, so that a fade reads what the screen shows.
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    machine::Out(vga::kDacReadIndex, index);
    red = machine::In(vga::kDacData) & 0x3F;
    green = machine::In(vga::kDacData) & 0x3F;
    blue = machine::In(vga::kDacData) & 0x3F;
}

bool InVerticalRetrace() { return (machine::In(vga::kInputStatus1) & vga::kVerticalRetrace) != 0; }
