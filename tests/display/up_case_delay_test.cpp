// Upper-casing and the delay.
#include <gtest/gtest.h>

#include "display/console.h"
#include "host/session.h"
#include "machine/machine.h"

namespace console_test {
namespace {

TEST(UpCase, ChangesOnlyTheLettersAToZ) {
    for (int c = 0; c < 256; ++c) {
        int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
        EXPECT_EQ(UpCase(uint8_t(c)), expected) << c;
    }
}

uint16_t delayMilliseconds;
PROGRAM_DATA uint64_t ticksWaited;

void DelayOnce() {
    StartConsole();
    uint64_t before = emulated::Pc::Installed()->Now();
    Delay(delayMilliseconds);
    ticksWaited = emulated::Pc::Installed()->Now() - before;
    EndProgram(0);
}

class DelayTest : public testing::TestWithParam<uint16_t> {};

TEST_P(DelayTest, WaitsThatManyMilliseconds) {
    delayMilliseconds = GetParam();
    host::Session session;
    ASSERT_EQ(session.Run(DelayOnce), 0);
    EXPECT_EQ(ticksWaited, emulated::MicrosecondsToTicks(uint64_t(GetParam()) * 1000));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DelayTest, testing::Values(0, 1, 400, 65535));

}  // namespace
}  // namespace console_test
