#include "host/snapshot.h"

#include <stdio.h>

#include "host/glyph_map.h"
#include "host/screen_look.h"
#include "host/utf8.h"

namespace host {

RgbImage RenderScreen(const emulated::VgaAdapter& vga, uint64_t frame) {
    RgbImage image(kSnapshotWidth, kSnapshotHeight);
    const uint8_t* text = vga.TextMemory();
    const uint8_t* font = vga.Font();
    const bool blinkOn = TextBlinkOn(frame);
    const bool cursorOn = vga.CursorVisible() && CursorBlinkOn(frame);
    const int cursorStart = vga.cursorStart & 0x1F;
    const int cursorEnd = vga.cursorEnd & 0x1F;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            int cell = row * kColumns + column;
            uint8_t code = text[2 * cell];
            uint8_t attribute = text[2 * cell + 1];
            Rgb8 fg = ForegroundOf(vga, attribute);
            Rgb8 bg = BackgroundOf(vga, attribute);
            bool hidden = (attribute & 0x80) && !blinkOn;
            bool lineCharacter = code >= 0xC0 && code <= 0xDF;
            bool cursorHere = cursorOn && row == vga.cursorRow && column == vga.cursorColumn;
            for (int line = 0; line < 16; ++line) {
                uint8_t bits = hidden ? 0 : font[code * 16 + line];
                bool cursorLine = cursorHere && line >= cursorStart && line <= cursorEnd;
                for (int dot = 0; dot < 9; ++dot) {
                    bool lit = dot < 8 ? (bits & (0x80 >> dot)) != 0 : lineCharacter && (bits & 1);
                    const Rgb8& c = lit || cursorLine ? fg : bg;
                    const uint8_t rgb[3] = {c.r, c.g, c.b};
                    image.Set(column * 9 + dot, row * 16 + line, rgb);
                }
            }
        }
    }
    return image;
}

bool WriteSnapshot(const std::string& path, const emulated::VgaAdapter& vga, uint64_t frame) {
    return WritePng(path, RenderScreen(vga, frame));
}

std::string TextDump(const emulated::VgaAdapter& vga) {
    GlyphMap glyphs;
    glyphs.Update(vga.Font());
    const uint8_t* text = vga.TextMemory();
    std::string dump;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            char utf8[4];
            dump.append(utf8,
                        AppendUtf8(utf8, glyphs.Character(text[(row * kColumns + column) * 2])));
        }
        dump += '\n';
    }
    dump += '\n';
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02X", text[(row * kColumns + column) * 2 + 1]);
            dump += hex;
        }
        dump += '\n';
    }
    return dump;
}

std::string DacDump(const emulated::VgaAdapter& vga) {
    std::string dump;
    for (int i = 0; i < 256; ++i) {
        emulated::Rgb c = vga.Dac(uint8_t(i));
        char line[24];
        snprintf(line, sizeof line, "%d %d %d %d\n", i, c.r, c.g, c.b);
        dump += line;
    }
    return dump;
}

}  // namespace host
