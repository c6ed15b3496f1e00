/* Tiny-model .COM: code, constants, data and the zeroed data share one 64 KB segment; DOS loads
   the file at offset 100h, right after the program segment prefix. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    /* The program segment prefix: the terminate address, which DOS loads into INT 22h and jumps
       to when the program ends. */
    dos_terminate_address = 0x0A;
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Nothing runs global constructors here: a program global must be plain data. */
    .constructors : { KEEP(*(.preinit_array*)) KEEP(*(.init_array*)) KEEP(*(.ctors*)) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*) *(COMMON) *(program_data)
        __bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}

ASSERT(SIZEOF(.constructors) == 0, "a global needs a constructor; program globals must be plain data")
/* The stack grows down from the segment's end; keep 4 KB of it free of code and data. */
ASSERT(__bss_end <= 0xF000, "code and data leave less than 4 KB of stack in the 64 KB segment")
