#include "host/terminal/ansi_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "host/common/utf8.h"
#include "machine/emulated/video_bios.h"

namespace {

using host::AnsiWriter;
using host::CellLook;
using host::ColourMode;
using host::CursorLook;
using host::kCells;
using host::kColumns;
using host::kTextColours;
using host::Rgb8;
using host::TextColours;

const ColourMode kModes[] = {ColourMode::kDirect, ColourMode::kCube256, ColourMode::kStandard16,
                             ColourMode::kTerminalPalette};

Rgb8 StandardColour(int c) {
    return host::ToRgb8(
        emulated::VideoBios::DefaultDac(emulated::VgaAdapter::PaletteEntry(uint8_t(c))));
}

Rgb8 CubeRgb(int n) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    if (n >= 232) {
        uint8_t v = uint8_t(8 + 10 * (n - 232));
        return Rgb8{v, v, v};
    }
    n -= 16;
    return Rgb8{uint8_t(levels[n / 36]), uint8_t(levels[n / 6 % 6]), uint8_t(levels[n % 6])};
}

// What a text colour looks like on a terminal told it in the given mode.
Rgb8 AsShown(ColourMode mode, Rgb8 colour) {
    switch (mode) {
    case ColourMode::kCube256: return CubeRgb(host::NearestPaletteColour(colour));
    case ColourMode::kStandard16: return StandardColour(host::NearestStandardColour(colour));
    default: return colour;
    }
}

// A model terminal that understands what the writer sends: cursor moves, 24-bit, 256 and 16
// colours, palette changes, UTF-8 text with the pending wrap after the last column,
// synchronized output and the cursor's visibility and shape. A cell keeps the colour as given:
// a palette index shows whatever its palette entry holds.
struct ModelTerminal {
    struct Pen {
        bool indexed;
        int index;
        Rgb8 rgb;
    };
    struct Cell {
        char32_t character;
        Pen fg, bg;
    };
    Cell cells[kCells] = {};
    Rgb8 palette[256];
    int row = 0, column = 0;
    bool pendingWrap = false;
    Pen fg = {}, bg = {};
    bool cursorVisible = true;
    int cursorStyle = 0;
    int syncDepth = 0;
    int unknown = 0;

    // Its first 16 colours in the terminal's order: ANSI red is 1, the VGA's 4.
    ModelTerminal() {
        for (int i = 0; i < 256; ++i) {
            palette[i] =
                i < 16 ? StandardColour((i & 0xA) | (i & 1) << 2 | (i & 4) >> 2) : CubeRgb(i);
        }
    }
    Rgb8 Shown(const Pen& pen) const { return pen.indexed ? palette[pen.index] : pen.rgb; }

    void Sgr(const std::string& params) {
        std::vector<int> p;
        for (size_t i = 0; i < params.size();) {
            p.push_back(atoi(params.c_str() + i));
            size_t next = params.find(';', i);
            i = next == std::string::npos ? params.size() : next + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            int n = p[i];
            if ((n == 38 || n == 48) && i + 1 < p.size()) {
                Pen& pen = n == 38 ? fg : bg;
                if (p[i + 1] == 2 && i + 4 < p.size()) {
                    pen = Pen{false, 0,
                              Rgb8{uint8_t(p[i + 2]), uint8_t(p[i + 3]), uint8_t(p[i + 4])}};
                    i += 4;
                } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                    pen = Pen{true, p[i + 2], {}};
                    i += 2;
                } else {
                    ++unknown;
                }
            } else if (n >= 30 && n <= 37) {
                fg = Pen{true, n - 30, {}};
            } else if (n >= 90 && n <= 97) {
                fg = Pen{true, n - 90 + 8, {}};
            } else if (n >= 40 && n <= 47) {
                bg = Pen{true, n - 40, {}};
            } else if (n >= 100 && n <= 107) {
                bg = Pen{true, n - 100 + 8, {}};
            } else {
                ++unknown;
            }
        }
    }

    void Osc(const std::string& body) {
        // 4;N;rgb:RR/GG/BB, and more ;N;rgb:RR/GG/BB after it
        if (body.rfind("4;", 0) != 0) {
            ++unknown;
            return;
        }
        for (size_t at = 1; at < body.size();) {
            int index = 0, length = 0;
            unsigned r = 0, g = 0, b = 0;
            if (sscanf(body.c_str() + at, ";%d;rgb:%2x/%2x/%2x%n", &index, &r, &g, &b, &length) !=
                4) {
                ++unknown;
                return;
            }
            palette[index] = Rgb8{uint8_t(r), uint8_t(g), uint8_t(b)};
            at += size_t(length);
        }
    }

    void Apply(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = bytes[i];
            if (b == 0x1B && bytes[i + 1] == ']') {
                size_t end = bytes.find("\x1b\\", i);
                ASSERT_NE(end, std::string::npos);
                Osc(bytes.substr(i + 2, end - i - 2));
                i = end + 2;
                continue;
            }
            if (b == 0x1B && bytes[i + 1] == 'M') {  // reverse index: up a row, never a scroll
                ASSERT_GT(row, 0) << "a reverse index at the top";
                --row;
                pendingWrap = false;
                i += 2;
                continue;
            }
            if (b == 0x1B) {
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                std::string params = bytes.substr(i + 2, end - i - 2);
                char final = bytes[end];
                i = end + 1;
                int n = params.empty() ? 1 : atoi(params.c_str());
                if (final == 'H') {
                    size_t semicolon = params.find(';');
                    row = n - 1;
                    column = semicolon == std::string::npos
                                 ? 0
                                 : atoi(params.c_str() + semicolon + 1) - 1;
                    pendingWrap = false;
                } else if (final >= 'A' && final <= 'D') {
                    row += final == 'B' ? n : final == 'A' ? -n : 0;
                    column += final == 'C' ? n : final == 'D' ? -n : 0;
                    ASSERT_TRUE(row >= 0 && row < 25 && column >= 0 && column < kColumns)
                        << "a move off the screen";
                    pendingWrap = false;
                } else if (final == 'm') {
                    Sgr(params);
                } else if (params == "?2026" && (final == 'h' || final == 'l')) {
                    syncDepth += final == 'h' ? 1 : -1;
                } else if (params == "?25" && (final == 'h' || final == 'l')) {
                    cursorVisible = final == 'h';
                } else if (final == 'q') {
                    cursorStyle = atoi(params.c_str());
                } else if (final == 't' && params == "7") {
                    // a window refresh: nothing changes
                } else {
                    ++unknown;
                }
                continue;
            }
            // Line feed, carriage return and backspace move the cursor alone (the output is raw);
            // no other control byte may reach the terminal. A backspace from the first column
            // or from the wait to wrap is not the same in every terminal.
            if (b == '\n' || b == '\r' || b == '\b') {
                if (b == '\b') {
                    ASSERT_FALSE(pendingWrap) << "a backspace after the last column";
                    ASSERT_GT(column, 0) << "a backspace in the first column";
                    --column;
                }
                if (b == '\n') ++row;
                if (b == '\r') column = 0;
                pendingWrap = false;
                ASSERT_LT(row, 25) << "a line feed off the screen";
                ++i;
                continue;
            }
            ASSERT_GE(b, 0x20) << "a control byte reached the terminal";
            char32_t c = 0;
            ASSERT_TRUE(host::NextUtf8(bytes, &i, &c)) << "not UTF-8 at byte " << i;
            if (pendingWrap) {
                ++row;
                column = 0;
                pendingWrap = false;
            }
            ASSERT_LT(row, 25);
            cells[row * kColumns + column] = Cell{c, fg, bg};
            if (column == kColumns - 1) {
                pendingWrap = true;
            } else {
                ++column;
            }
        }
    }
};

CursorLook Cursor(bool shown, int row, int column) {
    return CursorLook{shown, uint8_t(row), uint8_t(column), false};
}

TextColours StandardColours() {
    TextColours colours;
    for (int c = 0; c < kTextColours; ++c) colours.colour[c] = StandardColour(c);
    return colours;
}

// Random frames, with cells and text colours changing between them: after each, every cell shows
// its character in its colours as the mode can show them; a blank its background, a full block
// its foreground, a cell of one colour that colour (as a space on it, where the writer sends
// one).
TEST(AnsiWriter, KeepsTheTerminalEqualToTheFrames) {
    for (ColourMode mode : kModes) {
        for (bool synchronized : {false, true}) {
            AnsiWriter writer(mode, synchronized);
            ModelTerminal terminal;
            std::mt19937 random(7);
            CellLook cells[kCells];
            for (CellLook& cell : cells) cell = CellLook{U' ', 7, 0};
            TextColours colours = StandardColours();
            for (int frame = 0; frame < 60; ++frame) {
                int changes = frame == 0 ? 0 : int(random() % 40);
                host::CellSet changed;
                for (int k = 0; k < changes; ++k) {
                    const char32_t characters[] = {U'A', U'╔', U'░', U'☺', U'é', U' ', U'█'};
                    int i = int(random() % kCells);
                    cells[i] = CellLook{characters[random() % 7], uint8_t(random() % 16),
                                        uint8_t(random() % 8)};
                    if (random() % 8 == 0) cells[i].foreground = cells[i].background;
                    changed.Add(i);
                }
                // A fade step now and then: several colours at once, or one.
                int recoloured = random() % 3 == 0 ? int(random() % 16) : 0;
                for (int k = 0; k < recoloured; ++k) {
                    colours.colour[random() % 16] =
                        Rgb8{uint8_t(random()), uint8_t(random()), uint8_t(random())};
                }
                CursorLook cursor = Cursor(random() % 2, int(random() % 25), int(random() % 80));
                std::string bytes = writer.Frame(cells, changed, colours, cursor);
                terminal.Apply(bytes);
                ASSERT_EQ(terminal.syncDepth, 0);
                if (!synchronized) {
                    ASSERT_EQ(bytes.find("2026"), std::string::npos);
                }
                for (int i = 0; i < kCells; ++i) {
                    const ModelTerminal::Cell& shown = terminal.cells[i];
                    const CellLook& cell = cells[i];
                    Rgb8 foreground = AsShown(mode, colours.colour[cell.foreground]);
                    Rgb8 background = AsShown(mode, colours.colour[cell.background]);
                    // A cell of one colour may show as a space on it.
                    bool oneColour = cell.character == U'█' || foreground == background;
                    if (shown.character == U' ' && cell.character != U' ') {
                        ASSERT_TRUE(oneColour) << "frame " << frame << " cell " << i;
                        ASSERT_EQ(terminal.Shown(shown.bg), foreground)
                            << "frame " << frame << " cell " << i;
                        continue;
                    }
                    ASSERT_EQ(shown.character, cell.character) << i;
                    if (cell.character != U' ') {
                        ASSERT_EQ(terminal.Shown(shown.fg), foreground)
                            << "frame " << frame << " cell " << i;
                    }
                    if (cell.character != U'█') {
                        ASSERT_EQ(terminal.Shown(shown.bg), background)
                            << "frame " << frame << " cell " << i;
                    }
                }
                EXPECT_EQ(terminal.cursorVisible, cursor.shown);
                if (cursor.shown) {
                    EXPECT_EQ(terminal.row * kColumns + terminal.column,
                              cursor.row * kColumns + cursor.column);
                }
            }
            EXPECT_EQ(terminal.unknown, 0);
        }
    }
}

TEST(AnsiWriter, SendsOnlyWhatChanged) {
    AnsiWriter writer(ColourMode::kDirect, true);
    CellLook cells[kCells];
    for (CellLook& cell : cells) cell = CellLook{U'x', 7, 0};
    TextColours colours = StandardColours();
    CursorLook cursor = Cursor(true, 10, 0);
    const host::CellSet none;
    EXPECT_GT(writer.Frame(cells, host::CellSet::All(), colours, cursor).size(), size_t(kCells));
    EXPECT_EQ(writer.Frame(cells, host::CellSet::All(), colours, cursor), "");

    // Fourteen cells in two runs take a new colour: two moves, one colour change, the
    // characters, and the cursor put back.
    host::CellSet changed;
    for (int i = 0; i < 7; ++i) {
        cells[80 * 3 + i].foreground = 4;
        changed.Add(80 * 3 + i);
        cells[80 * 9 + 40 + i].foreground = 4;
        changed.Add(80 * 9 + 40 + i);
    }
    EXPECT_EQ(writer.Frame(cells, changed, colours, cursor),
              "\x1b[?2026h"
              "\x1b[4H\x1b[38;2;170;0;0mxxxxxxx"
              "\x1b[10;41Hxxxxxxx"
              "\n\r"
              "\x1b[?2026l");
    // Colour 4 itself changes: the same fourteen cells again, with the foreground alone.
    colours.colour[4] = Rgb8{255, 162, 0};
    EXPECT_EQ(writer.Frame(cells, none, colours, cursor),
              "\x1b[?2026h"
              "\x1b[4H\x1b[38;2;255;162;0mxxxxxxx"
              "\x1b[10;41Hxxxxxxx"
              "\n\r"
              "\x1b[?2026l");

    // The cursor alone: hidden, shown again elsewhere in the shape it had, then as a block;
    // single sequences need no frame. The terminal blinks it: nothing more while it stands.
    EXPECT_EQ(writer.Frame(cells, none, colours, Cursor(false, 10, 0)), "\x1b[?25l");
    EXPECT_EQ(writer.Frame(cells, none, colours, Cursor(true, 0, 5)), "\x1b[1;6H\x1b[?25h");
    CursorLook block = Cursor(true, 0, 5);
    block.block = true;
    EXPECT_EQ(writer.Frame(cells, none, colours, block), "\x1b[1 q");
    EXPECT_EQ(writer.Frame(cells, none, colours, block), "");

    // Drawn anew, with the cursor's shape, which the terminal may have lost meanwhile.
    writer.Invalidate();
    std::string again = writer.Frame(cells, none, colours, cursor);
    EXPECT_GT(again.size(), size_t(kCells));
    EXPECT_NE(again.find("\x1b[3 q"), std::string::npos);
}

// The cursor's shape goes out when the terminal does not have it: at the first frame, when it
// changes and after Invalidate; not when a blink shows the cursor again.
TEST(AnsiWriter, SendsTheCursorShapeWhenTheTerminalDoesNotHaveIt) {
    AnsiWriter writer(ColourMode::kDirect, true);
    CellLook cells[kCells];
    for (CellLook& cell : cells) cell = CellLook{U' ', 7, 0};
    const TextColours colours = StandardColours();
    const host::CellSet none;
    const CursorLook underline = Cursor(true, 3, 4), block = {true, 3, 4, true};
    EXPECT_FALSE(writer.CursorShapeSet());
    EXPECT_NE(writer.Frame(cells, host::CellSet::All(), colours, underline).find("\x1b[3 q"),
              std::string::npos);
    EXPECT_TRUE(writer.CursorShapeSet());
    EXPECT_EQ(writer.Frame(cells, none, colours, Cursor(false, 3, 4)), "\x1b[?25l");
    EXPECT_EQ(writer.Frame(cells, none, colours, underline), "\x1b[?25h");
    EXPECT_EQ(writer.Frame(cells, none, colours, block), "\x1b[1 q");
    writer.Invalidate();
    EXPECT_NE(writer.Frame(cells, none, colours, block).find("\x1b[1 q"), std::string::npos);
}

// A blank shows only its background, a full block only its foreground: a change of the other
// colour, of the cell's or of the text colour's value, sends nothing.
TEST(AnsiWriter, CellsDependOnTheColoursTheyShow) {
    for (ColourMode mode : {ColourMode::kDirect, ColourMode::kCube256}) {
        AnsiWriter writer(mode, true);
        CellLook cells[kCells];
        for (CellLook& cell : cells) cell = CellLook{U' ', 7, 0};
        cells[0] = CellLook{U'x', 7, 0};
        cells[1] = CellLook{U'█', 9, 0};
        TextColours colours = StandardColours();
        CursorLook hidden = Cursor(false, 0, 0);
        std::string first = writer.Frame(cells, host::CellSet::All(), colours, hidden);
        // The blanks are drawn without a foreground of their own, the block as a space on its
        // colour: a foreground for x alone.
        EXPECT_EQ(first.find("38;"), first.rfind("38;")) << first;
        EXPECT_EQ(first.find("█"), std::string::npos);

        // A fade of colour 7: only the x shows it.
        colours.colour[7] = Rgb8{100, 100, 100};
        std::string fade = writer.Frame(cells, host::CellSet(), colours, hidden);
        EXPECT_NE(fade.find('x'), std::string::npos);
        EXPECT_LT(fade.size(), 40u) << fade;
        // Blanks take another foreground: nothing to send.
        host::CellSet recoloured;
        for (int i = 2; i < kCells; ++i) {
            cells[i].foreground = 12;
            recoloured.Add(i);
        }
        EXPECT_EQ(writer.Frame(cells, recoloured, colours, hidden), "");
        // Their background's colour changes: every blank again, and x, but not the block.
        colours.colour[0] = Rgb8{0, 0, 40};
        std::string background = writer.Frame(cells, host::CellSet(), colours, hidden);
        EXPECT_EQ(std::count(background.begin(), background.end(), ' '), kCells - 2);
        EXPECT_NE(background.find('x'), std::string::npos);
        // The block's own colour changes: the block alone.
        colours.colour[9] = Rgb8{0, 0, 255};
        std::string block = writer.Frame(cells, host::CellSet(), colours, hidden);
        EXPECT_EQ(std::count(block.begin(), block.end(), ' '), 1) << block;
        EXPECT_LT(block.size(), 40u) << block;
    }
}

// A cell of one colour goes out as a space on it, where the mode can make that colour a
// background: in 24-bit and 256 colours any, of the 16 colours 0-7.
TEST(AnsiWriter, SendsACellOfOneColourAsASpaceOnIt) {
    struct Case {
        ColourMode mode;
        CellLook cell;
        const char* sent;  // after the move to the top left corner
    } const cases[] = {
        {ColourMode::kDirect, {U'█', 9, 0}, "\x1b[48;2;85;85;255m "},
        {ColourMode::kDirect, {U'x', 2, 2}, "\x1b[48;2;0;170;0m "},
        {ColourMode::kDirect, {U'x', 12, 0}, "\x1b[38;2;255;85;85mx"},
        {ColourMode::kCube256, {U'█', 14, 0}, "\x1b[48;5;227m "},
        {ColourMode::kStandard16, {U'█', 2, 0}, "\x1b[42m "},
        {ColourMode::kStandard16, {U'█', 9, 0}, "\x1b[94m█"},
        {ColourMode::kTerminalPalette, {U'░', 6, 6}, "\x1b[43m "},
        {ColourMode::kTerminalPalette, {U'█', 14, 0}, "\x1b[93m█"},
    };
    for (const Case& c : cases) {
        AnsiWriter writer(c.mode, false);
        CellLook cells[kCells];
        for (CellLook& cell : cells) cell = CellLook{U' ', 7, 0};
        const TextColours colours = StandardColours();
        const CursorLook hidden = Cursor(false, 0, 0);
        writer.Frame(cells, host::CellSet::All(), colours, hidden);
        cells[0] = c.cell;
        host::CellSet changed;
        changed.Add(0);
        // (In the palette mode, after the palette entries that the cell's colours take.)
        std::string frame = writer.Frame(cells, changed, colours, hidden);
        EXPECT_EQ(frame.substr(frame.find("\x1b[H")), std::string("\x1b[H") + c.sent)
            << int(c.mode) << " " << int(c.cell.foreground);
    }
}

// From the cell after one drawn to the next cell to draw: the shortest of an absolute position,
// relative steps, line feeds, a reverse index, backspaces and carriage returns.
TEST(AnsiWriter, MovesTheCursorTheShortestWay) {
    struct Case {
        int from;  // the cell drawn first: the cursor stands after it
        int to;
        const char* motion;
    };
    const Case cases[] = {
        {5 * 80 + 10, 5 * 80 + 11, ""},              // the next cell follows
        {5 * 80 + 10, 5 * 80 + 20, "\x1b[9C"},       // along the row
        {5 * 80 + 10, 5 * 80 + 2, "\x1b[9D"},        // back along it
        {5 * 80 + 10, 5 * 80 + 0, "\r"},             // to its start
        {5 * 80 + 10, 5 * 80 + 10, "\b"},            // the same cell again
        {5 * 80 + 10, 5 * 80 + 8, "\b\b\b"},         // a few cells back
        {5 * 80 + 10, 4 * 80 + 11, "\x1bM"},         // one row up
        {5 * 80 + 10, 4 * 80 + 9, "\x1bM\b\b"},      // up and back
        {5 * 80 + 10, 6 * 80 + 0, "\n\r"},           // the start of the next row
        {5 * 80 + 10, 6 * 80 + 11, "\n"},            // straight down
        {5 * 80 + 10, 8 * 80 + 11, "\n\n\n"},        // three rows down
        {5 * 80 + 10, 1 * 80 + 11, "\x1b[4A"},       // up
        {5 * 80 + 10, 20 * 80 + 60, "\x1b[21;61H"},  // far off
        {5 * 80 + 79, 6 * 80 + 0, "\x1b[7H"},        // after the last column: not known
        {5 * 80 + 10, 0, "\x1b[H"},                  // home
    };
    for (const Case& c : cases) {
        AnsiWriter writer(ColourMode::kDirect, true);
        CellLook cells[kCells];
        for (CellLook& cell : cells) cell = CellLook{U'x', 7, 0};
        TextColours colours = StandardColours();
        CursorLook hidden = Cursor(false, 0, 0);
        writer.Frame(cells, host::CellSet::All(), colours, hidden);
        host::CellSet from, to;
        from.Add(c.from);
        to.Add(c.to);
        cells[c.from].character = U'y';
        writer.Frame(cells, from, colours, hidden);
        cells[c.to].character = U'z';
        // One row's cells need no synchronized update.
        EXPECT_EQ(writer.Frame(cells, to, colours, hidden), std::string(c.motion) + "z")
            << c.from << " to " << c.to;
    }
}

// The runs go in the order that costs fewest bytes from where the cursor is and with the pens
// it has: a colour kept rather than a short move, a blank in the run beside it.
TEST(AnsiWriter, DrawsTheRunsInTheCheapestOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, CellLook>> cells;  // drawn in the second frame
        const char* sent;
    };
    const CellLook red = {U'r', 4, 0}, green = {U'g', 2, 0};
    const Case cases[] = {
        {"the red pen, set by the first frame, first",
         {{400, green}, {402, red}},
         "\x1b[6;3Hr\r\x1b[38;2;0;170;0mg"},
        {"a blank between two cells on its background",
         {{560, {U'a', 4, 1}}, {561, {U' ', 7, 1}}, {562, {U'b', 4, 1}}},
         "\x1b[8H\x1b[48;2;0;0;170ma b"},
        {"the next row's red before the green beside",
         {{10, red}, {11, green}, {90, red}},
         "\x1b[1;11Hr\n\br\x1bM\x1b[38;2;0;170;0mg"},
    };
    for (const Case& c : cases) {
        AnsiWriter writer(ColourMode::kDirect, false);
        CellLook cells[kCells];
        for (CellLook& cell : cells) cell = CellLook{U' ', 7, 0};
        const TextColours colours = StandardColours();
        const CursorLook hidden = Cursor(false, 0, 0);
        cells[0] = red;
        writer.Frame(cells, host::CellSet::All(), colours, hidden);
        host::CellSet changed;
        for (const auto& [cell, look] : c.cells) {
            cells[cell] = look;
            changed.Add(cell);
        }
        EXPECT_EQ(writer.Frame(cells, changed, colours, hidden), c.sent) << c.what;
    }
}

TEST(AnsiWriter, PaletteModeChangesThePaletteNotTheCells) {
    AnsiWriter writer(ColourMode::kTerminalPalette, true);
    CellLook cells[kCells];
    for (CellLook& cell : cells) cell = CellLook{U'x', 7, 1};
    for (int i = 0; i < 14; ++i) cells[80 * 12 + 33 + i].foreground = 4;
    TextColours colours = StandardColours();
    CursorLook hidden = Cursor(false, 0, 0);
    std::string first = writer.Frame(cells, host::CellSet::All(), colours, hidden);
    // The entries of the colours that cells show, in one OSC 4 (VGA blue is the terminal's 4,
    // VGA red its 1), then the cells as palette colours.
    EXPECT_EQ(
        first.rfind("\x1b[?2026h\x1b]4;4;rgb:00/00/aa;1;rgb:aa/00/00;7;rgb:aa/aa/aa\x1b\\", 0), 0u);
    EXPECT_EQ(first.find(";rgb:", 60), std::string::npos) << "entries that no cell shows set";
    EXPECT_NE(first.find("\x1b[37;44mxxx"), std::string::npos);
    EXPECT_NE(first.find("31mxxxxxxxxxxxxxx\x1b["), std::string::npos);

    // A pulse step: one palette change alone, no frame around it.
    colours.colour[4] = Rgb8{150, 150, 150};
    EXPECT_EQ(writer.Frame(cells, host::CellSet(), colours, hidden), "\x1b]4;1;rgb:96/96/96\x1b\\");
    // A colour that no cell shows changes nothing on the terminal.
    colours.colour[5] = Rgb8{1, 2, 3};
    EXPECT_EQ(writer.Frame(cells, host::CellSet(), colours, hidden), "");
    // A fade step: the changes of the colours shown in one OSC 4, in one synchronized frame.
    for (int c = 0; c < kTextColours; ++c) colours.colour[c] = Rgb8{uint8_t(c + 1), 0, 0};
    EXPECT_EQ(writer.Frame(cells, host::CellSet(), colours, hidden),
              "\x1b[?2026h\x1b]4;4;rgb:02/00/00;1;rgb:05/00/00;7;rgb:08/00/00\x1b\\\x1b[?2026l");
    // A cell that comes to show a colour changed meanwhile: its entry first, then the cell.
    cells[0] = CellLook{U'y', 5, 1};
    host::CellSet corner;
    corner.Add(0);
    EXPECT_EQ(writer.Frame(cells, corner, colours, hidden),
              "\x1b]4;5;rgb:06/00/00\x1b\\\x1b[H\x1b[35my");
    EXPECT_EQ(writer.PaletteEntriesSet(), 1u << 1 | 1u << 4 | 1u << 5 | 1u << 7);

    // A terminal that takes one entry of an OSC 4 alone gets an OSC 4 for each.
    AnsiWriter single(ColourMode::kTerminalPalette, false, false, false);
    EXPECT_EQ(
        single.Frame(cells, host::CellSet::All(), StandardColours(), hidden)
            .rfind("\x1b]4;4;rgb:00/00/aa\x1b\\\x1b]4;1;rgb:aa/00/00\x1b\\\x1b]4;5;rgb:aa/00/aa"
                   "\x1b\\\x1b]4;7;rgb:aa/aa/aa\x1b\\",
                   0),
        0u);

    // A terminal that draws text once is told to refresh its window after a palette change.
    AnsiWriter refreshing(ColourMode::kTerminalPalette, false, true);
    refreshing.Frame(cells, host::CellSet::All(), colours, hidden);
    colours.colour[4] = Rgb8{151, 151, 151};
    EXPECT_EQ(refreshing.Frame(cells, host::CellSet(), colours, hidden),
              "\x1b]4;1;rgb:97/97/97\x1b\\\x1b[7t");
}

TEST(AnsiWriter, NearestOfThe256Colours) {
    struct Case {
        Rgb8 colour;
        int index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 16},       {{255, 255, 255}, 231}, {{170, 0, 0}, 124},
        {{255, 255, 85}, 227}, {{0, 0, 170}, 19},      {{128, 128, 128}, 244},
        {{85, 85, 85}, 240},   {{170, 85, 0}, 130},    {{8, 8, 8}, 232},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::NearestPaletteColour(c.colour), c.index)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }
}

TEST(AnsiWriter, NearestOfThe16StandardColours) {
    struct Case {
        Rgb8 colour;
        int index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},       {{0, 0, 170}, 1},     {{170, 85, 0}, 6},     {{170, 170, 170}, 7},
        {{85, 85, 85}, 8},    {{255, 255, 85}, 14}, {{255, 255, 255}, 15}, {{150, 150, 150}, 7},
        {{100, 100, 100}, 8}, {{40, 0, 0}, 0},      {{200, 20, 20}, 4},    {{255, 162, 0}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::NearestStandardColour(c.colour), c.index)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }
}

}  // namespace
