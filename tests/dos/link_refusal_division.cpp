// A 64-bit division: GCC calls a helper of its own library for it, which a .COM has not got.
#include "machine/machine.h"

volatile uint64_t dividend = 5;
volatile uint64_t divisor = 3;

void ProgramEntry() { machine::Exit(uint8_t(dividend / divisor)); }
