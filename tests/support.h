// What the tests share: cells read in the console's terms (columns 1 to 80, rows 1 to 25), from a
// cell image or from the emulated screen, and test code run as a program on a session.
#pragma once

#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "display/console.h"
#include "host/session.h"
#include "machine/emulated/pc.h"
#include "machine/text_mode.h"

namespace support {

struct Position {
    int column;
    int row;
    bool operator==(const Position& other) const {
        return column == other.column && row == other.row;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.column << ", " << p.row << ")";
}

struct Cell {
    uint8_t code;
    uint8_t attribute;
    uint8_t Foreground() const { return attribute & 15; }
    uint8_t Background() const { return (attribute >> 4) & 7; }
};

// Cells of a cell image, 160 bytes a row as in text memory: the art, or the emulated screen.
inline Cell CellAt(const uint8_t* image, int column, int row) {
    const uint8_t* p = image + text_mode::kRowBytes * (row - 1) + 2 * (column - 1);
    return Cell{p[0], p[1]};
}

inline Cell CellAt(emulated::Pc& pc, int column, int row) {
    return CellAt(pc.vga().TextMemory(), column, row);
}

inline void SetCell(emulated::Pc& pc, int column, int row, uint8_t code, uint8_t attribute) {
    uint8_t* p = pc.vga().TextMemory() + text_mode::kRowBytes * (row - 1) + 2 * (column - 1);
    p[0] = code;
    p[1] = attribute;
}

// The character codes of count cells from column on.
inline std::string TextAt(const uint8_t* image, int column, int row, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) text += char(CellAt(image, c, row).code);
    return text;
}

inline std::string TextAt(emulated::Pc& pc, int column, int row, int count) {
    return TextAt(pc.vga().TextMemory(), column, row, count);
}

// The foreground colours of count cells from column on, one hex digit each.
inline std::string ColoursAt(emulated::Pc& pc, int column, int row, int count) {
    std::string colours;
    for (int c = column; c < column + count; ++c) {
        colours += "0123456789ABCDEF"[CellAt(pc, c, row).Foreground()];
    }
    return colours;
}

// The cells of the screen, 4000 bytes: a cell image of what it shows.
inline std::vector<uint8_t> ScreenImage(emulated::Pc& pc) {
    const uint8_t* text = pc.vga().TextMemory();
    return std::vector<uint8_t>(text, text + text_mode::kScreenBytes);
}

// The 80 characters of a row.
inline std::string RowText(emulated::Pc& pc, int row) { return TextAt(pc, 1, row, 80); }

// Each row filled with its own letter, row 1 'A' ... row 25 'Y', in attribute 07h.
inline void FillRowsWithLetters(emulated::Pc& pc) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) SetCell(pc, column, row, 'A' + row - 1, 0x07);
    }
}

inline Position Cursor(emulated::Pc& pc) {
    return {pc.vga().cursorColumn + 1, pc.vga().cursorRow + 1};
}

// Blank codes shared by the requester font and the ROM font.
inline bool IsBlankCode(uint8_t code) { return code == 0 || code == 32 || code == 255; }

// Whether a cell shows anything: a glyph with pixels, or a background other than black.
inline bool ShowsSomething(const Cell& cell) {
    return !IsBlankCode(cell.code) || cell.Background() != 0;
}

// Starts the console, then runs body, as a program on the session; returns the exit code.
inline int RunProgram(host::Session& session, const std::function<void()>& body) {
    return session.Run([&body] {
        StartConsole();
        body();
    });
}

// The PC that a program runs on, for code inside the run.
inline emulated::Pc& RunningPc() { return *emulated::Pc::Installed(); }

}  // namespace support
