// The Ctrl+Break stop. The break interrupt only raises the machine's flag; the run time acts on
// it here, at a key read, a console write or the program's end.
#include "display/console_output.h"
#include "machine/machine.h"

void StopOnBreak() {
    if (!machine::BreakPressed()) return;
    machine::ClearBreak();
    machine::FlushKeys();
    for (const char* c = "^C\r\n"; *c; ++c) WriteConsoleCharacter(uint8_t(*c));
    machine::RestoreInterrupts();
    machine::Exit(255);
}
