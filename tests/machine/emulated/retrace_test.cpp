// Input status 1 and the clock: where the retrace lies, and busy-waits that jump to its edges.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/emulated/pc.h"

namespace emulated {
namespace {

class Retrace : public testing::Test {
  protected:
    Pc pc{std::make_unique<VirtualClock>(), "/nonexistent"};

    bool InRetrace() { return (pc.In(0x3DA) & 0x08) != 0; }
    void WaitRetraceStart() {
        while (InRetrace()) {}
        while (!InRetrace()) {}
    }
    void WaitRetraceEnd() {
        while (!InRetrace()) {}
        while (InRetrace()) {}
    }
};

TEST_F(Retrace, FramesAreTheDotClockOver800By449) {
    EXPECT_EQ(kTicksPerFrame, 359200u);
    EXPECT_NEAR(double(kTicksPerSecond) / kTicksPerFrame, 70.086, 0.001);
}

TEST_F(Retrace, BitThreeIsSetForTwoLinesNearTheEndOfEachFrame) {
    for (uint64_t frame : {0, 1, 700}) {
        uint64_t start = frame * kTicksPerFrame + VgaAdapter::kRetraceStart;
        EXPECT_EQ(VgaAdapter::InputStatus(start - 1) & 0x08, 0);
        EXPECT_EQ(VgaAdapter::InputStatus(start) & 0x08, 0x08);
        EXPECT_EQ(VgaAdapter::InputStatus(start + 1599) & 0x08, 0x08);
        EXPECT_EQ(VgaAdapter::InputStatus(start + 1600) & 0x08, 0);
    }
    // Two lines of 800 dots at 25.175 MHz: about 64 us, after the 400 visible lines.
    EXPECT_NEAR(VgaAdapter::kRetraceTicks * 1e6 / kTicksPerSecond, 63.6, 0.1);
    EXPECT_GE(VgaAdapter::kRetraceStart, 400 * kTicksPerLine);
    EXPECT_LT(VgaAdapter::kRetraceStart + VgaAdapter::kRetraceTicks, kTicksPerFrame);
}

TEST_F(Retrace, OneReadTakesNoTime) {
    EXPECT_FALSE(InRetrace());
    EXPECT_EQ(pc.Now(), 0u);
}

TEST_F(Retrace, ABusyWaitJumpsToTheEdgeItWaitsFor) {
    WaitRetraceStart();
    EXPECT_EQ(pc.Now(), VgaAdapter::kRetraceStart);
    WaitRetraceEnd();
    EXPECT_EQ(pc.Now(), VgaAdapter::kRetraceStart + VgaAdapter::kRetraceTicks);
    WaitRetraceStart();
    EXPECT_EQ(pc.Now(), VgaAdapter::RetraceStartOfFrame(1));
    // From inside a retrace, waiting for a start passes its end and the next frame's start.
    WaitRetraceStart();
    EXPECT_EQ(pc.Now(), VgaAdapter::RetraceStartOfFrame(2));
}

TEST_F(Retrace, SeventyRetracesTakeOneSecond) {
    for (int i = 0; i < 70; ++i) WaitRetraceStart();
    EXPECT_EQ(pc.Now(), VgaAdapter::RetraceStartOfFrame(69));
    EXPECT_NEAR(double(pc.Now()) / kTicksPerSecond, 69.0 / 70.086 + 0.0131, 0.001);
}

TEST_F(Retrace, ADelayMovesTheClockAndTheStatusFollows) {
    pc.BiosWait(13090);  // 13.09 ms: the retrace of frame 0 starts at 13.092 ms
    EXPECT_EQ(pc.Now(), MicrosecondsToTicks(13090));
    EXPECT_FALSE(InRetrace());
    pc.BiosWait(10);
    EXPECT_TRUE(InRetrace());
    pc.BiosWait(0);
    EXPECT_EQ(pc.Now(), MicrosecondsToTicks(13090) + MicrosecondsToTicks(10));
}

// An adapter that does not time its retrace: the bits turn over at every read, which takes its
// microsecond, so that a wait for the retrace's start or end returns at once.
TEST_F(Retrace, AnUntimedRetraceTurnsOverAtEveryRead) {
    pc.SetRetrace(RetraceTiming::kToggling);
    std::vector<uint8_t> reads;
    for (int i = 0; i < 4; ++i) reads.push_back(pc.In(0x3DA));
    EXPECT_EQ(reads, (std::vector<uint8_t>{0x09, 0x00, 0x09, 0x00}));
    EXPECT_EQ(pc.Now(), 4 * Pc::kUntimedReadTicks);
    WaitRetraceStart();
    WaitRetraceEnd();
    EXPECT_EQ(pc.Now(), 10 * Pc::kUntimedReadTicks);  // three reads each wait
}

TEST_F(Retrace, TheFrameListenerHearsTheLatestFrameOncePerAdvance) {
    std::vector<uint64_t> frames;
    pc.SetFrameListener([&](uint64_t frame) { frames.push_back(frame); });
    pc.AdvanceTo(VgaAdapter::kRetraceStart - 1);
    EXPECT_TRUE(frames.empty());
    WaitRetraceStart();
    WaitRetraceEnd();      // no new retrace start: not heard again
    pc.BiosWait(1000000);  // a second: 70 retraces, heard as one, the latest
    WaitRetraceStart();
    EXPECT_EQ(frames, (std::vector<uint64_t>{0, 70, 71}));
}

TEST_F(Retrace, ProbesRunAtTheirTickInsideALongWait) {
    std::vector<uint64_t> seen;
    pc.At(VgaAdapter::RetraceStartOfFrame(5), [&] { seen.push_back(pc.Now()); });
    pc.At(VgaAdapter::RetraceStartOfFrame(3), [&] { seen.push_back(pc.Now()); });
    pc.BiosWait(1000000);
    EXPECT_EQ(seen, (std::vector<uint64_t>{VgaAdapter::RetraceStartOfFrame(3),
                                           VgaAdapter::RetraceStartOfFrame(5)}));
}

TEST(RealClock, WaitsThroughTheWaiterUntilTheTicksRealTime) {
    auto owned = std::make_unique<RealClock>();
    RealClock* clock = owned.get();
    unsigned waits = 0;
    // The waiter returns at once: the test does not sleep. Each wait is for the next edge.
    clock->SetWaiter([&](RealClock::TimePoint deadline) {
        ++waits;
        EXPECT_EQ(deadline, clock->RealTime(VgaAdapter::NextRetraceEdge(clock->Now())));
    });
    Pc pc(std::move(owned), "/nonexistent");
    uint64_t reads = 0;
    for (int frame = 0; frame < 3; ++frame) {
        while (++reads, (pc.In(0x3DA) & 0x08) == 0) {}
        while (++reads, (pc.In(0x3DA) & 0x08) != 0) {}
    }
    EXPECT_EQ(pc.Now(), VgaAdapter::RetraceStartOfFrame(2) + VgaAdapter::kRetraceTicks);
    // Each edge is one wait, a few reads apart: a busy-wait sleeps instead of spinning.
    EXPECT_LE(reads, 3u * 6);
    EXPECT_LE(waits, 6u);  // fewer when the host ran late past an edge
    auto frame = clock->RealTime(kTicksPerFrame) - clock->RealTime(0);
    EXPECT_NEAR(std::chrono::duration<double>(frame).count(), 1 / 70.086, 1e-6);
}

}  // namespace
}  // namespace emulated
