// The escape sequences that bring a terminal from the frame it shows to the next: only the
// cells whose look changed, blanks by their background alone, colours only where they change,
// the cursor moved the shortest way, in one synchronized update where the terminal has one.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/common/screen_look.h"

namespace host {

// How the text colours reach the terminal.
enum class ColourMode : uint8_t {
    kDirect,      // 24-bit colours, SGR 38;2 and 48;2
    kCube256,     // the nearest of the 256-colour palette's cube and grey ramp, SGR 38;5 and 48;5
    kStandard16,  // the nearest of the 16 standard colours, SGR 30-37, 90-97, 40-47 and 100-107
    // The terminal's own 16-colour palette holds the adapter's 16 text colours, set with OSC 4;
    // cells name their colours as SGR 30-37 and 90-97 on 40-47, so a DAC change that touches a
    // text colour is one palette change and no cell is drawn again. The colours keep the
    // terminal's order (ANSI red is 1, the VGA's is 4), so that they are near right even before
    // the palette is set.
    kTerminalPalette,
};

// The nearest colour of the 256-colour palette's colour cube and grey ramp (16-255); the
// first 16 are left out, as each terminal shows them its own way.
uint8_t NearestPaletteColour(Rgb8 colour);
// The nearest of the 16 standard colours, as the VGA's mode 3 shows them (0-15).
uint8_t NearestStandardColour(Rgb8 colour);

struct CursorLook {
    bool shown;           // whether it shows at all; the terminal blinks it
    uint8_t row, column;  // from 0
    bool block;           // a block cursor, else an underline
    bool operator==(const CursorLook& o) const {
        return shown == o.shown && row == o.row && column == o.column && block == o.block;
    }
    bool operator!=(const CursorLook& o) const { return !(*this == o); }
};

class AnsiWriter {
  public:
    // synchronized: the terminal knows mode 2026, so that frames can be wrapped in it.
    // refreshAfterPaletteChange: the terminal draws text once (xterm) and is told to refresh its
    // window (XTWINOPS 7) after a palette change. paletteChangesTogether: several palette
    // entries changed in one OSC 4 all take effect (else each goes in one of its own).
    AnsiWriter(ColourMode mode, bool synchronized, bool refreshAfterPaletteChange = false,
               bool paletteChangesTogether = true)
        : mode_(mode),
          synchronized_(synchronized),
          refreshAfterPaletteChange_(refreshAfterPaletteChange),
          paletteChangesTogether_(paletteChangesTogether) {}

    // The bytes for this frame, empty when the terminal already shows it. Of the cells, only
    // those in changed (since the last frame) and those that show a text colour whose value
    // changed are looked at. The first frame, and the first after Invalidate, draws every cell.
    // In the palette mode, a palette entry is set only while a cell shows its colour, and the
    // first time after Invalidate. A frame that draws cells on more than one row or sets more
    // than one palette entry is synchronized; a row's few cells go out in one write, which the
    // terminal draws at once anyway.
    std::string Frame(const CellLook cells[kCells], const CellSet& changed,
                      const TextColours& colours, const CursorLook& cursor);
    // The terminal no longer shows what was drawn (cleared, resized, written over, its palette
    // reset).
    void Invalidate() { valid_ = false; }
    // Whether a frame has set the cursor's shape.
    bool CursorShapeSet() const { return cursorShapeSet_; }
    // The terminal's palette entries that frames have set, a bit each, in the terminal's order.
    unsigned PaletteEntriesSet() const { return paletteEntriesSet_; }

  private:
    // A text colour as the terminal is told it: the palette mode names the colour itself,
    // the other modes its 24-bit value or palette index.
    uint32_t Pen(int colour) const;
    uint32_t SentValue(Rgb8 colour) const;
    // The colours a run of cells is drawn with, as Pen gives them; kAnyPen where its cells do
    // not show that part (a blank's foreground), which is then left as it is.
    static constexpr int64_t kAnyPen = -1;
    struct Pens {
        int64_t foreground, background;
    };
    // Cells side by side on one row, first to end - 1, that one pair of pens draws.
    struct Run {
        int first, end;
        Pens pens;
        int foregroundLength, backgroundLength;  // of each colour's code in an SGR sequence
    };
    // The bytes that move the cursor there, appended to out where given; returns their count.
    int Motion(std::string* out, int row, int column) const;
    void MoveTo(std::string& out, int row, int column);
    // Whether the terminal does not draw with that pen yet.
    bool Sets(bool foreground, int64_t pen) const;
    // The colours of pens that the terminal does not draw with yet, in one SGR sequence; their
    // bytes' count for a run; and the same sent.
    void AppendPens(std::string& out, const Pens& pens) const;
    int ColourLength(bool foreground, int64_t pen) const;
    int PensLength(const Run& run) const;
    void SetPens(std::string& out, const Pens& pens);
    void AppendColour(std::string& out, bool foreground, uint32_t pen) const;
    // Appends ";entry;rgb:rr/gg/bb", an entry's part of an OSC 4.
    void AppendPaletteEntry(std::string& out, int colour, Rgb8 value);
    // A cell that shows one colour as a space on it: one byte in place of three, drawn with the
    // blanks' pen. That is a full block (in the 16-colour modes one of colours 0-7, as not every
    // terminal has bright backgrounds), or a glyph whose pens are the same.
    CellLook AsSent(const CellLook& cell) const;
    void Draw(std::string& out, int cell, const CellLook& look);
    void DrawRuns(std::string& out, const CellLook cells[kCells], std::vector<Run>& runs);

    ColourMode mode_;
    bool synchronized_;
    bool refreshAfterPaletteChange_;
    bool paletteChangesTogether_;
    bool valid_ = false;
    CellLook shown_[kCells] = {};
    CellSet showing_[kTextColours];             // the cells that show each text colour
    uint32_t shownColours_[kTextColours] = {};  // SentValue of each text colour
    unsigned paletteKnown_ = 0;  // the text colours whose palette entry holds shownColours_
    unsigned paletteEntriesSet_ = 0;
    TextColours colours_ = {};  // this frame's
    CursorLook cursor_ = {};
    bool cursorShapeSet_ = false;
    // The cursor shape the terminal has from us, unknown after Invalidate: a blinking block, else
    // a blinking underline.
    bool shapeKnown_ = false, shapeBlock_ = false;
    // Where the terminal's cursor is and which pens it draws with; unknown after Invalidate.
    bool positionKnown_ = false;
    int row_ = 0, column_ = 0;
    bool foregroundKnown_ = false, backgroundKnown_ = false;
    uint32_t foreground_ = 0, background_ = 0;
    mutable std::string scratch_;  // where ColourLength counts
};

}  // namespace host
