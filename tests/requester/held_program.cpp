/*
 * Starts a child that stops at its own exec, then steps it from one system call stop to the next
 * until the wanted write is about to happen. The caller may end it there, or detach it and wait
 * for its end. Beside the calling thread, a watchdog thread limits the run time and, with a
 * terminal, a reader thread drains the output and answers the query. The kernel accepts ptrace
 * requests only from the tracing thread, so construct the object and call RunToWrite and Release
 * on the same one.
 */
#include "tests/requester/held_program.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

extern char** environ;

namespace held {

namespace {

constexpr auto kLimit = std::chrono::minutes(1);

// The path that the program's descriptor names, or "" when it names none.
std::string PathOf(pid_t pid, unsigned long long fd) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/%d/fd/%llu", int(pid), fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    return n < 0 ? "" : std::string(path, size_t(n));
}

bool IsWrite(unsigned long long call) {
    return call == SYS_write || call == SYS_pwrite64 || call == SYS_writev || call == SYS_pwritev ||
           call == SYS_pwritev2;
}

}  // namespace

// Kills the program should the test not be done with it within the limit.
class HeldProgram::Watchdog {
  public:
    explicit Watchdog(pid_t pid)
        : thread_([this, pid] {
              std::unique_lock<std::mutex> lock(mutex_);
              // The predicate covers a finish set before this thread starts to wait and wakes
              // without a cause; false means the limit passed with the test still busy.
              if (!done_.wait_for(lock, kLimit, [this] { return finished_; })) {
                  expired_ = true;
                  kill(pid, SIGKILL);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    void ThrowIfExpired() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (expired_) throw std::runtime_error("the program ran for a minute, and was killed");
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    // Declared last, so that the mutex, the condition and the flags exist before the thread starts
    // to use them.
    std::thread thread_;
};

HeldProgram::HeldProgram(const Start& start, const std::string& directory) : directory_(directory) {
    // The entries given first, where they are looked up first. LeakSanitizer cannot run in a
    // traced process; the ends that these tests make skip it.
    std::vector<std::string> env = start.env;
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& arg : start.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = start.terminal ? forkpty(&master_, nullptr, nullptr, &size) : fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
    if (pid_ == 0) {
        // Without a terminal: nothing to read, and what it prints dropped but its errors.
        int null = open("/dev/null", O_RDWR);
        if (!start.terminal) dup2(null, 0), dup2(null, 1);
        // After PTRACE_TRACEME a successful execve stops the child with SIGTRAP, the stop the
        // parent waits for below. If a step fails, the child exits instead and the constructor
        // throws.
        if (chdir(directory.c_str()) == 0 && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0)
            execve(argv[0], argv.data(), envp.data());
        // Not exit(), which would run the exit handlers and flush the buffers copied from the test
        // process.
        _exit(127);
    }
    watchdog_ = std::make_unique<Watchdog>(pid_);
    int status;
    if (waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status))
        throw std::runtime_error("the program did not start: " + start.argv[0]);
    // Should this process end first, the program goes with it.
    ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    if (master_ >= 0) reader_ = std::thread([this] { ReadTerminal(); });
}

HeldProgram::~HeldProgram() {
    if (!ended_) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
    }
    watchdog_.reset();
    CloseTerminal();
}

bool HeldProgram::RunToWrite(int write) {
    int signal = 0;
    while (!ended_) {
        if (ptrace(PTRACE_SYSCALL, pid_, nullptr, signal) != 0)
            throw std::runtime_error(std::string("ptrace: ") + strerror(errno));
        signal = 0;
        int status;
        if (waitpid(pid_, &status, 0) != pid_) throw std::runtime_error("waitpid failed");
        watchdog_->ThrowIfExpired();
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            ended_ = true;
            status_ = status;
            break;
        }
        // PTRACE_O_TRACESYSGOOD sets bit 0x80 in system call stops: SIGTRAP is 5, so they show as
        // 133, and a plain 5 is a real signal.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // a signal for the program: it gets it
            continue;
        }
        struct __ptrace_syscall_info call;
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof call, &call) <= 0) continue;
        // A call stops at its entry and again at its exit. Counting entries alone counts a write
        // once and holds it before any byte is written.
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY || !IsWrite(call.entry.nr)) continue;
        // The slash keeps a sibling out: /tmp/ab/f does not count for /tmp/a. The link holds the
        // resolved path, so the directory must be given absolute and without symbolic links.
        if (PathOf(pid_, call.entry.args[0]).rfind(directory_ + "/", 0) != 0) continue;
        // The count runs on over calls: 2 after 1 goes on to the next write, while a number
        // already passed runs the program to its end.
        if (++writes_ == write) return true;
    }
    return false;
}

void HeldProgram::Release() {
    if (traced_ && !ended_) ptrace(PTRACE_DETACH, pid_, nullptr, 0);
    traced_ = false;
}

int HeldProgram::Wait() {
    // Detaching first lets a held program run on; after that waitpid reports only its end, no more
    // stops.
    Release();
    while (!ended_) {
        if (waitpid(pid_, &status_, 0) == pid_) {
            ended_ = true;
        } else if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    // A kill by the watchdog would otherwise come back as an ordinary SIGKILL status.
    watchdog_->ThrowIfExpired();
    return status_;
}

void HeldProgram::ReadTerminal() {
    const std::string query = "\x1b[c", answer = "\x1b[?1;2c";
    std::string seen;  // the output up to the query
    char bytes[4096];
    while (!closing_) {
        struct pollfd output = {master_, POLLIN, 0};
        // The 20 ms timeout brings a silent terminal's reader back to look at closing_.
        if (poll(&output, 1, 20) <= 0) continue;
        ssize_t n = read(master_, bytes, sizeof bytes);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(typing_);
        // Once answered, output is still read, since a full terminal buffer would block the
        // program.
        if (answered_) continue;
        // Collected over reads, as the query may arrive split between two.
        seen.append(bytes, size_t(n));
        if (seen.find(query) == std::string::npos) continue;
        const std::string reply = answer + typed_;
        if (::write(master_, reply.data(), reply.size()) != ssize_t(reply.size())) break;
        answered_ = true;
        typed_.clear();
    }
}

void HeldProgram::Type(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(typing_);
    if (!answered_) {
        typed_ += bytes;
    } else if (::write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        throw std::runtime_error("cannot type into the terminal");
    }
}

void HeldProgram::CloseTerminal() {
    if (master_ < 0) return;
    closing_ = true;
    // Joined before the close, so that the reader never polls a closed descriptor.
    reader_.join();
    close(master_);
    master_ = -1;
}

}  // namespace held
