// The VGA's 720x400 picture kept as 32-bit dots for a front end that shows it (the window, the
// page): each frame painted from the cells that differ from those painted last, so that a pulse
// step repaints its few cells and a fade only recolours them.
#pragma once

#include <stdint.h>

#include <vector>

#include "host/common/snapshot.h"
#include "machine/emulated/vga_adapter.h"

namespace host {

class FramePainter {
  public:
    // A colour as one dot of the front end's pixel layout.
    using Pack = uint32_t (*)(const Rgb8& colour);
    explicit FramePainter(Pack pack);

    // Paints the cells of the frame that differ from those painted (all of them the first
    // time); changed holds the bits of FrameChange since the frame painted last. Gives the rows
    // of dots painted, first to end - 1; none when first == end.
    void Paint(const emulated::VgaAdapter& vga, uint64_t frame, unsigned changed, int* first,
               int* end);

    // The picture: 720x400 dots, row by row.
    uint32_t* Pixels() { return pixels_.data(); }

  private:
    Pack pack_;
    bool painted_ = false;
    std::vector<CellDots> cells_;  // the frame being painted; once painted, the one shown
    std::vector<CellDots> shown_;  // the cells in the picture
    std::vector<uint32_t> pixels_;
};

}  // namespace host
