// The video BIOS (INT 10h), the keyboard BIOS (INT 16h), the BIOS's wait (INT 15h) and its
// timer tick count in the BIOS data area. Page 0 throughout. Each call names the registers it loads
// and the ones the BIOS gives back. The function numbers are loaded in the instructions themselves
// as 8- and 16-bit moves, shorter than the 32-bit loads that the compiler makes of a register
// operand.
#include "machine/machine.h"

namespace machine {

uint8_t VideoMode() {
    uint8_t mode;
    asm volatile("movb $0x0F, %%ah\n\tint $0x10" : "=a"(mode) : : "bx", "cc");
    return mode;
}

void SetVideoMode(uint8_t mode) {
    asm volatile("movb $0x00, %%ah\n\tint $0x10" : "+a"(mode) : : "cc", "memory");
}

void SetCursorShape(uint8_t start, uint8_t end) {
    asm volatile("movb $0x01, %%ah\n\tint $0x10" : : "c"(uint16_t(start << 8 | end)) : "ax", "cc");
}

void SetCursorPosition(uint8_t row, uint8_t column) {
    asm volatile("movb $0x02, %%ah\n\txorb %%bh, %%bh\n\tint $0x10"
                 :
                 : "d"(uint16_t(row << 8 | column))
                 : "ax", "bx", "cc");
}

uint16_t CursorPosition() {
    uint16_t dx;
    asm volatile("movb $0x03, %%ah\n\txorb %%bh, %%bh\n\tint $0x10"
                 : "=d"(dx)
                 :
                 : "ax", "bx", "cx", "cc");
    return dx;
}

uint16_t CellAtCursor() {
    uint16_t ax;
    asm volatile("movb $0x08, %%ah\n\txorb %%bh, %%bh\n\tint $0x10" : "=a"(ax) : : "bx", "cc");
    return ax;
}

void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) {
    // Some BIOSes lose BP in this call; it is kept on the stack.
    asm volatile("movb $0x06, %%ah\n\tpushw %%bp\n\tint $0x10\n\tpopw %%bp"
                 : "+a"(lines)
                 : "b"(uint16_t(attribute << 8)), "c"(uint16_t(top << 8 | left)),
                   "d"(uint16_t(bottom << 8 | right))
                 : "cc", "memory");
}

void Beep() {
    asm volatile("movw $0x0E07, %%ax\n\txorb %%bh, %%bh\n\tint $0x10" : : : "ax", "bx", "cc");
}

void LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                  const uint8_t* table) {
    // ES:BP is the table: ES is already on our segment, BP is kept on the stack around the call.
    asm volatile("movw $0x1100, %%ax\n\tpushw %%bp\n\tmovw %w3, %%bp\n\tint $0x10\n\tpopw %%bp"
                 :
                 : "b"(uint16_t(bytesPerGlyph << 8 | block)), "c"(count), "d"(first), "S"(table)
                 : "ax", "cc", "memory");
}

void LoadRomFont8x16(uint8_t block) {
    asm volatile("movw $0x1104, %%ax\n\tint $0x10" : : "b"(block) : "ax", "cc");
}

bool KeyAvailable() {
    bool available;
    asm volatile("movb $0x01, %%ah\n\tint $0x16" : "=@ccnz"(available) : : "ax");
    return available;
}

uint16_t ReadKey() {
    uint16_t ax;
    asm volatile("movb $0x00, %%ah\n\tint $0x16" : "=a"(ax) : : "cc");
    return ax;
}

void FlushKeys() {
    while (KeyAvailable()) {
        ReadKey();
    }
}

uint16_t TimerTick() {
    // The low word of the count at 0040:006Ch, through FS as text memory is reached.
    uint16_t tick;
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmovw %%fs:0x6c, %0" : "=r"(tick) : : "memory");
    return tick;
}

bool BiosWait(uint32_t microseconds) {
    // CX:DX holds the microseconds.
    bool refused;
    asm volatile("movb $0x86, %%ah\n\tint $0x15"
                 : "=@ccc"(refused)
                 : "c"(uint16_t(microseconds >> 16)), "d"(uint16_t(microseconds))
                 : "ax");
    return !refused;
}

}  // namespace machine
