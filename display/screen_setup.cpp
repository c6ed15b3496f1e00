#include "display/screen_setup.h"

#include "display/video_bios.h"
#include "machine/machine.h"

namespace {

// The cursor's start and end scan lines, as the BIOS takes them in CH and CL: bit 5 of the start
// hides the cursor; lines 3 and 4 of the cell are the requester's thin cursor.
const uint8_t kCursorHidden = 0x20;
const uint8_t kCursorStart = 0x03;
const uint8_t kCursorEnd = 0x04;

}  // namespace

void LoadRequesterFont(const uint8_t* font) { LoadUserFont(font); }

void RestoreRomFont() { LoadRomFont8x16(); }

void HideCursor() { SetCursorShape(kCursorHidden | kCursorStart, kCursorEnd); }

void ShowCursor() { SetCursorShape(kCursorStart, kCursorEnd); }

void ShowCellImage(const uint8_t* image, uint16_t byteCount) {
    machine::TextCopy(0, image, byteCount);
}

void ReturnToTextMode() { SetVideoMode(3); }
