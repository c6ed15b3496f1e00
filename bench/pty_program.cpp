/*
 * Runs a program in a forked child on a pseudo-terminal and logs its output in chunks stamped with
 * their arrival time. ReadUntil and Wait both loop over ReadOnce, which logs a chunk and at once
 * types back the replies it calls for, so output is taken in and questions answered only during
 * those calls. CpuSeconds and WakeUps look the child up in /proc by pid_, so they must come before
 * Wait, which reaps it.
 */
#include "bench/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// The writes of one frame come one after the other; the next frame's a retrace later.
constexpr double kFrameGap = 0.003;

}  // namespace

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& environment,
                       bool palette)
    : replies_(palette) {
    struct winsize size = {25, 80, 0, 0};
    // Taken before the fork, so every time includes the program's own start-up.
    start_ = std::chrono::steady_clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty: " + std::string(strerror(errno)));
    if (pid_ == 0) {
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        for (const std::string& setting : environment) {
            size_t equals = setting.find('=');
            std::string name = setting.substr(0, equals), value = setting.substr(equals + 1);
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
}

PtyProgram::~PtyProgram() {
    // Wait leaves -1 here, and kill(-1) would signal every process it may.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

double PtyProgram::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Waits for output until untilSeconds; false once the terminal has no writer left.
bool PtyProgram::ReadOnce(double untilSeconds) {
    // Rounds up: 0.4 ms left gives 1, where 0 would make poll spin.
    int left = int((untilSeconds - Now()) * 1000) + 1;
    struct pollfd p = {master_, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    // Linux reports a terminal without writers as a read error (EIO), not only as 0.
    if (n <= 0) return false;
    output_.push_back(Chunk{Now(), std::string(buffer, size_t(n))});
    Answer();
    return true;
}

void PtyProgram::Answer() {
    std::string answers = replies_.To(output_.back().bytes);
    if (!answers.empty()) Type(answers);
}

void PtyProgram::ReadUntil(double seconds) {
    while (Now() < seconds && ReadOnce(seconds)) {}
}

void PtyProgram::Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        throw std::runtime_error("cannot type to the program");
    }
}

int PtyProgram::Wait() {
    double until = Now() + 10;
    while (Now() < until && ReadOnce(until)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
    }
    int status = 0;
    // A child that has already exited keeps its own status; one still running reports SIGKILL.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

double PtyProgram::CpuSeconds() const {
    std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
    long long ns = 0;
    schedstat >> ns;
    return double(ns) / 1e9;
}

long PtyProgram::WakeUps() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching from the line's start keeps out nonvoluntary_ctxt_switches.
        if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) return atol(line.c_str() + 24);
    }
    return -1;
}

std::vector<Frame> PtyProgram::Frames() const {
    std::vector<Frame> frames;
    double last = -1;
    for (const Chunk& chunk : output_) {
        // The gap counts from the previous chunk, not the frame's first: chunks at 0, 2 and 4 ms
        // make one frame, and one at 8 ms starts another.
        if (frames.empty() || chunk.seconds - last >= kFrameGap) {
            frames.push_back(Frame{chunk.seconds, ""});
        }
        frames.back().bytes += chunk.bytes;
        last = chunk.seconds;
    }
    return frames;
}

}  // namespace bench
