// I/O ports and text memory. Text memory is reached through FS, loaded with B800h for each
// access; the compiled code never uses FS itself, and DS and ES stay on our own segment.
#include "machine/machine.h"

namespace machine {

namespace {
const uint16_t textSegment = 0xB800;
}

uint8_t In(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void Out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t TextPeek(uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(textSegment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

void TextPoke(uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(textSegment), "q"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

void TextCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    // ES on B800h for the copy's destination, then back on our segment.
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                 : "+D"(offset), "+S"(source), "+c"(count)
                 : "r"(textSegment)
                 : "memory");
}

}  // namespace machine
