// Upper-casing and the delay.
#include <gtest/gtest.h>

#include "display/console.h"
#include "host/session.h"
#include "machine/machine.h"

namespace {

TEST(UpCase, ChangesOnlyTheLettersAToZ) {
    for (int c = 0; c < 256; ++c) {
        // In ASCII a capital is 32 below its small letter. Codes from 128 up must come back
        // unchanged, accented letters included.
        int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
        EXPECT_EQ(UpCase(uint8_t(c)), expected) << c;
    }
}

PROGRAM_DATA uint64_t ticksWaited;

void DelayOnce(uint16_t milliseconds) {
    StartConsole();
    // Read after StartConsole, so that time spent in start-up is not counted.
    uint64_t before = emulated::Pc::Installed()->Now();
    Delay(milliseconds);
    ticksWaited = emulated::Pc::Installed()->Now() - before;
    EndProgram(0);
}

class DelayTest : public testing::TestWithParam<uint16_t> {};

TEST_P(DelayTest, WaitsThatManyMilliseconds) {
    host::Session session;
    ASSERT_EQ(session.Run([] { DelayOnce(GetParam()); }), 0);
    // The clock is emulated, so the wait is compared exactly, without tolerance.
    EXPECT_EQ(ticksWaited, emulated::MicrosecondsToTicks(uint64_t(GetParam()) * 1000));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DelayTest, testing::Values(0, 1, 400, 65535));

}  // namespace
