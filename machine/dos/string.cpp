// The two library routines that GCC calls on its own for block copies and clears. Both use
// the string instructions on DS:SI and ES:DI, which the tiny model points at our one segment.
#include <stddef.h>

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    void* result = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return result;
}

extern "C" void* memset(void* destination, int value, size_t count) {
    void* result = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return result;
}
