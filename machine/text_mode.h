// The 80x25 colour text mode that both programs run in, described once for both machines: its
// cells, each a character byte and an attribute byte, row by row from segment B800h.
#pragma once

#include <stdint.h>

namespace text_mode {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;
constexpr uint16_t kCellBytes = 2;                     // character, attribute
constexpr uint16_t kRowBytes = kColumns * kCellBytes;  // 160
constexpr uint16_t kScreenBytes = kRows * kRowBytes;   // 4000, a full cell image

}  // namespace text_mode
