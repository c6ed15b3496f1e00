// The video BIOS (INT 10h) and the keyboard BIOS (INT 16h).
// Page 0 throughout. Each call names the registers it loads and the ones the BIOS gives back.
#include "machine/machine.h"

namespace machine {

uint8_t VideoMode() {
    uint16_t ax;
    asm volatile("int $0x10" : "=a"(ax) : "a"(uint16_t{0x0F00}) : "bx", "cc");
    return static_cast<uint8_t>(ax);
}

void SetVideoMode(uint8_t mode) {
    uint16_t ax = mode;
    asm volatile("int $0x10" : "+a"(ax) : : "cc", "memory");
}

void SetCursorShape(uint8_t start, uint8_t end) {
    uint16_t ax = 0x0100;
    asm volatile("int $0x10" : "+a"(ax) : "c"(uint16_t(start << 8 | end)) : "cc");
}

void SetCursorPosition(uint8_t row, uint8_t column) {
    uint16_t ax = 0x0200;
    asm volatile("int $0x10"
                 : "+a"(ax)
                 : "b"(uint16_t{0}), "d"(uint16_t(row << 8 | column))
                 : "cc");
}

uint16_t CursorPosition() {
    uint16_t ax = 0x0300, cx, dx;
    asm volatile("int $0x10" : "+a"(ax), "=c"(cx), "=d"(dx) : "b"(uint16_t{0}) : "cc");
    return dx;
}

uint16_t CellAtCursor() {
    uint16_t ax = 0x0800;
    asm volatile("int $0x10" : "+a"(ax) : "b"(uint16_t{0}) : "cc");
    return ax;
}

void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) {
    // Some BIOSes lose BP in this call; it is kept on the stack.
    uint16_t ax = uint16_t(0x0600 | lines);
    asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
                 : "+a"(ax)
                 : "b"(uint16_t(attribute << 8)), "c"(uint16_t(top << 8 | left)),
                   "d"(uint16_t(bottom << 8 | right))
                 : "cc", "memory");
}

void Beep() {
    uint16_t ax = 0x0E07;
    asm volatile("int $0x10" : "+a"(ax) : "b"(uint16_t{0}) : "cc");
}

void LoadUserFont(uint8_t bytesPerGlyph, uint8_t block, uint16_t count, uint16_t first,
                  const uint8_t* table) {
    // ES:BP is the table: ES is already on our segment, BP is kept on the stack around the call.
    uint16_t ax = 0x1100;
    asm volatile("pushw %%bp\n\tmovw %w4, %%bp\n\tint $0x10\n\tpopw %%bp"
                 : "+a"(ax)
                 : "b"(uint16_t(bytesPerGlyph << 8 | block)), "c"(count), "d"(first), "S"(table)
                 : "cc", "memory");
}

void LoadRomFont8x16(uint8_t block) {
    uint16_t ax = 0x1104;
    asm volatile("int $0x10" : "+a"(ax) : "b"(uint16_t{block}) : "cc");
}

bool KeyAvailable() {
    bool available;
    uint16_t ax = 0x0100;
    asm volatile("int $0x16" : "+a"(ax), "=@ccnz"(available));
    return available;
}

uint16_t ReadKey() {
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax;
}

void FlushKeys() {
    while (KeyAvailable()) {
        ReadKey();
    }
}

}  // namespace machine
