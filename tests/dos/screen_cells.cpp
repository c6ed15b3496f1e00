/*
 * Finds the text cells in which two screenshots differ. CompareCells loads both files through
 * ReadScreen, which decodes them with ReadPng and refuses a wrong size, then reduces each cell to
 * its largest colour difference; DescribeCells turns the resulting list into text for a test
 * failure. Positions are counted from 0 inside the loops and from 1 in the results.
 */
#include "tests/dos/screen_cells.h"

#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "machine/text_mode.h"

namespace dosbox {

namespace {

const int kCellWidth = 9;
const int kCellHeight = 16;
const int kColumns = text_mode::kColumns;
const int kRows = text_mode::kRows;

Image ReadScreen(const std::string& path) {
    Image image = ReadPng(path);
    // CompareCells indexes both pixel buffers with the same fixed cell grid, so a smaller image
    // must be stopped here or it would be read past its end.
    if (image.width != kColumns * kCellWidth || image.height != kRows * kCellHeight) {
        throw std::runtime_error(path + " is " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + ", not 720x400");
    }
    return image;
}

}  // namespace

Image ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        throw std::runtime_error("cannot read " + path + " as a PNG: " + png.message);
    }
    // Has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it; libpng
    // converts other pixel layouts to these three bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        throw std::runtime_error("cannot decode " + path + ": " + png.message);
    }
    return image;
}

std::vector<CellDifference> CompareCells(const std::string& pngA, const std::string& pngB,
                                         int tolerance) {
    Image a = ReadScreen(pngA);
    Image b = ReadScreen(pngB);
    std::vector<CellDifference> cells;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            int worst = 0;
            for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
                size_t at = (size_t(y) * a.width + column * kCellWidth) * 3;
                for (size_t i = at; i < at + kCellWidth * 3; ++i) {
                    worst = std::max(worst, abs(int(a.rgb[i]) - int(b.rgb[i])));
                }
            }
            if (worst > tolerance) cells.push_back({column + 1, row + 1, worst});
        }
    }
    return cells;
}

std::string DescribeCells(const std::vector<CellDifference>& cells) {
    std::string text;
    for (const CellDifference& cell : cells) {
        if (!text.empty()) text += ", ";
        text += "column " + std::to_string(cell.column) + " row " + std::to_string(cell.row) +
                " (by " + std::to_string(cell.difference) + ")";
    }
    return text.empty() ? "none" : text;
}

}  // namespace dosbox
