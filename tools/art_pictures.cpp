// Pictures of the requester's art for review, 720x400 PNGs as the VGA shows them: the intro and
// form screens with the requester font and the DAC as the requester sets it (the breathing
// colour 4 at its brightest), the closing screen with the ROM font and the default DAC, and a
// sheet of the requester font's 256 glyphs, each on a blue cell.
//
//   art_pictures DIRECTORY    writes intro-screen.png, form-screen.png, closing-screen.png and
//                             requester-font.png there
#include <string.h>

#include <iostream>
#include <string>

#include "host/snapshot.h"
#include "machine/emulated/rom_font.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/emulated/video_bios.h"
#include "requester/assets/assets.h"

namespace {

void ResetAdapter(emulated::VgaAdapter& vga, const uint8_t* font) {
  for (int i = 0; i < 256; ++i) vga.SetDac(static_cast<uint8_t>(i), emulated::VideoBios::DefaultDac(i & 63));
  memcpy(vga.Font(), font, 4096);
  for (int cell = 0; cell < 2000; ++cell) {
    vga.TextMemory()[2 * cell] = ' ';
    vga.TextMemory()[2 * cell + 1] = 0x07;
  }
  vga.cursorStart = 0x20;
}

void ShowRequesterColours(emulated::VgaAdapter& vga) {
  vga.SetDac(4, {63, 63, 63});
  vga.SetDac(5, {50, 5, 8});
}

void PutText(emulated::VgaAdapter& vga, int column, int row, const char* text, uint8_t attribute) {
  for (; *text; ++text, ++column) {
    vga.TextMemory()[(80 * (row - 1) + column - 1) * 2] = static_cast<uint8_t>(*text);
    vga.TextMemory()[(80 * (row - 1) + column - 1) * 2 + 1] = attribute;
  }
}

bool Write(const std::string& path, const emulated::VgaAdapter& vga) {
  if (host::WriteSnapshot(path, vga, 0)) return true;
  std::cerr << path << ": cannot write\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: art_pictures DIRECTORY\n";
    return 2;
  }
  const std::string directory = argv[1];
  static emulated::VgaAdapter vga;
  bool ok = true;

  ResetAdapter(vga, requesterFont);
  ShowRequesterColours(vga);
  memcpy(vga.TextMemory(), introScreen, sizeof introScreen);
  ok &= Write(directory + "/intro-screen.png", vga);

  memcpy(vga.TextMemory(), formScreen, sizeof formScreen);
  ok &= Write(directory + "/form-screen.png", vga);

  ResetAdapter(vga, emulated::romFont8x16);
  memcpy(vga.TextMemory(), closingScreen, sizeof closingScreen);
  ok &= Write(directory + "/closing-screen.png", vga);

  // the glyph sheet: code 16 * r + c at row 4 + r, column 10 + 4 * c
  ResetAdapter(vga, requesterFont);
  ShowRequesterColours(vga);
  const char hex[] = "0123456789ABCDEF";
  PutText(vga, 10, 1, "DALVEK'96 requester font, 8x16, code page 437", 0x0F);
  for (int i = 0; i < 16; ++i) {
    const char digit[2] = {hex[i], 0};
    PutText(vga, 10 + 4 * i, 3, digit, 0x08);
    PutText(vga, 6, 4 + i, digit, 0x08);
    for (int c = 0; c < 16; ++c) {
      const char glyph[2] = {static_cast<char>(16 * i + c), 0};
      const int offset = (80 * (3 + i) + 9 + 4 * c) * 2;
      vga.TextMemory()[offset] = static_cast<uint8_t>(glyph[0]);
      vga.TextMemory()[offset + 1] = 0x1F;
    }
  }
  PutText(vga, 10, 21, "the field frame: \xF0\xF1\xF1\xF1\xF1\xF1\xF2  a tick box: \xF0\x01\xF2  \xF0 \xF2", 0x07);
  PutText(vga, 10, 23, "The quick brown fox jumps over the lazy dog 0123456789", 0x07);
  PutText(vga, 10, 24, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG (\x84\x94\x81\xE1) !?", 0x07);
  ok &= Write(directory + "/requester-font.png", vga);
  return ok ? 0 : 1;
}
