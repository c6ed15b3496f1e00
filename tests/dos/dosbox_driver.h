// Runs a .COM on DOSBox under Xvfb, typing a key script with xdotool and taking screenshots.
//
// Each run gets a fresh temporary folder as drive C: (the current drive) and the program on D:,
// started from a batch file that records its ERRORLEVEL; its standard output goes to a file.
// Everything started is stopped by PID on every path; a run that does not end in time throws.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/common/key_script.h"

namespace dosbox {

// A file put on C: before the run.
struct StartFile {
    std::string name;  // as DOS sees it: upper case, 8.3
    std::string contents;
    bool readOnly = false;  // host mode 0444
};

// A PNG of the DOSBox window (720x400 under machine=vgaonly), taken at a frame of the key
// script's time line and written to path. With `until`, the screenshot waits for its screen: it
// is taken again until `until` accepts the picture at path, for up to 10 s, and the keys and
// screenshots after it come that much later.
struct Screenshot {
    uint64_t frame;
    std::string path;
    std::function<bool(const std::string& path)> until = nullptr;
};

struct DosboxRun {
    std::string program;  // host path of the .COM
    std::string keys;     // a key script, as host::ParseKeyScript reads it
    std::vector<Screenshot> screenshots;
    std::vector<StartFile> files;
    bool unprivileged = false;  // DOSBox not as root (nobody): a 0444 file refuses a create
    uint32_t diskBytes = 0;     // C: on a tmpfs of this size; 0 for an ordinary folder
    int timeoutSeconds = 60;
    // DOSBox's [cpu] cycles: "max" keeps a program's retrace polls from missing retraces; "auto"
    // is what DOSBox itself starts with.
    std::string cycles = "max";
    // The batch file waits for a key after the program, so that screenshots can show the screen
    // that the program left; the script's last key ends the wait.
    bool holdAfterProgram = false;
};

struct DosboxResult {
    int exitCode = -1;
    std::string standardOutput;
    std::map<std::string, std::string> files;  // every file on C: after the run, by name
    double seconds = 0;                        // wall time from start-up to DOSBox's end
};

// Throws std::runtime_error, with what went wrong, when the run cannot be made or does not end
// within the timeout, and std::invalid_argument for a key that DOSBox cannot be sent.
DosboxResult RunOnDosbox(const DosboxRun& run);

// The xdotool arguments that type a script key on DOSBox ("key", "Return"; "ctrl+c"), with Alt
// and keypad digits for a character code without a key. Throws std::invalid_argument for
// Ctrl+Break, which no key that xdotool sends delivers to DOSBox, and for a key word that no key
// of host/common/bios_keys.h gives.
std::vector<std::string> XdotoolArguments(const host::ScriptKey& key);

}  // namespace dosbox
