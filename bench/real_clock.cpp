// CPU time of busy-waits on the real clock: a program that polls input status 1 for the start
// of 35 retraces (half a second), and one that polls the keyboard for half a second. Both should
// sleep through their waits, so the CPU time is a small fraction of the wall time.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "machine/emulated/pc.h"
#include "machine/machine.h"

namespace {

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void WaitRetraces() {
    for (int i = 0; i < 35; ++i) {
        while (machine::In(0x3DA) & 0x08) {}
        while (!(machine::In(0x3DA) & 0x08)) {}
    }
}

void PollKeys() {
    uint64_t end = emulated::Pc::Installed()->Now() + emulated::kTicksPerSecond / 2;
    while (!machine::KeyAvailable() && emulated::Pc::Installed()->Now() < end) {}
}

void Measure(const char* what, void (*program)()) {
    emulated::Pc pc(std::make_unique<emulated::RealClock>(), "/nonexistent");
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    pc.Run(program);
    double cpu = CpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("real clock, %s: %.3f s wall, %.4f s CPU (%.1f%%), emulated %.3f s\n", what, wall,
                cpu, 100 * cpu / wall, double(pc.Now()) / emulated::kTicksPerSecond);
}

}  // namespace

int main() {
    Measure("35 retrace waits on port 3DAh", WaitRetraces);
    Measure("keyboard polled for 0.5 s", PollKeys);
    return 0;
}
