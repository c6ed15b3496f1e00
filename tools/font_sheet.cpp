// Draws the ROM font as a PNG sheet for review: 16 x 16 glyphs, code 00h top left, rows by
// the high hex digit, each glyph scaled up on a grid.
//
//   font_sheet OUTPUT.png
#include <iostream>

#include "host/png.h"
#include "machine/emulated/rom_font.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: font_sheet OUTPUT.png\n";
        return 2;
    }
    const int scale = 3;
    const int cellWidth = 8 * scale + 2;
    const int cellHeight = 16 * scale + 2;
    enum : uint8_t { kPaper, kGrid, kInk };
    host::PaletteImage sheet(16 * cellWidth + 1, 16 * cellHeight + 1,
                             {{0, 0, 0}, {96, 96, 128}, {230, 230, 230}});
    auto set = [&](int x, int y, uint8_t colour) {
        sheet.pixels[size_t(y) * size_t(sheet.width) + size_t(x)] = colour;
    };
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            bool line = x % cellWidth == 0 || y % cellHeight == 0;
            set(x, y, line ? kGrid : kPaper);
        }
    }
    for (int code = 0; code < 256; ++code) {
        int left = (code % 16) * cellWidth + 1 + 1;
        int top = (code / 16) * cellHeight + 1 + 1;
        for (int row = 0; row < 16; ++row) {
            uint8_t bits = emulated::romFont8x16[code * 16 + row];
            for (int column = 0; column < 8; ++column) {
                if (!(bits & (0x80 >> column))) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        set(left + column * scale + dx, top + row * scale + dy, kInk);
                    }
                }
            }
        }
    }
    return host::WritePng(argv[1], sheet) ? 0 : 1;
}
