// The requester's figures beside their goals: on the emulated PC, in a pseudo-terminal as a
// person runs it, and for REQUESTR.COM on DOSBox: a whole scripted session, in the process and
// as a process of its own; the length of a fade; the CPU, the wake-ups and the bytes while the
// intro waits, in 24-bit and 256 colours; the bytes of the fades; the window's CPU, and the web
// page's size, first frame, CPU and fade in Chromium.
//
//   bench_requester      (without DOSBox, its column stays empty)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

#include "bench/page_bench.h"
#include "bench/pty_program.h"
#include "bench/terminal_screen.h"
#include "display/palette.h"
#include "host/common/glyph_map.h"
#include "host/common/key_script.h"
#include "host/common/screen_look.h"
#include "host/common/session.h"
#include "host/terminal/ansi_writer.h"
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
    double sessionMs = -1;         // wall time of the whole scripted session
    double sessionProcessMs = -1;  // the same as a process of its own, start-up included
    double sessionProcessCpuMs = -1;
    double sessionFrames = -1;  // its length in frames of the program's own pacing
    double fadeMs = -1;         // one fade
    double introCpu = -1;       // share of a core while the intro waits
};

// The terminal program in a pseudo-terminal, from its start to the intro's wait.
struct TerminalFigures {
    double introCpu = -1;  // share of a core while the intro waits
    double wakeUpsPerSecond = -1;
    double framesPerSecond = -1;
    int steps = 0;        // pulse steps drawn while the intro waits
    int stepsResent = 0;  // of those, steps that only wrote cells as the terminal showed them
    double bytesPerStep = -1;
    double cpuPerStepMicroseconds = -1;
    double fadeInBytes = -1;        // the intro's fade-in
    double startFadeOutBytes = -1;  // the fade-out of the blank screen that the program found
    int startFadeOutLooks = 0;      // cells that look otherwise after it
};

// The front end's work at each pulse step of the intro, the frames presented as the terminal
// front end presents them but on the virtual clock: the cells resolved anew, the cells drawn.
struct StepWork {
    double resolved = -1, drawn = -1;
};

// A folder of its own in the temporary directory, removed with it: a drive for a program.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// An emulated PC on the real clock in a folder of its own, running one program.
struct RealPc {
    Folder drive;
    std::unique_ptr<emulated::Pc> pc =
        std::make_unique<emulated::Pc>(std::make_unique<emulated::RealClock>(), drive.path);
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

// The headless runner given the session's keys, as a process of its own: the median of 21 runs
// after one more, wall time from the spawn to the end, and its CPU time.
void SessionAsAProcess(Figures& f) {
    std::vector<double> wall, cpu;
    Folder drive;
    const char* const argv[] = {REQUESTER_HEADLESS, "--drive",    drive.path.c_str(),
                                "--key-script",     kSessionKeys, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int i = 0; i < 22; ++i) {
        Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv),
                        environ) != 0) {
            break;
        }
        int status = 0;
        rusage usage;
        wait4(pid, &status, 0, &usage);
        if (i == 0) continue;
        wall.push_back(Seconds(start, Clock::now()) * 1000);
        cpu.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (wall.empty()) return;
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    f.sessionProcessMs = wall[wall.size() / 2];
    f.sessionProcessCpuMs = cpu[cpu.size() / 2];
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

// The terminal program from its start: the blank screen it found fades out, the intro fades in
// (its text appears with the first step) and waits; CPU and wake-ups are counted from 3 s to
// 13 s of the wait, then Ctrl+\ (Ctrl+Break) ends it.
constexpr double kWindowStart = 3, kWindowEnd = 13;

// The colours: 24-bit (COLORTERM says so), the 256-colour cube (TERM's terminfo says so), the
// terminal's own palette (it answers a palette query).
enum class Colours { kDirect, kCube256, kPalette };

TerminalFigures InTheTerminal(Colours colours) {
    TerminalFigures t;
    bench::PtyProgram program(
        REQUESTER,
        {"TERM=xterm-256color", colours == Colours::kDirect ? "COLORTERM=truecolor" : "COLORTERM="},
        colours == Colours::kPalette);
    program.ReadUntil(kWindowStart);
    double cpu0 = program.CpuSeconds();
    long wakeUps0 = program.WakeUps();
    program.ReadUntil(kWindowEnd);
    double cpu1 = program.CpuSeconds();
    long wakeUps1 = program.WakeUps();
    program.Type("\x1c");
    program.Wait();

    const double window = kWindowEnd - kWindowStart;
    t.introCpu = (cpu1 - cpu0) / window;
    t.wakeUpsPerSecond = double(wakeUps1 - wakeUps0) / window;
    bench::TerminalScreen screen(80, 25);
    double introStart = -1, stepBytes = 0;
    t.fadeInBytes = t.startFadeOutBytes = 0;
    std::vector<bench::Frame> frames = program.Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        const bench::Frame& frame = frames[i];
        screen.Feed(frame.bytes);
        bench::Changes changes = screen.TakeChanges();
        if (introStart < 0 && screen.AnyText()) introStart = frame.seconds;
        if (introStart < 0 && i > 0) {
            t.startFadeOutBytes += double(frame.bytes.size());
            t.startFadeOutLooks += changes.looks;
        } else if (introStart >= 0 && frame.seconds < introStart + kFadeMilliseconds / 1000) {
            t.fadeInBytes += double(frame.bytes.size());
        }
        if (frame.seconds >= kWindowStart && frame.seconds < kWindowEnd) {
            ++t.steps;
            stepBytes += double(frame.bytes.size());
            if (changes.written == changes.unchanged) ++t.stepsResent;
        }
    }
    if (t.steps > 0) {
        t.framesPerSecond = t.steps / window;
        t.bytesPerStep = stepBytes / t.steps;
        t.cpuPerStepMicroseconds = (cpu1 - cpu0) / t.steps * 1e6;
    }
    return t;
}

StepWork WorkPerPulseStep() {
    host::Session session;
    session.SetKeys("@1000 Space @1200 Esc");
    emulated::Pc& pc = session.pc();
    host::GlyphMap glyphs;
    host::ScreenLook look;
    host::AnsiWriter writer(host::ColourMode::kDirect, true);
    bench::TerminalScreen screen(80, 25);
    const host::CursorLook hidden = {false, 0, 0, false};
    int steps = 0, resolved = 0, drawn = 0;
    pc.SetFrameListener([&](uint64_t frame) {
        const emulated::VgaAdapter& vga = pc.vga();
        bool fontChanged = glyphs.Update(vga.Font());
        host::CellSet changed = look.Update(vga, glyphs, fontChanged, frame);
        std::string bytes = writer.Frame(look.cells(), changed, host::TextColoursOf(vga), hidden);
        screen.Feed(bytes);
        bench::Changes changes = screen.TakeChanges();
        // The intro waits from frame 129 to its key.
        if (frame < 200 || frame >= 1000 || bytes.empty()) return;
        ++steps;
        changed.ForEach([&](int) { ++resolved; });
        drawn += changes.written;
    });
    session.Run(ProgramEntry);
    StepWork work;
    if (steps > 0) {
        work.resolved = double(resolved) / steps;
        work.drawn = double(drawn) / steps;
    }
    return work;
}

// What a process costs that does no more than the front end must while the intro waits: it
// wakes at each pulse step and writes a step's bytes to a pseudo-terminal, whose other end is
// read. The share of a core it uses from its 1st to its 11th second.
double WakeAndWriteCpu(size_t bytesPerStep) {
    int master = -1;
    struct winsize size = {25, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return -1;
    if (pid == 0) {
        const std::string step(bytesPerStep, 'x');
        const struct timespec pulse = {0, long(3 * 1e9 / kFrameRate)};
        for (;;) {
            ppoll(nullptr, 0, &pulse, nullptr);
            if (write(STDOUT_FILENO, step.data(), step.size()) < 0) _exit(1);
        }
    }
    auto cpu = [pid] {
        std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
        long long ns = 0;
        schedstat >> ns;
        return double(ns) / 1e9;
    };
    auto readFor = [master](double seconds) {
        Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
        char buffer[4096];
        while (Clock::now() < end) {
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) return;
        }
    };
    readFor(1);
    double cpu0 = cpu();
    readFor(10);
    double share = (cpu() - cpu0) / 10;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return share;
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
void InWindow(double* windowCpu, double* serverCpu) {
    xdisplay::WorkFolder work("bench-window");
    xdisplay::Child xvfb;
    const std::string display = xdisplay::StartXvfb(xvfb, work.Path());
    xdisplay::Child window;
    window.Start({REQUESTER_WINDOW}, {"DISPLAY=" + display}, (work.Path() / "window.log").string(),
                 -1, -1, work.Path().string());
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

// Runs the run on DOSBox and gives the share of a core that DOSBox used from 8 s to 16 s after
// its start, while the intro waits for its key.
double IntroCpuOnDosbox(const dosbox::DosboxRun& run) {
    std::atomic<bool> done{false};
    double cpu = -1;
    std::thread sampler([&] {
        while (!done) {
            if (DosboxCpuSeconds() >= 0) {
                std::this_thread::sleep_for(std::chrono::seconds(8));  // into the intro wait
                double first = DosboxCpuSeconds();
                Clock::time_point firstAt = Clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(8));
                double last = DosboxCpuSeconds();
                if (first >= 0 && last >= 0) cpu = (last - first) / Seconds(firstAt, Clock::now());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    dosbox::RunOnDosbox(run);
    done = true;
    sampler.join();
    return cpu;
}

// The intro waits for its key at frame 1400 (20 s) in both runs.
const char kLongIntroKeys[] = "@1400 Space @1700 Esc";

void OnDosbox(Figures& f, double& introCpuAuto) {
    host::Session emulated;
    emulated.SetKeys(kSessionKeys);
    emulated.Run(ProgramEntry);
    f.sessionFrames = double(emulated.Frame());

    // The whole session, from DOSBox's start to its end.
    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    run.keys = kSessionKeys;
    f.sessionProcessMs = dosbox::RunOnDosbox(run).seconds * 1000;

    // The intro's fade-in, shot ten times over, then a long intro wait for the CPU figure; and
    // the same wait with DOSBox's own choice of cycles.
    const std::string folder = (std::filesystem::temp_directory_path() / "bench-shots").string();
    std::filesystem::create_directories(folder);
    dosbox::DosboxRun fades;
    fades.program = REQUESTR_COM;
    fades.keys = kLongIntroKeys;
    std::vector<uint64_t> frames;
    for (uint64_t frame = 77; frame <= 137; frame += 6) frames.push_back(frame);
    for (uint64_t frame : frames) {
        fades.screenshots.push_back({frame, folder + "/" + std::to_string(frame) + ".png"});
    }
    f.introCpu = IntroCpuOnDosbox(fades);
    dosbox::DosboxRun automatic;
    automatic.program = REQUESTR_COM;
    automatic.keys = kLongIntroKeys;
    automatic.cycles = "auto";
    introCpuAuto = IntroCpuOnDosbox(automatic);

    std::vector<std::pair<double, int>> points;
    for (uint64_t frame : frames) {
        points.push_back(
            {frame / kFrameRate, StepShown(folder + "/" + std::to_string(frame) + ".png", 62, 3)});
    }
    f.fadeMs = 64 / Slope(points) * 1000;
    std::filesystem::remove_all(folder);
    printf("DOSBox, intro fade-in: the step shown at frame");
    for (size_t i = 0; i < frames.size(); ++i) printf(" %lu:%d", frames[i], points[i].second);
    printf("\n  (on the emulated PC frame f shows step f - 76)\n");
}

// One figure: this build's value and DOSBox's, formatted, beside its goal.
void Row(const char* what, const std::string& ours, const std::string& dos, const char* goal) {
    printf("%-46s %-26s %-22s %s\n", what, ours.c_str(), dos.c_str(), goal);
}

std::string Format(const char* format, double value) {
    if (value < 0) return "-";
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main() {
    Figures pc, dos;
    double dosIntroCpuAuto = -1;
    SessionOnTheVirtualClock(pc);
    SessionAsAProcess(pc);
    FadeOnTheRealClock(pc);
    IntroCpu(pc);
    StepWork work = WorkPerPulseStep();
    TerminalFigures direct = InTheTerminal(Colours::kDirect);
    double wakeAndWrite = WakeAndWriteCpu(size_t(direct.bytesPerStep));
    TerminalFigures cube = InTheTerminal(Colours::kCube256);
    TerminalFigures palette = InTheTerminal(Colours::kPalette);
    try {
        OnDosbox(dos, dosIntroCpuAuto);
    } catch (const std::exception& error) {
        fprintf(stderr, "DOSBox: %s\n", error.what());
    }
    double windowCpu = -1, serverCpu = -1;
    try {
        InWindow(&windowCpu, &serverCpu);
    } catch (const std::exception& error) {
        fprintf(stderr, "window: %s\n", error.what());
    }
    PageFigures page;
    try {
        if (*REQUESTER_PAGE) page = MeasurePage(REQUESTER_PAGE);
    } catch (const std::exception& error) {
        fprintf(stderr, "page: %s\n", error.what());
    }

    char text[160];
    Row("requester", "this build", "DOSBox", "goal");
    Row("whole scripted session, in the process", Format("%.1f ms", pc.sessionMs), "-",
        "virtual clock");
    snprintf(text, sizeof text, "%.1f ms wall, %.1f ms CPU", pc.sessionProcessMs,
             pc.sessionProcessCpuMs);
    Row("whole scripted session, headless process", pc.sessionProcessMs < 0 ? "-" : text,
        Format("%.0f ms", dos.sessionProcessMs), "<= 8 ms wall for the whole process");
    snprintf(text, sizeof text, "%.0f frames", pc.sessionFrames);
    Row("  its length at the program's own pacing", text,
        Format("%.1f s at 70.086 Hz", pc.sessionFrames / kFrameRate), "");
    Row("one fade (real clock)", Format("%.1f ms", pc.fadeMs), Format("%.1f ms", dos.fadeMs),
        "913.2 ms, within 1%");
    Row("CPU at the intro, emulated PC alone", Format("%.2f%% of a core", pc.introCpu * 100), "",
        "under 1% of a core");
    std::string dosCpu = dos.introCpu < 0 ? "-"
                                          : Format("%.0f%% (auto) / ", dosIntroCpuAuto * 100) +
                                                Format("%.0f%% (max)", dos.introCpu * 100);
    Row("CPU at the intro, terminal (pty, 24-bit)",
        Format("%.2f%% of a core", direct.introCpu * 100), dosCpu, "<= 0.25% of a core");
    Row("  with the terminal's palette", Format("%.2f%% of a core", palette.introCpu * 100), "",
        "");
    Row("  a process that only wakes and writes so", Format("%.2f%% of a core", wakeAndWrite * 100),
        "", "(what the machine costs)");
    Row("CPU at the intro, requester-window (Xvfb)", Format("%.2f%% of a core", windowCpu * 100),
        "", "under 1% of a core");
    Row("  the X server meanwhile", Format("%.1f%% of a core", serverCpu * 100), "", "");
    Row("CPU at the intro, requester.html (Chromium)",
        Format("%.2f%% of a core", page.introCpu * 100), "", "<= 2% of a core");
    Row("  of it, the page's script and WebAssembly",
        Format("%.2f%% of a core", page.introScript * 100), "", "");
    Row("  a page that only draws its canvas so often",
        Format("%.2f%% of a core", page.drawOnlyCpu * 100), "", "(what the browser costs)");
    snprintf(text, sizeof text, "%.0f kB, %.0f kB gzip", page.bytes / 1000, page.gzipBytes / 1000);
    Row("the page requester.html, one file", page.bytes < 0 ? "-" : text, "",
        "<= 300 kB transferred (gzip)");
    snprintf(text, sizeof text, "%.0f ms (load event %.0f ms)", page.firstFrameMs, page.loadMs);
    Row("  its first frame after its request", page.firstFrameMs < 0 ? "-" : text, "",
        "<= 300 ms after load");
    Row("  one fade on its canvas", Format("%.1f ms", page.fadeMs), "", "913.2 ms");
    snprintf(text, sizeof text, "%.0f a second, %.0f frames a second", direct.wakeUpsPerSecond,
             direct.framesPerSecond);
    Row("front-end wake-ups while the intro waits", text, "",
        "only when something visible changed (~23 a second)");
    snprintf(text, sizeof text, "%.0f cells resolved, %.0f drawn; %.0f us CPU", work.resolved,
             work.drawn, direct.cpuPerStepMicroseconds);
    Row("work per pulse step", text, "", "only the cells whose DAC entry, text or cursor changed");
    Row("bytes per intro pulse step, direct colour", Format("%.0f B", direct.bytesPerStep), "",
        "<= 100 B");
    Row("  with the terminal's palette", Format("%.0f B", palette.bytesPerStep), "", "");
    snprintf(text, sizeof text, "%d of %d steps resend", cube.stepsResent, cube.steps);
    Row("256-colour path: steps that resend what shows", text, "", "no repeated codes");
    Row("fades, direct colour: the intro's fade-in", Format("%.0f kB", direct.fadeInBytes / 1000),
        "", "<= 120 kB a fade");
    Row("  with the terminal's palette", Format("%.0f kB", palette.fadeInBytes / 1000), "", "");
    snprintf(text, sizeof text, "%.0f kB, %d cells changed", direct.startFadeOutBytes / 1000,
             direct.startFadeOutLooks);
    Row("  the start-up fade-out of a blank screen", text, "", "blanks drawn by background only");
    return 0;
}
