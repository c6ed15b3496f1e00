// How many keys a second the form takes on the real clock. Every key waits for at least one
// pulse step of three frames, so the form takes about 70.086 / 3 = 23 keys a second, however
// fast they are typed; the rest wait in the keyboard buffer.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "display/console.h"
#include "machine/emulated/pc.h"
#include "requester/form.h"

namespace {

constexpr int kKeys = 116;  // five seconds' worth
double seconds = 0;

void TimedForm() {
    StartConsole();
    const auto start = std::chrono::steady_clock::now();
    RunForm();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::string directory =
        (std::filesystem::temp_directory_path() / "dalvek-bench-XXXXXX").string();
    if (!mkdtemp(directory.data())) {
        perror("mkdtemp");
        return 1;
    }
    {
        emulated::Pc pc(std::make_unique<emulated::RealClock>(), directory);
        // All keys are typed at once: the buffer holds what the form has not taken yet. They go
        // to the handle field, which ignores what does not fit but still waits a step for each.
        for (int i = 0; i + 1 < kKeys; ++i) pc.keyboard().Queue(1, 0x2D78);  // "x"
        pc.keyboard().Queue(1, 0x011B);                                      // Esc
        pc.Run(TimedForm);
    }
    std::filesystem::remove_all(directory);
    printf("form: %d keys in %.2f s on the real clock: %.1f keys per second\n", kKeys, seconds,
           kKeys / seconds);
    return 0;
}
