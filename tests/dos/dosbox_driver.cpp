#include "tests/dos/dosbox_driver.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/common/bios_keys.h"
#include "tests/dos/x_display.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;
using xdisplay::Child;
using xdisplay::Clock;
using xdisplay::ReadWholeFile;
using xdisplay::RunTool;
using xdisplay::WorkFolder;
using xdisplay::WriteWholeFile;

const double kFramesPerSecond = 70.086;
// How long a screenshot waits for its screen before the run goes on with the last picture.
constexpr auto kScreenWait = std::chrono::seconds(10);

std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("DOSBox run: " + what);
}

// A tmpfs mounted for the run's C: drive, unmounted at the end.
class SmallDisk {
  public:
    SmallDisk(const fs::path& where, uint32_t bytes) : where_(where) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            throw Failure("cannot mount a tmpfs of " + std::to_string(bytes) + " bytes on " +
                          where.string() + ": " + strerror(errno) + " (needs root)");
        }
    }
    ~SmallDisk() { umount2(where_.c_str(), MNT_DETACH); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

  private:
    fs::path where_;
};

std::string Upper(std::string s) {
    for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
    return s;
}

// The batch file on D: that marks the program's start, runs it with standard output in a file
// and records its ERRORLEVEL. IF ERRORLEVEL n holds for every code of n or more, so the tests go
// from 255 down; each jumps to a line of its own because a redirection on an IF line opens its
// file even when the condition fails. PAUSE, when asked for, keeps the ERRORLEVEL.
std::string BatchFile(const std::string& programName, bool holdAfterProgram) {
    std::string bat = "@echo off\r\necho started>D:\\STARTED.TXT\r\n";
    bat += "D:\\" + programName + " >D:\\STDOUT.TXT\r\n";
    if (holdAfterProgram) bat += "pause >NUL\r\n";
    for (int code = 255; code >= 0; --code) {
        bat += "if errorlevel " + std::to_string(code) + " goto e" + std::to_string(code) + "\r\n";
    }
    for (int code = 255; code >= 0; --code) {
        bat += ":e" + std::to_string(code) + "\r\necho " + std::to_string(code) +
               ">D:\\EXIT.TXT\r\nexit\r\n";
    }
    return bat;
}

// machine=vgaonly draws text with 9-dot cells, 720x400, as the emulated PC's snapshots do.
std::string Config(const fs::path& cDrive, const fs::path& dDrive, const std::string& cycles) {
    return "[sdl]\n"
           "fullscreen=false\noutput=surface\nwindowresolution=original\nautolock=false\n"
           "waitonerror=false\n"
           "[dosbox]\nmachine=vgaonly\nmemsize=4\n"
           "[render]\nframeskip=0\naspect=false\nscaler=none\n"
           "[cpu]\ncore=auto\ncycles=" +
           cycles +
           "\n"
           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
           "[autoexec]\n"
           "mount c " +
           cDrive.string() +
           "\n"
           "mount d " +
           dDrive.string() +
           "\n"
           "c:\n"
           "D:\\RUN.BAT\n";
}

// The X key symbol of a printable ASCII character.
std::string Keysym(uint8_t character) {
    if (isalnum(character)) return std::string(1, char(character));
    static const char kPunctuation[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    static const char* const kNames[] = {
        "exclam",       "quotedbl",    "numbersign", "dollar",   "percent",     "ampersand",
        "apostrophe",   "parenleft",   "parenright", "asterisk", "plus",        "comma",
        "minus",        "period",      "slash",      "colon",    "semicolon",   "less",
        "equal",        "greater",     "question",   "at",       "bracketleft", "backslash",
        "bracketright", "asciicircum", "underscore", "grave",    "braceleft",   "bar",
        "braceright",   "asciitilde",
    };
    return kNames[strchr(kPunctuation, character) - kPunctuation];
}

// The X key symbol of a key: its character's for a key named by its character, else its own
// name where X does not call it otherwise.
std::string Keysym(const host::BiosKey& key) {
    if (key.name[1] == '\0') return Keysym(uint8_t(key.name[0]));
    static const char* const kOtherNames[][2] = {
        {"Enter", "Return"}, {"Esc", "Escape"}, {"Backspace", "BackSpace"}, {"Space", "space"},
        {"PgUp", "Prior"},   {"PgDn", "Next"},  {"Ins", "Insert"},          {"Del", "Delete"},
    };
    for (const auto& names : kOtherNames) {
        if (strcmp(key.name, names[0]) == 0) return names[1];
    }
    return key.name;
}

struct TimedKey {
    double seconds;
    std::vector<std::string> names;  // xdotool's arguments
};

}  // namespace

std::vector<std::string> XdotoolArguments(const host::ScriptKey& key) {
    if (key.ctrlBreak) {
        throw std::invalid_argument(
            "Ctrl+Break cannot be sent to DOSBox: no key that xdotool "
            "sends reaches its break interrupt");
    }
    const uint8_t character = key.code & 0xFF;
    host::KeyColumn column;
    const host::BiosKey* bios = host::KeyGiving(key.code, &column);
    if (bios == nullptr) {
        if (key.code >> 8 != 0 || character == 0) {
            throw std::invalid_argument("no key for code " + std::to_string(key.code) +
                                        " on DOSBox");
        }
        // A character code without a key: typed as Alt and its decimal digits on the keypad.
        return {"keydown",
                "Alt_L",
                "key",
                "KP_" + std::to_string(character / 100),
                "KP_" + std::to_string(character / 10 % 10),
                "KP_" + std::to_string(character % 10),
                "keyup",
                "Alt_L"};
    }
    // A typed character goes by its own name, which brings Shift with it where it needs it.
    if (character > ' ' && character < 0x7F) return {"key", Keysym(character)};
    static const char* const kModifiers[] = {"", "shift+", "ctrl+", "alt+"};
    return {"key", kModifiers[column] + Keysym(*bios)};
}

DosboxResult RunOnDosbox(const DosboxRun& run) {
    // Every key is checked before anything starts.
    std::vector<TimedKey> keys;
    for (const host::ScriptKey& key : host::ParseKeyScript(run.keys)) {
        keys.push_back({double(key.frame) / kFramesPerSecond, XdotoolArguments(key)});
    }

    WorkFolder work("dosbox-run");
    try {
        const fs::path cDrive = work.Path() / "c";
        const fs::path dDrive = work.Path() / "d";
        const fs::path home = work.Path() / "home";
        for (const fs::path& dir : {cDrive, dDrive, home}) {
            fs::create_directory(dir);
            chmod(dir.c_str(), 0777);
        }
        std::unique_ptr<SmallDisk> smallDisk;
        if (run.diskBytes != 0) smallDisk = std::make_unique<SmallDisk>(cDrive, run.diskBytes);
        for (const StartFile& file : run.files) {
            fs::path path = cDrive / file.name;
            WriteWholeFile(path, file.contents);
            chmod(path.c_str(), file.readOnly ? 0444 : 0666);
        }
        const std::string programName = Upper(fs::path(run.program).filename().string());
        std::error_code copyError;
        fs::copy_file(run.program, dDrive / programName, copyError);
        if (copyError) throw Failure("cannot copy " + run.program + ": " + copyError.message());
        WriteWholeFile(dDrive / "RUN.BAT", BatchFile(programName, run.holdAfterProgram));
        WriteWholeFile(work.Path() / "dosbox.conf", Config(cDrive, dDrive, run.cycles));

        Clock::time_point started = Clock::now();
        Clock::time_point deadline = started + std::chrono::seconds(run.timeoutSeconds);
        Child xvfb;
        const std::string display = xdisplay::StartXvfb(xvfb, work.Path());
        const std::vector<std::string> xEnv{"DISPLAY=" + display};
        std::vector<std::string> dosboxArgs{"dosbox", "-conf",
                                            (work.Path() / "dosbox.conf").string()};
        if (run.unprivileged && geteuid() == 0) {
            dosboxArgs.insert(dosboxArgs.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                                   "--clear-groups", "--"});
        }
        const fs::path toolLog = work.Path() / "tool.log";
        const fs::path dosboxLog = work.Path() / "dosbox.log";
        // Sound is off, and no sound server is asked for it: each run would leave a folder of
        // the server's client in /tmp.
        const std::vector<std::string> dosboxEnv{"DISPLAY=" + display, "HOME=" + home.string(),
                                                 "SDL_AUDIODRIVER=dummy"};
        Child dosbox;
        dosbox.Start(dosboxArgs, dosboxEnv, dosboxLog.string());
        // The time line starts when the batch file is about to start the program.
        while (!fs::exists(dDrive / "STARTED.TXT")) {
            if (dosbox.Ended()) {
                throw Failure("DOSBox ended before the program started: " +
                              ReadWholeFile(dosboxLog));
            }
            if (Clock::now() >= deadline) throw Failure("the program did not start in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Clock::time_point zero = Clock::now();
        // A tool that talks to DOSBox's window fails when DOSBox has just ended: false then.
        auto tool = [&](const std::vector<std::string>& args) {
            try {
                RunTool(args, xEnv, toolLog);
                return true;
            } catch (const std::runtime_error&) {
                if (dosbox.Ended()) return false;
                throw;
            }
        };
        std::string window;
        auto findWindow = [&] {
            if (!window.empty()) return true;
            std::string found;
            try {
                found = RunTool({"xdotool", "search", "--class", "dosbox"}, xEnv, toolLog);
            } catch (const std::runtime_error&) {
                if (dosbox.Ended()) return false;
                throw;
            }
            std::istringstream windows(found);
            while (windows >> window) {}
            if (window.empty()) throw Failure("no DOSBox window on " + display);
            return tool({"xdotool", "mousemove", "--window", window, "10", "10"});
        };

        // Keys and screenshots in the order of their times. A screenshot that waits for its
        // screen moves the rest of the time line on by as long as it waited.
        const std::vector<Screenshot>& shots = run.screenshots;
        Clock::duration waited{};
        size_t nextKey = 0, nextShot = 0;
        while (nextKey < keys.size() || nextShot < shots.size()) {
            double shotAt =
                nextShot < shots.size() ? double(shots[nextShot].frame) / kFramesPerSecond : 0;
            bool shotFirst = nextKey == keys.size() ||
                             (nextShot < shots.size() && shotAt <= keys[nextKey].seconds);
            double at = shotFirst ? shotAt : keys[nextKey].seconds;
            Clock::time_point when = zero + waited + std::chrono::microseconds(int64_t(at * 1e6));
            while (Clock::now() < when && !dosbox.Ended()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (Clock::now() >= deadline) throw Failure("keys and screenshots took too long");
            bool done = !dosbox.Ended() && findWindow();
            if (shotFirst) {
                const Screenshot& shot = shots[nextShot++];
                auto shoot = [&] {
                    return tool({"import", "-window", window, "png:" + shot.path});
                };
                Clock::time_point first = Clock::now(), attempt = first;
                if (done) done = shoot();
                while (done && shot.until && !shot.until(shot.path) &&
                       Clock::now() < first + kScreenWait) {
                    attempt = Clock::now();
                    done = shoot();
                }
                waited += attempt - first;
                if (!done)
                    throw Failure("the program had ended before the screenshot " + shot.path);
            } else {
                std::vector<std::string> args{"xdotool"};
                args.insert(args.end(), keys[nextKey].names.begin(), keys[nextKey].names.end());
                ++nextKey;
                if (done) done = tool(args);
            }
            if (!done) break;  // the keys left over go nowhere
        }
        if (!dosbox.WaitUntil(deadline)) {
            if (findWindow()) {
                tool(
                    {"import", "-window", window, "png:" + (work.Path() / "timeout.png").string()});
            }
            throw Failure("DOSBox did not end within " + std::to_string(run.timeoutSeconds) +
                          " s; its last screen is timeout.png");
        }
        DosboxResult result;
        result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (!fs::exists(dDrive / "EXIT.TXT")) {
            throw Failure("the batch file recorded no exit code: " +
                          ReadWholeFile(work.Path() / "dosbox.log"));
        }
        const std::string code = ReadWholeFile(dDrive / "EXIT.TXT");
        if (code.empty() || !isdigit(static_cast<unsigned char>(code[0]))) {
            throw Failure("the batch file recorded \"" + code + "\" as exit code");
        }
        result.exitCode = std::stoi(code);
        result.standardOutput = ReadWholeFile(dDrive / "STDOUT.TXT");
        for (const fs::directory_entry& entry : fs::directory_iterator(cDrive)) {
            result.files[entry.path().filename().string()] = ReadWholeFile(entry.path());
        }
        return result;
    } catch (const std::runtime_error& error) {
        work.Keep();
        throw std::runtime_error(std::string(error.what()) + " (files kept in " +
                                 work.Path().string() + ")");
    }
}

}  // namespace dosbox
