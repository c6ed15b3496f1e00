// The VGA ports that the programs use, each described once for both machines.
#pragma once

#include <stdint.h>

namespace vga {

// 3C7h (W): DAC read index. Sets the entry that the next reads of 3C9h give, from red.
// 3C7h (R): DAC state. 3 after a read index was set, 0 after a write index.
constexpr uint16_t kDacReadIndex = 0x3C7;

// 3C8h (R/W): DAC write index. Sets the entry that the next writes to 3C9h set, from red;
// reads back the entry that the next write goes to.
constexpr uint16_t kDacWriteIndex = 0x3C8;

// 3C9h (R/W): DAC data. Red, green and blue of the entry in turn, six bits each (the upper two
// are dropped; some adapters of virtual machines keep and give back all eight); after blue the
// index moves on to the next entry. Reads and writes share the count of components, which
// setting either index starts again.
constexpr uint16_t kDacData = 0x3C9;

// 3DAh (R): input status 1, in colour modes.
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;  // bit 3: the beam is in the vertical retrace
constexpr uint8_t kDisplayDisabled = 0x01;  // bit 0: no picture is drawn (either retrace)

}  // namespace vga
