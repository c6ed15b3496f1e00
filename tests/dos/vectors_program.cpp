// VECTORS.COM: the vectors the run time takes, through every way the program can end. Started
// without arguments it is the parent: it starts itself once for each ending (INT 21h AH=4Bh,
// with the ending's letter as its command line) and after each writes the vectors of INT 1Bh,
// 22h, 23h and 24h as they are then, with the exit code and the vectors that the child set
// through INT 21h AH=25h, in order, which the parent hears of by a hook on INT 21h. The child
// starts the console, writes its vectors as taken (with its terminate address, offset 0Ah of its
// program segment prefix, in place of INT 22h) and ends:
//     E  EndProgram(7)
//     C  the Ctrl+Break stop at the next PutChar, after an INT 1Bh as the keyboard BIOS makes it,
//        with the BIOS's own break flag (bit 7 of 0040:0071h) set before; the child writes that
//        byte as it was before the interrupt and after it
//     I  the I/O-error stop after a create in a missing folder (error 3)
//     R  a return from ProgramEntry
//     A  DOS ending the program on its own, as after an Abort answer to a critical error: AH=4Ch
//        with code 9, the run time's vectors still in
// Standard output, one line each, segment:offset in hexadecimal:
//     P <parent's segment> <1Bh> <22h> <23h> <24h>         before the children
//     T <child's segment> <1Bh> <terminate> <23h> <24h>  in the child, the handlers in
//     BF <0040:0071h before INT 1Bh> <after>           in the child of the Ctrl+Break stop
//     <letter> <exit code> <1Bh> <22h> <23h> <24h> : <vectors set>   after each child
#include "display/console.h"
#include "display/text_file.h"
#include "machine/machine.h"

namespace {

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

FarPointer oldDos asm("vectors_old_dos") __attribute__((used));
volatile uint8_t setLog[32] asm("vectors_set_log") __attribute__((used));
volatile uint16_t setCount asm("vectors_set_count") __attribute__((used));
uint16_t savedSp asm("vectors_saved_sp") __attribute__((used));

PROGRAM_DATA TextFile nowhere;
PROGRAM_DATA char path[128];

const char kEndings[] = "ECIRA";

}  // namespace

extern "C" void vectors_on_dos();

asm(R"(
    .text
vectors_on_dos:
    cmpb $0x25, %ah
    jne 1f
    pushw %bx
    movw %cs:vectors_set_count, %bx
    cmpw $32, %bx
    jae 2f
    movb %al, %cs:vectors_set_log(%bx)
    incw %cs:vectors_set_count
2:  popw %bx
1:  ljmpw *%cs:vectors_old_dos
)");

namespace {

uint16_t OurSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

FarPointer GetVector(uint8_t vector) {
    uint16_t ax = uint16_t(0x3500 | vector);
    FarPointer old;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(old.segment), "=b"(old.offset), "+a"(ax));
    return old;
}

void SetVector(uint8_t vector, FarPointer handler) {
    uint16_t ax = uint16_t(0x2500 | vector);
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(handler.segment), "d"(handler.offset)
                 : "memory");
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

void SetFarByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(segment), "q"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

uint16_t FarWord(uint16_t segment, uint16_t offset) {
    return uint16_t(FarByte(segment, offset) | FarByte(segment, uint16_t(offset + 1)) << 8);
}

// Offset 0Ah of our program segment prefix, which starts our segment.
FarPointer TerminateAddress() { return {FarWord(OurSegment(), 0x0A), FarWord(OurSegment(), 0x0C)}; }

void Write(const char* text) {
    while (*text) machine::WriteStandardOutput(uint8_t(*text++));
}

void WriteHex(uint16_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        machine::WriteStandardOutput(uint8_t("0123456789ABCDEF"[(value >> shift) & 15]));
    }
}

void WritePointer(FarPointer pointer) {
    Write(" ");
    WriteHex(pointer.segment, 4);
    Write(":");
    WriteHex(pointer.offset, 4);
}

void WriteVectors(FarPointer vector22) {
    WritePointer(GetVector(0x1B));
    WritePointer(vector22);
    WritePointer(GetVector(0x23));
    WritePointer(GetVector(0x24));
}

// The child: the handlers in, then the ending its command line names.
void Child(char ending) {
    StartConsole();
    Write("T ");
    WriteHex(OurSegment(), 4);
    WriteVectors(TerminateAddress());
    Write("\r\n");
    switch (ending) {
    case 'E': EndProgram(7);
    case 'C': {
        SetFarByte(0x40, 0x71, FarByte(0x40, 0x71) | 0x80);
        uint8_t before = FarByte(0x40, 0x71);
        asm volatile("int $0x1b" : : : "memory");
        uint8_t after = FarByte(0x40, 0x71);
        Write("BF ");
        WriteHex(before, 2);
        Write(" ");
        WriteHex(after, 2);
        Write("\r\n");
        PutChar('x');
        break;
    }
    case 'I':
        CreateTextFile(nowhere, "NOWHERE\\X.TXT");
        CheckIo();
        break;
    case 'R': return;
    case 'A': asm volatile("int $0x21" : : "a"(uint16_t{0x4C09})); break;
    }
    EndProgram(99);
}

// The program's own path, from the end of its environment.
void FindPath() {
    uint16_t environment = FarWord(OurSegment(), 0x2C);
    uint16_t at = 0;
    while (FarByte(environment, at) != 0 || FarByte(environment, uint16_t(at + 1)) != 0) ++at;
    at = uint16_t(at + 4);  // the two zeros and the count of strings that follow
    for (unsigned i = 0; i + 1 < sizeof path; ++i) {
        path[i] = char(FarByte(environment, uint16_t(at + i)));
        if (path[i] == 0) break;
    }
}

// Starts the program again with a command line of one letter; gives its exit code.
uint8_t RunChild(char ending) {
    char tail[4] = {2, ' ', ending, '\r'};
    uint16_t segment = OurSegment();
    // Environment 0 (a copy of ours), the command line, and our two FCBs.
    uint16_t block[7] = {
        0, uint16_t(reinterpret_cast<uintptr_t>(tail)), segment, 0x5C, segment, 0x6C, segment};
    uint16_t ax = 0x4B00;
    uint16_t bx = uint16_t(reinterpret_cast<uintptr_t>(block));
    uint16_t dx = uint16_t(reinterpret_cast<uintptr_t>(path));
    // DOS may lose every register but CS and IP: SS and SP come back from memory.
    asm volatile(
        "pushw %%bp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%sp, %%cs:vectors_saved_sp\n\t"
        "int $0x21\n\t"
        "movw %%cs, %%bp\n\t"
        "cli\n\t"
        "movw %%bp, %%ss\n\t"
        "movw %%cs:vectors_saved_sp, %%sp\n\t"
        "sti\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popw %%bp"
        : "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "cx", "si", "di", "cc", "memory");
    ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return uint8_t(ax);
}

void Parent() {
    // Our block down to the one 64 KB segment, so that DOS has memory for the child.
    uint16_t ax = 0x4A00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(uint16_t{0x1000}) : "cc", "memory");
    FindPath();
    Write("P ");
    WriteHex(OurSegment(), 4);
    WriteVectors(GetVector(0x22));
    Write("\r\n");
    oldDos = GetVector(0x21);
    SetVector(0x21, {uint16_t(reinterpret_cast<uintptr_t>(vectors_on_dos)), OurSegment()});
    for (const char* ending = kEndings; *ending; ++ending) {
        setCount = 0;
        uint8_t code = RunChild(*ending);
        uint16_t count = setCount;
        char letter[2] = {*ending, 0};
        Write(letter);
        Write(" ");
        WriteHex(code, 2);
        WriteVectors(GetVector(0x22));
        Write(" :");
        for (uint16_t i = 0; i < count; ++i) {
            Write(" ");
            WriteHex(setLog[i], 2);
        }
        Write("\r\n");
    }
    SetVector(0x21, oldDos);
}

}  // namespace

void ProgramEntry() {
    // The command line at offset 80h: its length, then the text.
    uint8_t length = FarByte(OurSegment(), 0x80);
    if (length >= 2) {
        Child(char(FarByte(OurSegment(), 0x82)));
        return;
    }
    Parent();
    machine::Exit(0);
}
