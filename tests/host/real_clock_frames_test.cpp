#include "host/common/real_clock_frames.h"

#include <gtest/gtest.h>

#include "machine/emulated/vga_adapter.h"

namespace {

using emulated::kTicksPerFrame;
using emulated::VgaAdapter;

// A frame's retrace is the last begun from its first tick to the tick before the next one's.
TEST(RealClockFrames, TheLatestRetraceIsTheLastBegun) {
    const struct {
        uint64_t tick, frame;
    } cases[] = {
        {0, 0},
        {VgaAdapter::kRetraceStart, 0},
        {VgaAdapter::kRetraceStart + kTicksPerFrame - 1, 0},
        {VgaAdapter::kRetraceStart + kTicksPerFrame, 1},
        {VgaAdapter::RetraceStartOfFrame(1000) - 1, 999},
        {VgaAdapter::RetraceStartOfFrame(1000), 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(host::LatestRetrace(c.tick), c.frame) << c.tick;
}

// On the real clock a frame is due from the real time of its retrace on, and never before the
// frame a front end presented last.
TEST(RealClockFrames, AFrameIsDueFromTheRealTimeOfItsRetrace) {
    emulated::RealClock clock;
    const host::RealTimePoint fifth = host::RetraceTime(clock, 5);
    EXPECT_EQ(fifth, clock.RealTime(VgaAdapter::RetraceStartOfFrame(5)));
    EXPECT_EQ(host::DueFrame(clock, 0, fifth), 5u);
    EXPECT_EQ(host::DueFrame(clock, 0, fifth - std::chrono::nanoseconds(1)), 4u);
    EXPECT_EQ(host::DueFrame(clock, 7, fifth), 7u);
    EXPECT_TRUE(host::WithinRunAhead(fifth + emulated::RealClock::kMaxAhead, fifth));
    EXPECT_FALSE(host::WithinRunAhead(
        fifth + emulated::RealClock::kMaxAhead + std::chrono::nanoseconds(1), fifth));
}

}  // namespace
