#include "display/screen_setup.h"

#include "display/video_bios.h"
#include "machine/machine.h"

void LoadRequesterFont(const uint8_t* font) { LoadUserFont(font); }

void RestoreRomFont() { LoadRomFont8x16(); }

void HideCursor() { SetCursorShape(0x23, 0x04); }

void ShowCursor() { SetCursorShape(0x03, 0x04); }

void ShowCellImage(const uint8_t* image, uint16_t byteCount) {
    machine::TextCopy(0, image, byteCount);
}

void ReturnToTextMode() { SetVideoMode(3); }
