// A window's start, requester-window's beside REQUESTR.COM's on DOSBox, under Xvfb: the time
// from the start of the process to the first frame its window shows and to the first that
// shows the intro (after the program's fade of the screen it found, 0.91 s), and its resident
// memory and threads while the intro fades in, 3 s after the start. Each is started five times, the
// median shown beside its goal.
//
//   bench_window_start
//
// Xlib comes after the header of what the tests start windows with: its macros (Status, Bool)
// clash with ordinary names.
#include "tests/dos/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 5;
constexpr auto kMemoryAt = std::chrono::seconds(3);

struct Start {
    double firstFrameSeconds = -1;
    double introSeconds = -1;  // to the first frame that shows the intro
    double residentMegabytes = -1;
    int threads = -1;
};

// The X server's damage to the whole screen: the first drawing into any window after a start.
class ScreenDamage {
  public:
    explicit ScreenDamage(const std::string& display) {
        display_ = XOpenDisplay(display.c_str());
        int error;
        if (!display_ || !XDamageQueryExtension(display_, &event_, &error)) {
            throw std::runtime_error("no X display with the DAMAGE extension at " + display);
        }
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
    }
    ~ScreenDamage() {
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
    ScreenDamage(const ScreenDamage&) = delete;
    ScreenDamage& operator=(const ScreenDamage&) = delete;

    // Forgets the damage so far: the next Wait sees only what is drawn from now on.
    void Clear() {
        XDamageSubtract(display_, damage_, None, None);
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }
    // Waits for the screen's next damage, up to the deadline; its time, or false.
    bool Wait(Clock::time_point deadline, Clock::time_point* when) {
        while (Clock::now() < deadline) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == event_ + XDamageNotify) {
                    *when = Clock::now();
                    XDamageSubtract(display_, damage_, None, None);  // the next one reported
                    return true;
                }
            }
            pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 5);
        }
        return false;
    }
    // Whether the intro shows: the white block at column 62 of row 3 of the picture, at the top
    // left of a window of its size or larger, is lit (grey, on its way up to white).
    bool IntroShows() {
        Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        bool lit = false;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
        for (unsigned i = 0; i < count && !lit; ++i) {
            XWindowAttributes window;
            if (!XGetWindowAttributes(display_, children[i], &window) ||
                window.map_state != IsViewable || window.width < 720 || window.height < 400) {
                continue;
            }
            XImage* dot = XGetImage(display_, root, window.x + 61 * 9 + 4, window.y + 2 * 16 + 8, 1,
                                    1, AllPlanes, ZPixmap);
            if (!dot) continue;
            const unsigned long pixel = XGetPixel(dot, 0, 0);
            XDestroyImage(dot);
            const unsigned r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            lit = r == g && g == b && g > 0;
        }
        if (children) XFree(children);
        return lit;
    }

  private:
    Display* display_ = nullptr;
    Damage damage_ = 0;
    int event_ = 0;
};

// A field of /proc/PID/status, its number, or -1.
double StatusField(pid_t pid, const std::string& field) {
    std::istringstream status(xdisplay::ReadWholeFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stod(line.substr(field.size() + 1));
        }
    }
    return -1;
}

Start StartOnce(ScreenDamage& damage, const std::vector<std::string>& argv,
                const std::vector<std::string>& env, const fs::path& work) {
    damage.Clear();
    Start start;
    xdisplay::Child program;
    const Clock::time_point started = Clock::now();
    program.Start(argv, env, (work / "program.log").string(), -1, -1, work.string());
    const Clock::time_point deadline = started + std::chrono::seconds(10);
    Clock::time_point shown;
    if (damage.Wait(deadline, &shown)) {
        start.firstFrameSeconds = std::chrono::duration<double>(shown - started).count();
    }
    do {
        if (damage.IntroShows()) {
            start.introSeconds = std::chrono::duration<double>(shown - started).count();
            break;
        }
    } while (damage.Wait(deadline, &shown));
    std::this_thread::sleep_until(started + kMemoryAt);
    if (program.Ended()) {
        throw std::runtime_error(argv[0] +
                                 " ended: " + xdisplay::ReadWholeFile(work / "program.log"));
    }
    start.residentMegabytes = StatusField(program.Pid(), "VmRSS") / 1000;
    start.threads = int(StatusField(program.Pid(), "Threads"));
    program.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its window gone
    return start;
}

// The median of each figure over the starts.
Start Median(std::vector<Start> starts) {
    auto middle = [&](auto field) {
        std::vector<double> values;
        for (const Start& s : starts) values.push_back(double(s.*field));
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Start m;
    m.firstFrameSeconds = middle(&Start::firstFrameSeconds);
    m.introSeconds = middle(&Start::introSeconds);
    m.residentMegabytes = middle(&Start::residentMegabytes);
    m.threads = int(middle(&Start::threads));
    return m;
}

Start Measure(const std::string& display, const std::vector<std::string>& argv,
              const std::vector<std::string>& env, const fs::path& work) {
    ScreenDamage damage(display);
    std::vector<Start> starts;
    for (int i = 0; i < kStarts; ++i) starts.push_back(StartOnce(damage, argv, env, work));
    return Median(starts);
}

// DOSBox with REQUESTR.COM started at once from its own folder, as the DOS tests run it:
// 9-dot text as a VGA draws it, in a window of the picture's own size, no sound.
std::vector<std::string> DosboxCommand(const fs::path& work) {
    const fs::path drive = work / "c";
    fs::create_directories(drive);
    fs::copy_file(REQUESTR_COM, drive / "REQUESTR.COM", fs::copy_options::overwrite_existing);
    xdisplay::WriteWholeFile(work / "dosbox.conf",
                             "[sdl]\nfullscreen=false\noutput=surface\nwindowresolution=original\n"
                             "[dosbox]\nmachine=vgaonly\nmemsize=4\n"
                             "[render]\nframeskip=0\naspect=false\nscaler=none\n"
                             "[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                             "[autoexec]\nmount c " +
                                 drive.string() + "\nc:\nREQUESTR\n");
    return {"dosbox", "-conf", (work / "dosbox.conf").string()};
}

void Row(const char* what, const std::string& ours, const std::string& dos, const char* goal) {
    printf("%-42s %-16s %-16s %s\n", what, ours.c_str(), dos.c_str(), goal);
}

std::string Format(const char* format, double value) {
    if (value < 0) return "-";
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main() {
    xdisplay::WorkFolder work("bench-window-start");
    xdisplay::Child xvfb;
    const std::string display = xdisplay::StartXvfb(xvfb, work.Path());
    const std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + work.Path().string(),
                                          "SDL_AUDIODRIVER=dummy"};
    Start window, dosbox;
    try {
        window = Measure(display, {REQUESTER_WINDOW}, env, work.Path());
        dosbox = Measure(display, DosboxCommand(work.Path()), env, work.Path());
    } catch (const std::exception& error) {
        fprintf(stderr, "%s\n", error.what());
        work.Keep();
        return 1;
    }
    Row("the window's start (Xvfb, median of 5)", "requester-window", "DOSBox", "goal");
    Row("  time to the first frame", Format("%.2f s", window.firstFrameSeconds),
        Format("%.2f s", dosbox.firstFrameSeconds), "<= 0.5 s");
    Row("  time to the intro's first light", Format("%.2f s", window.introSeconds),
        Format("%.2f s", dosbox.introSeconds), "(its fade from black: 0.91 s)");
    Row("  resident memory, 3 s after the start", Format("%.1f MB", window.residentMegabytes),
        Format("%.1f MB", dosbox.residentMegabytes), "<= 30 MB");
    Row("  threads then", Format("%.0f", window.threads), Format("%.0f", dosbox.threads), "");
    return 0;
}
