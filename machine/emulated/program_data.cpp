#include <string.h>

#include "machine/emulated/pc.h"

// The linker's bounds of the program_data section; weak, so that a binary without program
// globals links too (both are then null).
extern "C" {
extern char __start_program_data[] __attribute__((weak));
extern char __stop_program_data[] __attribute__((weak));
}

namespace emulated {

void ZeroProgramData() {
    char* start = __start_program_data;
    char* stop = __stop_program_data;
    if (start && stop > start) memset(start, 0, size_t(stop - start));
}

}  // namespace emulated
