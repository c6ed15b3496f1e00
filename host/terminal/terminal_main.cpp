// A program on the emulated PC in the terminal it was started from, on the real clock.
#include <getopt.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/common/run_options.h"
#include "host/terminal/locale_character_set.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_capabilities.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/emulated/pc.h"
#include "machine/program.h"

namespace {

// Whether the descriptor writes to the terminal that shows the screen.
bool GoesToTerminal(int descriptor, const host::Terminal& terminal) {
    struct stat output, shown;
    return fstat(descriptor, &output) == 0 && fstat(terminal.Descriptor(), &shown) == 0 &&
           S_ISCHR(output.st_mode) && output.st_rdev == shown.st_rdev;
}

const host::Usage kUsage = {
    "Runs the program on the emulated PC in this terminal (80x25 or larger), on the real clock.",
    "TERM, COLORTERM and the locale say what the terminal can show. The exit code is the\n"
    "program's; 1 where there is no terminal to show the screen in, or it cannot show it.\n"};

}  // namespace

int main(int argc, char** argv) {
    const std::string program = host::ProgramName(argv[0]);
    const char* name = program.c_str();
    host::SessionOptions options;
    int exit =
        host::ReadCommandLine(argc, argv, kUsage, host::SessionOptionSet::kDrive, &options, {});
    if (exit >= 0) return exit;
    host::Terminal terminal;
    if (!terminal.Open()) {
        fprintf(stderr, "%s: needs a terminal to show its screen in, and has none\n", name);
        return 1;
    }
    bool localeKnown = setlocale(LC_CTYPE, "") != nullptr;
    std::string characterSet =
        host::TerminalCharacterSet(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"),
                                   localeKnown ? nl_langinfo(CODESET) : nullptr);
    host::TerminalCapabilities capabilities =
        host::CapabilitiesOf(getenv("TERM"), getenv("COLORTERM"), characterSet.c_str());
    if (!capabilities.usable) {
        fprintf(stderr, "%s: cannot show its screen here: %s\n", name, capabilities.reason.c_str());
        return 1;
    }

    terminal.EnterRawMode();
    auto clock = std::make_unique<emulated::RealClock>();
    emulated::RealClock* realClock = clock.get();
    // The drive is the directory started in, whatever its path (a deleted one included), or
    // --drive's.
    emulated::Pc pc(std::move(clock), options.drive);
    // Standard output redirected away from the screen gets what the program writes there, as
    // on DOS; on the terminal it is drawn at the cursor.
    if (!GoesToTerminal(STDOUT_FILENO, terminal)) pc.files().RedirectStandardOutput(STDOUT_FILENO);
    host::TerminalFrontEnd frontEnd(terminal, pc, *realClock, capabilities.colours);
    realClock->SetWaiter([&](auto deadline) { frontEnd.WaitUntil(deadline); });
    pc.SetFrameListener([&](uint64_t frame) { frontEnd.Present(frame); });
    pc.keyboard().SetSource(&frontEnd);

    frontEnd.Probe();
    frontEnd.Start();
    int code = pc.Run(ProgramEntry);
    frontEnd.Finish();
    return code;
}
