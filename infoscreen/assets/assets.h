// The info screen's cell image: the logo, the frame, the labels, the board's line and the
// slogan's parentheses. 19 rows of 80 text cells, row 1 first, each a character byte followed by
// an attribute byte. Embedded at build time from info_cells.bin (editable as info_cells.txt).
#pragma once

#include <stdint.h>

#include "machine/text_mode.h"

const uint16_t kInfoCellCount = 19 * text_mode::kColumns;

extern const uint8_t infoCells[text_mode::kCellBytes * kInfoCellCount];
