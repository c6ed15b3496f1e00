#include "host/terminal/ansi_writer.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "host/common/utf8.h"
#include "machine/emulated/video_bios.h"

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

// Appends a number in decimal: for every frame, without the formatting of printf.
void AppendNumber(std::string& out, unsigned n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

// CSI n final, the n left out where it is 1.
std::string Sequence(int n, char final) {
    std::string sequence = "\x1b[";
    if (n != 1) AppendNumber(sequence, unsigned(n));
    sequence += final;
    return sequence;
}

}  // namespace

uint8_t NearestPaletteColour(Rgb8 c) {
    int r = NearestLevel(c.r), g = NearestLevel(c.g), b = NearestLevel(c.b);
    int cube = 16 + 36 * r + 6 * g + b;
    Rgb8 cubeColour = {kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
    int cubeDistance = WeightedDistance(c, cubeColour);
    int grey = (c.r * 2 + c.g * 4 + c.b * 3) / 9;
    int step = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 8 + 5) / 10;
    uint8_t level = uint8_t(8 + 10 * step);
    int greyDistance = WeightedDistance(c, Rgb8{level, level, level});
    return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + step : cube);
}

uint8_t NearestStandardColour(Rgb8 c) {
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
    if (mode_ == ColourMode::kTerminalPalette) return uint32_t(colour);
    return SentValue(colours_.colour[colour]);
}

// The cursor goes the shortest way: an absolute position, or a move down or up (line feeds, a
// reverse index or CSI n B/A) and one along the row (backspaces, CSI n C/D, or a carriage return
// and CSI n C). Line feeds, backspaces and the carriage return move it alone while the
// terminal's output is raw; a backspace is never sent from the first column. Returns the bytes'
// count, and appends them where out is given.
int AnsiWriter::Motion(std::string* out, int row, int column) const {
    if (positionKnown_ && row == row_ && column == column_) return 0;
    auto digits = [](int n) { return n >= 10 ? 2 : 1; };  // rows and columns stay below 100
    auto steps = [&](int n) { return n == 1 ? 3 : 3 + digits(n); };  // CSI n A, B, C or D
    int absolute = column == 0 ? (row == 0 ? 3 : 3 + digits(row + 1))
                               : 4 + digits(row + 1) + digits(column + 1);
    int down = row - row_, across = column - column_;
    int vertical = down == 0 ? 0 : down > 0 && down <= 3 ? down : down == -1 ? 2 : steps(abs(down));
    int fromStart = column == 0 ? 1 : 1 + steps(column);  // CR, then CSI n C
    int horizontal = across == 0 ? 0 : across < 0 && across >= -3 ? -across : steps(abs(across));
    bool carriageReturn = across != 0 && fromStart < horizontal;
    int relative = vertical + (carriageReturn ? fromStart : horizontal);
    if (!positionKnown_ || absolute <= relative) {
        if (out == nullptr) return absolute;
        if (column == 0) {
            *out += Sequence(row + 1, 'H');
        } else {
            *out += "\x1b[";
            AppendNumber(*out, unsigned(row + 1));
            *out += ';';
            AppendNumber(*out, unsigned(column + 1));
            *out += 'H';
        }
        return absolute;
    }
    if (out == nullptr) return relative;
    if (down > 0 && down <= 3) out->append(size_t(down), '\n');
    if (down > 3) *out += Sequence(down, 'B');
    if (down == -1) *out += "\x1bM";
    if (down < -1) *out += Sequence(-down, 'A');
    if (carriageReturn) {
        *out += '\r';
        if (column != 0) *out += Sequence(column, 'C');
    } else if (across < 0 && across >= -3) {
        out->append(size_t(-across), '\b');
    } else if (across != 0) {
        *out += across > 0 ? Sequence(across, 'C') : Sequence(-across, 'D');
    }
    return relative;
}

void AnsiWriter::MoveTo(std::string& out, int row, int column) {
    Motion(&out, row, column);
    positionKnown_ = true;
    row_ = row;
    column_ = column;
}

void AnsiWriter::AppendColour(std::string& out, bool foreground, uint32_t pen) const {
    switch (mode_) {
    case ColourMode::kDirect:
        out += foreground ? "38;2;" : "48;2;";
        AppendNumber(out, pen >> 16);
        out += ';';
        AppendNumber(out, pen >> 8 & 0xFF);
        out += ';';
        AppendNumber(out, pen & 0xFF);
        break;
    case ColourMode::kCube256:
        out += foreground ? "38;5;" : "48;5;";
        AppendNumber(out, pen);
        break;
    case ColourMode::kStandard16:
    case ColourMode::kTerminalPalette:
        int index = AnsiIndex(int(pen));
        AppendNumber(out, unsigned((foreground ? 30 : 40) + (index < 8 ? index : 60 + index - 8)));
        break;
    }
}

bool AnsiWriter::Sets(bool foreground, int64_t pen) const {
    if (pen == kAnyPen) return false;
    return foreground ? !foregroundKnown_ || uint32_t(pen) != foreground_
                      : !backgroundKnown_ || uint32_t(pen) != background_;
}

void AnsiWriter::AppendPens(std::string& out, const Pens& pens) const {
    bool foreground = Sets(true, pens.foreground), background = Sets(false, pens.background);
    if (!foreground && !background) return;
    out += "\x1b[";
    if (foreground) AppendColour(out, true, uint32_t(pens.foreground));
    if (foreground && background) out += ';';
    if (background) AppendColour(out, false, uint32_t(pens.background));
    out += 'm';
}

int AnsiWriter::ColourLength(bool foreground, int64_t pen) const {
    if (pen == kAnyPen) return 0;
    scratch_.clear();
    AppendColour(scratch_, foreground, uint32_t(pen));
    return int(scratch_.size());
}

// As AppendPens would send them.
int AnsiWriter::PensLength(const Run& run) const {
    bool foreground = Sets(true, run.pens.foreground);
    bool background = Sets(false, run.pens.background);
    if (!foreground && !background) return 0;
    return 3 + (foreground ? run.foregroundLength : 0) + (foreground && background ? 1 : 0) +
           (background ? run.backgroundLength : 0);
}

void AnsiWriter::SetPens(std::string& out, const Pens& pens) {
    AppendPens(out, pens);
    if (pens.foreground != kAnyPen) {
        foregroundKnown_ = true;
        foreground_ = uint32_t(pens.foreground);
    }
    if (pens.background != kAnyPen) {
        backgroundKnown_ = true;
        background_ = uint32_t(pens.background);
    }
}

void AnsiWriter::AppendPaletteEntry(std::string& out, int colour, Rgb8 c) {
    char entry[32];
    snprintf(entry, sizeof entry, ";%d;rgb:%02x/%02x/%02x", AnsiIndex(colour), c.r, c.g, c.b);
    out += entry;
    paletteEntriesSet_ |= 1u << AnsiIndex(colour);
}

CellLook AnsiWriter::AsSent(const CellLook& cell) const {
    if (cell.character == U'█') {
        bool anyBackground = mode_ == ColourMode::kDirect || mode_ == ColourMode::kCube256;
        if (!anyBackground && Pen(cell.foreground) >= 8) return cell;
        return CellLook{U' ', cell.foreground, cell.foreground};
    }
    if (cell.character == U' ' || Pen(cell.foreground) != Pen(cell.background)) return cell;
    return CellLook{U' ', cell.background, cell.background};
}

void AnsiWriter::Draw(std::string& out, int cell, const CellLook& look) {
    const CellLook sent = AsSent(look);
    MoveTo(out, cell / kColumns, cell % kColumns);
    char utf8[4];
    out.append(utf8, AppendUtf8(utf8, sent.character));
    for (unsigned was = ColoursShown(shown_[cell]); was != 0; was &= was - 1)
        showing_[__builtin_ctz(was)].Remove(cell);
    for (unsigned is = ColoursShown(look); is != 0; is &= is - 1)
        showing_[__builtin_ctz(is)].Add(cell);
    shown_[cell] = look;
    // After the last column the terminal waits to wrap: its position is best not guessed.
    if (++column_ == kColumns) positionKnown_ = false;
}

// Run after run, each time the one that the cursor and the pens reach with the fewest bytes; a
// colour change is weighed at a quarter more than its bytes, as the pens it replaces are often
// wanted again by the runs still to come.
void AnsiWriter::DrawRuns(std::string& out, const CellLook cells[kCells], std::vector<Run>& runs) {
    for (size_t next = 0; next < runs.size(); ++next) {
        size_t best = next;
        int bestCost = 0;
        for (size_t k = next; k < runs.size(); ++k) {
            const int first = runs[k].first;
            int cost =
                4 * Motion(nullptr, first / kColumns, first % kColumns) + 5 * PensLength(runs[k]);
            if (k == next || cost < bestCost || (cost == bestCost && first < runs[best].first)) {
                best = k;
                bestCost = cost;
            }
        }
        std::swap(runs[next], runs[best]);
        const Run& run = runs[next];
        MoveTo(out, run.first / kColumns, run.first % kColumns);
        SetPens(out, run.pens);
        for (int i = run.first; i < run.end; ++i) Draw(out, i, cells[i]);
    }
}

std::string AnsiWriter::Frame(const CellLook cells[kCells], const CellSet& changed,
                              const TextColours& colours, const CursorLook& cursor) {
    std::string out;
    if (!valid_) {
        positionKnown_ = shapeKnown_ = false;
        foregroundKnown_ = backgroundKnown_ = false;
        for (CellSet& cells : showing_) cells = CellSet();
        paletteKnown_ = 0;
    }
    // The text colours the terminal must be told anew: in the palette mode as palette entries,
    // of the colours that some cell of the frame shows, in the others by drawing again the
    // cells that show them. The pens hold colour values (or in the palette mode palette
    // entries), which stay right as they are.
    unsigned changedColours = 0;
    unsigned shown = 0;
    if (mode_ == ColourMode::kTerminalPalette) {
        for (int i = 0; i < kCells; ++i) shown |= ColoursShown(cells[i]);
    }
    std::string entries;
    int paletteChanges = 0;
    for (int c = 0; c < kTextColours; ++c) {
        uint32_t value = SentValue(colours.colour[c]);
        if (mode_ == ColourMode::kTerminalPalette) {
            if (!(shown & 1u << c) || ((paletteKnown_ & 1u << c) && value == shownColours_[c]))
                continue;
            paletteKnown_ |= 1u << c;
            shownColours_[c] = value;
            if (!entries.empty() && !paletteChangesTogether_) entries += "\x1b\\\x1b]4";
            AppendPaletteEntry(entries, c, colours.colour[c]);
            ++paletteChanges;
            continue;
        }
        if (valid_ && colours.colour[c] == colours_.colour[c]) continue;
        if (valid_ && value == shownColours_[c]) continue;
        shownColours_[c] = value;
        changedColours |= 1u << c;
    }
    colours_ = colours;
    if (paletteChanges > 0) {
        out += "\x1b]4" + entries + "\x1b\\";
        if (refreshAfterPaletteChange_) out += "\x1b[7t";
    }

    CellSet candidates = valid_ ? changed : CellSet::All();
    for (int c = 0; c < kTextColours; ++c) {
        if (changedColours & 1u << c) candidates |= showing_[c];
    }
    // The cells to draw, in runs: cells side by side on a row that one pair of pens draws. A
    // cell that shows one colour takes any foreground, so it joins the run beside it.
    std::vector<Run> runs;
    candidates.ForEach([&](int i) {
        if (valid_ && LookAlike(cells[i], shown_[i]) && !(changedColours & ColoursShown(shown_[i])))
            return;
        const CellLook cell = AsSent(cells[i]);
        const Pens pens = {ShowsForeground(cell) ? int64_t(Pen(cell.foreground)) : kAnyPen,
                           ShowsBackground(cell) ? int64_t(Pen(cell.background)) : kAnyPen};
        if (!runs.empty() && runs.back().end == i && i % kColumns != 0) {
            Pens& run = runs.back().pens;
            auto joins = [](int64_t a, int64_t b) {
                return a == b || a == kAnyPen || b == kAnyPen;
            };
            if (joins(run.foreground, pens.foreground) && joins(run.background, pens.background)) {
                if (run.foreground == kAnyPen) run.foreground = pens.foreground;
                if (run.background == kAnyPen) run.background = pens.background;
                runs.back().end = i + 1;
                return;
            }
        }
        runs.push_back({i, i + 1, pens, 0, 0});
    });
    for (Run& run : runs) {
        run.foregroundLength = ColourLength(true, run.pens.foreground);
        run.backgroundLength = ColourLength(false, run.pens.background);
    }
    DrawRuns(out, cells, runs);
    bool drew = !runs.empty();
    bool rows = false;  // cells drawn on more than one row
    for (const Run& run : runs) rows = rows || run.first / kColumns != runs[0].first / kColumns;
    bool wasValid = valid_;
    valid_ = true;
    // The terminal blinks the cursor itself, as the adapter does: its shape and whether it shows
    // are sent when they change, and its shape only once it shows.
    if (cursor.shown) {
        if (drew || !wasValid || cursor.row != cursor_.row || cursor.column != cursor_.column ||
            !cursor_.shown) {
            MoveTo(out, cursor.row, cursor.column);
        }
        // The shape only when it is not the one the terminal has: not at every blink.
        if (!shapeKnown_ || cursor.block != shapeBlock_) {
            out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";
            shapeKnown_ = cursorShapeSet_ = true;
            shapeBlock_ = cursor.block;
        }
        if (!wasValid || !cursor_.shown) out += "\x1b[?25h";
    } else if (!wasValid || cursor_.shown) {
        out += "\x1b[?25l";
    }
    cursor_ = cursor;
    if (synchronized_ && (rows || paletteChanges > 1))
        return std::string(kBeginFrame) + out + kEndFrame;
    return out;
}

}  // namespace host
