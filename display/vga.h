// The VGA adapter's DAC and retrace status, through its ports.
#pragma once

#include <stdint.h>

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
bool InVerticalRetrace();
