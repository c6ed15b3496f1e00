// Inner pieces of the console run time, shared by its source files and not part of its contract.
#pragma once

#include <stdint.h>

// The console's current attribute: background << 4 | foreground, bit 7 blink.
extern uint8_t textAttribute;

// Writes one character at the cursor under the control-code rules (bell, backspace, line feed,
// carriage return, the wrap after column 80 and the scroll on row 25). No Ctrl+Break check.
void WriteConsoleCharacter(uint8_t character);

// Acts on a pending Ctrl+Break: empties the keyboard, writes "^C" CR LF at the cursor, puts the
// interrupt vectors back and ends the program with exit code 255. Returns when none is pending.
void StopOnBreak();
