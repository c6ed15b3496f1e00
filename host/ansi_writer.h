// The escape sequences that bring a terminal from the frame it shows to the next: only the
// cells whose look changed, colours only where they change, all in one synchronized update.
#pragma once

#include <stdint.h>

#include <string>

#include "host/screen_look.h"

namespace host {

enum class ColourDepth : uint8_t { kTrueColour, kPalette256 };

// 24-bit colour when COLORTERM is "truecolor" or "24bit" or TERM ends in "direct"; otherwise
// the 256-colour palette. Either may be null.
ColourDepth ColourDepthOf(const char* colorterm, const char* term);

// The nearest colour of the 256-colour palette's colour cube and grey ramp (16-255); the
// first 16 are left out, as each terminal shows them its own way.
uint8_t NearestPaletteColour(Rgb8 colour);

struct CursorLook {
    bool shown;
    uint8_t row, column;  // from 0
    bool block;           // a block cursor, else an underline
    bool operator==(const CursorLook& o) const {
        return shown == o.shown && row == o.row && column == o.column && block == o.block;
    }
    bool operator!=(const CursorLook& o) const { return !(*this == o); }
};

class AnsiWriter {
  public:
    explicit AnsiWriter(ColourDepth depth) : depth_(depth) {}

    // The bytes for this frame, empty when the terminal already shows it. The first frame,
    // and the first after Invalidate, draws every cell.
    std::string Frame(const CellLook cells[kCells], const CursorLook& cursor);
    // The terminal no longer shows what was drawn (cleared, resized, written over).
    void Invalidate() { valid_ = false; }

  private:
    void MoveTo(std::string& out, int row, int column);
    void SetColours(std::string& out, Rgb8 foreground, Rgb8 background);
    void AppendColour(std::string& out, bool foreground, Rgb8 colour);

    ColourDepth depth_;
    bool valid_ = false;
    CellLook shown_[kCells] = {};
    CursorLook cursor_ = {};
    // Where the terminal's cursor is and which colours it draws with; unknown after Invalidate.
    bool positionKnown_ = false;
    int row_ = 0, column_ = 0;
    bool coloursKnown_ = false;
    Rgb8 foreground_ = {}, background_ = {};
};

}  // namespace host
