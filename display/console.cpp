// The console run time: cursor, colours, character output, screen clear, delay, start and end.
#include "display/console.h"

#include "display/console_output.h"
#include "machine/machine.h"
#include "machine/text_mode.h"

PROGRAM_DATA uint8_t textAttribute;

namespace {

using text_mode::kColumns;
using text_mode::kRows;
const uint8_t kBlinkBit = 0x80;
const uint8_t kBlank = 32;

// Scrolls the whole screen up one row; the new bottom row is blank in the current attribute.
void ScrollScreen() { machine::ScrollUp(1, textAttribute, 0, 0, kRows - 1, kColumns - 1); }

bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

}  // namespace

// StopOnBreak echoes ^C through this function, and PutChar adds the break check in front of it.
void WriteConsoleCharacter(uint8_t character) {
    uint16_t position = machine::CursorPosition();
    uint8_t row = position >> 8;
    uint8_t column = position & 0xFF;
    switch (character) {
    case 7: machine::Beep(); return;
    case 8:
        if (column > 0) machine::SetCursorPosition(row, column - 1);
        return;
    case 10:
        // On the bottom row the text moves up instead of the cursor, which keeps its row and
        // column.
        if (row == kRows - 1) {
            ScrollScreen();
        } else {
            machine::SetCursorPosition(row + 1, column);
        }
        return;
    case 13: machine::SetCursorPosition(row, 0); return;
    default: break;
    }
    // Each cell is a character byte followed by its attribute byte: row 1, column 2 gives (80 + 2)
    // * 2 = 164, with the attribute at 165.
    uint16_t offset = (row * kColumns + column) * 2;
    machine::TextPoke(offset, character);
    machine::TextPoke(offset + 1, textAttribute);
    // The wrap happens at once, so a character written in the last cell of the bottom row scrolls
    // the screen before anything follows it.
    if (++column == kColumns) {
        column = 0;
        if (row == kRows - 1) {
            ScrollScreen();
        } else {
            ++row;
        }
    }
    machine::SetCursorPosition(row, column);
}

void StartConsole() {
    // Bit 7 of the mode byte only says that the last mode set kept the screen's contents.
    if (!IsTextMode(machine::VideoMode() & 0x7F)) machine::SetVideoMode(3);
    // Read after any mode set, so that the attribute comes from the text screen now in use.
    textAttribute = (machine::CellAtCursor() >> 8) & ~kBlinkBit;
    machine::TakeInterrupts();
}

void MoveCursor(uint8_t column, uint8_t row) {
    // A position off the screen is ignored and the cursor stays put.
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    machine::SetCursorPosition(row - 1, column - 1);
}

uint8_t CursorColumn() { return (machine::CursorPosition() & 0xFF) + 1; }

uint8_t CursorRow() { return (machine::CursorPosition() >> 8) + 1; }

void SetTextColor(uint8_t color) {
    // Colours from 16 up blink: 20 over background 1 gives 10h | 04h | 80h = 94h. A colour below
    // 16 clears the blink.
    uint8_t blink = color >= 16 ? kBlinkBit : 0;
    textAttribute = (textAttribute & 0x70) | (color & 0x0F) | blink;
}

void SetTextBackground(uint8_t color) {
    // The mask keeps foreground and blink. Just three bits of the colour count, so 9 gives
    // background 1.
    textAttribute = (textAttribute & 0x8F) | (color & 0x07) << 4;
}

void PutChar(uint8_t character) {
    StopOnBreak();
    WriteConsoleCharacter(character);
}

void PutText(const CountedString& text) {
    // Checked here too, so that an empty text still acts on a pending break.
    StopOnBreak();
    for (uint8_t i = 0; i < text.length; ++i) PutChar(text.chars[i]);
}

void PutText(const char* text) {
    StopOnBreak();
    while (*text) PutChar(static_cast<uint8_t>(*text++));
}

void Delay(uint16_t milliseconds) {
    // Widened before multiplying: 65535 ms is 65,535,000 microseconds, far beyond 16 bits.
    if (milliseconds != 0) machine::Wait(uint32_t(milliseconds) * 1000);
}

void ClearScreen() {
    uint8_t row[kColumns * 2];
    for (uint8_t i = 0; i < kColumns; ++i) {
        row[2 * i] = kBlank;
        row[2 * i + 1] = textAttribute;
    }
    for (uint8_t r = 0; r < kRows; ++r) machine::TextCopy(r * sizeof row, row, sizeof row);
    machine::SetCursorPosition(0, 0);
}

void EndProgram(uint8_t exitCode) {
    // A break still pending ends the program with code 255 instead of exitCode.
    StopOnBreak();
    machine::RestoreInterrupts();
    machine::Exit(exitCode);
}

uint8_t UpCase(uint8_t character) {
    return character >= 'a' && character <= 'z' ? character - ('a' - 'A') : character;
}
