// A counted string: up to 255 characters of code page 437 with their length, as the answers
// record and the text services keep them.
#pragma once

#include <stdint.h>

struct CountedString {
    uint8_t length;
    uint8_t chars[255];
};
