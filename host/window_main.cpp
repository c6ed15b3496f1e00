// A program on the emulated PC in a window of its own, on the real clock.
//
//   NAME-window [--drive DIR]
//   NAME-window (--keys FILE | --key-script TEXT) [--drive DIR] [--pause-at FRAME|end]...
//
// The program's drive, where the request file goes, is the directory it was started in (or
// --drive's). When the program ends, its standard output (the run time's error report) is
// written to this process's standard output, and the window shows the screen the program left
// until a key is pressed (or was left in the keyboard by the program) or the window is closed;
// the exit code is the program's. Closing the window while the program runs is a hang-up: the
// process ends by SIGHUP; so does an X server that goes away. Without a display: one line on
// standard error and exit code 1.
//
// For tests, with a key script the program runs on the virtual clock, typed by the script
// alone; at each pause the window shows that frame, "frame N" (at the end, "exit code N") goes
// to standard output, and the window waits for a line on standard input or its end. A bad
// command line is one line on standard error and exit code 2; so is a key script that runs out
// while the program waits.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/ending_signals.h"
#include "host/run_options.h"
#include "host/session.h"
#include "host/window_front_end.h"
#include "host/window_identity.h"
#include "machine/emulated/pc.h"
#include "machine/program.h"

namespace {

constexpr int kBadRun = 2;

std::string programName;  // the executable's name, for messages

struct Options {
    host::SessionOptions session;
    std::vector<uint64_t> pauses;
    bool pauseAtEnd = false;
};

const host::Usage kUsage = {
    "Runs the program on the emulated PC in a window, on the real clock; with a key script,\n"
    "for tests, on the virtual clock, typed by the script alone.",
    ""};

// The window's own option: the frames at which a scripted run holds.
std::vector<host::ProgramOption> PauseOptions(Options* options) {
    return {{"pause-at", "FRAME|end",
             "with a key script: holds the window at the start of that\nframe's retrace (or at "
             "the end), says \"frame N\" (\"exit code N\")\nand waits for a line on standard "
             "input",
             [options](const std::string& value) {
                 if (value == "end") {
                     options->pauseAtEnd = true;
                 } else {
                     options->pauses.push_back(host::FrameNumber(value, "--pause-at"));
                 }
             }}};
}

// Starts SDL's video on the display. SDL falls back to drivers that show nothing (offscreen,
// dummy) when no display answers; unless SDL_VIDEODRIVER asks for one, those are no display.
// With DISPLAY alone only X11 is tried: a Wayland display that nothing names would only add
// its own complaint to ours.
bool OpenDisplay(std::string* why) {
    const bool asked = getenv("SDL_VIDEODRIVER") != nullptr;
    const char* x11 = getenv("DISPLAY");
    const bool wayland = getenv("WAYLAND_DISPLAY") != nullptr;
    if (!asked && !x11 && !wayland) {
        *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (!asked && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *why = !asked && !wayland ? std::string("the X display ") + x11 + " does not answer"
                                  : SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!asked && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        *why = "no X11 or Wayland display answers";
        return false;
    }
    return true;
}

void WriteOutput(const std::string& output) {
    fwrite(output.data(), 1, output.size(), stdout);
    fflush(stdout);
}

int RunOnTheRealClock(host::WindowFrontEnd& frontEnd, emulated::Pc& pc, emulated::RealClock& clock,
                      const std::string& title) {
    host::WindowFrontEnd::CatchInterrupts();
    clock.SetWaiter([&](auto deadline) { frontEnd.WaitUntil(clock, deadline); });
    pc.SetFrameListener([&](uint64_t frame) { frontEnd.PresentOnTime(clock, frame); });
    frontEnd.Present(pc.Frame());
    int code = pc.Run(ProgramEntry);
    frontEnd.CatchUp(clock);
    WriteOutput(pc.files().Output());
    frontEnd.SetTitle(title + ": ended with exit code " + std::to_string(code) +
                      "; a key closes the window");
    frontEnd.HoldUntilKey(clock);
    return code;
}

int RunScripted(const Options& options, const std::string& title) {
    host::Session session(options.session.drive);
    session.SetKeys(options.session.keyScript);
    host::WindowFrontEnd frontEnd(session.pc());
    std::string error;
    if (!frontEnd.Open(title, host::kWindowIcon, host::kWindowIconSide, &error)) {
        std::cerr << programName << ": cannot open a window: " << error << "\n";
        return 1;
    }
    frontEnd.TakeKeys(false);
    for (uint64_t frame : options.pauses) {
        session.AtFrame(frame, [&frontEnd, frame] {
            printf("frame %llu\n", static_cast<unsigned long long>(frame));
            fflush(stdout);
            frontEnd.HoldUntilInput(frame);
        });
    }
    int code;
    try {
        code = session.Run(ProgramEntry);
    } catch (const std::runtime_error& failure) {
        std::cerr << programName << ": " << failure.what() << "\n";
        return kBadRun;
    }
    WriteOutput(session.Output());
    if (options.pauseAtEnd) {
        printf("exit code %d\n", code);
        fflush(stdout);
        frontEnd.HoldUntilInput(session.Frame());
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    programName = host::ProgramName(argv[0]);
    const std::string title = host::kWindowTitle;
    Options options;
    int exit = host::ReadCommandLine(
        argc, argv, kUsage, host::SessionOptionSet::kScript, &options.session,
        PauseOptions(&options), [&options] {
            if (!options.session.scripted && (options.pauseAtEnd || !options.pauses.empty())) {
                throw host::OptionError("--pause-at needs a key script");
            }
        });
    if (exit >= 0) return exit;

    // The process's signals stay ours: SIGINT is Ctrl+Break, SIGTERM and SIGHUP end it, and every
    // signal that ends it removes the files the program had not closed.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    host::RemoveUnfinishedFilesOnSignals();
    // The window's class on X11 is its title, by which the desktop entry knows the window.
    setenv("SDL_VIDEO_X11_WMCLASS", host::kWindowTitle, 0);
    if (std::string why; !OpenDisplay(&why)) {
        std::cerr << programName << ": needs a display to open its window on, and has none (" << why
                  << ")\n";
        return 1;
    }
    int code;
    if (options.session.scripted) {
        code = RunScripted(options, title);
    } else {
        auto clock = std::make_unique<emulated::RealClock>();
        emulated::RealClock* realClock = clock.get();
        emulated::Pc pc(std::move(clock), options.session.drive);
        host::WindowFrontEnd frontEnd(pc);
        std::string error;
        if (!frontEnd.Open(title, host::kWindowIcon, host::kWindowIconSide, &error)) {
            std::cerr << programName << ": cannot open a window: " << error << "\n";
            code = 1;
        } else {
            code = RunOnTheRealClock(frontEnd, pc, *realClock, title);
        }
    }
    SDL_Quit();
    return code;
}
