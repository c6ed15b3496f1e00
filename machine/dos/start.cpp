// Start-up of the tiny-model .COM. DOS loads the image at offset 100h of one segment with CS, DS,
// ES and SS all on it and SP near the segment's end.
//
// The first instructions are 8086 code that tells a 386 or later from older processors by the
// FLAGS bits 12 to 15: an 8086 or 80186 reads them back as all ones whatever was written, a 286
// in real mode as all zeros; a 386 keeps bits 12 to 14 (IOPL and NT) and reads bit 15 as zero.
// Before a 386 the program says so through DOS and ends with exit code 1, touching nothing else.
//
// Code from `g++ -m16` addresses the stack through ESP, so its upper half must be 0; global data
// lives in BSS (including program_data) and starts zeroed; there are no global constructors to
// run. The vectors the run time took are put back when ProgramEntry returns.
#include "machine/machine.h"
#include "machine/program.h"  // ProgramEntry

#define STRING(x) #x
#define EXPAND(x) STRING(x)

asm(R"(
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    pushfw
    popw %ax
    movw %ax, %cx
    orb $0xF0, %ah
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    andb $0xF0, %ah
    jz 1f
    cmpb $0xF0, %ah
    jne 2f
1:  movw $dos_cpu_message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c01, %ax
    int $0x21
dos_cpu_message:
    .ascii ")" EXPAND(DOS_PROGRAM_NAME) R"( needs a 386 or later.\r\n$"
2:  cld
    movzwl %sp, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    call program_entry
    call restore_interrupts
    movw $0x4c00, %ax
    int $0x21
)");
