// Pictures of the emulated screen as the VGA shows it in mode 3: 720x400, cells of 9x16 dots.
#pragma once

#include <stdint.h>

#include <string>

#include "host/png.h"
#include "host/screen_look.h"
#include "machine/emulated/vga_adapter.h"

namespace host {

constexpr int kSnapshotWidth = 720;
constexpr int kSnapshotHeight = 400;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// One cell as the VGA draws it: 16 scan lines of 9 dots (bit 8 the leftmost dot, bit 0 the
// ninth), the lit dots in the foreground colour and the others in the background colour. A cell
// without a lit dot has its foreground set to its background, so that equal looks compare equal.
struct CellDots {
    uint16_t lines[kCellHeight];
    Rgb8 foreground;
    Rgb8 background;
    bool operator==(const CellDots& other) const;
    bool operator!=(const CellDots& other) const { return !(*this == other); }
};

// The 80x25 cells of the screen at the given frame: each cell's glyph from font block 0, eight
// dots and a ninth that repeats the eighth for the line characters C0h-DFh and is background
// otherwise; colours from the DAC through the attribute palette; blinking cells and the cursor
// (its start and end lines, in the cell's foreground colour) in their blink phase at that frame.
void DrawCells(const emulated::VgaAdapter& vga, uint64_t frame, CellDots cells[kCells]);
// The colours of cells that DrawCells drew, anew from the text colours, their dots kept: all
// that a change of the DAC alone changes.
void RecolourCells(const emulated::VgaAdapter& vga, CellDots cells[kCells]);

// The screen at the given frame, its cells drawn as DrawCells draws them, in the 16 text
// colours.
PaletteImage RenderScreen(const emulated::VgaAdapter& vga, uint64_t frame);

// RenderScreen written as a PNG file; false when it cannot be written.
bool WriteSnapshot(const std::string& path, const emulated::VgaAdapter& vga, uint64_t frame);

// The screen as text: 25 lines of 80 characters in UTF-8 (each glyph as the terminal shows
// it), an empty line, then 25 lines of the cells' attributes, two hex digits a cell.
std::string TextDump(const emulated::VgaAdapter& vga);
// The 256 DAC entries, one a line: index, red, green, blue, in decimal (0 to 63).
std::string DacDump(const emulated::VgaAdapter& vga);

}  // namespace host
