#include "host/ansi_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>
#include <string>

#include "host/utf8.h"

namespace {

using host::AnsiWriter;
using host::CellLook;
using host::ColourDepth;
using host::CursorLook;
using host::kCells;
using host::kColumns;
using host::Rgb8;

// A model terminal that understands what the writer sends: cursor moves, 24-bit and 256
// colours, UTF-8 text with the pending wrap after the last column, synchronized output and the
// cursor's visibility and shape.
struct ModelTerminal {
    CellLook cells[kCells] = {};
    int row = 0, column = 0;
    bool pendingWrap = false;
    Rgb8 fg = {}, bg = {};
    bool cursorVisible = true;
    int cursorStyle = 0;
    int syncDepth = 0;
    int unknown = 0;

    static Rgb8 PaletteRgb(int n) {
        static const int levels[6] = {0, 95, 135, 175, 215, 255};
        if (n >= 232) {
            uint8_t v = uint8_t(8 + 10 * (n - 232));
            return Rgb8{v, v, v};
        }
        n -= 16;
        return Rgb8{uint8_t(levels[n / 36]), uint8_t(levels[n / 6 % 6]), uint8_t(levels[n % 6])};
    }

    void Sgr(const std::string& params) {
        std::vector<int> p;
        for (size_t i = 0; i < params.size();) {
            p.push_back(atoi(params.c_str() + i));
            size_t next = params.find(';', i);
            i = next == std::string::npos ? params.size() : next + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            bool isFg = p[i] == 38;
            if ((p[i] == 38 || p[i] == 48) && i + 1 < p.size()) {
                Rgb8 c;
                if (p[i + 1] == 2 && i + 4 < p.size()) {
                    c = Rgb8{uint8_t(p[i + 2]), uint8_t(p[i + 3]), uint8_t(p[i + 4])};
                    i += 4;
                } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                    c = PaletteRgb(p[i + 2]);
                    i += 2;
                } else {
                    ++unknown;
                    continue;
                }
                (isFg ? fg : bg) = c;
            } else {
                ++unknown;
            }
        }
    }

    void Apply(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = bytes[i];
            if (b == 0x1B) {
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                std::string params = bytes.substr(i + 2, end - i - 2);
                char final = bytes[end];
                i = end + 1;
                if (final == 'H') {
                    int r = atoi(params.c_str());
                    int c = atoi(params.c_str() + params.find(';') + 1);
                    row = r - 1;
                    column = c - 1;
                    pendingWrap = false;
                } else if (final == 'm') {
                    Sgr(params);
                } else if (params == "?2026" && (final == 'h' || final == 'l')) {
                    syncDepth += final == 'h' ? 1 : -1;
                } else if (params == "?25" && (final == 'h' || final == 'l')) {
                    cursorVisible = final == 'h';
                } else if (final == 'q') {
                    cursorStyle = atoi(params.c_str());
                } else {
                    ++unknown;
                }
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
            cells[row * kColumns + column] = CellLook{c, fg, bg};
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

TEST(AnsiWriter, KeepsTheTerminalEqualToTheFrames) {
    for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::kPalette256}) {
        AnsiWriter writer(depth);
        ModelTerminal terminal;
        std::mt19937 random(7);
        // Colours the 256-colour palette shows exactly, so that both depths can be compared.
        const Rgb8 colours[] = {
            {0, 0, 0}, {255, 255, 255}, {175, 0, 0}, {0, 95, 255}, {128, 128, 128}};
        CellLook cells[kCells];
        for (CellLook& cell : cells) cell = CellLook{U' ', colours[0], colours[0]};
        for (int frame = 0; frame < 60; ++frame) {
            int changes = frame == 0 ? 0 : int(random() % 40);
            for (int k = 0; k < changes; ++k) {
                CellLook& cell = cells[random() % kCells];
                const char32_t characters[] = {U'A', U'╔', U'░', U'☺', U'é', U' '};
                cell = CellLook{characters[random() % 6], colours[random() % 5],
                                colours[random() % 5]};
            }
            CursorLook cursor = Cursor(random() % 2, int(random() % 25), int(random() % 80));
            std::string bytes = writer.Frame(cells, cursor);
            terminal.Apply(bytes);
            if (bytes.empty()) continue;
            ASSERT_EQ(bytes.rfind("\x1b[?2026h", 0), 0u);
            ASSERT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
            for (int i = 0; i < kCells; ++i) ASSERT_EQ(terminal.cells[i], cells[i]) << i;
            EXPECT_EQ(terminal.cursorVisible, cursor.shown);
            if (cursor.shown) {
                EXPECT_EQ(terminal.row * kColumns + terminal.column,
                          cursor.row * kColumns + cursor.column);
            }
        }
        EXPECT_EQ(terminal.syncDepth, 0);
        EXPECT_EQ(terminal.unknown, 0);
    }
}

TEST(AnsiWriter, SendsOnlyWhatChanged) {
    AnsiWriter writer(ColourDepth::kTrueColour);
    CellLook cells[kCells];
    for (CellLook& cell : cells) cell = CellLook{U'x', {170, 170, 170}, {0, 0, 0}};
    CursorLook cursor = Cursor(true, 10, 0);
    EXPECT_GT(writer.Frame(cells, cursor).size(), size_t(kCells));
    EXPECT_EQ(writer.Frame(cells, cursor), "");

    // Fourteen cells in two runs take a new colour: two moves, one colour change each run,
    // the characters, and the cursor put back.
    for (int i = 0; i < 7; ++i) cells[80 * 3 + i].foreground = Rgb8{255, 0, 0};
    for (int i = 0; i < 7; ++i) cells[80 * 9 + 40 + i].foreground = Rgb8{255, 0, 0};
    EXPECT_EQ(writer.Frame(cells, cursor),
              "\x1b[?2026h"
              "\x1b[4;1H\x1b[38;2;255;0;0mxxxxxxx"
              "\x1b[10;41Hxxxxxxx"
              "\x1b[11;1H"
              "\x1b[?2026l");

    // The cursor alone: hidden, shown again elsewhere.
    EXPECT_EQ(writer.Frame(cells, Cursor(false, 10, 0)), "\x1b[?2026h\x1b[?25l\x1b[?2026l");
    EXPECT_EQ(writer.Frame(cells, Cursor(true, 0, 5)),
              "\x1b[?2026h\x1b[1;6H\x1b[4 q\x1b[?25h\x1b[?2026l");

    writer.Invalidate();
    EXPECT_GT(writer.Frame(cells, cursor).size(), size_t(kCells));
}

TEST(AnsiWriter, ColourDepthFromTheEnvironment) {
    EXPECT_EQ(host::ColourDepthOf("truecolor", "xterm"), ColourDepth::kTrueColour);
    EXPECT_EQ(host::ColourDepthOf("24bit", nullptr), ColourDepth::kTrueColour);
    EXPECT_EQ(host::ColourDepthOf(nullptr, "xterm-direct"), ColourDepth::kTrueColour);
    EXPECT_EQ(host::ColourDepthOf("", "xterm-256color"), ColourDepth::kPalette256);
    EXPECT_EQ(host::ColourDepthOf(nullptr, nullptr), ColourDepth::kPalette256);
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

}  // namespace
