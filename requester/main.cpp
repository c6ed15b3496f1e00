#include "display/console.h"
#include "machine/machine.h"
#include "requester/sequence.h"

void ProgramEntry() {
    StartConsole();
    RunRequester();
}
