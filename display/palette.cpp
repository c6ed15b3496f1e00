#include "display/palette.h"

#include "display/vga.h"
#include "machine/program.h"

PROGRAM_DATA uint8_t savedPalette[768];

namespace {

const int kFadeSteps = 64;

// Returns at the start of the next vertical retrace: a retrace already under way is let run out.
void WaitRetrace() {
    while (InVerticalRetrace()) {}
    while (!InVerticalRetrace()) {}
}

uint8_t Lower(uint8_t component) { return component > 0 ? component - 1 : 0; }

uint8_t Raise(uint8_t component, uint8_t target) {
    return component < target ? component + 1 : component;
}

}  // namespace

void SavePalette() {
    for (int entry = 0; entry < 256; ++entry) {
        uint8_t* rgb = &savedPalette[3 * entry];
        GetDacEntry(static_cast<uint8_t>(entry), rgb[0], rgb[1], rgb[2]);
    }
}

// Each step reads every entry back from the DAC and writes it again, addressed by its own index,
// so the fade starts from whatever the DAC holds and keeps no counter of its own.
void FadeOut() {
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int entry = 1; entry < 256; ++entry) {
            uint8_t red, green, blue;
            GetDacEntry(static_cast<uint8_t>(entry), red, green, blue);
            SetDacEntry(static_cast<uint8_t>(entry), Lower(red), Lower(green), Lower(blue));
        }
    }
}

void BlackOut() {
    WaitRetrace();
    for (int entry = 0; entry < 256; ++entry) {
        SetDacEntry(static_cast<uint8_t>(entry), 0, 0, 0);
    }
}

void FadeIn() {
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetrace();
        for (int entry = 0; entry < 256; ++entry) {
            const uint8_t* saved = &savedPalette[3 * entry];
            uint8_t red, green, blue;
            GetDacEntry(static_cast<uint8_t>(entry), red, green, blue);
            SetDacEntry(static_cast<uint8_t>(entry), Raise(red, saved[0]), Raise(green, saved[1]),
                        Raise(blue, saved[2]));
        }
    }
}
