// Runs a program on the terminal front end in a pseudo-terminal of 80x25, on the real clock, and
// prints what it costs, for the two ways colours reach a terminal: direct colours (a terminal
// that answers no palette query) and the terminal's palette (one that answers the OSC 4 query):
// the bytes of the start-up fade-out of a blank screen, of the intro's fade-in (for direct
// colours split into characters, cursor moves and colours), of a pulse step and of a second
// while the intro idles, and the CPU the program uses meanwhile.
//
//   terminal_bench PROGRAM      (PROGRAM: the bench_intro_screen program)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "bench/terminal_replies.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kFramesPerSecond = 70.086;
constexpr double kFramesPerPulseStep = 3;
constexpr auto kPulseTime = std::chrono::seconds(5);

// A stream's bytes by what they do.
struct Split {
    size_t characters = 0, moves = 0, colours = 0, paletteChanges = 0, other = 0;
};

// Cursor moves are CUP, CUU/CUD/CUF/CUB, reverse index, line feed, carriage return and
// backspace; colours are SGR; a palette change is an entry that OSC 4 sets; the rest (frames,
// the cursor's shape and visibility, OSC framing) is other.
Split SplitOf(const std::string& bytes) {
    Split split;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
            if (end == bytes.size()) break;
            char final = bytes[end];
            size_t length = end + 1 - i;
            bool private_ = bytes[i + 2] == '?' || bytes[end - 1] == ' ';
            if (final == 'm') {
                split.colours += length;
            } else if (!private_ && (final == 'H' || (final >= 'A' && final <= 'D'))) {
                split.moves += length;
            } else {
                split.other += length;
            }
            i = end + 1;
        } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
            split.moves += 2;
            i += 2;
        } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
            size_t end = bytes.find("\x1b\\", i);
            if (end == std::string::npos) break;
            std::string body = bytes.substr(i, end - i);
            for (size_t at = body.find("rgb:"); at != std::string::npos;
                 at = body.find("rgb:", at + 1))
                ++split.paletteChanges;
            split.other += end + 2 - i;
            i = end + 2;
        } else if (b == '\n' || b == '\r' || b == '\b') {
            ++split.moves;
            ++i;
        } else if (b == 0x1b) {
            ++split.other;
            ++i;
        } else {
            ++split.characters;
            ++i;
        }
    }
    return split;
}

struct Figures {
    double firstFrameMs = 0;
    size_t blankFadeBytes = 0;
    Split blankFade;
    size_t fadeBytes = 0;
    Split fade;
    double pulseBytesPerSecond = 0;
    double pulseCpuPercent = 0;
    double waitCpuPercent = 0;
};

// A program in a pseudo-terminal that answers its queries as a terminal would.
class Run {
  public:
    Run(const char* program, bool palette) : replies_(palette) {
        struct winsize size = {25, 80, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("COLORTERM", "truecolor", 1);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool Started() const { return pid_ > 0; }

    // Reads for that long, or until the program has written nothing for `quiet`.
    void Read(Clock::duration limit, Clock::duration quiet = Clock::duration::max()) {
        Clock::time_point end = Clock::now() + limit;
        Clock::time_point last = Clock::now();
        for (Clock::time_point now = Clock::now(); now < end && now - last < quiet;
             now = Clock::now()) {
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buffer[65536];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            output_.append(buffer, size_t(n));
            last = Clock::now();
            Answer(std::string(buffer, size_t(n)));
        }
    }
    // Reads until the output holds that text, for at most limit.
    void ReadUntilText(const char* text, Clock::duration limit) {
        Clock::time_point end = Clock::now() + limit;
        while (output_.find(text) == std::string::npos && Clock::now() < end)
            Read(milliseconds(10));
    }
    void Type(const char* keys) { (void)!write(master_, keys, strlen(keys)); }
    std::string& output() { return output_; }
    // CPU time used so far, in nanoseconds.
    long long Cpu() const {
        std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
        long long ns = 0;
        schedstat >> ns;
        return ns;
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    void Answer(const std::string& more) {
        std::string answers = replies_.To(more);
        if (!answers.empty()) (void)!write(master_, answers.data(), answers.size());
    }

    bench::TerminalReplies replies_;
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

double CpuPercent(long long nanoseconds, Clock::duration wall) {
    return 100.0 * double(nanoseconds) / double(std::chrono::nanoseconds(wall).count());
}

bool Measure(const char* program, bool palette, Figures* figures) {
    Run run(program, palette);
    if (!run.Started()) return false;
    Clock::time_point start = Clock::now();
    // The blank screen, drawn whole in one synchronized frame; then nothing while the program
    // waits for a key.
    run.ReadUntilText("\x1b[?2026l", std::chrono::seconds(5));
    if (run.output().find("\x1b[?2026l") == std::string::npos) return false;
    figures->firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.Read(milliseconds(500));

    // The blank screen fades out, and the DAC goes black: nothing that shows changes.
    run.output().clear();
    run.Type("o");
    run.Read(milliseconds(1300));
    figures->blankFadeBytes = run.output().size();
    figures->blankFade = SplitOf(run.output());

    // The intro, drawn with the DAC black, and then nothing while the program waits for a key.
    run.Type("i");
    run.Read(std::chrono::seconds(5), milliseconds(300));
    long long cpu = run.Cpu();
    Clock::time_point waitStart = Clock::now();
    run.Read(std::chrono::seconds(2));
    figures->waitCpuPercent = CpuPercent(run.Cpu() - cpu, Clock::now() - waitStart);

    // A fade-in: 64 steps, every text colour at once.
    run.output().clear();
    run.Type("f");
    run.Read(std::chrono::seconds(5), milliseconds(300));
    figures->fadeBytes = run.output().size();
    figures->fade = SplitOf(run.output());

    // The title breathing: a step every three frames.
    run.Type("p");
    run.Read(milliseconds(500));
    run.output().clear();
    cpu = run.Cpu();
    Clock::time_point pulseStart = Clock::now();
    run.Read(kPulseTime);
    Clock::duration pulseWall = Clock::now() - pulseStart;
    double seconds = std::chrono::duration<double>(pulseWall).count();
    figures->pulseBytesPerSecond = double(run.output().size()) / seconds;
    figures->pulseCpuPercent = CpuPercent(run.Cpu() - cpu, pulseWall);

    run.Type("q");
    run.Read(std::chrono::seconds(2), milliseconds(300));
    return run.Wait() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: terminal_bench PROGRAM\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Figures direct, palette;
    if (!Measure(argv[1], false, &direct) || !Measure(argv[1], true, &palette)) {
        fprintf(stderr, "terminal_bench: the program did not run as expected\n");
        return 1;
    }
    const double stepsPerSecond = kFramesPerSecond / kFramesPerPulseStep;
    printf("The requester's intro on the terminal front end (80x25, synchronized output):\n");
    printf("%-38s %14s %14s   %s\n", "", "direct colour", "palette", "goal: direct / palette");
    auto row = [](const char* what, size_t a, size_t b, const char* goal) {
        printf("%-38s %14zu %14zu%s%s\n", what, a, b, *goal ? "   " : "", goal);
    };
    row("bytes of the intro's fade-in (64 steps)", direct.fadeBytes, palette.fadeBytes,
        "<= 120000 / <= 10000");
    row("  characters", direct.fade.characters, palette.fade.characters, "");
    row("  cursor moves", direct.fade.moves, palette.fade.moves, "");
    row("  colours (SGR)", direct.fade.colours, palette.fade.colours, "");
    row("  palette entries set", direct.fade.paletteChanges, palette.fade.paletteChanges, "");
    row("bytes of the start-up fade of a blank", direct.blankFadeBytes, palette.blankFadeBytes,
        "0 / 0: nothing that shows changes");
    row("  palette entries set", direct.blankFade.paletteChanges, palette.blankFade.paletteChanges,
        "0 / 0: none that no cell shows");
    printf("%-38s %14.0f %14.0f   %s\n", "bytes a pulse step",
           direct.pulseBytesPerSecond / stepsPerSecond,
           palette.pulseBytesPerSecond / stepsPerSecond, "<= 100 / <= 30");
    printf("%-38s %14.0f %14.0f   %s\n", "bytes a second, the intro idling",
           direct.pulseBytesPerSecond, palette.pulseBytesPerSecond, "- / <= 1000");
    printf("%-38s %13.2f%% %13.2f%%   %s\n", "CPU while the intro idles", direct.pulseCpuPercent,
           palette.pulseCpuPercent, "< 1% / < 1%");
    printf("%-38s %13.2f%% %13.2f%%   %s\n", "CPU while waiting for a key", direct.waitCpuPercent,
           palette.waitCpuPercent, "< 1% / < 1%");
    printf("%-38s %11.1f ms %11.1f ms\n", "first frame drawn", direct.firstFrameMs,
           palette.firstFrameMs);
    return 0;
}
