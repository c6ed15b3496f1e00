/*
 * Runs a program in a window on an X server of its own, drives it and gathers its output, exit
 * status and files. Keys and screenshots are put in order first; then the server, the program and
 * its window come up in turn. From there a scripted run goes pause by pause over the program's
 * standard output and input, while the other kind types keys with xdotool on the real clock. One
 * deadline covers the waits for the window, the pauses and the end.
 */
#include "tests/host/window_driver.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/key_script.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/x_display.h"

namespace window {

namespace {

namespace fs = std::filesystem;
using xdisplay::Clock;

// Turns a script's frame numbers into seconds: frame 100 is due after 100 / 70.086, about 1.427 s.
const double kFramesPerSecond = 70.086;

std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("window run: " + what);
}

struct TimedKey {
    double seconds;
    std::vector<std::string> arguments;  // xdotool's
};

// The xdotool arguments that type a script key: Ctrl+Break is Ctrl and Pause, as on a PC.
std::vector<std::string> XdotoolArguments(const host::ScriptKey& key) {
    if (key.ctrlBreak) return {"key", "ctrl+Pause"};
    return dosbox::XdotoolArguments(key);
}

// Owns both ends of a pipe. An end is set to -1 once closed, so closing it early and again in the
// destructor does no harm.
class Pipe {
  public:
    Pipe() {
        // Close-on-exec keeps the ends out of the tools started later. A stray copy of the write
        // end would keep the program from seeing the end of its input.
        if (pipe2(fds_, O_CLOEXEC) != 0) throw Failure("pipe failed");
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { Close(0); }
    void CloseWrite() { Close(1); }

  private:
    void Close(int end) {
        if (fds_[end] >= 0) close(fds_[end]);
        fds_[end] = -1;
    }
    int fds_[2] = {-1, -1};
};

}  // namespace

WindowResult RunInWindow(const WindowRun& run) {
    // Every key is checked before anything starts.
    std::vector<TimedKey> keys;
    for (const host::ScriptKey& key : host::ParseKeyScript(run.keys)) {
        keys.push_back({double(key.frame) / kFramesPerSecond, XdotoolArguments(key)});
    }
    if (!run.keyNames.empty()) {
        if (run.keyNames.size() != keys.size()) throw Failure("a key name for each key, please");
        // Only what is typed changes; each key keeps its time from the script.
        for (size_t i = 0; i < keys.size(); ++i) keys[i].arguments = {"key", run.keyNames[i]};
    }
    std::vector<Screenshot> shots = run.screenshots;
    // Frames ascending, then the screen at the end: 30, end, 10 becomes 10, 30, end. The scripted
    // run waits for its pauses in this order.
    std::stable_sort(shots.begin(), shots.end(), [](const Screenshot& a, const Screenshot& b) {
        return !a.atEnd && (b.atEnd || a.frame < b.frame);
    });

    // Declared outside the try block, so that the handler can still keep the folder and name it.
    xdisplay::WorkFolder work("window-run");
    try {
        const fs::path dir = work.Path() / "dir";
        fs::create_directory(dir);
        const fs::path toolLog = work.Path() / "tool.log";
        const fs::path outPath = work.Path() / "stdout.txt";
        const fs::path errPath = work.Path() / "stderr.txt";
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(run.timeoutSeconds);

        xdisplay::Child xvfb;
        const std::string display = xdisplay::StartXvfb(xvfb, work.Path(), run.screen);
        const std::vector<std::string> xEnv{"DISPLAY=" + display};
        auto tool = [&](const std::vector<std::string>& args) {
            return xdisplay::RunTool(args, xEnv, toolLog);
        };
        if (run.layout != "us") tool({"setxkbmap", run.layout});

        std::vector<std::string> argv{fs::absolute(run.program).string()};
        if (run.scripted) {
            argv.insert(argv.end(), {"--key-script", run.keys});
            for (const Screenshot& shot : shots) {
                argv.insert(argv.end(),
                            {"--pause-at", shot.atEnd ? "end" : std::to_string(shot.frame)});
            }
        }
        for (const dosbox::StartFile& file : run.files) {
            xdisplay::WriteWholeFile(dir / file.name, file.contents);
            // Set after the contents are written, as a file made read-only first could not be
            // filled.
            fs::permissions(dir / file.name, file.readOnly ? fs::perms(0444) : fs::perms(0644));
        }
        Pipe input;
        int output = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0) throw Failure("cannot write " + outPath.string());
        xdisplay::Child program;
        program.Start(argv, xEnv, errPath.string(), output, input.Read(), dir.string());
        // The program has its own copy of the descriptor by now; this one is no longer needed.
        close(output);
        input.CloseRead();

        // Asks every 10 ms. The condition is tested before the program's end, so something that
        // came true just before the program ended still counts.
        auto waitFor = [&](const std::string& what, auto done) {
            while (!done()) {
                if (program.Ended()) throw Failure("the program ended while waiting for " + what);
                if (Clock::now() >= deadline) throw Failure("no " + what + " in time");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        std::string window;
        waitFor("its window", [&] {
            try {
                // The search fails while no window is shown, which here means only that it must be
                // tried again. Of several windows found, the first is taken.
                std::istringstream found(tool({"xdotool", "search", "--onlyvisible", "--pid",
                                               std::to_string(program.Pid())}));
                return bool(found >> window);
            } catch (const std::runtime_error&) {
                return false;  // none yet
            }
        });
        // Under X's default focus, PointerRoot, typed keys go to the window beneath the pointer.
        tool({"xdotool", "mousemove", "--window", window, "10", "10"});
        std::string windowClass, windowName, iconSize;
        {
            std::istringstream properties(
                tool({"xprop", "-id", window, "WM_CLASS", "_NET_WM_NAME", "_NET_WM_ICON"}));
            for (std::string line; std::getline(properties, line);) {
                if (line.rfind("WM_CLASS", 0) == 0) windowClass = line;
                if (line.rfind("_NET_WM_NAME", 0) == 0) windowName = line;
                // An icon may come in several sizes; the first one listed is kept.
                if (line.find("Icon (") != std::string::npos && iconSize.empty()) {
                    iconSize = line.substr(line.find("Icon ("));
                }
            }
        }
        auto screenshot = [&](const std::string& path) {
            tool({"import", "-window", window, "png:" + path});
        };
        auto title = [&] { return tool({"xdotool", "getwindowname", window}); };

        if (run.scripted) {
            // Each pause shows its line on standard output; a line on standard input goes on.
            size_t seen = 0;
            for (const Screenshot& shot : shots) {
                // The line break ends the number, so that a wait for frame 6 is not met by frame
                // 64.
                const std::string line =
                    shot.atEnd ? "exit code" : "frame " + std::to_string(shot.frame) + "\n";
                waitFor("a pause at " + line, [&] {
                    // Searching from the end of what was already read keeps an earlier pause from
                    // being taken for this one, as with two screenshots of the same frame.
                    return xdisplay::ReadWholeFile(outPath).find(line, seen) != std::string::npos;
                });
                seen = xdisplay::ReadWholeFile(outPath).size();
                screenshot(shot.path);
                // Sent only after the screenshot is written, because the program moves on as soon
                // as it reads this.
                if (write(input.Write(), "\n", 1) != 1) throw Failure("cannot go on");
            }
            input.CloseWrite();
        } else {
            const Clock::time_point zero = Clock::now();
            for (const TimedKey& key : keys) {
                // Each time is counted from the same zero, so the time xdotool takes for one key
                // does not add up over the script.
                std::this_thread::sleep_until(
                    zero + std::chrono::microseconds(int64_t(key.seconds * 1e6)));
                if (program.Ended()) break;
                std::vector<std::string> args{"xdotool"};
                args.insert(args.end(), key.arguments.begin(), key.arguments.end());
                tool(args);
            }
            if (run.closeAfterKeys) {
                xdisplay::AskToClose(display, std::stoul(window));
            } else if (!run.closesAtItsEnd) {
                // The window shows the screen the program left until a key is pressed.
                waitFor("the program's end",
                        [&] { return title().find("ended") != std::string::npos; });
                // Each screenshot shows this last screen; the frame numbers are not used in a run
                // that is typed.
                for (const Screenshot& shot : shots) screenshot(shot.path);
                tool({"xdotool", "key", "space"});
            }
        }
        if (!program.WaitUntil(deadline)) {
            throw Failure("the program did not end within " + std::to_string(run.timeoutSeconds) +
                          " s");
        }
        WindowResult result;
        result.windowClass = windowClass;
        result.windowName = windowName;
        result.iconSize = iconSize;
        const int status = program.Status();
        // A process either exits or is ended by a signal, so one of the two fields keeps its
        // default.
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.standardOutput = xdisplay::ReadWholeFile(outPath);
        result.standardError = xdisplay::ReadWholeFile(errPath);
        // Read after the program's end, when the files no longer change. The start files are among
        // them, but the logs lie one folder up and are not.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            result.files[entry.path().filename().string()] = xdisplay::ReadWholeFile(entry.path());
        }
        return result;
    } catch (const std::runtime_error& error) {
        work.Keep();
        throw std::runtime_error(std::string(error.what()) + " (files kept in " +
                                 work.Path().string() + ")");
    }
}

}  // namespace window
