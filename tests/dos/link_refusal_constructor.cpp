// A global with a constructor: nothing would run it in a .COM, so the link must fail.
#include "machine/machine.h"

struct Ringing {
    Ringing() { machine::Beep(); }
};
Ringing ringing;

void ProgramEntry() { machine::Exit(0); }
