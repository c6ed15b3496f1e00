// Screenshots of the 80x25 text screen as 720x400 PNGs (9x16 cells), read and compared cell by
// cell: for DOSBox screenshots against each other or against the emulated PC's snapshots.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace dosbox {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // row by row, three bytes a pixel
};

// Throws std::runtime_error naming the file when it cannot be read as a PNG.
Image ReadPng(const std::string& path);

struct CellDifference {
    int column;      // 1 to 80
    int row;         // 1 to 25
    int difference;  // the largest difference of one colour component in the cell
};

// The cells in which some pixel of the two 720x400 PNGs differs by more than tolerance in a
// colour component, row by row. Throws std::runtime_error when either is not 720x400.
std::vector<CellDifference> CompareCells(const std::string& pngA, const std::string& pngB,
                                         int tolerance);

// "column 3 row 5 (by 80), ..." for a failure message; "none" when there are none.
std::string DescribeCells(const std::vector<CellDifference>& cells);

}  // namespace dosbox
