// The upload info screen program.
#include "display/console.h"
#include "infoscreen/info_screen.h"
#include "machine/program.h"

void ProgramEntry() {
    StartConsole();
    RunInfoScreen();
}
