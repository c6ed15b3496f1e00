// What the tests that drive real windows under Xvfb stand on (DOSBox, the window front end): a
// private X server, child processes stopped by PID on every path, short X tools run to their
// end, and a folder for each run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace xdisplay {

using Clock = std::chrono::steady_clock;

std::string ReadWholeFile(const std::filesystem::path& path);
// Throws std::runtime_error when the file cannot be written.
void WriteWholeFile(const std::filesystem::path& path, const std::string& contents);

// A child process, stopped by PID when the object goes: SIGTERM, then SIGKILL after a second.
// Should the test itself be killed (a ctest time-out), its children go with it.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts argv[0] (looked up in PATH) with the extra environment entries, in directory when
    // it is not empty. Its standard input is inputFd, or /dev/null when that is -1; its
    // standard output goes to outputFd when that is not -1, else with its standard error to
    // errorPath.
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               const std::string& errorPath, int outputFd = -1, int inputFd = -1,
               const std::string& directory = "");

    // True once the process has ended; its status is then in Status().
    bool Ended();
    // Waits until the process ends or the deadline passes; true if it ended.
    bool WaitUntil(Clock::time_point deadline);
    void Stop();

    int Status() const { return status_; }
    pid_t Pid() const { return pid_; }
    const std::string& Name() const { return name_; }

  private:
    pid_t pid_ = 0;
    int status_ = 0;
    std::string name_;
};

// Runs a short tool to its end (within 10 seconds) and gives its standard output; throws
// std::runtime_error when it fails or does not end.
std::string RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::filesystem::path& errorPath);

// Starts Xvfb with one screen of the given size (WIDTHxHEIGHTxDEPTH) and gives its display's
// name once a client can connect; its log goes to work. Throws std::runtime_error when none
// starts.
std::string StartXvfb(Child& xvfb, const std::filesystem::path& work,
                      const std::string& screen = "1024x768x24");

// Closes a window as a window manager does when its close button is pressed: the
// WM_DELETE_WINDOW message. Throws std::runtime_error when the display cannot be reached.
void AskToClose(const std::string& display, unsigned long window);

// A folder for one run under /tmp, named from prefix, removed at the end unless the run failed
// (then it is kept to look at).
class WorkFolder {
  public:
    explicit WorkFolder(const std::string& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    void Keep() { keep_ = true; }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace xdisplay
