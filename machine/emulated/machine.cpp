// The machine interface on the emulated PC: every call goes to the installed Pc.
#include "machine/machine.h"

#include <string.h>

#include <stdexcept>

#include "machine/emulated/pc.h"

namespace machine {

namespace {

emulated::Pc& ThePc() {
    emulated::Pc* pc = emulated::Pc::Installed();
    if (!pc) throw std::logic_error("no emulated PC is installed");
    return *pc;
}

// The ports and text memory are the hot path: a fade step alone is two thousand port accesses.
// They ask for no installation, since only a program that Pc::Run called reaches them.
emulated::Pc& RunningPc() { return *emulated::Pc::Installed(); }

constexpr size_t kTextSize = emulated::VgaAdapter::kTextMemorySize;

uint8_t* Text(uint16_t offset) { return RunningPc().vga().TextMemory() + offset % kTextSize; }

}  // namespace

uint8_t In(uint16_t port) { return RunningPc().In(port); }
void Out(uint16_t port, uint8_t value) { RunningPc().Out(port, value); }

uint8_t TextPeek(uint16_t offset) { return *Text(offset); }
void TextPoke(uint16_t offset, uint8_t value) { *Text(offset) = value; }
void TextCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    // Up to the end of text memory, then on from its start.
    uint8_t* text = RunningPc().vga().TextMemory();
    while (count > 0) {
        size_t start = offset % kTextSize;
        uint16_t part = uint16_t(count < kTextSize - start ? count : kTextSize - start);
        memcpy(text + start, source, part);
        offset = uint16_t(offset + part);
        source += part;
        count = uint16_t(count - part);
    }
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

// INT 21h: each call through DOS's look at the break flag first.
uint16_t CreateFile(const char* name, uint16_t* handle) {
    ThePc().TakeDosCall();
    return ThePc().files().Create(name, handle);
}
uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    ThePc().TakeDosCall();
    return ThePc().files().Write(handle, data, count, written);
}
uint16_t CloseFile(uint16_t handle) {
    ThePc().TakeDosCall();
    return ThePc().files().Close(handle);
}
void WriteStandardOutput(uint8_t character) {
    ThePc().TakeDosCall();
    ThePc().files().WriteStandardOutput(character);
}
void Exit(uint8_t code) {
    ThePc().TakeDosCall();
    ThePc().Exit(code);
}

uint16_t TimerTick() { return ThePc().TimerTick(); }
bool BiosWait(uint32_t microseconds) { return ThePc().BiosWait(microseconds); }

void TakeInterrupts() { ThePc().TakeInterrupts(); }
void RestoreInterrupts() { ThePc().RestoreInterrupts(); }
bool BreakPressed() { return ThePc().BreakPressed(); }
void ClearBreak() { ThePc().ClearBreak(); }
bool TakeDeviceError(uint8_t* code) { return ThePc().files().TakeDeviceError(code); }

}  // namespace machine
