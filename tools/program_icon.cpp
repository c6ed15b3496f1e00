// A program's icon from its own art: a square of a snapshot of its screen, written at each size
// given (those of the desktop's icon theme) as OUTDIR/NxN.png, and as raw RGBA bytes for the
// window's own icon, OUTDIR/NxN.rgba; each dot of a smaller size is the average of the
// snapshot's dots under it.
//
//   program_icon SNAPSHOT.png LEFT TOP SIDE OUTDIR SIZE...
#include <png.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> dots;  // 3 bytes a dot
};

bool Read(const std::string& path, Rgb* image) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = int(png.width);
    image->height = int(png.height);
    image->dots.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image->dots.data(), 0, nullptr) != 0;
}

// The square of side size at left, top, as size x size dots: each the average of the square's
// dots that it covers, in part or whole, weighted by how much of each it covers.
std::vector<uint8_t> Scaled(const Rgb& image, int left, int top, int side, int size) {
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 3);
    const double step = double(side) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            const double x0 = x * step, x1 = x0 + step, y0 = y * step, y1 = y0 + step;
            for (int sy = int(y0); sy < y1 && sy < side; ++sy) {
                const double h = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                for (int sx = int(x0); sx < x1 && sx < side; ++sx) {
                    const double w = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) * h;
                    const uint8_t* dot =
                        &image.dots[(size_t(top + sy) * size_t(image.width) + size_t(left + sx)) *
                                    3];
                    for (int c = 0; c < 3; ++c) sum[c] += w * dot[c];
                    weight += w;
                }
            }
            for (int c = 0; c < 3; ++c) {
                out[(size_t(y) * size_t(size) + size_t(x)) * 3 + size_t(c)] =
                    uint8_t(sum[c] / weight + 0.5);
            }
        }
    }
    return out;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& dots, int size) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(size);
    png.height = png_uint_32(size);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, dots.data(), 0, nullptr) != 0;
}

bool WriteRgba(const std::string& path, const std::vector<uint8_t>& dots) {
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < dots.size(); i += 3) {
        const char rgba[4] = {char(dots[i]), char(dots[i + 1]), char(dots[i + 2]), char(0xFF)};
        out.write(rgba, 4);
    }
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::cerr << "usage: program_icon SNAPSHOT.png LEFT TOP SIDE OUTDIR SIZE...\n";
        return 2;
    }
    const int left = atoi(argv[2]), top = atoi(argv[3]), side = atoi(argv[4]);
    const std::string out = argv[5];
    Rgb image;
    if (!Read(argv[1], &image)) {
        std::cerr << "program_icon: cannot read " << argv[1] << "\n";
        return 1;
    }
    if (left < 0 || top < 0 || side <= 0 || left + side > image.width ||
        top + side > image.height) {
        std::cerr << "program_icon: the square is not within the " << image.width << "x"
                  << image.height << " snapshot\n";
        return 2;
    }
    for (int i = 6; i < argc; ++i) {
        const int size = atoi(argv[i]);
        if (size <= 0) {
            std::cerr << "program_icon: " << argv[i] << " is no size\n";
            return 2;
        }
        const std::vector<uint8_t> dots = Scaled(image, left, top, side, size);
        const std::string name = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        if (!WritePng(name + ".png", dots, size) || !WriteRgba(name + ".rgba", dots)) {
            std::cerr << "program_icon: cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
