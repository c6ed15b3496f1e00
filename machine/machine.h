// The PC services that the display layer stands on.
//
// Each function carries the raw values that the real hardware takes, so that on DOS it is one
// `in`, `out` or `int`, and on the emulated PC a faithful model of the same service. Exactly one
// implementation is linked into each program: machine/dos/ or machine/emulated/.
#pragma once

#include <stdint.h>

#include "machine/program.h"  // the program's side: its entry and its global data

namespace machine {

// I/O ports: one byte in or out (the VGA ports of machine/vga_ports.h).
uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

// Text memory, segment B800h. Offsets count bytes: character, attribute, character, ...
uint8_t TextPeek(uint16_t offset);
void TextPoke(uint16_t offset, uint8_t value);
// Copies count bytes from source to B800h:offset in one ascending block copy.
void TextCopy(uint16_t offset, const uint8_t* source, uint16_t count);

// Video BIOS, INT 10h. Rows and columns are the BIOS's own, counted from 0; page 0 throughout.
uint8_t VideoMode();                                  // AH=0Fh: AL
void SetVideoMode(uint8_t mode);                      // AH=00h, AL=mode
void SetCursorShape(uint8_t start, uint8_t end);      // AH=01h, CH=start (bit 5 hides), CL=end
void SetCursorPosition(uint8_t row, uint8_t column);  // AH=02h, DH=row, DL=column
uint16_t CursorPosition();                            // AH=03h: DH row << 8 | DL column
uint16_t CellAtCursor();                              // AH=08h: AH attribute << 8 | AL character
// AH=06h: scroll the window (top, left)-(bottom, right) up by lines, new lines blank in attribute.
void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right);
void Beep();  // AH=0Eh, AL=07h: the bell
// AX=1100h: BH bytes per glyph, BL font block, CX glyph count, DX first code, ES:BP table.
void LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                  const uint8_t* table);
void LoadRomFont8x16(uint8_t block);  // AX=1104h, BL=block

// Keyboard BIOS, INT 16h.
bool KeyAvailable();  // AH=01h: ZF clear
uint16_t ReadKey();   // AH=00h: AH scan code << 8 | AL character
void FlushKeys();     // AH=01h/00h until no key is left

// DOS, INT 21h. The file calls return 0 or the DOS error number.
uint16_t CreateFile(const char* name, uint16_t* handle);  // AH=3Ch, CX=0
uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count,
                   uint16_t* written);        // AH=40h
uint16_t CloseFile(uint16_t handle);          // AH=3Eh
void WriteStandardOutput(uint8_t character);  // AH=40h, BX=1, one byte
[[noreturn]] void Exit(uint8_t code);         // AH=4Ch, AL=code

// Time. The BIOS timer tick: the low word of the tick count at 0040:006Ch, which the timer
// interrupt counts up 18.2 times a second. The BIOS's wait, INT 15h AH=86h, CX:DX microseconds:
// false where the BIOS refuses it (carry set: the service is missing or busy).
uint16_t TimerTick();
bool BiosWait(uint32_t microseconds);

// Ctrl+Break and critical errors. TakeInterrupts puts in the handlers for INT 1Bh (sets the
// break flag, and clears the BIOS's own at 0040:0071h bit 7, which DOS would otherwise act on
// at its next call, as a Ctrl+C), INT 23h (DOS never aborts the program itself) and INT 24h
// (answers Fail where DOS allows it, else Ignore, and keeps the device error); RestoreInterrupts
// puts the old vectors back.
void TakeInterrupts();
CALLED_BY_START_UP void RestoreInterrupts() __asm__("restore_interrupts");
bool BreakPressed();
void ClearBreak();
// True once after a critical error, with the device error number (0 write-protected, ...).
bool TakeDeviceError(uint8_t* code);

}  // namespace machine
