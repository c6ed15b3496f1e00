// CRITERR.COM: the run time's critical-error handler, called as DOS calls it, once for each
// combination of the allowed actions in AH (bit 3 Fail, bit 4 Retry, bit 5 Ignore), for a disk
// write and for a character device. One line each on standard output: AH, the answer in AL, the
// device error that the run time kept (or "none"), and whether the handler kept every other
// register as DOS requires:
//     AH=38 AL=03 error=05 kept
#include "display/console.h"
#include "machine/machine.h"

namespace {

volatile uint16_t bpAfter asm("critical_bp_after") __attribute__((used));
volatile uint16_t dsAfter asm("critical_ds_after") __attribute__((used));
volatile uint16_t esAfter asm("critical_es_after") __attribute__((used));

void Write(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void WriteHex(uint8_t value) {
    machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[value >> 4]));
    machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[value & 15]));
}

void Call(uint8_t ah, uint8_t deviceError) {
    // AL is the drive (C:); DI's low byte the device error; the others hold marks to check.
    uint16_t ax = uint16_t(ah << 8 | 2), bx = 0x1234, cx = 0x5678, dx = 0x9ABC, si = 0xDEF0;
    uint16_t di = uint16_t(0xA500 | deviceError);
    asm volatile(
        "pushw %%bp\n\t"
        "movw $0x4321, %%bp\n\t"
        "int $0x24\n\t"
        "movw %%bp, %%cs:critical_bp_after\n\t"
        "movw %%ds, %%cs:critical_ds_after\n\t"
        "movw %%es, %%cs:critical_es_after\n\t"
        "popw %%bp"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di)
        :
        : "cc", "memory");
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    Write("AH=");
    WriteHex(ah);
    Write(" AL=");
    WriteHex(uint8_t(ax));
    Write(" error=");
    uint8_t kept;
    if (machine::TakeDeviceError(&kept)) {
        WriteHex(kept);
    } else {
        Write("none");
    }
    bool same = ax >> 8 == ah && bx == 0x1234 && cx == 0x5678 && dx == 0x9ABC && si == 0xDEF0 &&
                di == (0xA500 | deviceError) && bpAfter == 0x4321 && dsAfter == segment &&
                esAfter == segment;
    Write(same ? " kept\r\n" : " changed\r\n");
}

}  // namespace

void ProgramEntry() {
    StartConsole();
    for (uint8_t actions = 0; actions < 8; ++actions) {
        uint8_t allowed = uint8_t(actions << 3);
        Call(uint8_t(allowed | 0x01), actions);               // a disk write, in the DOS area
        Call(uint8_t(allowed | 0x80), uint8_t(actions + 8));  // a character device
    }
    EndProgram(0);
}
