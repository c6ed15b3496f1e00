// I/O ports and text memory. Text memory is reached through FS, loaded with B800h for each
// access; the compiled code never uses FS itself, and DS and ES stay on our own segment.
#include "machine/machine.h"

namespace machine {

uint8_t In(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void Out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t TextPeek(uint16_t offset) {
    uint8_t value;
    asm volatile("pushw $0xB800\n\tpopw %%fs\n\tmovb %%fs:(%w1), %0"
                 : "=q"(value)
                 : "b"(offset)
                 : "memory");
    return value;
}

void TextPoke(uint16_t offset, uint8_t value) {
    asm volatile("pushw $0xB800\n\tpopw %%fs\n\tmovb %0, %%fs:(%w1)"
                 :
                 : "q"(value), "b"(offset)
                 : "memory");
}

void TextCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    // ES on B800h for the copy's destination, then back on our segment.
    asm volatile("pushw %%es\n\tpushw $0xB800\n\tpopw %%es\n\trep movsb\n\tpopw %%es"
                 : "+D"(offset), "+S"(source), "+c"(count)
                 :
                 : "memory");
}

}  // namespace machine
