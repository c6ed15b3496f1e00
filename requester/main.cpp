/*
 * Starts the console before the requester, which draws through it and never returns.
 */
#include "display/console.h"
#include "machine/program.h"
#include "requester/sequence.h"

void ProgramEntry() {
    StartConsole();
    RunRequester();
}
