/*
 * Runs child processes for the tests and gives them an X server and a temporary folder. Child
 * forks and executes a program, then polls until it can be reaped; RunTool uses it to collect a
 * tool's output under a time limit. StartXvfb leaves the server running in the caller's Child and
 * uses RunTool to ask whether the display answers. A zeroed process ID marks a child that has been
 * reaped.
 */
#include "tests/dos/x_display.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xdisplay {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error; StartXvfb depends on this
// while the lock file does not exist yet.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const std::string& errorPath, int outputFd, int inputFd,
                  const std::string& directory) {
    // The extra variables go ahead of the inherited ones, so that a lookup taking the first match
    // finds the caller's DISPLAY before our own.
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.push_back(*e);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
    if (pid_ == 0) {
        // The setting survives the exec: the program is killed when the thread that started it
        // ends, and is not left running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(inputFd >= 0 ? inputFd : null, 0);
        int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outputFd >= 0 ? outputFd : err >= 0 ? err : null, 1);
        dup2(err >= 0 ? err : null, 2);
        // Must follow the dup2 calls, which still need these descriptors. It also drops inherited
        // pipe ends, which could otherwise keep a reader from seeing end of file.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    name_ = argv[0];
}

bool Child::Ended() {
    if (pid_ <= 0) return true;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = status;
        // The kernel may reuse the ID of a reaped process, so it must not be signalled or waited
        // for again.
        pid_ = 0;
        return true;
    }
    return false;
}

bool Child::WaitUntil(Clock::time_point deadline) {
    while (!Ended()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Child::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitUntil(Clock::now() + std::chrono::seconds(1))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
}

std::string RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const fs::path& errorPath) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    Child child;
    child.Start(argv, env, errorPath.string(), pipeFds[1]);
    // While the parent holds its own copy of the write end, read cannot report end of file after
    // the tool exits.
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    pollfd pfd{pipeFds[0], POLLIN, 0};
    while (Clock::now() < deadline && poll(&pfd, 1, 100) >= 0) {
        if (pfd.revents == 0) continue;
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    if (!child.WaitUntil(deadline)) {
        throw std::runtime_error(argv[0] + " did not end within 10 s");
    }
    if (!WIFEXITED(child.Status()) || WEXITSTATUS(child.Status()) != 0) {
        throw std::runtime_error(argv[0] + " failed: " + ReadWholeFile(errorPath) + output);
    }
    return output;
}

// -noreset: by default the server resets when its last client leaves, and drops whoever
// connects meanwhile (DOSBox's video start-up connects, leaves and connects again at once).
// Displays are tried from one picked by our PID; on a display in use Xvfb ends at once, and the
// next is tried. The display's lock file names the server that holds it, so a client that
// connected to another run's Xvfb is not taken for ours. (Xvfb's own -displayfd choice races
// when many start at once.)
std::string StartXvfb(Child& xvfb, const fs::path& work, const std::string& screen) {
    const fs::path log = work / "xvfb.log";
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Gives 100 to 999: for PID 1234 the first try is 8638 % 900 + 100 = 638, the next 639.
        // The factor 7 spaces out the starting points of neighbouring PIDs.
        const std::string number = std::to_string(100 + (getpid() * 7 + attempt) % 900);
        if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) {
            continue;
        }
        xvfb.Start({"Xvfb", ":" + number, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                   {}, log.string());
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (!xvfb.Ended() && Clock::now() < deadline) {
            std::istringstream lock(ReadWholeFile("/tmp/.X" + number + "-lock"));
            pid_t holder = 0;
            // An absent or still empty lock file fails the extraction, and the loop looks again
            // after 20 ms.
            if (lock >> holder && holder == xvfb.Pid()) {
                try {
                    RunTool({"xdotool", "getdisplaygeometry"}, {"DISPLAY=:" + number},
                            work / "tool.log");
                    return ":" + number;
                } catch (const std::runtime_error&) {}
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Does nothing if Xvfb ended by itself; one still running must go before the next Start
        // overwrites its process ID.
        xvfb.Stop();
    }
    throw std::runtime_error("Xvfb did not start: " + ReadWholeFile(log));
}

WorkFolder::WorkFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + strerror(errno));
    path_ = pattern;
    // mkdtemp creates the folder with mode 0700; this lets other users enter and list it, but not
    // write.
    chmod(path_.c_str(), 0755);
}

WorkFolder::~WorkFolder() {
    if (!keep_) {
        std::error_code ignored;
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        fs::remove_all(path_, ignored);
    }
}

}  // namespace xdisplay
