// The console run time: cursor, colours, character output, keyboard, delay, screen clear and
// program end, with the Ctrl+Break stop. Columns 1 to 80 and rows 1 to 25, counted from the top
// left; the cursor is the adapter's hardware cursor.
#pragma once

#include <stdint.h>

#include "display/counted_string.h"

// Start-up, before the program's first step: text mode if a graphics mode is on, the starting
// colours from the cell under the cursor (blink cleared), the break and critical-error handlers,
// and the clocks measured (display/clocks.h).
void StartConsole();

void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();
void SetTextColor(uint8_t color);
void SetTextBackground(uint8_t color);
void PutChar(uint8_t character);
void PutText(const CountedString& text);
void PutText(const char* text);
bool KeyWaiting();
uint8_t ReadKey();
void Delay(uint16_t milliseconds);
void ClearScreen();
[[noreturn]] void EndProgram(uint8_t exitCode);
uint8_t UpCase(uint8_t character);
