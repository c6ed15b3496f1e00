/*
 * Turns a frame of character cells into the escape sequences that bring a terminal from the frame
 * it shows to this one. Frame first settles which of the text colours changed, then redraws the
 * cells that differ or use such a colour, and last updates the cursor. It records what it sends as
 * it goes, so each returned string must reach the terminal, in order, or the record no longer
 * matches the screen. The colour mode decides whether a colour travels as RGB, as an index of the
 * 256-colour palette, as one of 16 standard colours, or as a redefined palette entry.
 */
#include "host/ansi_writer.h"

#include <stdio.h>
#include <stdlib.h>

#include "host/utf8.h"
#include "machine/emulated/video_bios.h"

namespace host {
namespace {

const uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Returns the index of the level, not its value. A tie keeps the lower level: 115 lies 20 from
// both 95 and 135 and gives 1.
int NearestLevel(uint8_t v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (abs(kCubeLevels[i] - v) < abs(kCubeLevels[best] - v)) best = i;
    }
    return best;
}

// A squared distance, fit for comparing but not a length. Green weighs most and red least; the
// largest result, 9 * 255 * 255 = 585,225, fits an int.
int WeightedDistance(Rgb8 a, Rgb8 b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Colour c of mode 3 with the default palette and DAC.
Rgb8 StandardColour(int c) {
    return ToRgb8(emulated::VideoBios::DefaultDac(emulated::VgaAdapter::PaletteEntry(uint8_t(c))));
}

// The terminal's colour for VGA colour c: the two orders swap red (VGA bit 2, ANSI bit 0) and
// blue.
int AnsiIndex(int c) { return (c & 0xA) | (c & 1) << 2 | (c & 4) >> 2; }

// A synchronized update: the terminal shows nothing of a frame until its end.
const char kBeginFrame[] = "\x1b[?2026h";
const char kEndFrame[] = "\x1b[?2026l";

}  // namespace

uint8_t NearestPaletteColour(Rgb8 c) {
    int r = NearestLevel(c.r), g = NearestLevel(c.g), b = NearestLevel(c.b);
    // For (255, 128, 0) the levels are 5, 2 and 0, which gives 16 + 180 + 12 = 208.
    int cube = 16 + 36 * r + 6 * g + b;
    Rgb8 cubeColour = {kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
    int cubeDistance = WeightedDistance(c, cubeColour);
    int grey = (c.r * 2 + c.g * 4 + c.b * 3) / 9;
    // The greys run from 8 to 238 in steps of 10, and adding 5 rounds to the nearest: 12 gives
    // step 0, 13 gives step 1. The ends are clamped to steps 0 and 23.
    int step = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 8 + 5) / 10;
    uint8_t level = uint8_t(8 + 10 * step);
    int greyDistance = WeightedDistance(c, Rgb8{level, level, level});
    // On a tie the cube wins, so pure black is 16.
    return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + step : cube);
}

uint8_t NearestStandardColour(Rgb8 c) {
    // Built once, on the first call, and kept for later ones.
    static const TextColours standard = [] {
        TextColours colours;
        for (int i = 0; i < kTextColours; ++i) colours.colour[i] = StandardColour(i);
        return colours;
    }();
    int best = 0;
    for (int i = 1; i < kTextColours; ++i) {
        if (WeightedDistance(c, standard.colour[i]) < WeightedDistance(c, standard.colour[best]))
            best = i;
    }
    return uint8_t(best);
}

// Reduces a colour to what the terminal can be told in this mode. Two colours with the same value
// look alike there, so a small fade step that leaves the value unchanged causes no output.
uint32_t AnsiWriter::SentValue(Rgb8 c) const {
    switch (mode_) {
    case ColourMode::kDirect:
    case ColourMode::kTerminalPalette: return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    case ColourMode::kCube256: return NearestPaletteColour(c);
    case ColourMode::kStandard16: return NearestStandardColour(c);
    }
    return 0;
}

uint32_t AnsiWriter::Pen(int colour) const {
    // Here cells name a palette entry, so the pen is the colour number and stays the same when the
    // entry's RGB changes.
    if (mode_ == ColourMode::kTerminalPalette) return uint32_t(colour);
    return SentValue(colours_.colour[colour]);
}

void AnsiWriter::MoveTo(std::string& out, int row, int column) {
    // Nothing is sent when the cursor already stands there, as it does after drawing the cell to
    // the left.
    if (positionKnown_ && row == row_ && column == column_) return;
    char sequence[32];
    snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
    out += sequence;
    positionKnown_ = true;
    row_ = row;
    column_ = column;
}

void AnsiWriter::AppendColour(std::string& out, bool foreground, uint32_t pen) {
    char part[48];
    switch (mode_) {
    case ColourMode::kDirect:
        snprintf(part, sizeof part, "%d;2;%u;%u;%u", foreground ? 38 : 48, pen >> 16,
                 pen >> 8 & 0xFF, pen & 0xFF);
        break;
    case ColourMode::kCube256:
        snprintf(part, sizeof part, "%d;5;%u", foreground ? 38 : 48, pen);
        break;
    case ColourMode::kStandard16:
    case ColourMode::kTerminalPalette:
        // VGA 12 becomes index 9, one of the bright colours, and so 30 + 60 + 1 = 91 as a
        // foreground.
        int index = AnsiIndex(int(pen));
        snprintf(part, sizeof part, "%d",
                 (foreground ? 30 : 40) + (index < 8 ? index : 60 + index - 8));
        break;
    }
    out += part;
}

// Compares pens rather than colour numbers, so two colours that the mode renders alike need no
// switch. Only the changed half is sent, and both share one sequence when both change.
void AnsiWriter::SetColours(std::string& out, int foreground, int background) {
    uint32_t fore = Pen(foreground), back = Pen(background);
    bool newForeground = !pensKnown_ || fore != foreground_;
    bool newBackground = !pensKnown_ || back != background_;
    if (!newForeground && !newBackground) return;
    out += "\x1b[";
    if (newForeground) AppendColour(out, true, fore);
    if (newForeground && newBackground) out += ';';
    if (newBackground) AppendColour(out, false, back);
    out += 'm';
    pensKnown_ = true;
    foreground_ = fore;
    background_ = back;
}

void AnsiWriter::SetPaletteEntry(std::string& out, int colour, Rgb8 c) {
    char sequence[40];
    snprintf(sequence, sizeof sequence, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", AnsiIndex(colour),
             c.r, c.g, c.b);
    out += sequence;
}

std::string AnsiWriter::Frame(const CellLook cells[kCells], const TextColours& colours,
                              const CursorLook& cursor) {
    std::string out;
    if (!valid_) {
        positionKnown_ = false;
        pensKnown_ = false;
    }
    colours_ = colours;
    // The text colours the terminal must be told anew: in the palette mode as palette entries,
    // in the others by drawing again the cells that show them.
    unsigned changedColours = 0;
    int paletteChanges = 0;
    for (int c = 0; c < kTextColours; ++c) {
        uint32_t value = SentValue(colours.colour[c]);
        // In an invalid state every colour counts as changed, whatever was recorded before.
        if (valid_ && value == shownColours_[c]) continue;
        shownColours_[c] = value;
        changedColours |= 1u << c;
        if (mode_ == ColourMode::kTerminalPalette) {
            SetPaletteEntry(out, c, colours.colour[c]);
            ++paletteChanges;
        }
    }
    if (paletteChanges > 0 && refreshAfterPaletteChange_) out += "\x1b[7t";
    // The terminal's own palette now carries the new colours, so cells are redrawn only when their
    // look differs.
    if (mode_ == ColourMode::kTerminalPalette) changedColours = 0;
    // The pens the terminal draws with hold the old values of the changed colours.
    if (changedColours) pensKnown_ = false;

    bool drew = false;
    for (int i = 0; i < kCells; ++i) {
        const CellLook& cell = cells[i];
        // One bit for each colour the cell shows: foreground 7 on background 1 gives 82h.
        unsigned uses = 1u << cell.foreground | 1u << cell.background;
        if (valid_ && cell == shown_[i] && !(changedColours & uses)) continue;
        MoveTo(out, i / kColumns, i % kColumns);
        SetColours(out, cell.foreground, cell.background);
        char utf8[4];
        out.append(utf8, AppendUtf8(utf8, cell.character));
        shown_[i] = cell;
        // After the last column the terminal waits to wrap: its position is best not guessed.
        if (++column_ == kColumns) positionKnown_ = false;
        drew = true;
    }
    // Kept for the cursor steps below, which must send everything after an invalid state although
    // valid_ is already set again.
    bool wasValid = valid_;
    valid_ = true;
    if (cursor.shown) {
        // Drawing cells drags the terminal's cursor along, so it is put back even if its own
        // position did not change.
        if (drew || !wasValid || cursor.row != cursor_.row || cursor.column != cursor_.column ||
            !cursor_.shown) {
            MoveTo(out, cursor.row, cursor.column);
        }
        if (!wasValid || !cursor_.shown || cursor.block != cursor_.block) {
            out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
            cursorShapeSet_ = true;
        }
        if (!wasValid || !cursor_.shown) out += "\x1b[?25h";
    } else if (!wasValid || cursor_.shown) {
        out += "\x1b[?25l";
    }
    cursor_ = cursor;
    // A cursor move or a single palette entry alone goes out unwrapped, and an unchanged frame
    // stays an empty string.
    if (synchronized_ && (drew || paletteChanges > 1))
        return std::string(kBeginFrame) + out + kEndFrame;
    return out;
}

}  // namespace host
