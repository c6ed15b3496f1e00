// A snapshot's cost: the time to draw a frame and write it as a PNG file, and the file's size,
// for frames of the requester (its intro, the form filled in, the closing screen) and of the
// info screen, beside their goals. With --choices, the same for each row filter and zlib level
// that the snapshots could be packed with.
//
//   bench_snapshot [--choices]
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/console.h"
#include "host/png.h"
#include "host/session.h"
#include "host/snapshot.h"
#include "infoscreen/info_screen.h"
#include "requester/sequence.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 25;  // each figure is the median of as many

void Requester() {
    StartConsole();
    RunRequester();
}
void InfoScreen() {
    StartConsole();
    RunInfoScreen();
}

struct Frame {
    const char* name;
    void (*entry)();
    const char* keys;
    uint64_t frame;  // 0: at the program's end
};
const Frame kFrames[] = {
    {"requester, intro", Requester, "@600 Space @1300 Esc", 500},
    {"requester, form filled in", Requester,
     "@300 Space @500 \"Quark\" Enter \"Orbit BBS\" Enter \"5551234\" Enter \"5559876\" Enter "
     "\"Jan Kowalski\" Enter Space Down Down Space Enter Down Space Enter Enter \"Artist\" Enter "
     "\"ansi for the login\" @1000 Esc",
     900},
    {"requester, closing screen", Requester, "@600 Space @1300 Esc", 0},
    {"info screen", InfoScreen, "@100 \"x\"", 14},
};

struct Cost {
    double milliseconds = 0;
    double bytes = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of write, and the size of the file it leaves.
Cost Measure(const std::function<bool()>& write, const std::string& path) {
    std::vector<double> ms;
    for (int i = 0; i < kWrites; ++i) {
        const Clock::time_point start = Clock::now();
        if (!write()) throw std::runtime_error("cannot write " + path);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return {Median(ms), double(fs::file_size(path))};
}

// Runs probe with the VGA at the frame, and the frame.
void AtFrame(const Frame& f,
             const std::function<void(const emulated::VgaAdapter&, uint64_t)>& probe) {
    host::Session session;
    session.SetKeys(f.keys);
    if (f.frame != 0) session.AtFrame(f.frame, [&] { probe(session.pc().vga(), f.frame); });
    session.Run(f.entry);
    if (f.frame == 0) probe(session.pc().vga(), session.Frame());
}

struct Choice {
    const char* name;
    host::PngPacking packing;
};

void PrintChoices(const std::string& path) {
    std::vector<Choice> choices;
    const struct {
        const char* name;
        int filter;
    } filters[] = {{"none", PNG_FILTER_NONE},
                   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},
                   {"paeth", PNG_FILTER_PAETH},
                   {"adaptive", PNG_ALL_FILTERS}};
    printf("%-10s %-6s %-9s", "filter", "level", "strategy");
    for (const Frame& f : kFrames) printf(" %-22s", f.name);
    printf("\n");
    for (const auto& filter : filters) {
        for (int level : {1, 3, 5, 6, 7, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_RLE}) {
                if (strategy == Z_RLE && level != 6) continue;  // RLE is the same at each level
                const host::PngPacking packing = {filter.filter, level, strategy};
                printf("%-10s %-6d %-9s", filter.name, level,
                       strategy == Z_RLE ? "RLE" : "default");
                for (const Frame& f : kFrames) {
                    AtFrame(f, [&](const emulated::VgaAdapter& vga, uint64_t frame) {
                        const host::PaletteImage image = host::RenderScreen(vga, frame);
                        const Cost cost =
                            Measure([&] { return host::WritePng(path, image, packing); }, path);
                        printf(" %5.2f ms %5.1f kB      ", cost.milliseconds, cost.bytes / 1000);
                    });
                }
                printf("\n");
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool choices = argc == 2 && strcmp(argv[1], "--choices") == 0;
    if (argc > 2 || (argc == 2 && !choices)) {
        fprintf(stderr, "usage: bench_snapshot [--choices]\n");
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("bench-snapshot-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "frame.png").string();
    try {
        if (choices) {
            PrintChoices(path);
        } else {
            printf("%-44s %-10s %-9s %s\n", "snapshot (draw and write, median of 25)", "time",
                   "size", "goal");
            for (const Frame& f : kFrames) {
                AtFrame(f, [&](const emulated::VgaAdapter& vga, uint64_t frame) {
                    const Cost cost =
                        Measure([&] { return host::WriteSnapshot(path, vga, frame); }, path);
                    printf("  %-42s %5.2f ms  %4.1f kB   <= 3 ms, <= 6 kB\n", f.name,
                           cost.milliseconds, cost.bytes / 1000);
                });
            }
        }
    } catch (const std::exception& error) {
        fprintf(stderr, "bench_snapshot: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
