// The break and critical-error handlers, and the program's terminate address.
//
// INT 23h is DOS's Ctrl+C exit, answered with IRET so that DOS carries on. INT 24h is DOS's
// critical-error call: it keeps the device error from DI's low byte and answers as AH allows,
// Fail (AL=3) where it may, else Ignore (AL=0), so that DOS hands the failure back to the run
// time, which sees the kept device error either way; where neither is allowed it answers Abort
// (AL=2) and DOS ends the program itself. INT 1Bh comes from the keyboard BIOS on Ctrl+Break and
// sets the break flag. The BIOS has set its own flag by then, bit 7 of 0040:0071h, which some DOS
// kernels look at as they take each INT 21h call; the handler clears it, so that the kernel never
// acts on the break itself: it would write a second "^C" and, at the exit call, made after INT 23h
// is back, end the program through the parent's handler as by Ctrl+C, exit code 0 and not 255.
// The handlers reach their data through CS, which is our data segment too.
//
// DOS puts INT 22h, 23h and 24h back from the program segment prefix when a program ends, but
// not INT 1Bh. While the handlers are in, the prefix's terminate address (offset 0Ah, which DOS
// loads into INT 22h and jumps to at the end) leads to dos_on_terminate, which puts INT 1Bh and
// INT 22h back and goes on to the old terminate address: an ending that DOS makes on its own
// leaves no vector behind either. It runs after DOS has freed the program's memory, which
// nothing has reused yet, on the parent's stack and with the parent's registers, which it keeps.
//
// 23h and 24h are taken first, so that a Ctrl+C or a critical error while the handlers go in is
// already ours, and 1Bh last; they go back in the reverse order.
#include "machine/machine.h"

namespace {

volatile uint8_t breakFlag asm("dos_break_flag") __attribute__((used));
volatile uint8_t deviceErrorSeen asm("dos_device_error_seen") __attribute__((used));
volatile uint8_t deviceError asm("dos_device_error") __attribute__((used));

// Far pointers as the vector table holds them: offset, then segment.
struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};
FarPointer oldBreak asm("dos_old_break") __attribute__((used));
FarPointer oldTerminate asm("dos_old_terminate") __attribute__((used));
FarPointer oldControlC;
FarPointer oldCriticalError;
bool taken;

// The terminate address in the program segment prefix, which starts our segment (link.ld).
extern FarPointer terminateAddress asm("dos_terminate_address");

}  // namespace

extern "C" void dos_on_break();
extern "C" void dos_on_control_c();
extern "C" void dos_on_critical_error();
extern "C" void dos_on_terminate();

asm(R"(
    .text
dos_on_break:
    pushw %ds
    pushw $0x40
    popw %ds
    andb $0x7F, 0x71
    popw %ds
    movb $1, %cs:dos_break_flag
    iretw
dos_on_control_c:
    iretw
dos_on_critical_error:
    xchgw %ax, %di
    movb %al, %cs:dos_device_error
    xchgw %ax, %di
    movb $1, %cs:dos_device_error_seen
    movb $3, %al        # Fail, when AH bit 3 allows it
    testb $0x08, %ah
    jnz 1f
    movb $0, %al        # Ignore, when bit 5 does
    testb $0x20, %ah
    jnz 1f
    movb $2, %al        # Abort
1:  iretw
dos_on_terminate:
    pushfw
    pushw %ax
    pushw %ds
    xorw %ax, %ax
    movw %ax, %ds
    cli
    movw %cs:dos_old_break, %ax
    movw %ax, 0x1b*4
    movw %cs:dos_old_break+2, %ax
    movw %ax, 0x1b*4+2
    movw %cs:dos_old_terminate, %ax
    movw %ax, 0x22*4
    movw %cs:dos_old_terminate+2, %ax
    movw %ax, 0x22*4+2
    popw %ds
    popw %ax
    popfw
    ljmpw *%cs:dos_old_terminate
)");

namespace machine {

namespace {

FarPointer GetVector(uint8_t vector) {
    // AH=35h gives the vector in ES:BX; ES goes back on our segment at once.
    FarPointer old;
    asm volatile("movb $0x35, %%ah\n\tpushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(old.segment), "=b"(old.offset), "+a"(vector));
    return old;
}

void SetVector(uint8_t vector, FarPointer handler) {
    // AH=25h takes the vector from DS:DX.
    asm volatile("movb $0x25, %%ah\n\tpushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(vector)
                 : "r"(handler.segment), "d"(handler.offset)
                 : "memory");
}

FarPointer Ours(void (*handler)()) {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return {uint16_t(reinterpret_cast<uintptr_t>(handler)), segment};
}

}  // namespace

void TakeInterrupts() {
    if (taken) return;
    oldControlC = GetVector(0x23);
    SetVector(0x23, Ours(dos_on_control_c));
    oldCriticalError = GetVector(0x24);
    SetVector(0x24, Ours(dos_on_critical_error));
    oldBreak = GetVector(0x1B);
    oldTerminate = terminateAddress;
    terminateAddress = Ours(dos_on_terminate);
    SetVector(0x1B, Ours(dos_on_break));
    taken = true;
}

void RestoreInterrupts() {
    if (!taken) return;
    SetVector(0x1B, oldBreak);
    terminateAddress = oldTerminate;
    SetVector(0x24, oldCriticalError);
    SetVector(0x23, oldControlC);
    taken = false;
}

bool BreakPressed() { return breakFlag != 0; }

void ClearBreak() { breakFlag = 0; }

bool TakeDeviceError(uint8_t* code) {
    if (!deviceErrorSeen) return false;
    deviceErrorSeen = 0;
    *code = deviceError;
    return true;
}

}  // namespace machine
