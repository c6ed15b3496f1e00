// CURSOR.COM: the cursor shape that the video BIOS gives the CRT controller, as cursor start
// (register 0Ah) and end (0Bh) read back, in hexadecimal: "mode SSEE" after the mode set, then
// "CHCL SSEE" after INT 10h AH=01h with each pair of the table.
#include "machine/machine.h"
#include "tests/dos/cursor_shapes.h"

namespace {

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;

void Write(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void WriteHex(uint8_t value) {
    machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[value >> 4]));
    machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[value & 15]));
}

uint8_t Crtc(uint8_t index) {
    machine::Out(kCrtcIndex, index);
    return machine::In(kCrtcData);
}

void WriteRegisters() {
    WriteHex(Crtc(0x0A));
    WriteHex(Crtc(0x0B));
    Write("\r\n");
}

}  // namespace

void ProgramEntry() {
    machine::SetVideoMode(3);
    Write("mode ");
    WriteRegisters();
    for (const CursorShape& shape : kCursorShapes) {
        machine::SetCursorShape(shape.start, shape.end);
        WriteHex(shape.start);
        WriteHex(shape.end);
        Write(" ");
        WriteRegisters();
    }
    machine::SetVideoMode(3);
    machine::Exit(0);
}
