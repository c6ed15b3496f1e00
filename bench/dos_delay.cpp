// DELAY.COM: how long Delay waits on a DOS machine, measured with the BIOS tick counter (INT 1Ah
// AH=00h, 18.2 ticks a second). Each case waits about four seconds in all, starting on a tick
// edge, so one tick of error is 1.4 %. The figures go to DELAY.TXT.
#include "display/console.h"
#include "display/text_file.h"
#include "machine/machine.h"

namespace {

PROGRAM_DATA TextFile report;

uint32_t Ticks() {
    uint16_t ax = 0, cx, dx;
    asm volatile("int $0x1a" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
    return uint32_t(cx) << 16 | dx;
}

void WriteNumber(uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) WriteChar(report, uint8_t(digits[--count]));
}

void Measure(uint16_t milliseconds, uint16_t times) {
    uint32_t start = Ticks();
    while (Ticks() == start) {}
    start = Ticks();
    for (uint16_t i = 0; i < times; ++i) Delay(milliseconds);
    // 54.925 ms a tick.
    uint32_t measured = (Ticks() - start) * 54925 / 1000;
    WriteText(report, "Delay(");
    WriteNumber(milliseconds);
    WriteText(report, ") x ");
    WriteNumber(times);
    WriteText(report, ": ");
    WriteNumber(uint32_t(milliseconds) * times);
    WriteText(report, " ms asked, ");
    WriteNumber(measured);
    WriteText(report, " ms by the BIOS clock");
    EndLine(report);
}

}  // namespace

void ProgramEntry() {
    StartConsole();
    CreateTextFile(report, "DELAY.TXT");
    Measure(400, 10);
    Measure(55, 73);
    Measure(10, 400);
    Measure(1, 4000);
    CloseTextFile(report);
    CheckIo();
    EndProgram(0);
}
