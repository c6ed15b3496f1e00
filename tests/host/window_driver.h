// Runs a NAME-window program in a real SDL2 window on a private Xvfb and drives it as a person
// would: keys typed with xdotool at the times of a key script, on the real clock; or, for
// pictures of chosen frames, the key script given to the program itself, on the virtual clock,
// the window paused at each frame for its screenshot.
//
// Each run starts the program in a fresh folder, its start directory; everything started is
// stopped by PID on every path, and a run that does not end in time throws.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "tests/dos/dosbox_driver.h"

namespace window {

// A screenshot of the window (import -window) written to path: at a frame of a scripted run,
// or, with atEnd, of the screen the program left.
struct Screenshot {
    uint64_t frame;
    std::string path;
    bool atEnd = false;
};

struct WindowRun {
    std::string program;  // the NAME-window executable
    std::string keys;     // a key script, as host::ParseKeyScript reads it
    // false: the keys are typed into the window with xdotool at the script's times (frame f
    // at f / 70.086 s after the window shows); true: the program is given the script.
    bool scripted = false;
    std::vector<Screenshot> screenshots;
    std::vector<dosbox::StartFile> files;  // put in the start directory first
    std::string layout = "us";  // the X keyboard layout (setxkbmap) the keys are typed on
    // When given, the X key names (xdotool's key command) that type the script's keys, one for
    // each, in place of their words' keys: a layout's own key for a character.
    std::vector<std::string> keyNames;
    // Once the keys are typed, the window is closed as its close button closes it (the
    // WM_DELETE_WINDOW message) instead of waiting for the program's end.
    bool closeAfterKeys = false;
    // The key that ends the program closes its window too (it stays in the keyboard for the
    // window's wait): no key is pressed after the program's end, and no screenshot is taken.
    bool closesAtItsEnd = false;
    std::string screen = "1024x768x24";  // Xvfb's screen
    int timeoutSeconds = 60;
};

struct WindowResult {
    int exitCode = -1;  // -1 when a signal ended the process
    int signal = 0;     // the signal that ended it, or 0
    std::string standardOutput;
    std::string standardError;
    // What the desktop knows the window by, once it shows: xprop's lines for WM_CLASS,
    // _NET_WM_NAME and the size of _NET_WM_ICON ("Icon (64 x 64):").
    std::string windowClass, windowName, iconSize;
    std::map<std::string, std::string> files;  // every file in its start directory, by name
};

// Throws std::runtime_error, with what went wrong, when the run cannot be made or does not end
// within the timeout.
WindowResult RunInWindow(const WindowRun& run);

}  // namespace window
