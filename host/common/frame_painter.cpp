/*
 * Paints the emulated text screen into a pixel buffer, converting only the cells that differ from
 * those painted last. Paint refreshes cells_ from the adapter, compares it with shown_, redraws
 * the differing cells and reports the band of pixel lines they span. Both arrays persist between
 * calls, because a colour-only change reuses the dots already in cells_.
 */
#include "host/common/frame_painter.h"

#include <algorithm>

namespace host {

FramePainter::FramePainter(Pack pack)
    : pack_(pack),
      cells_(kCells),
      shown_(kCells),
      pixels_(size_t(kSnapshotWidth) * kSnapshotHeight) {}

void FramePainter::Paint(const emulated::VgaAdapter& vga, uint64_t frame, unsigned changed,
                         int* first, int* end) {
    // cells_ holds the frame shown: a fade or the pulse only recolours it, and then only the
    // cells' colours can differ from those shown.
    const bool recoloured = painted_ && changed == kColoursChanged;
    if (recoloured) {
        RecolourCells(vga, cells_.data());
    } else {
        DrawCells(vga, frame, cells_.data());
    }
    // These start crossed, so that a frame without changes is recognised by bottom < 0 and
    // reported as the empty range 0 to 0. Otherwise the end line is exclusive.
    int top = kRows, bottom = -1;  // the rows of cells that changed
    for (int cell = 0; cell < kCells; ++cell) {
        const CellDots& dots = cells_[size_t(cell)];
        CellDots& shown = shown_[size_t(cell)];
        if (recoloured ? dots.foreground == shown.foreground && dots.background == shown.background
                       : painted_ && dots == shown) {
            continue;
        }
        shown = dots;
        const int row = cell / kColumns;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        const uint32_t foreground = pack_(dots.foreground), background = pack_(dots.background);
        uint32_t* dot =
            &pixels_[size_t(row * kCellHeight * kSnapshotWidth + cell % kColumns * kCellWidth)];
        for (int line = 0; line < kCellHeight; ++line, dot += kSnapshotWidth) {
            for (int x = 0; x < kCellWidth; ++x) {
                // Bit 8 of a line is the cell's leftmost dot.
                dot[x] = dots.lines[line] & (0x100 >> x) ? foreground : background;
            }
        }
    }
    painted_ = true;
    *first = bottom < 0 ? 0 : top * kCellHeight;
    *end = bottom < 0 ? 0 : (bottom + 1) * kCellHeight;
}

}  // namespace host
