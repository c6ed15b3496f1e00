// RGB images written as PNG files.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace host {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height x 3, row by row from the top

    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3) {}
    void Set(int x, int y, const uint8_t rgb[3]) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
};

// Writes the image as an 8-bit RGB PNG; false (with errno or libpng's report on stderr) when
// the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);

}  // namespace host
