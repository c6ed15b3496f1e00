// Where the VGA's 720x400 picture goes on a screen of another size: whole multiples, or a VGA
// monitor's 4:3 when it fills the display.
#pragma once

namespace host {

// Where the 720x400 picture goes in an output of the given size, centred: the largest whole
// multiple of 720x400 that fits (the picture's own size when none does, squeezed to fit when
// even that is too big), or, for a maximised or full-screen output, the largest rectangle of a
// VGA monitor's 4:3 that fits.
struct PictureRect {
    int x, y, width, height;
    bool operator==(const PictureRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    // Whether it shows every dot as a square of whole output pixels.
    bool Whole() const;
};
PictureRect PlacePicture(int outputWidth, int outputHeight, bool fourByThree);

}  // namespace host
