// The requester's screen set-up: its font and the ROM font, its cursor shape, cell images copied
// into text memory, and the return to the standard text mode. Each is one BIOS call or one copy.
#pragma once

#include <stdint.h>

// Loads a 256-glyph 8x16 font (4096 bytes, glyph g at byte 16g) into font block 0.
void LoadRequesterFont(const uint8_t* font);
// Loads the adapter's ROM 8x16 font into font block 0.
void RestoreRomFont();
// Cursor shape start line 3, end line 4; hidden by bit 5 of the start-line byte (2304h).
void HideCursor();
void ShowCursor();
// Copies the first byteCount bytes (two a cell) of a cell image to text memory from offset 0.
// The cursor and the console's colours stay as they are; cells past the count keep their content.
void ShowCellImage(const uint8_t* image, uint16_t byteCount);
// Mode 3, 80x25 colour text: default palette, ROM font, a cleared screen, cursor at the top left.
void ReturnToTextMode();
