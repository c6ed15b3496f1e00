// The benchmark's program: the requester's intro, drawn as the requester draws it and then driven
// by keys: "f" fades it in from black, "p" breathes its title until the next key, "q" ends.
#include "display/console.h"
#include "display/palette.h"
#include "display/screen_setup.h"
#include "display/vga.h"
#include "machine/machine.h"
#include "requester/assets/assets.h"
#include "requester/pulse.h"

void ProgramEntry() {
    StartConsole();
    SetDacEntry(4, 150, 150, 150);
    SetDacEntry(5, 50, 5, 200);
    SavePalette();
    BlackOut();
    HideCursor();
    LoadRequesterFont(requesterFont);
    ShowCellImage(introScreen, 4000);
    for (;;) {
        switch (ReadKey()) {
        case 'f': FadeIn(); break;
        case 'p':
            pulseRising = 1;
            pulseLevel = PulseLevel{kPulseFloor, kPulseFloor, kPulseFloor};
            PulseUntilKey();
            break;
        case 'q': EndProgram(0);
        }
    }
}
