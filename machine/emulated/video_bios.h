// The video BIOS services (INT 10h) that the programs call, over the adapter.
#pragma once

#include <stdint.h>

#include "machine/emulated/vga_adapter.h"

namespace emulated {

class VideoBios {
  public:
    explicit VideoBios(VgaAdapter& vga) : vga_(vga) {}

    // AH=00h. Mode 3: text memory blanks in attribute 07h, cursor at the top left with shape
    // 6-7 (lines 13-14 of the cell), the ROM font in block 0, the 64 EGA colours in DAC entries
    // 0-63 (entries 64-255 keep what they hold). Other modes are only recorded.
    void SetVideoMode(uint8_t mode);
    uint8_t VideoMode() const { return vga_.videoMode; }  // AH=0Fh
    // AH=01h, CH start, CL end. The shape is counted in the lines of an 8-line cell, as the
    // older adapters count it, and the adapter's cursor start and end registers get the shape
    // that looks alike in the 16-line cell (the cursor emulation that mode 3 turns on):
    //   - CH bit 5 set and bit 6 clear: no cursor (start 1Eh, end 00h);
    //   - any other of bits 5 to 7 set in CH or CL: the values as they are;
    //   - end above start: as they are when end is 0, else from end to the cell's last line;
    //   - end on line 3 or above: as they are, a cursor at the top of the cell;
    //   - one to three lines: as many, ending on the line above the last (13-14 for 3-4 and 6-7);
    //   - four lines or more, from line 0, 1 or 2: from there to the last line;
    //   - four lines or more, from further down: the lower half of the cell.
    void SetCursorShape(uint8_t start, uint8_t end);
    // AH=03h's CX: the shape as the last AH=01h or mode set gave it, CH << 8 | CL.
    uint16_t CursorType() const { return cursorType_; }
    void SetCursorPosition(uint8_t row, uint8_t column);  // AH=02h
    uint16_t CursorPosition() const;                      // AH=03h
    uint16_t CellAtCursor() const;                        // AH=08h
    // AH=06h: lines 0 clears the window.
    void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);
    // AH=0Eh: teletype output at the cursor, keeping the cell's attribute; 7 sounds the bell,
    // 8, 10 and 13 move the cursor, the last row scrolls.
    void Teletype(uint8_t character);
    // AX=1100h. Only font block 0 is shown; loads into other blocks are ignored.
    void LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                      const uint8_t* table);
    void LoadRomFont8x16(uint8_t block);  // AX=1104h

    // The EGA colour of DAC entry index 0-63 as mode 3 loads it.
    static Rgb DefaultDac(uint8_t index);

    // Bells sounded so far.
    unsigned beeps = 0;

  private:
    VgaAdapter& vga_;
    uint16_t cursorType_ = 0;
};

}  // namespace emulated
