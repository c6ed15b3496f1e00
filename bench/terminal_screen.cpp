/*
 * Interprets a terminal's output byte by byte on a grid of cells and counts how much of the grid
 * each stretch of output alters. Every byte passes through a state machine whose state, collected
 * sequence text and half-decoded character persist between feeds, so a sequence may be split over
 * two of them. Printed and erased cells go through one write step that compares old and new;
 * scrolling and palette changes alter the grid or its colours without it and add to the looks
 * count themselves. Colours are stored as codes and resolved only for comparing, which lets a
 * palette change affect cells written earlier.
 */
#include "bench/terminal_screen.h"

#include <stdlib.h>

#include <algorithm>

namespace bench {
namespace {

bool Blank(char32_t c) { return c == ' ' || c == 0xA0 || c == 0; }

const uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// One component of "rgb:R/G/B", 1 to 4 hex digits, on the 8-bit scale.
bool HexComponent(const std::string& text, uint8_t* value) {
    // An empty component would parse as 0, so it is refused here; the length also picks the
    // scaling below.
    if (text.empty() || text.size() > 4) return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    // One digit is repeated, so "8" gives 8 * 17 = 136 (0x88) and "f" gives 255. Longer components
    // keep their top 8 bits: "abc" becomes 0xAB, and "abcd" does too.
    switch (text.size()) {
    case 1: *value = uint8_t(v * 17); break;
    case 2: *value = uint8_t(v); break;
    case 3: *value = uint8_t(v >> 4); break;
    default: *value = uint8_t(v >> 8); break;
    }
    return true;
}

// Keeps empty parts and returns at least one, even for empty text: "1;;3" gives "1", "" and "3".
// Callers rely on this, as Osc reads parts[0] unchecked and Sgr gets its reset from an empty
// sequence.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(size_t(columns * rows)) {}

TerminalScreen::Rgb TerminalScreen::Resolve(const ColourCode& code) const {
    switch (code.kind) {
    case ColourCode::kDefault: return Rgb{-1, 0, 0, 0};
    case ColourCode::kDirect: return Rgb{kKnown, code.r, code.g, code.b};
    case ColourCode::kIndexed: break;
    }
    uint8_t i = code.index;
    // An entry of the first 16 that was not set keeps its index as identity instead of a guessed
    // colour, so it never equals a known RGB value.
    if (i < 16) return paletteSet_[i] ? palette_[i] : Rgb{int16_t(i), 0, 0, 0};
    if (i < 232) {
        // Index 208 gives c = 192: red 192 / 36 = 5, green 32 % 6 = 2, blue 192 % 6 = 0, hence
        // 255, 135, 0.
        int c = i - 16;
        return Rgb{kKnown, kCubeLevels[c / 36], kCubeLevels[c / 6 % 6], kCubeLevels[c % 6]};
    }
    // The grey ramp runs from 8 at index 232 to 238 at index 255, so it fits in 8 bits.
    uint8_t grey = uint8_t(8 + 10 * (i - 232));
    return Rgb{kKnown, grey, grey, grey};
}

// All blanks get the same character and foreground here, so a space rewritten in another text
// colour compares equal as long as its background stays.
TerminalScreen::Look TerminalScreen::LookOf(const ShownCell& cell) const {
    Look look;
    look.blank = Blank(cell.character);
    look.character = look.blank ? ' ' : cell.character;
    look.foreground = look.blank ? Rgb{-1, 0, 0, 0} : Resolve(cell.foreground);
    look.background = Resolve(cell.background);
    return look;
}

void TerminalScreen::Feed(const std::string& bytes) {
    for (char c : bytes) Byte(uint8_t(c));
}

Changes TerminalScreen::TakeChanges() {
    Changes taken = changes_;
    changes_ = Changes{};
    return taken;
}

bool TerminalScreen::AnyText() const {
    return std::any_of(cells_.begin(), cells_.end(),
                       [](const ShownCell& cell) { return !Blank(cell.character); });
}

// Both comparisons need the old cell, so it is replaced last. The counts differ on purpose: a
// space with a new foreground code is not unchanged, yet adds nothing to looks.
void TerminalScreen::Write(ShownCell& cell, char32_t character) {
    ShownCell next{character, foreground_, background_};
    ++changes_.written;
    if (next.character == cell.character && next.foreground == cell.foreground &&
        next.background == cell.background) {
        ++changes_.unchanged;
    }
    if (!(LookOf(next) == LookOf(cell))) ++changes_.looks;
    cell = next;
}

void TerminalScreen::LineFeed() {
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // The bottom line: everything moves up a row.
    std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
    // The rotation has brought the old top row to the bottom; it is emptied with default colours,
    // not the current background. The scroll then counts the whole grid as changed, whatever the
    // rows held.
    for (int column = 0; column < columns_; ++column) At(rows_ - 1, column) = ShownCell{};
    changes_.looks += columns_ * rows_;
}

void TerminalScreen::ReverseIndex() {
    wrapPending_ = false;
    if (row_ > 0) {
        --row_;
        return;
    }
    // The top line: everything moves down a row.
    std::rotate(cells_.rbegin(), cells_.rbegin() + columns_, cells_.rend());
    for (int column = 0; column < columns_; ++column) At(0, column) = ShownCell{};
    changes_.looks += columns_ * rows_;
}

void TerminalScreen::Print(char32_t character) {
    // A character in the last column leaves the cursor there and only marks the wrap as pending.
    // On 80 columns the 80th character stays on its row, and the line moves, perhaps scrolling,
    // only when the 81st arrives.
    if (wrapPending_) {
        wrapPending_ = false;
        column_ = 0;
        LineFeed();
    }
    Write(At(row_, column_), character);
    last_ = character;
    if (column_ + 1 < columns_) {
        ++column_;
    } else {
        wrapPending_ = true;
    }
}

void TerminalScreen::Control(uint8_t byte) {
    switch (byte) {
    case '\r': column_ = 0; break;
    case '\n': LineFeed(); break;
    case '\b':
        if (column_ > 0) --column_;
        break;
    // Goes to the next multiple of 8, from column 5 to 8 and from 8 to 16, but not beyond the last
    // column.
    case '\t': column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8); break;
    default: return;  // BEL and the rest show nothing
    }
    wrapPending_ = false;
}

void TerminalScreen::Byte(uint8_t byte) {
    switch (state_) {
    case State::kGround: break;
    case State::kEscape:
        state_ = State::kGround;
        sequence_.clear();
        if (byte == '[') state_ = State::kCsi;
        if (byte == ']') state_ = State::kOsc;
        if (byte == 'M') ReverseIndex();
        return;
    case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::kGround;
            Csi(char(byte));
        } else {
            sequence_ += char(byte);
        }
        return;
    case State::kOsc:
        if (byte == 0x07) {
            state_ = State::kGround;
            Osc();
        } else if (byte == 0x1B) {
            state_ = State::kOscEscape;
        } else {
            sequence_ += char(byte);
        }
        return;
    case State::kOscEscape:
        // ESC \ ends the OSC; any other escape ends it too and begins a sequence of its own.
        Osc();
        // The state must be kEscape before the byte is handled again, so that it is read as the
        // one after ESC and the finished OSC's text is cleared.
        state_ = State::kEscape;
        if (byte != '\\') Byte(byte);
        if (byte == '\\') state_ = State::kGround;
        return;
    }
    if (byte == 0x1B) {
        state_ = State::kEscape;
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {
        Control(byte);
        return;
    }
    char32_t character = 0;
    switch (utf8_.Feed(byte, &character)) {
    case host::Utf8Decoder::Step::kMore: break;
    case host::Utf8Decoder::Step::kCharacter: Print(character); break;
    case host::Utf8Decoder::Step::kInvalid: Print(0xFFFD); break;
    case host::Utf8Decoder::Step::kInterrupted:
        Print(0xFFFD);
        // The byte that broke off the character is not part of it, so it is handled again from the
        // start.
        Byte(byte);
        break;
    }
}

int TerminalScreen::Parameter(size_t i, int missing) const {
    std::vector<std::string> parts = Split(sequence_, ';');
    if (i >= parts.size() || parts[i].empty()) return missing;
    return atoi(parts[i].c_str());
}

// Blanks carry the current colours and are counted like printed cells; the cursor stays where it
// is.
void TerminalScreen::Erase(int from, int to) {
    for (int i = from; i < to; ++i) Write(cells_[size_t(i)], ' ');
}

void TerminalScreen::Csi(char final) {
    // Private modes (?2026h, ?25l) and sequences with intermediates (the cursor style, " q")
    // change no cell.
    if (!sequence_.empty() && (sequence_[0] < '0' || sequence_[0] > ';')) return;
    if (sequence_.find_first_of(" !\"#$%&'()*+,-./") != std::string::npos) return;
    // A count of 0 acts as 1 here, while J and K read their mode again with 0 as the default.
    int n = std::max(1, Parameter(0, 1));
    int here = row_ * columns_ + column_;
    switch (final) {
    case 'H':
    case 'f':
        // Positions arrive counted from 1: "5;10H" goes to row 4, column 9, and a bare "H" to the
        // top left.
        row_ = std::clamp(Parameter(0, 1) - 1, 0, rows_ - 1);
        column_ = std::clamp(Parameter(1, 1) - 1, 0, columns_ - 1);
        break;
    case 'A': row_ = std::max(0, row_ - n); break;
    case 'B': row_ = std::min(rows_ - 1, row_ + n); break;
    case 'C': column_ = std::min(columns_ - 1, column_ + n); break;
    case 'D': column_ = std::max(0, column_ - n); break;
    case 'E':
        row_ = std::min(rows_ - 1, row_ + n);
        column_ = 0;
        break;
    case 'F':
        row_ = std::max(0, row_ - n);
        column_ = 0;
        break;
    case 'G':
    case '`': column_ = std::clamp(n - 1, 0, columns_ - 1); break;
    case 'd': row_ = std::clamp(n - 1, 0, rows_ - 1); break;
    case 'J': {
        int mode = Parameter(0, 0);
        if (mode == 0) Erase(here, columns_ * rows_);
        // The cursor's own cell is erased too, hence the + 1.
        if (mode == 1) Erase(0, here + 1);
        if (mode == 2 || mode == 3) Erase(0, columns_ * rows_);
        return;
    }
    case 'K': {
        int mode = Parameter(0, 0), start = row_ * columns_;
        if (mode == 0) Erase(here, start + columns_);
        if (mode == 1) Erase(start, here + 1);
        if (mode == 2) Erase(start, start + columns_);
        return;
    }
    case 'X': Erase(here, std::min(here + n, row_ * columns_ + columns_)); return;
    case 'b':
        for (int i = 0; i < n; ++i) Print(last_);
        return;
    case 'm': Sgr(); return;
    default: return;
    }
    wrapPending_ = false;
}

void TerminalScreen::Sgr() {
    std::vector<std::string> parts = Split(sequence_, ';');
    std::vector<int> p;
    // An empty parameter counts as 0, so a bare "m" resets both colours.
    for (const std::string& part : parts) p.push_back(part.empty() ? 0 : atoi(part.c_str()));
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            foreground_ = background_ = ColourCode{};
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            // 90 to 97 become the bright entries 8 to 15: 91 - 82 = 9.
            foreground_ = ColourCode{ColourCode::kIndexed, uint8_t(v >= 90 ? v - 82 : v - 30)};
        } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
            background_ = ColourCode{ColourCode::kIndexed, uint8_t(v >= 100 ? v - 92 : v - 40)};
        } else if (v == 39) {
            foreground_ = ColourCode{};
        } else if (v == 49) {
            background_ = ColourCode{};
        } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
            ColourCode code;
            if (p[i + 1] == 5 && i + 2 < p.size()) {
                code = ColourCode{ColourCode::kIndexed, uint8_t(p[i + 2])};
                // Steps over the colour's own parameters, so that in "38;5;31" the 31 is not read
                // as a foreground code.
                i += 2;
            } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                code = ColourCode{ColourCode::kDirect, 0, uint8_t(p[i + 2]), uint8_t(p[i + 3]),
                                  uint8_t(p[i + 4])};
                i += 4;
            } else {
                continue;
            }
            (v == 38 ? foreground_ : background_) = code;
        }
    }
}

void TerminalScreen::Osc() {
    std::vector<std::string> parts = Split(sequence_, ';');
    std::vector<Look> before;
    // The looks are taken before the palette changes, since LookOf resolves through it; the
    // comparison at the end then counts the cells recoloured without being written.
    for (const ShownCell& cell : cells_) before.push_back(LookOf(cell));
    if (parts[0] == "104") {
        for (bool& set : paletteSet_) set = false;
    } else if (parts[0] == "4") {
        for (size_t i = 1; i + 1 < parts.size(); i += 2) {
            int index = atoi(parts[i].c_str());
            const std::string& answer = parts[i + 1];
            // A query, with "?" for its colour, fails the "rgb:" test and changes nothing.
            if (index < 0 || index > 15 || answer.compare(0, 4, "rgb:") != 0) continue;
            std::vector<std::string> rgb = Split(answer.substr(4), '/');
            Rgb colour{kKnown, 0, 0, 0};
            if (rgb.size() != 3 || !HexComponent(rgb[0], &colour.r) ||
                !HexComponent(rgb[1], &colour.g) || !HexComponent(rgb[2], &colour.b)) {
                continue;
            }
            // Stored only once all three components have parsed, so a malformed colour leaves the
            // entry as it was.
            palette_[index] = colour;
            paletteSet_[index] = true;
        }
    }
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (!(LookOf(cells_[i]) == before[i])) ++changes_.looks;
    }
}

}  // namespace bench
