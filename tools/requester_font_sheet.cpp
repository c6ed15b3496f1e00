// The requester font's 256 glyphs as the VGA shows them, for review: a 720x400 PNG of a text
// screen with the font loaded, each glyph on a blue cell, with the frame pieces and lines of text
// beneath.
//
//   requester_font_sheet OUTPUT.png
#include <string.h>

#include <iostream>

#include "host/common/snapshot.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/emulated/video_bios.h"
#include "requester/assets/assets.h"

namespace {

void PutText(emulated::VgaAdapter& vga, int column, int row, const char* text, uint8_t attribute) {
    for (; *text; ++text, ++column) {
        uint8_t* cell = vga.TextMemory() + (80 * (row - 1) + column - 1) * 2;
        cell[0] = static_cast<uint8_t>(*text);
        cell[1] = attribute;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: requester_font_sheet OUTPUT.png\n";
        return 2;
    }
    static emulated::VgaAdapter vga;
    for (int i = 0; i < 256; ++i)
        vga.SetDac(static_cast<uint8_t>(i), emulated::VideoBios::DefaultDac(i & 63));
    vga.SetDac(4, {63, 63, 63});
    vga.SetDac(5, {50, 5, 8});
    memcpy(vga.Font(), requesterFont, sizeof requesterFont);
    for (int cell = 0; cell < 2000; ++cell) {
        vga.TextMemory()[2 * cell] = ' ';
        vga.TextMemory()[2 * cell + 1] = 0x07;
    }
    vga.cursorStart = 0x20;

    // code 16 * r + c at row 4 + r, column 10 + 4 * c
    const char hex[] = "0123456789ABCDEF";
    PutText(vga, 10, 1, "DALVEK'96 requester font, 8x16, code page 437", 0x0F);
    for (int r = 0; r < 16; ++r) {
        const char digit[2] = {hex[r], 0};
        PutText(vga, 10 + 4 * r, 3, digit, 0x08);
        PutText(vga, 6, 4 + r, digit, 0x08);
        for (int c = 0; c < 16; ++c) {
            uint8_t* cell = vga.TextMemory() + (80 * (3 + r) + 9 + 4 * c) * 2;
            cell[0] = static_cast<uint8_t>(16 * r + c);
            cell[1] = 0x1F;
        }
    }
    PutText(
        vga, 10, 21,
        "a field: \xF0\xF1\xF1\xF1\xF1\xF1\xF2  tick boxes: \xF0\x01\xF2 \xF0\xFA\xF2 \xF0 \xF2",
        0x07);
    PutText(vga, 10, 23, "The quick brown fox jumps over the lazy dog 0123456789", 0x07);
    PutText(vga, 10, 24, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG (\x84\x94\x81\xE1) !?", 0x07);
    if (!host::WriteSnapshot(argv[1], vga, 0)) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
