/*
 * Makes the smoke program what runs at the program's entry.
 */
#include "machine/machine.h"
#include "tests/host/smoke/smoke.h"

void ProgramEntry() { RunSmoke(); }
