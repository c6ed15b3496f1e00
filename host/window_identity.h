// What names a window program on the desktop, given by each program's build (add_host_program
// in host/CMakeLists.txt): its window's title, which is its class too, and its icon, drawn by the
// build from the program's own art.
#pragma once

#include <stdint.h>

namespace host {

extern const char kWindowTitle[];
// kWindowIconSide x kWindowIconSide dots, 4 bytes each (red, green, blue, alpha), row by row;
// no icon when the side is 0.
extern const uint8_t kWindowIcon[];
extern const int kWindowIconSide;

}  // namespace host
