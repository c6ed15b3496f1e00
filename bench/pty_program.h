// A program in a pseudo-terminal of 80x25 on the real clock, as a person's terminal runs it: the
// terminal answers the program's questions about itself, and there come out what it writes with
// the time it came, keys typed to it, and the CPU time and wake-ups it has used.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/terminal_replies.h"

namespace bench {

// What the program wrote at one time: the writes that came less than 3 ms apart, and when the
// first of them came (seconds from the start).
struct Frame {
    double seconds;
    std::string bytes;
};

class PtyProgram {
  public:
    // Starts path with the environment given on top of this one's ("NAME=value"; "NAME=" unsets)
    // and a UTF-8 locale. The terminal knows synchronized output, and has a palette that can be
    // set when palette says so.
    PtyProgram(const std::string& path, const std::vector<std::string>& environment, bool palette);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Reads what the program writes until that many seconds after its start.
    void ReadUntil(double seconds);
    void Type(const std::string& bytes);
    // Reads until the program ends (at most 10 s more) and gives its exit status.
    int Wait();

    // So far: CPU seconds, and the times the program went to sleep and was woken.
    double CpuSeconds() const;
    long WakeUps() const;

    // The output so far, a frame for each time it came at.
    std::vector<Frame> Frames() const;

  private:
    struct Chunk {
        double seconds;
        std::string bytes;
    };
    double Now() const;
    bool ReadOnce(double untilSeconds);
    void Answer();

    pid_t pid_ = -1;
    int master_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::vector<Chunk> output_;
    TerminalReplies replies_;
};

}  // namespace bench
