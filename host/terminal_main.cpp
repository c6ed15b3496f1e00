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

#include "host/terminal.h"
#include "host/terminal_capabilities.h"
#include "host/terminal_front_end.h"
#include "machine/emulated/pc.h"
#include "machine/machine.h"

namespace {

// Whether the descriptor writes to the terminal that shows the screen.
bool GoesToTerminal(int descriptor, const host::Terminal& terminal) {
    struct stat output, shown;
    return fstat(descriptor, &output) == 0 && fstat(terminal.Descriptor(), &shown) == 0 &&
           S_ISCHR(output.st_mode) && output.st_rdev == shown.st_rdev;
}

// The command line: --help and --version say what they say without a terminal; the program
// itself takes no arguments. Gives the exit code when the process is to end here, else -1.
int TakeCommandLine(int argc, char** argv, const char* name) {
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, 'V'},
                                      {nullptr, 0, nullptr, 0}};
    opterr = 0;  // our own one line instead
    bool help = false, version = false;
    for (int option; (option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        if (option == 'h') {
            help = true;
        } else if (option == 'V') {
            version = true;
        } else {
            // A short option is named by optopt; a long one is the argument just passed.
            const std::string bad =
                optopt != 0 ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
            fprintf(stderr, "%s: unknown option %s (see %s --help)\n", name, bad.c_str(), name);
            return 2;
        }
    }
    if (optind < argc) {
        fprintf(stderr, "%s: takes no arguments, not %s (see %s --help)\n", name, argv[optind],
                name);
        return 2;
    }
    if (help) {
        printf(
            "usage: %s [--help | --version]\n"
            "Runs the program on the emulated PC in this terminal (80x25 or more, UTF-8),\n"
            "on the real clock; Ctrl+\\ is Ctrl+Break. See man %s.\n",
            name, name);
    } else if (version) {
        printf("%s %s\n", name, DALVEK_VERSION);
    }
    return help || version ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
    if (int code = TakeCommandLine(argc, argv, name); code >= 0) return code;
    host::Terminal terminal;
    if (!terminal.Open()) {
        fprintf(stderr, "%s: needs a terminal to show its screen in, and has none\n", name);
        return 1;
    }
    setlocale(LC_CTYPE, "");
    host::TerminalCapabilities capabilities =
        host::CapabilitiesOf(getenv("TERM"), getenv("COLORTERM"), nl_langinfo(CODESET));
    if (!capabilities.usable) {
        fprintf(stderr, "%s: cannot show its screen here: %s\n", name, capabilities.reason.c_str());
        return 1;
    }

    terminal.EnterRawMode();
    std::string typed;
    host::TerminalAnswers answers = terminal.Ask(&typed);
    terminal.SetCursorStyleToRestore(answers.cursorStyle);
    // A palette that can be set shows the adapter's 16 colours exactly.
    host::ColourMode colours = capabilities.colours;
    if (answers.palette) {
        colours = host::ColourMode::kTerminalPalette;
        terminal.NotePaletteSet();
    }

    auto clock = std::make_unique<emulated::RealClock>();
    emulated::RealClock* realClock = clock.get();
    // The drive is the directory started in, whatever its path (a deleted one included).
    emulated::Pc pc(std::move(clock), ".");
    // Standard output redirected away from the screen gets what the program writes there, as
    // on DOS; on the terminal it is drawn at the cursor.
    if (!GoesToTerminal(STDOUT_FILENO, terminal)) pc.files().RedirectStandardOutput(STDOUT_FILENO);
    host::TerminalFrontEnd frontEnd(terminal, pc, *realClock, colours, answers);
    realClock->SetWaiter([&](auto deadline) { frontEnd.WaitUntil(deadline); });
    pc.SetFrameListener([&](uint64_t frame) { frontEnd.Present(frame); });
    pc.keyboard().SetSource(&frontEnd);

    frontEnd.Start(typed);
    int code = pc.Run(ProgramEntry);
    frontEnd.Finish();
    return code;
}
