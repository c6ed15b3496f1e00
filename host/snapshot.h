// Pictures of the emulated screen as the VGA shows it in mode 3: 720x400, cells of 9x16 dots.
#pragma once

#include <stdint.h>

#include <string>

#include "host/png.h"
#include "machine/emulated/vga_adapter.h"

namespace host {

constexpr int kSnapshotWidth = 720;
constexpr int kSnapshotHeight = 400;

// The screen at the given frame: each cell's glyph from font block 0, eight dots and a ninth
// that repeats the eighth for the line characters C0h-DFh and is background otherwise; colours
// from the DAC through the attribute palette; blinking cells and the cursor (its start and end
// lines, in the cell's foreground colour) in their blink phase at that frame.
RgbImage RenderScreen(const emulated::VgaAdapter& vga, uint64_t frame);

// RenderScreen written as a PNG file; false when it cannot be written.
bool WriteSnapshot(const std::string& path, const emulated::VgaAdapter& vga, uint64_t frame);

// The screen as text: 25 lines of 80 characters in UTF-8 (each glyph as the terminal shows
// it), an empty line, then 25 lines of the cells' attributes, two hex digits a cell.
std::string TextDump(const emulated::VgaAdapter& vga);
// The 256 DAC entries, one a line: index, red, green, blue, in decimal (0 to 63).
std::string DacDump(const emulated::VgaAdapter& vga);

}  // namespace host
