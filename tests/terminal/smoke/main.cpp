/*
 * The program's whole work is the smoke run, called from ProgramEntry.
 */
#include "machine/machine.h"
#include "tests/terminal/smoke/smoke.h"

void ProgramEntry() { RunSmoke(); }
