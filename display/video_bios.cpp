// The video BIOS calls that the programs make themselves.
#include "display/video_bios.h"

#include "machine/machine.h"

namespace {

const uint8_t kBytesPerGlyph = 16;
const uint8_t kFontBlock = 0;
// 256 does not fit in a byte, hence the wider type.
const uint16_t kGlyphCount = 256;
const uint16_t kFirstCode = 0;

}  // namespace

void SetVideoMode(uint8_t mode) { machine::SetVideoMode(mode); }

void SetCursorShape(uint8_t start, uint8_t end) { machine::SetCursorShape(start, end); }

// The table must hold all 256 glyphs, 4096 bytes, starting with code 0, since the call passes no
// shorter count.
void LoadUserFont(const uint8_t* table) {
    machine::LoadUserFont(kBytesPerGlyph, kFontBlock, kGlyphCount, kFirstCode, table);
}

void LoadRomFont8x16() { machine::LoadRomFont8x16(kFontBlock); }
