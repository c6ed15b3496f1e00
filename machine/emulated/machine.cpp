// The machine interface on the emulated PC: every call goes to the installed Pc.
#include "machine/machine.h"

#include <stdexcept>

#include "machine/emulated/pc.h"

namespace machine {

namespace {

emulated::Pc& ThePc() {
    emulated::Pc* pc = emulated::Pc::Installed();
    if (!pc) throw std::logic_error("no emulated PC is installed");
    return *pc;
}

uint8_t* Text(uint16_t offset) {
    return ThePc().vga().TextMemory() + offset % emulated::VgaAdapter::kTextMemorySize;
}

}  // namespace

uint8_t In(uint16_t port) { return ThePc().In(port); }
void Out(uint16_t port, uint8_t value) { ThePc().Out(port, value); }

uint8_t TextPeek(uint16_t offset) { return *Text(offset); }
void TextPoke(uint16_t offset, uint8_t value) { *Text(offset) = value; }
void TextCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) *Text(uint16_t(offset + i)) = source[i];
}

uint8_t VideoMode() { return ThePc().bios().VideoMode(); }
void SetVideoMode(uint8_t mode) { ThePc().bios().SetVideoMode(mode); }
void SetCursorShape(uint8_t start, uint8_t end) { ThePc().bios().SetCursorShape(start, end); }
void SetCursorPosition(uint8_t row, uint8_t column) {
    ThePc().bios().SetCursorPosition(row, column);
}
uint16_t CursorPosition() { return ThePc().bios().CursorPosition(); }
uint16_t CellAtCursor() { return ThePc().bios().CellAtCursor(); }
void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) {
    ThePc().bios().ScrollUp(lines, attribute, top, left, bottom, right);
}
void Beep() { ThePc().bios().Teletype(7); }
void LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                  const uint8_t* table) {
    ThePc().bios().LoadUserFont(bytesPerGlyph, block, count, first, table);
}
void LoadRomFont8x16(uint8_t block) { ThePc().bios().LoadRomFont8x16(block); }

bool KeyAvailable() { return ThePc().keyboard().KeyAvailable(); }
uint16_t ReadKey() { return ThePc().keyboard().ReadKey(); }
void FlushKeys() { ThePc().keyboard().Flush(); }

uint16_t CreateFile(const char* name, uint16_t* handle) {
    return ThePc().files().Create(name, handle);
}
uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    return ThePc().files().Write(handle, data, count, written);
}
uint16_t CloseFile(uint16_t handle) { return ThePc().files().Close(handle); }
void WriteStandardOutput(uint8_t character) { ThePc().files().WriteStandardOutput(character); }
void Exit(uint8_t code) { ThePc().Exit(code); }

void Wait(uint32_t microseconds) { ThePc().Wait(microseconds); }

void TakeInterrupts() { ThePc().TakeInterrupts(); }
void RestoreInterrupts() { ThePc().RestoreInterrupts(); }
bool BreakPressed() { return ThePc().BreakPressed(); }
void ClearBreak() { ThePc().ClearBreak(); }
bool TakeDeviceError(uint8_t* code) { return ThePc().files().TakeDeviceError(code); }

}  // namespace machine
