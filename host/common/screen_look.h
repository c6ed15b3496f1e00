// The screen as it looks: each text cell resolved to a character and two colours, through the
// loaded font, the attribute palette, the DAC and the blink phase.
#pragma once

#include <stdint.h>

#include "host/common/glyph_map.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/text_mode.h"

namespace host {

constexpr int kColumns = text_mode::kColumns;
constexpr int kRows = text_mode::kRows;
constexpr int kCells = kColumns * kRows;

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb8& o) const { return !(*this == o); }
};

// A DAC colour of six bits a component on the full 8-bit scale: v x 255 / 63, rounded.
Rgb8 ToRgb8(emulated::Rgb colour);

// The VGA's blink: blinking characters show for 16 frames and hide for 16; the cursor shows
// for 8 frames and hides for 8.
inline bool TextBlinkOn(uint64_t frame) { return (frame & 16) == 0; }
inline bool CursorBlinkOn(uint64_t frame) { return (frame & 8) == 0; }
// The first frame after frame at which a blink phase changes: the cursor's, when it shows, else
// the blinking cells'; 0 when nothing blinks.
inline uint64_t NextBlinkChange(uint64_t frame, bool cursorShows, bool textBlinks) {
    if (cursorShows) return (frame / 8 + 1) * 8;
    if (textBlinks) return (frame / 16 + 1) * 16;
    return 0;
}

// The foreground and background of an attribute: colour bits 0-3 and 4-6 through the palette
// and the DAC; bit 7 blinks.
Rgb8 ForegroundOf(const emulated::VgaAdapter& vga, uint8_t attribute);
Rgb8 BackgroundOf(const emulated::VgaAdapter& vga, uint8_t attribute);

// A cell as it shows: what character draws its glyph and which of the 16 text colours its two
// parts take.
struct CellLook {
    char32_t character;  // a space while a blinking cell hides
    uint8_t foreground;  // text colour 0-15; the background's while a blinking cell hides
    uint8_t background;  // text colour 0-7 (bit 7 of the attribute blinks)
    bool operator==(const CellLook& o) const {
        return character == o.character && foreground == o.foreground && background == o.background;
    }
    bool operator!=(const CellLook& o) const { return !(*this == o); }
};

// Text mode shows 16 colours at a time: colour c is the DAC entry that attribute palette
// register c names.
constexpr int kTextColours = 16;
struct TextColours {
    Rgb8 colour[kTextColours];
};
TextColours TextColoursOf(const emulated::VgaAdapter& vga);

// What a frame is drawn from: text memory, the font, the 16 text colours, the cursor's place and
// shape, and the blink phases of what blinks. When none of it changed, neither did the frame.
struct FrameInputs {
    uint8_t text[2 * kCells];
    uint8_t font[emulated::VgaAdapter::kFontSize];
    TextColours colours;
    uint8_t cursor[4];  // row, column, start and end line
    bool textBlinkOn, cursorBlinkOn;
};

// What changed of a frame's inputs, as bits.
enum FrameChange : unsigned {
    kTextChanged = 1,
    kFontChanged = 2,
    kColoursChanged = 4,
    kCursorChanged = 8,
    kTextBlinkChanged = 16,
    kCursorBlinkChanged = 32,
};

// Which of the frame's inputs differ from those held (0 for none).
unsigned FrameChanges(const emulated::VgaAdapter& vga, uint64_t frame, const FrameInputs& inputs);
// Takes the inputs of the frame from the adapter into *inputs; says which differ from what it
// held, as FrameChanges does.
unsigned TakeFrameInputs(const emulated::VgaAdapter& vga, uint64_t frame, FrameInputs* inputs);

// What of its two colours a cell shows: a blank its background alone (a space, which is what
// every glyph without a lit dot shows as, codes 00h, 20h and FFh of the ROM font among them),
// a full block its foreground alone, any other character both.
inline bool ShowsForeground(const CellLook& cell) { return cell.character != U' '; }
inline bool ShowsBackground(const CellLook& cell) { return cell.character != U'█'; }
// The text colours that a cell shows, one bit each.
inline unsigned ColoursShown(const CellLook& cell) {
    return (ShowsBackground(cell) ? 1u << cell.background : 0u) |
           (ShowsForeground(cell) ? 1u << cell.foreground : 0u);
}
// Whether two cells look alike: the same character in the colours it shows.
inline bool LookAlike(const CellLook& a, const CellLook& b) {
    return a.character == b.character && (!ShowsForeground(a) || a.foreground == b.foreground) &&
           (!ShowsBackground(a) || a.background == b.background);
}

// A set of the screen's cells.
class CellSet {
  public:
    static CellSet All();
    void Add(int cell) { words_[cell / 64] |= uint64_t(1) << (cell % 64); }
    void Remove(int cell) { words_[cell / 64] &= ~(uint64_t(1) << (cell % 64)); }
    CellSet& operator|=(const CellSet& other) {
        for (int w = 0; w < kWords; ++w) words_[w] |= other.words_[w];
        return *this;
    }
    bool Empty() const;
    // Calls visit with each cell of the set, in the order of the screen.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (int w = 0; w < kWords; ++w) {
            for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                visit(w * 64 + __builtin_ctzll(bits));
        }
    }

  private:
    static constexpr int kWords = (kCells + 63) / 64;
    uint64_t words_[kWords] = {};
};

// Whether a cell of page 0 has the blink bit in its attribute.
bool AnyBlinking(const uint8_t* text);

// The 80x25 cells of page 0 as they look at the given frame.
void ResolveScreen(const emulated::VgaAdapter& vga, const GlyphMap& glyphs, uint64_t frame,
                   CellLook cells[kCells]);

// The cells of page 0 kept as they look from frame to frame: an update resolves only the cells
// whose character or attribute changed, the blinking ones when the blink phase turns, and all of
// them the first time and after the font changed.
class ScreenLook {
  public:
    // Returns the cells resolved anew.
    CellSet Update(const emulated::VgaAdapter& vga, const GlyphMap& glyphs, bool fontChanged,
                   uint64_t frame);
    const CellLook* cells() const { return cells_; }

  private:
    bool valid_ = false;
    bool blinkOn_ = true;
    uint8_t text_[2 * kCells] = {};  // what the cells were resolved from
    CellLook cells_[kCells] = {};
};

}  // namespace host
