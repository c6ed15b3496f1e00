// The text and digits fields of the form. The insertion point is the console cursor itself:
// typing goes where the cursor stands, and only Backspace from the end changes the text.
#pragma once

#include <stdint.h>

#include "display/counted_string.h"

// Edits value in place on row, from column up to (not including) endColumn, until Enter or
// Esc; Esc sets finishFlag. Letters are stored as typed and shown upper-cased. fillChar is the
// empty look of a position that Backspace gives back.
void EditText(CountedString& value, uint16_t column, uint16_t row, uint16_t endColumn,
              uint8_t fillChar);
// The same for a field that takes only the digits 0 to 9.
void EditDigits(CountedString& value, uint16_t column, uint16_t row, uint16_t endColumn,
                uint8_t fillChar);
