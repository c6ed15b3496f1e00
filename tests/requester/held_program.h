// A program run under ptrace from its start, in a directory of its own, and held at the start of
// a chosen write into a file of that directory: the moment to end it at, by a signal or by
// closing its terminal. Only its first thread is followed, the one that runs the program and
// writes its files. The program is killed when the object goes, should it still be there.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace held {

struct Start {
    Start(std::vector<std::string> argv, std::vector<std::string> env = {})
        : argv(std::move(argv)), env(std::move(env)) {}
    std::vector<std::string> argv;
    std::vector<std::string> env;  // before this process's environment, so that they hold
    // With an 80x25 pseudo-terminal as its controlling terminal, standard input and output. What
    // it writes there is read and dropped, but for its query for the device attributes (DA1),
    // which is answered as a terminal without further features answers it.
    bool terminal = false;
};

class HeldProgram {
  public:
    // Starts it in directory, where the files whose writes count are. Throws
    // std::runtime_error when it cannot be started.
    HeldProgram(const Start& start, const std::string& directory);
    ~HeldProgram();
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;

    // Lets it run to the start of its write-th write (counted from 1) into a file of its
    // directory; false when it ended before. Throws std::runtime_error after a minute.
    bool RunToWrite(int write);
    // Lets it go on, no longer traced.
    void Release();
    // Waits for its end (a minute at most, else it is killed) and gives the wait status.
    int Wait();

    pid_t Pid() const { return pid_; }
    // Types into its terminal, once the device attributes are answered.
    void Type(const std::string& bytes);
    // Closes its terminal, as a terminal emulator that goes: the kernel hangs it up.
    void CloseTerminal();

  private:
    class Watchdog;
    // Drops what the program writes to its terminal, but answers its DA1 query.
    void ReadTerminal();

    std::string directory_;
    pid_t pid_ = -1;
    std::unique_ptr<Watchdog> watchdog_;
    bool traced_ = true;
    bool ended_ = false;  // and its wait status in status_
    int status_ = 0;
    int writes_ = 0;
    int master_ = -1;
    std::atomic<bool> closing_{false};
    std::mutex typing_;  // the two below, which the reader also reaches
    bool answered_ = false;
    std::string typed_;  // what waits for the answer
    std::thread reader_;
};

}  // namespace held
