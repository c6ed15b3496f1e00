// A program in a pseudo-terminal of 80x25 on the real clock, as a person's terminal runs it: what
// it writes with the time it came, keys typed to it, and the CPU time and wake-ups it has used.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// What the program wrote in one synchronized update, with what came before it since the last
// one, and when its end came (seconds from the start).
struct Frame {
    double seconds;
    std::string bytes;
};

class PtyProgram {
  public:
    // Starts path with the environment given on top of this one's ("NAME=value"; "NAME=" unsets).
    PtyProgram(const std::string& path, const std::vector<std::string>& environment);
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

    // The output so far in synchronized updates; what came after the last one is left out.
    std::vector<Frame> Frames() const;

  private:
    struct Chunk {
        double seconds;
        std::string bytes;
    };
    double Now() const;
    bool ReadOnce(double untilSeconds);

    pid_t pid_ = -1;
    int master_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::vector<Chunk> output_;
};

}  // namespace bench
