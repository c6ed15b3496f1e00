// The VGA's 720x400 picture in an output of any size (a window, a page's canvas): where it goes,
// and its dots scaled there nearest-neighbour, so that every output dot shows exactly one of the
// picture's dots and the picture stays as sharp as the VGA drew it at every size.
#pragma once

#include <stdint.h>

#include <vector>

namespace host {

// Where the 720x400 picture goes in an output of the given size, centred: the largest whole
// multiple of 720x400 that fits (the picture's own size when none does, squeezed to fit when
// even that is too big), or, for a maximised or full-screen window, the largest rectangle of a
// VGA monitor's 4:3 that fits.
struct PictureRect {
    int x, y, width, height;
    bool operator==(const PictureRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const PictureRect& o) const { return !(*this == o); }
    // Whether it shows every dot as a square of whole output dots.
    bool Whole() const;
};
PictureRect PlacePicture(int outputWidth, int outputHeight, bool fourByThree);

// The picture's dots at a place in the output: each output dot shows the picture's dot under
// its centre. A whole multiple makes every dot a square of output dots; any other size repeats
// some rows and columns once more than others (or leaves some out), each edge still one dot.
class PictureScaler {
  public:
    // The place in the output that the next Scale calls fill.
    void SetPlace(const PictureRect& place);
    const PictureRect& Place() const { return place_; }

    // Writes the output rows that show the picture's rows top to bottom - 1 (all of them for
    // 0 and 400) into output, 32-bit dots with pitch bytes a row, the picture's dots as they
    // are; gives the output rows written, first to end - 1, none when first == end.
    void Scale(const uint32_t* picture, int top, int bottom, uint8_t* output, int pitch, int* first,
               int* end) const;

  private:
    PictureRect place_ = {0, 0, 0, 0};
    std::vector<int> rows_;     // the picture's row that each output row of the place shows
    std::vector<int> columns_;  // the same for the columns
};

}  // namespace host
