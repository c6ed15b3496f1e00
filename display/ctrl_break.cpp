// The Ctrl+Break stop. The break interrupt only raises the machine's flag; the run time acts on
// it here, at a key read, a console write or the program's end.
#include "display/console_output.h"
#include "machine/machine.h"

void StopOnBreak() {
    if (!machine::BreakPressed()) return;
    machine::ClearBreak();
    machine::FlushKeys();
    WriteConsoleCharacter('^');
    WriteConsoleCharacter('C');
    WriteConsoleCharacter(13);
    WriteConsoleCharacter(10);
    machine::RestoreInterrupts();
    machine::Exit(255);
}
