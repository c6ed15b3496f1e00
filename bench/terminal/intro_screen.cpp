// The benchmark's program: the requester's start and intro, driven by keys. It starts on the
// blank screen it found, with the requester's palette saved and the cursor hidden; "o" fades
// that screen out and blacks out the DAC, as the requester does at its start; "i" draws the
// intro with the DAC black; "f" fades it in from black, "p" breathes its title until the next
// key, "q" ends.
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
    HideCursor();
    for (;;) {
        switch (ReadKey()) {
        case 'o':
            FadeOut();
            BlackOut();
            break;
        case 'i':
            LoadRequesterFont(requesterFont);
            ShowCellImage(introScreen, 4000);
            break;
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
