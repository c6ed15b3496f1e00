// A small program for the front ends' tests, written over the machine interface alone: a known
// screen, the BIOS pairs of the keys it reads, and one way of ending for each test.
//   q  ends with code 0          e  stops with an I/O error report (path not found, 3)
//   d  sets DAC entry 4          a  aborts (a crash signal)
//   b  sounds the bell           f  floods rows 12 to 23, a new letter each frame, until the end
//   Ctrl+Break stops with "^C", code 255
#include "tests/host/smoke/smoke.h"

#include <stdlib.h>

#include "machine/machine.h"

namespace {

uint8_t keysShown PROGRAM_DATA;
uint8_t flooding PROGRAM_DATA;
uint32_t floodPolls PROGRAM_DATA;

void Put(uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
    for (uint16_t offset = uint16_t((row * 80 + column) * 2); *text; ++text, offset += 2) {
        machine::TextPoke(offset, uint8_t(*text));
        machine::TextPoke(uint16_t(offset + 1), attribute);
    }
}

void Print(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void ShowKey(uint16_t key) {
    static const char hex[] = "0123456789ABCDEF";
    char text[5];
    for (int i = 0; i < 4; ++i) text[i] = hex[(key >> (12 - 4 * i)) & 15];
    text[4] = 0;
    Put(2, uint8_t(6 + 5 * (keysShown % 14)), text, 0x0F);
    ++keysShown;
}

[[noreturn]] void Stop(uint8_t code) {
    machine::RestoreInterrupts();
    machine::Exit(code);
}

}  // namespace

void RunSmoke() {
    machine::TakeInterrupts();
    Put(0, 0, "Smoke test", 0x1E);
    Put(2, 0, "Keys:", 0x07);
    // Each byte a glyph: frame pieces, shades, pictures and a blinking word.
    Put(4, 0, "\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb \x01\x10\x7f", 0x0A);
    Put(5, 0, "\xc8\xcd\xcd\xbc", 0x0A);
    Put(6, 0, "Blink", 0x8C);
    Put(7, 0, "Colour four", 0x04);
    Put(24, 74, "corner", 0x4F);
    machine::SetCursorPosition(10, 0);
    for (;;) {
        if (machine::BreakPressed()) {
            machine::ClearBreak();
            machine::FlushKeys();
            Print("^C\r\n");
            Stop(255);
        }
        if (flooding) {
            // A key poll that waits moves on a frame at most every third time.
            char row[81];
            for (int i = 0; i < 80; ++i) row[i] = char('A' + floodPolls / 3 % 26);
            row[80] = 0;
            for (uint8_t r = 11; r < 23; ++r) Put(r, 0, row, 0x07);
            ++floodPolls;
        }
        if (!machine::KeyAvailable()) continue;
        uint16_t key = machine::ReadKey();
        if (key == 0) continue;  // the word that Ctrl+Break leaves in the buffer
        ShowKey(key);
        switch (key & 0xFF) {
        case 'q': Stop(0);
        case 'e': {
            uint16_t handle;
            uint16_t error = machine::CreateFile("no-such-folder/SMOKE.TXT", &handle);
            char number[] = "000";
            for (int i = 2, n = error; i >= 0; --i, n /= 10) number[i] = char('0' + n % 10);
            Print("Runtime error ");
            Print(number);
            Print(" at 0000:0000.\r\n");
            Stop(uint8_t(error));
        }
        case 'd':
            machine::Out(0x3C8, 4);
            machine::Out(0x3C9, 63);
            machine::Out(0x3C9, 40);
            machine::Out(0x3C9, 0);
            break;
        case 'b': machine::Beep(); break;
        case 'f': flooding = 1; break;
        case 'a': abort();
        }
    }
}
