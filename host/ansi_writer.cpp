#include "host/ansi_writer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/utf8.h"

namespace host {
namespace {

const uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestLevel(uint8_t v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (abs(kCubeLevels[i] - v) < abs(kCubeLevels[best] - v)) best = i;
    }
    return best;
}

int WeightedDistance(Rgb8 a, int r, int g, int b) {
    int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

bool EndsWith(const char* text, const char* end) {
    size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

}  // namespace

ColourDepth ColourDepthOf(const char* colorterm, const char* term) {
    if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::kTrueColour;
    }
    if (term && EndsWith(term, "direct")) return ColourDepth::kTrueColour;
    return ColourDepth::kPalette256;
}

uint8_t NearestPaletteColour(Rgb8 c) {
    int r = NearestLevel(c.r), g = NearestLevel(c.g), b = NearestLevel(c.b);
    int cube = 16 + 36 * r + 6 * g + b;
    int cubeDistance = WeightedDistance(c, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
    int grey = (c.r * 2 + c.g * 4 + c.b * 3) / 9;
    int step = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 8 + 5) / 10;
    int level = 8 + 10 * step;
    int greyDistance = WeightedDistance(c, level, level, level);
    return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + step : cube);
}

void AnsiWriter::MoveTo(std::string& out, int row, int column) {
    if (positionKnown_ && row == row_ && column == column_) return;
    char sequence[32];
    snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
    out += sequence;
    positionKnown_ = true;
    row_ = row;
    column_ = column;
}

void AnsiWriter::AppendColour(std::string& out, bool foreground, Rgb8 c) {
    char part[48];
    if (depth_ == ColourDepth::kTrueColour) {
        snprintf(part, sizeof part, "%d;2;%d;%d;%d", foreground ? 38 : 48, c.r, c.g, c.b);
    } else {
        snprintf(part, sizeof part, "%d;5;%d", foreground ? 38 : 48, NearestPaletteColour(c));
    }
    out += part;
}

void AnsiWriter::SetColours(std::string& out, Rgb8 foreground, Rgb8 background) {
    bool newForeground = !coloursKnown_ || foreground != foreground_;
    bool newBackground = !coloursKnown_ || background != background_;
    if (!newForeground && !newBackground) return;
    out += "\x1b[";
    if (newForeground) AppendColour(out, true, foreground);
    if (newForeground && newBackground) out += ';';
    if (newBackground) AppendColour(out, false, background);
    out += 'm';
    coloursKnown_ = true;
    foreground_ = foreground;
    background_ = background;
}

std::string AnsiWriter::Frame(const CellLook cells[kCells], const CursorLook& cursor) {
    std::string out;
    if (!valid_) {
        positionKnown_ = false;
        coloursKnown_ = false;
    }
    bool drew = false;
    for (int i = 0; i < kCells; ++i) {
        if (valid_ && cells[i] == shown_[i]) continue;
        MoveTo(out, i / kColumns, i % kColumns);
        SetColours(out, cells[i].foreground, cells[i].background);
        char utf8[4];
        out.append(utf8, AppendUtf8(utf8, cells[i].character));
        shown_[i] = cells[i];
        // After the last column the terminal waits to wrap: its position is best not guessed.
        if (++column_ == kColumns) positionKnown_ = false;
        drew = true;
    }
    bool wasValid = valid_;
    valid_ = true;
    if (cursor.shown) {
        if (drew || !wasValid || cursor.row != cursor_.row || cursor.column != cursor_.column ||
            !cursor_.shown) {
            MoveTo(out, cursor.row, cursor.column);
        }
        if (!wasValid || !cursor_.shown || cursor.block != cursor_.block) {
            out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
        }
        if (!wasValid || !cursor_.shown) out += "\x1b[?25h";
    } else if (!wasValid || cursor_.shown) {
        out += "\x1b[?25l";
    }
    cursor_ = cursor;
    if (out.empty()) return out;
    return "\x1b[?2026h" + out + "\x1b[?2026l";
}

}  // namespace host
