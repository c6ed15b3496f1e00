// VECTORS.COM: the vectors of INT 1Bh, 23h and 24h (as INT 21h AH=35h gives them) on standard
// output before TakeInterrupts, after it, and after RestoreInterrupts, one line each.
#include "machine/machine.h"

namespace {

void Write(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void WriteHex(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[(value >> shift) & 15]));
    }
}

void WriteVectors() {
    static const uint8_t kVectors[3] = {0x1B, 0x23, 0x24};
    for (uint8_t vector : kVectors) {
        uint16_t ax = uint16_t(0x3500 | vector), segment, offset;
        asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                     : "=r"(segment), "=b"(offset), "+a"(ax));
        WriteHex(segment);
        Write(":");
        WriteHex(offset);
        Write(" ");
    }
    Write("\r\n");
}

}  // namespace

void ProgramEntry() {
    WriteVectors();
    machine::TakeInterrupts();
    WriteVectors();
    machine::RestoreInterrupts();
    WriteVectors();
    machine::Exit(0);
}
