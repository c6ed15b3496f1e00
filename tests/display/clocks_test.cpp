// The run time's clocks on PCs that keep time differently: a VGA's timed retrace or one that
// turns over at every read, a BIOS wait as long as asked, twice as long, or refused. On each,
// the start-up's measurement stays short, a fade lasts its 64 frames, Delay its milliseconds and
// the pulse's wait its three frames.
#include <gtest/gtest.h>

#include <string>

#include "display/clocks.h"
#include "display/console.h"
#include "display/palette.h"
#include "host/common/session.h"
#include "machine/emulated/pc.h"
#include "machine/program.h"
#include "tests/support.h"

namespace {

using emulated::BiosWaitModel;
using emulated::RetraceTiming;

constexpr double kTickMs = 54.925;
constexpr double kFrameMs = 1000 / 70.086;

PROGRAM_DATA uint64_t startUpEnd, fadeStart, fadeEnd, delayEnd, retraceEndsEnd;

uint64_t Now() { return emulated::Pc::Installed()->Now(); }

void StartFadeDelayAndWaitThreeRetraceEnds() {
    StartConsole();
    startUpEnd = Now();
    // Into the middle of a frame, where neither wait is at an edge.
    Delay(5);
    fadeStart = Now();
    FadeOut();
    fadeEnd = Now();
    Delay(400);
    delayEnd = Now();
    for (int i = 0; i < 3; ++i) WaitRetraceEnd();
    retraceEndsEnd = Now();
    EndProgram(0);
}

double Ms(uint64_t ticks) { return ticks * 1000.0 / emulated::kTicksPerSecond; }

struct ClockCase {
    const char* name;
    RetraceTiming retrace;
    BiosWaitModel biosWait;
};

TABLE_TEST(Clocks, ClockCase);

TEST_P(Clocks, KeepTheirLengthsOnEveryPc) {
    const ClockCase& c = GetParam();
    host::Session session;
    session.pc().SetRetrace(c.retrace);
    session.pc().SetBiosWait(c.biosWait);
    ASSERT_EQ(session.Run(StartFadeDelayAndWaitThreeRetraceEnds), 0);
    // From the power-on, which is a tick edge: to the next edge, one tick, then the BIOS's waits
    // up to the next (at most eleven of an eighth of a tick, twice as long where it is slow).
    EXPECT_LE(Ms(startUpEnd), 3 * kTickMs + 2 * kTickMs / 8) << "the start-up's measurement";
    double fade = Ms(fadeEnd - fadeStart);
    double retraceEnds = Ms(retraceEndsEnd - delayEnd);
    if (c.retrace == RetraceTiming::kTimed) {
        // The 64th retrace start from a point inside a frame.
        EXPECT_GT(fade, 63 * kFrameMs);
        EXPECT_LT(fade, 64 * kFrameMs);
        EXPECT_GT(retraceEnds, 2 * kFrameMs);
        EXPECT_LT(retraceEnds, 3 * kFrameMs);
    } else {
        EXPECT_NEAR(fade, 64 * kFrameMs, 64 * kFrameMs / 100) << "913 ms within 1 %";
        EXPECT_NEAR(retraceEnds, 3 * kFrameMs, 3 * kFrameMs / 100);
    }
    EXPECT_NEAR(Ms(delayEnd - fadeEnd), 400, kTickMs) << "Delay(400) within a tick";
}

INSTANTIATE_TEST_SUITE_P(
    Pcs, Clocks,
    testing::Values(
        ClockCase{"Vga", RetraceTiming::kTimed, BiosWaitModel::kExact},
        ClockCase{"VgaSlowBiosWait", RetraceTiming::kTimed, BiosWaitModel::kTwiceAsLong},
        ClockCase{"VgaNoBiosWait", RetraceTiming::kTimed, BiosWaitModel::kRefused},
        ClockCase{"UntimedRetrace", RetraceTiming::kToggling, BiosWaitModel::kExact},
        ClockCase{"UntimedRetraceSlowBiosWait", RetraceTiming::kToggling,
                  BiosWaitModel::kTwiceAsLong},
        ClockCase{"UntimedRetraceNoBiosWait", RetraceTiming::kToggling, BiosWaitModel::kRefused}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
