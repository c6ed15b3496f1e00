// TICKWAIT.COM: Delay where the BIOS refuses its wait. The program hooks INT 15h so that AH=86h
// answers "not supported" (carry set, AH=86h) and every other call goes on to the BIOS, then
// measures by the BIOS tick count (INT 1Ah AH=00h, 18.2 ticks a second), each case starting on a
// tick edge: one Delay(1000), and 200 of Delay(1). Standard output gets the ticks each case took
// and the number of waits refused:
//     1000 ms: 18 ticks
//     200 x 1 ms: 4 ticks
//     refused: 201
#include "display/console.h"
#include "machine/machine.h"

namespace {

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};
FarPointer oldWait asm("tick_wait_old") __attribute__((used));
volatile uint16_t refusals asm("tick_wait_refusals") __attribute__((used));

}  // namespace

extern "C" void tick_wait_refuse();

asm(R"(
    .text
tick_wait_refuse:
    cmpb $0x86, %ah
    je 1f
    ljmpw *%cs:tick_wait_old
1:  incw %cs:tick_wait_refusals
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)
    popw %bp
    movb $0x86, %ah
    iretw
)");

namespace {

FarPointer Swap(FarPointer handler) {
    FarPointer old;
    uint16_t ax = 0x3515;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(old.segment), "=b"(old.offset), "+a"(ax));
    ax = 0x2515;
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(handler.segment), "d"(handler.offset)
                 : "memory");
    return old;
}

uint32_t Ticks() {
    uint16_t ax = 0, cx, dx;
    asm volatile("int $0x1a" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
    return uint32_t(cx) << 16 | dx;
}

uint32_t TickEdge() {
    uint32_t start = Ticks();
    while (Ticks() == start) {}
    return Ticks();
}

void Write(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void WriteNumber(uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) machine::WriteStandardOutput(uint8_t(digits[--count]));
}

}  // namespace

void ProgramEntry() {
    StartConsole();
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    oldWait = Swap({uint16_t(reinterpret_cast<uintptr_t>(tick_wait_refuse)), segment});

    uint32_t start = TickEdge();
    Delay(1000);
    uint32_t second = Ticks() - start;
    start = TickEdge();
    for (int i = 0; i < 200; ++i) Delay(1);
    uint32_t shortOnes = Ticks() - start;

    Swap(oldWait);
    Write("1000 ms: ");
    WriteNumber(second);
    Write(" ticks\r\n200 x 1 ms: ");
    WriteNumber(shortOnes);
    Write(" ticks\r\nrefused: ");
    WriteNumber(refusals);
    Write("\r\n");
    EndProgram(0);
}
