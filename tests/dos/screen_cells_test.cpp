// Cell-by-cell comparison of 720x400 screenshots.
#include <png.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/screen_cells.h"

namespace {

// Each test gets a fixture object of its own and so a folder of its own, which TearDown removes
// with the PNGs in it.
class ScreenCells : public testing::Test {
  protected:
    // Writes a width x height PNG, all one grey except the given pixels.
    std::string Write(const std::string& name, int width, int height,
                      const std::vector<std::pair<int, int>>& changed = {}, uint8_t by = 0) {
        std::vector<uint8_t> rgb(size_t(width) * height * 3, 100);
        // Raises only the green component, so a difference in a single component must be enough to
        // report a cell. Pixel (9, 16) is byte (16 * 720 + 9) * 3 + 1 = 34588. Starting from 100,
        // by can be at most 155 before the byte wraps.
        for (auto [x, y] : changed) rgb[(size_t(y) * width + x) * 3 + 1] += by;
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = width;
        png.height = height;
        png.format = PNG_FORMAT_RGB;
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr));
        return path;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_ = [] {
        // mkdtemp replaces the Xs in this string, so it must be writable; the path copies the name
        // before the string goes out of scope.
        std::string pattern = "/tmp/screen-cells-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
};

TEST_F(ScreenCells, NamesTheCellsOfThePixelsThatDifferBeyondTheTolerance) {
    const std::string plain = Write("plain.png", 720, 400);
    struct Case {
        std::vector<std::pair<int, int>> pixels;
        uint8_t by;
        int tolerance;
        std::string cells;
    };
    // The last case lists its pixels in reverse to pin the order of the result: (22, 71) lies in
    // column 22 / 9 + 1 = 3 and row 71 / 16 + 1 = 5, and comes before row 25.
    const Case cases[] = {
        {{}, 0, 0, "none"},
        {{{0, 0}}, 20, 19, "column 1 row 1 (by 20)"},
        {{{0, 0}}, 20, 20, "none"},
        // Cells are 9 dots wide and 16 lines high.
        {{{8, 15}, {9, 16}}, 5, 0, "column 1 row 1 (by 5), column 2 row 2 (by 5)"},
        {{{719, 399}, {2 * 9 + 4, 4 * 16 + 7}},
         30,
         3,
         "column 3 row 5 (by 30), column 80 row 25 (by 30)"},
    };
    for (const Case& c : cases) {
        const std::string changed = Write("changed.png", 720, 400, c.pixels, c.by);
        EXPECT_EQ(dosbox::DescribeCells(dosbox::CompareCells(plain, changed, c.tolerance)),
                  c.cells);
    }
}

TEST_F(ScreenCells, RefusesAnythingButA720x400Png) {
    const std::string plain = Write("plain.png", 720, 400);
    // The small PNG decodes and fails on its size; the missing one already fails in ReadPng.
    EXPECT_THROW(dosbox::CompareCells(plain, Write("small.png", 640, 400), 0), std::runtime_error);
    EXPECT_THROW(dosbox::CompareCells(plain, (dir_ / "missing.png").string(), 0),
                 std::runtime_error);
}

}  // namespace
