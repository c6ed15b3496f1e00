// Reading the emulated screen back in the console's own terms: columns 1 to 80, rows 1 to 25.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>

#include "machine/emulated/pc.h"

namespace console_test {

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

inline Position Cursor(emulated::Pc& pc) {
    return {pc.vga().cursorColumn + 1, pc.vga().cursorRow + 1};
}

inline uint8_t CharAt(emulated::Pc& pc, int column, int row) {
    return pc.vga().Cell(uint8_t(row - 1), uint8_t(column - 1));
}

inline uint8_t AttributeAt(emulated::Pc& pc, int column, int row) {
    return pc.vga().CellAttribute(uint8_t(row - 1), uint8_t(column - 1));
}

inline void SetCell(emulated::Pc& pc, int column, int row, uint8_t character, uint8_t attribute) {
    uint8_t* cell = pc.vga().TextMemory() + (row - 1) * 160 + (column - 1) * 2;
    cell[0] = character;
    cell[1] = attribute;
}

// The 80 characters of a row.
inline std::string RowText(emulated::Pc& pc, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += char(CharAt(pc, column, row));
    return text;
}

// Each row filled with its own letter, row 1 'A' ... row 25 'Y', in attribute 07h.
inline void FillRowsWithLetters(emulated::Pc& pc) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) SetCell(pc, column, row, 'A' + row - 1, 0x07);
    }
}

}  // namespace console_test
