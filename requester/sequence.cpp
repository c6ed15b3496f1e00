#include "requester/sequence.h"

#include "display/console.h"
#include "display/palette.h"
#include "display/screen_setup.h"
#include "display/vga.h"
#include "requester/assets/assets.h"
#include "requester/form.h"
#include "requester/pulse.h"
#include "requester/request_file.h"

namespace {

const uint16_t kFullScreenBytes = sizeof introScreen;
const uint16_t kClosingBytes = sizeof closingScreen;  // rows 1 to 11

// The screen the program found fades to black, with the pulse's darkest grey in entry 4 and the
// labels' colour in entry 5 saved as part of the palette that every later fade comes up to.
void TakeOverPalette() {
    SetDacEntry(4, kPulseFloor, kPulseFloor, kPulseFloor);
    SetDacEntry(5, 50, 5, 200);
    SavePalette();
    FadeOut();
    BlackOut();
}

// The intro waits for a key with its colour-4 title breathing. The key is taken whole, an
// extended key's scan code too, so nothing of it reaches the handle field.
void ShowIntro() {
    HideCursor();
    LoadRequesterFont(requesterFont);
    ShowCellImage(introScreen, kFullScreenBytes);
    FadeIn();
    pulseRising = 1;
    pulseLevel = PulseLevel{kPulseFloor, kPulseFloor, kPulseFloor};
    PulseUntilKey();
    if (ReadKey() == 0) {
        ReadKey();
    }
}

void RunFormScreen() {
    FadeOut();
    BlackOut();
    ShowCellImage(formScreen, kFullScreenBytes);
    FadeIn();
    ShowCursor();
    RunForm();
    HideCursor();
}

// Back in the standard text mode, the closing screen's first 11 rows fade in with the adapter's
// default colours, and the cursor waits one blank row below them.
void ShowClosing() {
    FadeOut();
    ReturnToTextMode();
    ShowCursor();
    SavePalette();
    BlackOut();
    ClearScreen();
    RestoreRomFont();
    ShowCellImage(closingScreen, kClosingBytes);
    SetTextColor(7);
    MoveCursor(1, 13);
    FadeIn();
}

}  // namespace

void RunRequester() {
    TakeOverPalette();
    ShowIntro();
    RunFormScreen();
    WriteRequest();
    ShowClosing();
    EndProgram(0);
}
