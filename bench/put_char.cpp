// Wall time of one million PutChar calls on the emulated PC with the virtual clock: the cost of
// the console's character path (cursor read, two cell bytes, cursor write, a scroll each row).
#include <chrono>
#include <cstdio>

#include "display/console.h"
#include "host/common/session.h"

namespace {

const long kCalls = 1000000;

void WriteMillionCharacters() {
    StartConsole();
    for (long i = 0; i < kCalls; ++i) PutChar(static_cast<uint8_t>('A' + i % 26));
    EndProgram(0);
}

}  // namespace

int main() {
    host::Session session;
    auto start = std::chrono::steady_clock::now();
    int code = session.Run(WriteMillionCharacters);
    auto end = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("%ld PutChar calls (virtual clock): %.3f s wall, %.1f ns a call, exit code %d\n",
                kCalls, seconds, seconds * 1e9 / kCalls, code);
    return code == 0 ? 0 : 1;
}
