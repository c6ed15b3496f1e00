// The requester's timing figures, on the emulated PC and, side by side, for REQUESTR.COM on
// DOSBox: a whole scripted session, the length of a fade against 64 frames at 70.086 Hz, and
// the CPU used while the intro waits for its key.
//
//   bench_requester [REQUESTR.COM [requester-window]]
//
// Without the .COM, or without DOSBox, the emulated PC only; with requester-window, also the
// CPU of the window front end while the intro waits, under Xvfb as DOSBox runs.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display/palette.h"
#include "host/key_script.h"
#include "host/session.h"
#include "machine/emulated/pc.h"
#include "machine/machine.h"
#include "requester/assets/assets.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/screen_cells.h"
#include "tests/dos/x_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameRate = 70.086;
constexpr double kFadeMilliseconds = 64 * 1000 / kFrameRate;  // 913.2

const char kSessionKeys[] =
    "@300 Space @500 \"Abc\" Enter \"Board One\" Enter \"5551234\" Enter \"5559876\" Enter "
    "\"Real Name\" Enter Space Down Space Enter Down Down Space Enter \"xtra\" Enter \"Artist\" "
    "Enter \"line one\" Enter \"line two\" Esc";

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double sessionMs = -1;      // wall time of the whole scripted session
    double sessionFrames = -1;  // its length in frames of the program's own pacing
    double fadeMs = -1;         // one fade
    double introCpu = -1;       // share of a core while the intro waits
};

// An emulated PC on the real clock in a folder of its own, running one program.
struct RealPc {
    std::string directory;
    std::unique_ptr<emulated::Pc> pc;
    RealPc() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
        directory = mkdtemp(pattern.data());
        pc = std::make_unique<emulated::Pc>(std::make_unique<emulated::RealClock>(), directory);
    }
    ~RealPc() {
        pc.reset();
        std::filesystem::remove_all(directory);
    }
    int Run(void (*entry)()) { return pc->Run(entry); }
};

void SessionOnTheVirtualClock(Figures& f) {
    std::vector<double> ms;
    uint64_t frames = 0;
    for (int i = 0; i < 21; ++i) {
        host::Session session;
        session.SetKeys(kSessionKeys);
        Clock::time_point start = Clock::now();
        session.Run(ProgramEntry);
        ms.push_back(Seconds(start, Clock::now()) * 1000);
        frames = session.Frame();
    }
    std::sort(ms.begin(), ms.end());
    f.sessionMs = ms[ms.size() / 2];
    f.sessionFrames = double(frames);
}

std::vector<double> fadeLengths;

// Fades in and out in turn: each starts where the one before returned, at a retrace start, and
// so lasts 64 whole frames.
void Fades() {
    SavePalette();
    BlackOut();
    for (int i = 0; i < 3; ++i) {
        Clock::time_point start = Clock::now();
        FadeIn();
        Clock::time_point middle = Clock::now();
        FadeOut();
        BlackOut();
        fadeLengths.push_back(Seconds(start, middle) * 1000);
        fadeLengths.push_back(Seconds(middle, Clock::now()) * 1000 - 1000 / kFrameRate);
    }
    machine::Exit(0);
}

void FadeOnTheRealClock(Figures& f) {
    RealPc pc;
    pc.Run(Fades);
    double sum = 0;
    for (double ms : fadeLengths) sum += ms;
    f.fadeMs = sum / double(fadeLengths.size());
}

// The intro waits from frame 129 to its key at frame 400; CPU is counted from 200 to 380.
void IntroCpu(Figures& f) {
    RealPc real;
    emulated::Pc& pc = *real.pc;
    pc.keyboard().Queue(400, host::KeyCode("Space"));
    pc.keyboard().Queue(600, host::KeyCode("Esc"));
    double cpu0 = 0, cpu1 = 0;
    Clock::time_point wall0, wall1;
    pc.At(emulated::VgaAdapter::RetraceStartOfFrame(200), [&] {
        cpu0 = CpuSeconds();
        wall0 = Clock::now();
    });
    pc.At(emulated::VgaAdapter::RetraceStartOfFrame(380), [&] {
        cpu1 = CpuSeconds();
        wall1 = Clock::now();
    });
    real.Run(ProgramEntry);
    f.introCpu = (cpu1 - cpu0) / Seconds(wall0, wall1);
}

// CPU seconds so far of this process's child named dosbox, or -1.
double DosboxCpuSeconds() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("(dosbox)") == std::string::npos) continue;
        std::vector<std::string> fields;
        std::string field;
        for (size_t i = close + 2; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ' ') {
                fields.push_back(field);
                field.clear();
            } else {
                field += line[i];
            }
        }
        // Fields from the state on: ppid is the 2nd, utime the 12th, stime the 13th.
        if (fields.size() < 13 || std::stol(fields[1]) != getpid()) continue;
        return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
    }
    return -1;
}

// CPU seconds so far of a process, all its threads, from the scheduler's nanoseconds; -1 when
// it is gone.
double ProcessCpuSeconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    double seconds = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds;
        if (schedstat >> nanoseconds) {
            seconds += nanoseconds / 1e9;
            any = true;
        }
    }
    return any ? seconds : -1;
}

// requester-window under Xvfb, its intro waiting for a key that never comes: its CPU from 8 s
// after its start, over 16 s, as a share of a core, and the X server's over the same time.
void InWindow(const std::string& program, double* windowCpu, double* serverCpu) {
    xdisplay::WorkFolder work("bench-window");
    xdisplay::Child xvfb;
    const std::string display = xdisplay::StartXvfb(xvfb, work.Path());
    xdisplay::Child window;
    window.Start({std::filesystem::absolute(program).string()}, {"DISPLAY=" + display},
                 (work.Path() / "window.log").string(), -1, -1, work.Path().string());
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double window0 = ProcessCpuSeconds(window.Pid()), server0 = ProcessCpuSeconds(xvfb.Pid());
    Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(16));
    const double window1 = ProcessCpuSeconds(window.Pid()), server1 = ProcessCpuSeconds(xvfb.Pid());
    const double wall = Seconds(start, Clock::now());
    if (window.Ended()) {
        throw std::runtime_error("requester-window ended: " +
                                 xdisplay::ReadWholeFile(work.Path() / "window.log"));
    }
    *windowCpu = (window1 - window0) / wall;
    *serverCpu = (server1 - server0) / wall;
}

// The fade step that a screenshot shows: the white block at row 3, column 62 of the intro (and
// at the same place of the form) comes up one DAC step a frame.
int StepShown(const std::string& png, int column, int row) {
    dosbox::Image image = dosbox::ReadPng(png);
    size_t y = size_t((row - 1) * 16 + 8), x = size_t((column - 1) * 9 + 4);
    const uint8_t* p = &image.rgb[(y * image.width + x) * 3];
    return (p[1] * 63 + 127) / 255;
}

// Steps a second: the slope of the steps shown against the screenshots' times.
double Slope(const std::vector<std::pair<double, int>>& points) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : points) {
        if (y <= 0 || y >= 63) continue;  // before the fade or after it
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void OnDosbox(const std::string& com, Figures& f) {
    host::Session emulated;
    emulated.SetKeys(kSessionKeys);
    emulated.Run(ProgramEntry);
    f.sessionFrames = double(emulated.Frame());

    // The whole session, from DOSBox's start to its end.
    dosbox::DosboxRun run;
    run.program = com;
    run.keys = kSessionKeys;
    f.sessionMs = dosbox::RunOnDosbox(run).seconds * 1000;

    // The intro's fade-in, shot ten times over, then a long intro wait for the CPU figure.
    const std::string folder = (std::filesystem::temp_directory_path() / "bench-shots").string();
    std::filesystem::create_directories(folder);
    dosbox::DosboxRun fades;
    fades.program = com;
    fades.keys = "@1400 Space @1700 Esc";
    std::vector<uint64_t> frames;
    for (uint64_t frame = 66; frame <= 126; frame += 6) frames.push_back(frame);
    for (uint64_t frame : frames) {
        fades.screenshots.push_back({frame, folder + "/" + std::to_string(frame) + ".png"});
    }
    std::atomic<bool> done{false};
    double cpu = -1;
    std::thread sampler([&] {
        double first = -1;
        Clock::time_point firstAt;
        while (!done) {
            double now = DosboxCpuSeconds();
            if (now >= 0 && first < 0) {
                std::this_thread::sleep_for(std::chrono::seconds(8));  // into the intro wait
                first = DosboxCpuSeconds();
                firstAt = Clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(8));
                double last = DosboxCpuSeconds();
                if (first >= 0 && last >= 0) cpu = (last - first) / Seconds(firstAt, Clock::now());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    dosbox::RunOnDosbox(fades);
    done = true;
    sampler.join();
    f.introCpu = cpu;
    std::vector<std::pair<double, int>> points;
    for (uint64_t frame : frames) {
        points.push_back(
            {frame / kFrameRate, StepShown(folder + "/" + std::to_string(frame) + ".png", 62, 3)});
    }
    f.fadeMs = 64 / Slope(points) * 1000;
    std::filesystem::remove_all(folder);
    printf("DOSBox, intro fade-in: the step shown at frame");
    for (size_t i = 0; i < frames.size(); ++i) printf(" %lu:%d", frames[i], points[i].second);
    printf("\n  (on the emulated PC frame f shows step f - 65)\n");
}

void Print(const char* what, double emulated, double dos, const char* unit, const char* goal) {
    auto cell = [unit](double v) {
        char text[32];
        if (v < 0)
            snprintf(text, sizeof text, "-");
        else
            snprintf(text, sizeof text, "%.1f %s", v, unit);
        return std::string(text);
    };
    printf("%-44s %16s %16s   %s\n", what, cell(emulated).c_str(), cell(dos).c_str(), goal);
}

}  // namespace

int main(int argc, char** argv) {
    Figures pc, dos;
    SessionOnTheVirtualClock(pc);
    FadeOnTheRealClock(pc);
    IntroCpu(pc);
    if (argc > 1) {
        try {
            OnDosbox(argv[1], dos);
        } catch (const std::exception& error) {
            fprintf(stderr, "DOSBox: %s\n", error.what());
        }
    }
    double windowCpu = -1, serverCpu = -1;
    if (argc > 2) {
        try {
            InWindow(argv[2], &windowCpu, &serverCpu);
        } catch (const std::exception& error) {
            fprintf(stderr, "window: %s\n", error.what());
        }
    }
    printf("%-44s %16s %16s   %s\n", "requester", "emulated PC", "DOSBox", "goal");
    Print("whole scripted session (wall)", pc.sessionMs, dos.sessionMs, "ms",
          "emulated: virtual clock, under 20 ms; DOSBox: real time, start-up included");
    printf("%-44s %16.0f %16.0f   the program's own pacing: %.1f s at 70.086 Hz\n",
           "  its length in frames", pc.sessionFrames, pc.sessionFrames,
           pc.sessionFrames / kFrameRate);
    Print("one fade (real clock)", pc.fadeMs, dos.fadeMs, "ms", "913.2 ms, within 1%");
    printf("%-44s %15.2f%% %15.2f%%\n", "  off 64 frames at 70.086 Hz",
           (pc.fadeMs / kFadeMilliseconds - 1) * 100,
           dos.fadeMs < 0 ? 0.0 : (dos.fadeMs / kFadeMilliseconds - 1) * 100);
    Print("CPU while the intro waits", pc.introCpu * 100, dos.introCpu * 100, "% of a core",
          "under 1% of a core");
    Print("  in requester-window, under Xvfb", windowCpu * 100, dos.introCpu * 100, "% of a core",
          "under 1% of a core");
    if (serverCpu >= 0) printf("%-44s %15.1f%%\n", "  the X server meanwhile", serverCpu * 100);
    return 0;
}
