// A small program that drives the console run time on either machine: lines in many colours that
// wrap at column 80 and scroll the screen, the codes of the keys read until "." echoed as decimal
// numbers, a last line asking for a key, then SMOKE.REQ written through the text-file services
// with the key codes and a copy of the screen as it now stands (its characters, then its
// attributes in hexadecimal), and after one more key the number of codes read as exit code.
#include "display/console.h"
#include "display/text_file.h"
#include "machine/machine.h"

namespace {

PROGRAM_DATA TextFile smokeFile;
PROGRAM_DATA uint8_t codes[64];
PROGRAM_DATA uint8_t codeCount;

const uint8_t kStop = '.';

void PutNumber(uint8_t value) {
    if (value >= 100) PutChar('0' + value / 100);
    if (value >= 10) PutChar('0' + value / 10 % 10);
    PutChar('0' + value % 10);
}

void WriteNumber(uint8_t value) {
    if (value >= 100) WriteChar(smokeFile, '0' + value / 100);
    if (value >= 10) WriteChar(smokeFile, '0' + value / 10 % 10);
    WriteChar(smokeFile, '0' + value % 10);
}

void WriteHex(uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    WriteChar(smokeFile, digits[value >> 4]);
    WriteChar(smokeFile, digits[value & 15]);
}

// Thirty rows of output, some longer than a row: the screen wraps and scrolls several times.
void WriteLines() {
    for (uint8_t line = 1; line <= 30; ++line) {
        SetTextColor(line % 14 + 2);
        PutText("line ");
        PutNumber(line);
        PutText(": ");
        uint8_t length = line % 4 == 0 ? 120 : line * 2;
        for (uint8_t i = 0; i < length; ++i) PutChar('a' + (line + i) % 26);
        PutText("\r\n");
    }
    // Backspace overwrites, carriage return goes back to column 1, the bell writes nothing.
    SetTextColor(15);
    PutText("abX\bc\a\rA");
    PutText("\r\n");
}

void ReadCodes() {
    SetTextColor(10);
    PutText("keys:");
    uint8_t code;
    do {
        code = ReadKey();
        if (codeCount < sizeof codes) codes[codeCount++] = code;
        PutChar(' ');
        PutNumber(code);
    } while (code != kStop);
    PutText("\r\n");
}

void WriteSmokeFile() {
    CreateTextFile(smokeFile, "SMOKE.REQ");
    CheckIo();
    WriteText(smokeFile, "keys");
    for (uint8_t i = 0; i < codeCount; ++i) {
        WriteChar(smokeFile, ' ');
        WriteNumber(codes[i]);
    }
    EndLine(smokeFile);
    CheckIo();
    for (uint16_t cell = 0; cell < 2000; ++cell) {
        WriteChar(smokeFile, machine::TextPeek(cell * 2));
        if (cell % 80 == 79) EndLine(smokeFile);
    }
    CheckIo();
    for (uint16_t cell = 0; cell < 2000; ++cell) {
        WriteHex(machine::TextPeek(cell * 2 + 1));
        if (cell % 80 == 79) EndLine(smokeFile);
    }
    CheckIo();
    CloseTextFile(smokeFile);
    CheckIo();
}

}  // namespace

void ProgramEntry() {
    StartConsole();
    SetTextBackground(1);
    SetTextColor(7);
    ClearScreen();
    WriteLines();
    ReadCodes();
    SetTextColor(14);
    PutText("press a key");
    WriteSmokeFile();
    ReadKey();
    EndProgram(codeCount);
}
