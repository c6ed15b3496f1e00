// DOS services, INT 21h: the file handle calls, standard output and program end. A failed call
// comes back with CF set and the DOS error number in AX.
#include "machine/machine.h"

namespace machine {

uint16_t CreateFile(const char* name, uint16_t* handle) {
    uint16_t ax = 0x3C00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(uint16_t{0}), "d"(name) : "memory");
    if (failed) {
        return ax;
    }
    *handle = ax;
    return 0;
}

uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    uint16_t ax = 0x4000;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"(data)
                 : "memory");
    if (failed) {
        return ax;
    }
    *written = ax;
    return 0;
}

uint16_t CloseFile(uint16_t handle) {
    uint16_t ax = 0x3E00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
    return failed ? ax : 0;
}

void WriteStandardOutput(uint8_t character) {
    uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(uint16_t{1}), "c"(uint16_t{1}), "d"(&character), "m"(character)
                 : "cc");
}

void Exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

}  // namespace machine
