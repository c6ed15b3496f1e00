/*
 * Encodes a palette image with libpng into a file opened here. The palette's size picks the bit
 * depth, the packing settings go in before the header is written, and the rows follow from the
 * top.
 */
#include "host/png.h"

#include <png.h>
#include <stdio.h>
#include <zlib.h>

namespace host {

const PngPacking kSnapshotPacking = {PNG_FILTER_NONE, 6, Z_DEFAULT_STRATEGY};

bool WritePng(const std::string& path, const PaletteImage& image, const PngPacking& packing) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // Sixteen colours need only indexes 0 to 15, so two dots share a byte and a row of 720
        // takes 360 bytes; a seventeenth colour makes it 8 bits a dot.
        const int depth = image.palette.size() <= 16 ? 4 : 8;
        png_set_IHDR(png, info, image.width, image.height, depth, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> colours;
        for (const PaletteColour& c : image.palette) colours.push_back({c.r, c.g, c.b});
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, packing.filter);
        png_set_compression_level(png, packing.level);
        png_set_compression_strategy(png, packing.strategy);
        png_write_info(png, info);
        png_set_packing(png);  // one index a byte in, two a byte out at 4 bits
        for (int y = 0; y < image.height; ++y) {
            png_write_row(png, &image.pixels[size_t(y) * size_t(image.width)]);
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing writes out what stdio still buffers, so a full disk may show only here. It stands
    // first in the test so that the file is closed even when ok is false.
    return fclose(file) == 0 && ok;
}

}  // namespace host
