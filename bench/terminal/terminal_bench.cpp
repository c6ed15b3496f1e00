// Runs a program on the terminal front end in a pseudo-terminal of 80x25, on the real clock, and
// prints what it costs, for the two ways colours reach a terminal: direct colours (a terminal
// that answers no palette query) and the terminal's palette (one that answers the OSC 4 query):
// the bytes of a pulse step, of a whole fade-in, and of a second while the intro idles, and the
// CPU the program uses meanwhile.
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

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr double kFramesPerSecond = 70.086;
constexpr double kFramesPerPulseStep = 3;
constexpr auto kPulseTime = std::chrono::seconds(5);

struct Figures {
    double firstFrameMs = 0;
    size_t fadeBytes = 0;
    double pulseBytesPerSecond = 0;
    double pulseCpuPercent = 0;
    double waitCpuPercent = 0;
};

// A program in a pseudo-terminal that answers its queries as a terminal would.
class Run {
  public:
    Run(const char* program, bool palette) : palette_(palette) {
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
            Answer();
        }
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
    // The start-up queries end with DA1, which is answered last, as a terminal does; a DA1
    // asked later, with the output, is answered as it comes.
    void Answer() {
        if (scanned_ > output_.size()) scanned_ = 0;  // the output was cleared
        std::string answers;
        for (size_t at = output_.find("\x1b[c", scanned_); at != std::string::npos;
             at = output_.find("\x1b[c", at + 3)) {
            if (!answered_ && palette_) answers += "\x1b]4;0;rgb:0000/0000/0000\x1b\\";
            if (!answered_) answers += "\x1bP0$r\x1b\\\x1b[?2026;2$y";
            answered_ = true;
            answers += "\x1b[?62;22c";
        }
        scanned_ = output_.size() < 2 ? 0 : output_.size() - 2;
        if (!answers.empty()) (void)!write(master_, answers.data(), answers.size());
    }

    bool palette_;
    bool answered_ = false;
    size_t scanned_ = 0;  // where the output is still to be searched for a DA1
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
    // The intro, drawn with the DAC black, and then nothing while the program waits for a key.
    run.Read(std::chrono::seconds(5), milliseconds(300));
    if (run.output().find("\x1b[?2026l") == std::string::npos) return false;
    figures->firstFrameMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start - milliseconds(300)).count();
    long long cpu = run.Cpu();
    Clock::time_point waitStart = Clock::now();
    run.Read(std::chrono::seconds(2));
    figures->waitCpuPercent = CpuPercent(run.Cpu() - cpu, Clock::now() - waitStart);

    // A fade-in: 64 steps, every text colour at once.
    run.output().clear();
    run.Type("f");
    run.Read(std::chrono::seconds(5), milliseconds(300));
    figures->fadeBytes = run.output().size();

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
    printf("%-34s %14s %14s   %s\n", "", "direct colour", "palette", "goal (palette)");
    printf("%-34s %14.0f %14.0f   %s\n", "bytes a pulse step",
           direct.pulseBytesPerSecond / stepsPerSecond,
           palette.pulseBytesPerSecond / stepsPerSecond, "<= 30");
    printf("%-34s %14zu %14zu   %s\n", "bytes a whole fade (64 steps)", direct.fadeBytes,
           palette.fadeBytes, "<= 30000");
    printf("%-34s %14.0f %14.0f   %s\n", "bytes a second, the intro idling",
           direct.pulseBytesPerSecond, palette.pulseBytesPerSecond, "<= 1000");
    printf("%-34s %13.2f%% %13.2f%%   %s\n", "CPU while the intro idles", direct.pulseCpuPercent,
           palette.pulseCpuPercent, "< 1% (both)");
    printf("%-34s %13.2f%% %13.2f%%   %s\n", "CPU while waiting for a key", direct.waitCpuPercent,
           palette.waitCpuPercent, "< 1% (both)");
    printf("%-34s %11.1f ms %11.1f ms\n", "first frame drawn", direct.firstFrameMs,
           palette.firstFrameMs);
    return 0;
}
