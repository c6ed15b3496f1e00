// The BIOS timer tick and the BIOS's wait: where the tick's edges lie, busy-waits on the count,
// and the wait as long as asked, twice as long, or refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/emulated/pc.h"
#include "tests/support.h"

namespace emulated {
namespace {

TEST(TimerTick, CountsUpAboutEighteenTimesASecondFromThePowerOn) {
    EXPECT_EQ(TimerCountAt(0), 0u);
    EXPECT_NEAR(double(TimerCountStart(1)) / kTicksPerSecond, 0.054925, 0.000001);
    EXPECT_EQ(TimerCountAt(86400 * kTicksPerSecond), 1573042u);  // a day
    for (uint64_t count : {1, 2, 18, 1573040}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(TimerCountAt(TimerCountStart(count) - 1), count - 1);
        EXPECT_EQ(TimerCountAt(TimerCountStart(count)), count);
    }
}

class Timer : public testing::Test {
  protected:
    Pc pc{std::make_unique<VirtualClock>(), "/nonexistent"};
};

TEST_F(Timer, ABusyWaitOnTheCountEndsAtTheTicksEdge) {
    EXPECT_EQ(pc.TimerTick(), 0);
    EXPECT_EQ(pc.Now(), 0u) << "a read takes no time";
    while (pc.TimerTick() == 0) {}
    EXPECT_EQ(pc.Now(), TimerCountStart(1));
    while (pc.TimerTick() == 1) {}
    EXPECT_EQ(pc.Now(), TimerCountStart(2));
}

// A loop that reads input status 1 and the count in turn misses no edge of either: the second
// tick holds the retraces of frames 3 to 6.
TEST_F(Timer, ALoopOnTheRetraceAndTheCountSeesTheEdgesOfBoth) {
    while (pc.TimerTick() == 0) {}
    std::vector<uint64_t> starts;
    bool was = false;
    do {
        bool in = (pc.In(0x3DA) & 0x08) != 0;
        if (in && !was) starts.push_back(pc.Now());
        was = in;
    } while (pc.TimerTick() == 1);
    EXPECT_EQ(pc.Now(), TimerCountStart(2));
    std::vector<uint64_t> expected;
    for (uint64_t frame = 3; frame <= 6; ++frame) {
        expected.push_back(VgaAdapter::RetraceStartOfFrame(frame));
    }
    EXPECT_EQ(starts, expected);
}

struct WaitCase {
    const char* name;
    BiosWaitModel model;
    bool done;
    uint64_t ticks;  // for 1000 us
};

TABLE_TEST(BiosWait, WaitCase);

TEST_P(BiosWait, WaitsAsTheBiosDoes) {
    Pc pc{std::make_unique<VirtualClock>(), "/nonexistent"};
    pc.SetBiosWait(GetParam().model);
    EXPECT_EQ(pc.BiosWait(1000), GetParam().done);
    EXPECT_EQ(pc.Now(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Models, BiosWait,
    testing::Values(WaitCase{"Exact", BiosWaitModel::kExact, true, 25175},
                    WaitCase{"TwiceAsLong", BiosWaitModel::kTwiceAsLong, true, 50350},
                    WaitCase{"Refused", BiosWaitModel::kRefused, false, 0}),
    [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace emulated
