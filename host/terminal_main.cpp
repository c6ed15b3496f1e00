// A program on the emulated PC in the terminal it was started from, on the real clock.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <memory>

#include "host/terminal.h"
#include "host/terminal_front_end.h"
#include "machine/emulated/pc.h"
#include "machine/machine.h"

int main(int, char** argv) {
    host::Terminal terminal;
    if (!terminal.Open()) {
        const char* name = strrchr(argv[0], '/');
        fprintf(stderr, "%s: needs a terminal to show its screen in, and has none\n",
                name ? name + 1 : argv[0]);
        return 1;
    }
    auto clock = std::make_unique<emulated::RealClock>();
    emulated::RealClock* realClock = clock.get();
    emulated::Pc pc(std::move(clock), std::filesystem::current_path().string());
    host::TerminalFrontEnd frontEnd(terminal, pc, *realClock,
                                    host::ColourDepthOf(getenv("COLORTERM"), getenv("TERM")));
    realClock->SetWaiter([&](auto deadline) { frontEnd.WaitUntil(deadline); });
    pc.SetFrameListener([&](uint64_t frame) { frontEnd.Present(frame); });

    terminal.EnterRawMode();
    frontEnd.Start();
    int code = pc.Run(ProgramEntry);
    frontEnd.Finish();
    return code;
}
