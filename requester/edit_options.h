// The option list of the form: one cell per option, ticked with Space, moved through with Up
// and Down (wrapping at both ends).
#pragma once

#include <stdint.h>

// Edits flags[0] to flags[lastOffset] (1 ticked, 0 not) until Enter or Esc; Esc sets
// finishFlag. Option i is drawn at column on row firstRow + i: mark when ticked, the marker 250
// on the current option when it is not.
void EditOptions(uint16_t flags[], uint16_t column, uint16_t firstRow, uint16_t lastOffset,
                 uint8_t mark);
