// The harness: program runs, program data, key scripts delivered by frame, a spent script.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/session.h"
#include "machine/machine.h"

namespace host {
namespace {

// Runs small programs through Session::Run and checks their exit codes, the keys they read and the
// frame or clock they reach. Programs and tests share the PROGRAM_DATA globals, which are zeroed
// as a run starts and still readable once it is over.
PROGRAM_DATA uint16_t counter;
PROGRAM_DATA uint8_t bytes[64];

void CountAndExit() {
    // A failed ASSERT returns from here before Exit, so the run would also give 0 instead of 1.
    for (uint8_t b : bytes) ASSERT_EQ(b, 0);
    for (uint8_t& b : bytes) b = 0xAA;
    ++counter;
    machine::Exit(uint8_t(counter));
}

TEST(Session, ZeroesProgramDataBeforeEachRun) {
    // Were 41 to survive into the run, the exit code would be 42.
    counter = 41;
    Session session;
    EXPECT_EQ(session.Run(CountAndExit), 1);
    EXPECT_EQ(session.Run(CountAndExit), 1);
}

PROGRAM_DATA uint16_t keysRead[8];

void ReadThreeKeys() {
    for (int i = 0; i < 3; ++i) keysRead[i] = machine::ReadKey();
}

TEST(Session, ProgramThatReturnsExitsWithZero) {
    Session session;
    session.SetKeys("\"a\" Enter Up");
    EXPECT_EQ(session.Run(ReadThreeKeys), 0);
    // Scan code in the high byte, ASCII in the low: 0x1E and 'a' (0x61). Up has no ASCII, hence
    // 0x4800.
    EXPECT_EQ(keysRead[0], 0x1E61);
    EXPECT_EQ(keysRead[1], 0x1C0D);
    EXPECT_EQ(keysRead[2], 0x4800);
    // The third key came at frame 18: a key read waits for it frame by frame.
    EXPECT_EQ(session.Frame(), 18u);
}

TEST(Session, KeyReadAfterTheScriptIsSpentFailsAtOnce) {
    Session session;
    session.SetKeys("Enter Enter");
    try {
        session.Run(ReadThreeKeys);
        FAIL() << "the run should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("key script is spent"), std::string::npos)
            << error.what();
    }
    // The session is still alive here, so the failing run itself must have uninstalled the
    // machine.
    EXPECT_EQ(emulated::Pc::Installed(), nullptr);
}

void PollForever() {
    while (!machine::KeyAvailable()) {
    }
}

TEST(Session, PollingAfterTheScriptIsSpentFailsAfterTenMinutes) {
    // No SetKeys: the script is spent from the start.
    Session session;
    EXPECT_THROW(session.Run(PollForever), std::runtime_error);
    double seconds = double(session.pc().Now()) / emulated::kTicksPerSecond;
    EXPECT_NEAR(seconds, 600, 0.1);
}

}  // namespace
}  // namespace host
