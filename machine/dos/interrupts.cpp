// The break and critical-error handlers. INT 1Bh comes from the keyboard BIOS on Ctrl+Break and
// sets the break flag; INT 23h is DOS's Ctrl+C exit, answered with IRET so DOS carries on; INT 24h
// is DOS's critical-error call, answered with "fail" (AL=3) after keeping the device error from
// DI's low byte. The handlers reach their flags through CS, which is our data segment too.
#include "machine/machine.h"

namespace {

volatile uint8_t breakFlag asm("dos_break_flag") __attribute__((used));
volatile uint8_t deviceErrorSeen asm("dos_device_error_seen") __attribute__((used));
volatile uint8_t deviceError asm("dos_device_error") __attribute__((used));

const uint8_t vectors[3] = {0x1B, 0x23, 0x24};
uint16_t savedOffsets[3];
uint16_t savedSegments[3];
bool taken;

}  // namespace

extern "C" void dos_on_break();
extern "C" void dos_on_control_c();
extern "C" void dos_on_critical_error();

asm(R"(
    .text
dos_on_break:
    movb $1, %cs:dos_break_flag
    iretw
dos_on_control_c:
    iretw
dos_on_critical_error:
    pushw %ax
    movw %di, %ax
    movb %al, %cs:dos_device_error
    movb $1, %cs:dos_device_error_seen
    popw %ax
    movb $3, %al
    iretw
)");

namespace machine {

void TakeInterrupts() {
    if (taken) {
        return;
    }
    void (*const handlers[3])() = {dos_on_break, dos_on_control_c, dos_on_critical_error};
    for (int i = 0; i < 3; ++i) {
        // AH=35h gives the old vector in ES:BX; ES goes back on our segment at once.
        uint16_t ax = uint16_t(0x3500 | vectors[i]);
        uint16_t segment, offset;
        asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                     : "=r"(segment), "=b"(offset), "+a"(ax));
        savedSegments[i] = segment;
        savedOffsets[i] = offset;
        ax = uint16_t(0x2500 | vectors[i]);
        asm volatile("int $0x21"
                     : "+a"(ax)
                     : "d"(uint16_t(reinterpret_cast<uintptr_t>(handlers[i])))
                     : "memory");
    }
    taken = true;
}

void RestoreInterrupts() {
    if (!taken) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // AH=25h takes the vector from DS:DX.
        uint16_t ax = uint16_t(0x2500 | vectors[i]);
        asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                     : "+a"(ax)
                     : "r"(savedSegments[i]), "d"(savedOffsets[i])
                     : "memory");
    }
    taken = false;
}

bool BreakPressed() { return breakFlag != 0; }

void ClearBreak() { breakFlag = 0; }

bool TakeDeviceError(uint8_t* code) {
    if (!deviceErrorSeen) {
        return false;
    }
    deviceErrorSeen = 0;
    *code = deviceError;
    return true;
}

}  // namespace machine
