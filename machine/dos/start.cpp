// Start-up of the tiny-model .COM. DOS loads the image at offset 100h of one segment with CS, DS,
// ES and SS all on it and SP near the segment's end. Code from `g++ -m16` addresses the stack
// through ESP, so its upper half must be 0; global data lives in BSS (including program_data)
// and starts zeroed; there are no global constructors to run.
#include "machine/program.h"

asm(R"(
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    call program_entry
    movw $0x4c00, %ax
    int $0x21
)");
