// Runs a program on the terminal front end in a pseudo-terminal of 80x25, on the real clock,
// and prints what it costs: the time to its first full frame, the CPU it uses while it waits
// for a key for 10 s, and the bytes of the frame that shows one changed DAC entry.
//
//   terminal_bench PROGRAM      (PROGRAM: the bench_dac_screen program, or one like it)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

const std::string kFrameEnd = "\x1b[?2026l";

int master = -1;
std::string output;

// Reads what the program writes until the deadline or until `until` returns true.
template <typename Predicate>
bool ReadUntil(Clock::time_point deadline, Predicate until) {
    while (!until()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) return false;
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, int(left.count()) + 1) <= 0) continue;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, size_t(n));
    }
    return true;
}

// CPU time used by a process so far, in nanoseconds.
long long CpuNanoseconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    schedstat >> ns;
    return ns;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: terminal_bench PROGRAM\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    struct winsize size = {25, 80, 0, 0};
    Clock::time_point start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        setenv("COLORTERM", "truecolor", 1);
        setenv("TERM", "xterm-256color", 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }

    // The first frame draws every cell; the program's own screen follows at a retrace.
    bool first = ReadUntil(start + std::chrono::seconds(5),
                           [] { return output.find(kFrameEnd) != std::string::npos; });
    double firstFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    size_t firstEnd = output.find(kFrameEnd);
    bool screen = ReadUntil(start + std::chrono::seconds(5), [&] {
        return output.find("DAC entry four") != std::string::npos &&
               output.find(kFrameEnd, output.find("DAC entry four")) != std::string::npos;
    });
    double programFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!first || !screen) {
        fprintf(stderr, "terminal_bench: the program drew no frame\n");
        kill(pid, SIGTERM);
        return 1;
    }
    printf("first full frame: %.1f ms after start (%zu bytes); the program's screen at %.1f ms\n",
           firstFrame, firstEnd + kFrameEnd.size(), programFrame);

    // Waiting for a key: 10 s of nothing to do.
    long long cpuBefore = CpuNanoseconds(pid);
    Clock::time_point idleStart = Clock::now();
    output.clear();
    ReadUntil(idleStart + std::chrono::seconds(10), [] { return false; });
    double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
    long long cpu = CpuNanoseconds(pid) - cpuBefore;
    printf("CPU while waiting for a key: %.3f%% of one core over %.1f s (%zu bytes written)\n",
           100.0 * double(cpu) / (idleSeconds * 1e9), idleSeconds, output.size());

    // One DAC entry changes; fourteen visible cells show it.
    output.clear();
    write(master, "d", 1);
    const std::string colour = "38;2;255;162;0";
    bool changed = ReadUntil(Clock::now() + std::chrono::seconds(5), [&] {
        size_t at = output.find(colour);
        return at != std::string::npos && output.find(kFrameEnd, at) != std::string::npos;
    });
    if (changed) {
        size_t at = output.find(colour);
        size_t begin = output.rfind("\x1b[?2026h", at);
        size_t end = output.find(kFrameEnd, at) + kFrameEnd.size();
        printf("one DAC entry used by 14 cells: %zu bytes in its frame\n", end - begin);
    } else {
        printf("one DAC entry used by 14 cells: no frame showed it\n");
    }

    write(master, "q", 1);
    ReadUntil(Clock::now() + std::chrono::seconds(2), [] { return false; });
    int status = 0;
    waitpid(pid, &status, 0);
    return changed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
