// What a terminal shows after the bytes a front end sent it, enough to tell what each update
// changed: a grid of cells with their characters and colours as the terminal was told them, the
// cursor, and the 16 colours that OSC 4 sets.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/utf8.h"

namespace bench {

// A colour as an SGR or OSC sequence gave it.
struct ColourCode {
    enum Kind : uint8_t { kDefault, kIndexed, kDirect } kind = kDefault;
    uint8_t index = 0;            // kIndexed: 0-255
    uint8_t r = 0, g = 0, b = 0;  // kDirect
    bool operator==(const ColourCode& o) const {
        return kind == o.kind && index == o.index && r == o.r && g == o.g && b == o.b;
    }
};

struct ShownCell {
    char32_t character = ' ';
    ColourCode foreground, background;
};

// What the bytes since the last TakeChanges did to the cells.
struct Changes {
    int written = 0;    // cells written
    int unchanged = 0;  // of those, written with the character and the colour codes they had
    int looks = 0;      // cells that look otherwise now: character, background, and foreground
                        // where a character shows it
};

class TerminalScreen {
  public:
    TerminalScreen(int columns, int rows);
    void Feed(const std::string& bytes);
    Changes TakeChanges();
    // Whether any cell shows a character other than a blank.
    bool AnyText() const;

  private:
    // A colour as it shows: own is -1 for the terminal's default colour, 0 to 15 for one of its
    // 16 colours that no OSC 4 set, kKnown for the red, green and blue given.
    static constexpr int16_t kKnown = 16;
    struct Rgb {
        int16_t own;
        uint8_t r, g, b;
        bool operator==(const Rgb& o) const {
            return own == o.own && (own != kKnown || (r == o.r && g == o.g && b == o.b));
        }
    };
    // What a person sees of a cell: a blank shows its background alone.
    struct Look {
        bool blank;
        char32_t character;
        Rgb foreground, background;
        bool operator==(const Look& o) const {
            return blank == o.blank && character == o.character && foreground == o.foreground &&
                   background == o.background;
        }
    };
    Rgb Resolve(const ColourCode& code) const;
    Look LookOf(const ShownCell& cell) const;
    void Byte(uint8_t byte);
    void Print(char32_t character);
    void Write(ShownCell& cell, char32_t character);
    void LineFeed();
    void ReverseIndex();
    void Control(uint8_t byte);
    void Csi(char final);
    void Sgr();
    void Osc();
    void Erase(int from, int to);  // cells from..to-1, as the background erases them
    int Parameter(size_t i, int missing) const;
    ShownCell& At(int row, int column) { return cells_[size_t(row * columns_ + column)]; }

    int columns_, rows_;
    std::vector<ShownCell> cells_;
    int row_ = 0, column_ = 0;
    bool wrapPending_ = false;
    ColourCode foreground_, background_;
    char32_t last_ = ' ';
    Rgb palette_[16] = {};  // as OSC 4 set them, where paletteSet_ says so
    bool paletteSet_[16] = {};
    Changes changes_;

    enum class State : uint8_t { kGround, kEscape, kCsi, kOsc, kOscEscape };
    State state_ = State::kGround;
    std::string sequence_;  // a CSI's parameters and intermediates, or an OSC's text
    host::Utf8Decoder utf8_;
};

}  // namespace bench
