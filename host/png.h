// Images of a few colours written as palette PNG files.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace host {

struct PaletteColour {
    uint8_t r, g, b;
};

// An image whose every dot names one of at most 256 colours: a text screen, which shows 16.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::vector<PaletteColour> palette;
    std::vector<uint8_t> pixels;  // width x height palette indexes, row by row from the top

    PaletteImage(int w, int h, std::vector<PaletteColour> colours)
        : width(w), height(h), palette(std::move(colours)), pixels(size_t(w) * size_t(h)) {}
    PaletteColour At(int x, int y) const { return palette[pixels[size_t(y) * width + x]]; }
};

// How the rows are packed: each a PNG row filter, zlib's level and strategy.
struct PngPacking {
    int filter;
    int level;
    int strategy;
};
// What snapshots are written with: 4-bit rows (16 colours), unfiltered, zlib level 6, chosen by
// measurement on the requester's and the info screen's frames (bench_snapshot --choices): about
// 2 ms a frame with its drawing, for 3 to 5 kB. The row filters cost time and gain nothing on
// rows of text; level 5 is a sixth faster for files a sixth larger, level 9 four times as slow
// for a tenth less, and run-length matching makes them three times as large.
extern const PngPacking kSnapshotPacking;

// Writes the image as a palette PNG, 4 bits a dot for up to 16 colours and 8 for more; false
// (with errno or libpng's report on stderr) when the file cannot be written.
bool WritePng(const std::string& path, const PaletteImage& image,
              const PngPacking& packing = kSnapshotPacking);

}  // namespace host
