// DOS services, INT 21h: the file handle calls, standard output and program end. A failed call
// comes back with CF set and the DOS error number in AX. The function numbers are loaded in the
// instructions themselves, as in bios.cpp.
#include "machine/machine.h"

namespace machine {

uint16_t CreateFile(const char* name, uint16_t* handle) {
    uint16_t ax;
    bool failed;
    asm volatile("movb $0x3C, %%ah\n\txorw %%cx, %%cx\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "d"(name)
                 : "cx", "memory");
    if (failed) {
        return ax;
    }
    *handle = ax;
    return 0;
}

uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    uint16_t ax;
    bool failed;
    asm volatile("movb $0x40, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"(data)
                 : "memory");
    if (failed) {
        return ax;
    }
    *written = ax;
    return 0;
}

uint16_t CloseFile(uint16_t handle) {
    uint16_t ax;
    bool failed;
    asm volatile("movb $0x3E, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "b"(handle)
                 : "memory");
    return failed ? ax : 0;
}

void WriteStandardOutput(uint8_t character) {
    asm volatile("movb $0x40, %%ah\n\tmovw $1, %%bx\n\tmovw %%bx, %%cx\n\tint $0x21"
                 :
                 : "d"(&character), "m"(character)
                 : "ax", "bx", "cx", "cc");
}

void Exit(uint8_t code) {
    asm volatile("movb $0x4C, %%ah\n\tint $0x21" : : "a"(code));
    __builtin_unreachable();
}

}  // namespace machine
