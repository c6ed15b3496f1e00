#include "display/palette.h"

#include "display/clocks.h"
#include "display/vga.h"
#include "machine/program.h"

PROGRAM_DATA uint8_t savedPalette[768];

namespace {

const int kFadeSteps = 64;

// A fade of kFadeSteps steps over the entries from first to 255, each step at the start of a
// retrace: every component one down towards black or, given a target palette, one up towards
// its byte there (never down). Each step reads every entry back from the DAC and writes it
// again, addressed by its own index, so the fade starts from whatever the DAC holds and keeps no
// counter of its own. Both fades are this one function, for the size of the .COM.
[[gnu::noinline]] void Fade(int first, const uint8_t* target) {
    for (int step = 0; step < kFadeSteps; ++step) {
        WaitRetraceStart();
        for (int entry = first; entry < 256; ++entry) {
            uint8_t rgb[3];
            GetDacEntry(static_cast<uint8_t>(entry), rgb[0], rgb[1], rgb[2]);
            for (int c = 0; c < 3; ++c) {
                if (target) {
                    rgb[c] += rgb[c] < target[3 * entry + c];
                } else {
                    rgb[c] -= rgb[c] != 0;
                }
            }
            SetDacEntry(static_cast<uint8_t>(entry), rgb[0], rgb[1], rgb[2]);
        }
    }
}

}  // namespace

void SavePalette() {
    for (int entry = 0; entry < 256; ++entry) {
        uint8_t* rgb = &savedPalette[3 * entry];
        GetDacEntry(static_cast<uint8_t>(entry), rgb[0], rgb[1], rgb[2]);
    }
}

// Entry 0 keeps its colour. FadeOut and FadeIn stay functions of their own, so that each place
// that fades makes a plain call rather than Fade's with its arguments.
[[gnu::noinline]] void FadeOut() { Fade(1, nullptr); }

void BlackOut() {
    WaitRetraceStart();
    for (int entry = 0; entry < 256; ++entry) {
        SetDacEntry(static_cast<uint8_t>(entry), 0, 0, 0);
    }
}

[[gnu::noinline]] void FadeIn() { Fade(0, savedPalette); }
