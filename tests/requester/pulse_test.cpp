// The highlight pulse: the levels it writes to DAC entry 4, its turns, its pace of three
// retrace ends a step, and how the widgets start and carry it on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/console.h"
#include "machine/machine.h"
#include "requester/answers.h"
#include "requester/edit_options.h"
#include "requester/edit_text.h"
#include "requester/pulse.h"
#include "tests/support.h"

namespace {

using namespace support;

// The components written to DAC entry 4, in the order written, from the port log.
std::vector<uint8_t> Entry4Writes(const std::vector<emulated::PortWrite>& log) {
    std::vector<uint8_t> values;
    for (size_t i = 0; i + 3 < log.size(); ++i) {
        if (log[i].port == 0x3C8 && log[i].value == 4) {
            for (size_t k = 1; k <= 3; ++k) {
                EXPECT_EQ(log[i + k].port, 0x3C9);
                values.push_back(log[i + k].value);
            }
            EXPECT_EQ(values[values.size() - 1], values[values.size() - 3]) << "R, G, B differ";
        }
    }
    return values;
}

// Red of each write to DAC entry 4.
std::vector<int> Levels(const std::vector<emulated::PortWrite>& log) {
    std::vector<uint8_t> writes = Entry4Writes(log);
    std::vector<int> reds;
    for (size_t i = 0; i < writes.size(); i += 3) reds.push_back(writes[i]);
    return reds;
}

TEST(PulseStep, RisesToTheCeilingFallsToTheFloorAndTurnsAgain) {
    host::Session session;
    std::vector<uint64_t> frames;
    std::vector<emulated::Rgb> dac;
    session.pc().LogPorts(true);
    RunProgram(session, [&] {
        pulseRising = 1;
        pulseLevel = {kPulseFloor, kPulseFloor, kPulseFloor};
        for (int step = 0; step < 84; ++step) {
            PulseStep();
            frames.push_back(RunningPc().Frame());
            dac.push_back(RunningPc().vga().Dac(4));
            EXPECT_EQ(pulseLevel.green, pulseLevel.red);
            EXPECT_EQ(pulseLevel.blue, pulseLevel.red);
        }
    });
    std::vector<int> expected;
    for (int r = 151; r <= 191; ++r) expected.push_back(r);
    for (int r = 190; r >= 150; --r) expected.push_back(r);
    expected.push_back(151);
    expected.push_back(152);
    std::vector<int> levels = Levels(session.pc().PortLog());
    EXPECT_EQ(levels, expected);
    // The DAC keeps the low six bits: 150 shows 22, 191 shows 63.
    for (size_t i = 0; i < dac.size() && i < expected.size(); ++i) {
        uint8_t shown = expected[i] & 63;
        EXPECT_EQ(dac[i], (emulated::Rgb{shown, shown, shown})) << "step " << i;
    }
    // Every step after the first lasts three frames.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 3u);
}

TEST(PulseStep, FallingLevelTurnsAtTheFloorInTheSameStep) {
    host::Session session;
    session.pc().LogPorts(true);
    uint8_t rising = 9;
    RunProgram(session, [&] {
        pulseRising = 0;
        pulseLevel = {152, 152, 152};
        for (int step = 0; step < 4; ++step) PulseStep();
        rising = pulseRising;
    });
    EXPECT_EQ(Levels(session.pc().PortLog()), (std::vector<int>{151, 150, 151, 152}));
    EXPECT_EQ(rising, 1);
}

// The waits count ends of retraces: a step begun inside a retrace finishes its first wait when
// that retrace ends, so it lasts two frames and a little.
TEST(PulseStep, StepBegunInARetraceCountsItsEnd) {
    host::Session session;
    uint64_t begun = 0, ended = 0;
    bool inRetrace = false;
    RunProgram(session, [&] {
        pulseRising = 1;
        pulseLevel = {kPulseFloor, kPulseFloor, kPulseFloor};
        // Inside the next retrace, which lasts 64 us.
        RunningPc().AdvanceTo(emulated::VgaAdapter::NextRetraceEdge(RunningPc().Now()) + 10);
        inRetrace = emulated::VgaAdapter::InputStatus(RunningPc().Now()) & 8;
        begun = RunningPc().Frame();
        PulseStep();
        ended = RunningPc().Frame();
    });
    ASSERT_TRUE(inRetrace);
    EXPECT_EQ(ended - begun, 2u);
}

TEST(PulseUntilKey, StepsOnceWhenAKeyIsAlreadyWaitingAndLeavesItUnread) {
    host::Session session;
    session.SetKeys("\"k\"");
    uint16_t level = 0;
    bool waiting = false;
    uint8_t key = 0;
    RunProgram(session, [&] {
        while (!KeyWaiting()) {}
        pulseRising = 1;
        pulseLevel = {kPulseFloor, kPulseFloor, kPulseFloor};
        PulseUntilKey();
        level = pulseLevel.red;
        waiting = KeyWaiting();
        key = ReadKey();
    });
    EXPECT_EQ(level, 151);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(key, 'k');
}

TEST(PulseUntilKey, StepsUntilTheKeyComes) {
    host::Session session;
    session.SetKeys("@" + std::to_string(StartUpFrame() + 60) + " \"k\"");
    uint16_t level = 0;
    uint64_t frame = 0;
    RunProgram(session, [&] {
        pulseRising = 1;
        pulseLevel = {kPulseFloor, kPulseFloor, kPulseFloor};
        PulseUntilKey();
        level = pulseLevel.red;
        frame = RunningPc().Frame();
    });
    // From the start-up's end in frame S, before that frame's retrace, step n ends with the
    // retrace of frame S + 3n - 1; the first to end after the key at frame S + 60 is the last.
    EXPECT_EQ(frame, StartUpFrame() + 62);
    EXPECT_EQ(level, kPulseFloor + 21);
}

// However the pulse was left, a text or digits field starts it at 151.
struct FieldStart {
    const char* name;
    uint8_t rising;
    uint16_t level;
    bool digits;
};

// Test names carry the case; the case itself is not printed.

TABLE_TEST(FieldPulse, FieldStart);

TEST_P(FieldPulse, FirstValueIs151) {
    const FieldStart& c = GetParam();
    host::Session session;
    session.SetKeys("Esc");
    session.pc().LogPorts(true);
    RunProgram(session, [&] {
        pulseRising = c.rising;
        pulseLevel = {c.level, c.level, c.level};
        if (c.digits) {
            EditDigits(answers.boardNumber, 16, 16, 34, 241);
        } else {
            EditText(answers.handle, 11, 14, 34, 241);
        }
    });
    std::vector<int> levels = Levels(session.pc().PortLog());
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0], 151);
}

INSTANTIATE_TEST_SUITE_P(Start, FieldPulse,
                         testing::Values(FieldStart{"TextAfterARisingPulse", 1, 180, false},
                                         FieldStart{"TextAfterAFallingPulse", 0, 170, false},
                                         FieldStart{"TextAtTheCeiling", 1, 191, false},
                                         FieldStart{"DigitsAfterAFallingPulse", 0, 160, true}),
                         [](const testing::TestParamInfo<FieldStart>& info) {
                             return std::string(info.param.name);
                         });

// An option list goes on from the level and direction the field before it left.
struct CarryOver {
    const char* name;
    const char* keys;  // the text field's keys, then the list's Esc
};

// Test names carry the case; the case itself is not printed.

TABLE_TEST(OptionsPulse, CarryOver);

TEST_P(OptionsPulse, CarriesOnFromTheFieldBefore) {
    host::Session session;
    session.SetKeys(GetParam().keys);
    session.pc().LogPorts(true);
    uint16_t leftLevel = 0;
    uint8_t leftRising = 0;
    size_t writesInField = 0;
    RunProgram(session, [&] {
        EditText(answers.handle, 11, 14, 34, 241);
        leftLevel = pulseLevel.red;
        leftRising = pulseRising;
        writesInField = Levels(RunningPc().PortLog()).size();
        EditOptions(answers.kinds, 10, 20, 2, 1);
    });
    std::vector<int> levels = Levels(session.pc().PortLog());
    ASSERT_GT(levels.size(), writesInField);
    EXPECT_EQ(levels[writesInField - 1], leftLevel);
    EXPECT_EQ(levels[writesInField], leftLevel + (leftRising ? 1 : -1));
}

INSTANTIATE_TEST_SUITE_P(Carry, OptionsPulse,
                         testing::Values(CarryOver{"Rising", "\"ab\" Enter Esc"},
                                         // 200 frames in the field: past the ceiling and falling.
                                         CarryOver{"Falling", "@200 Enter Esc"}),
                         [](const testing::TestParamInfo<CarryOver>& info) {
                             return std::string(info.param.name);
                         });

// Keys typed before a widget starts: each is handled after a full step of its own.
TEST(WidgetPulse, WaitingKeysAreHandledOneAStep) {
    host::Session session;
    session.SetKeys("\"ab\" Esc");
    session.pc().LogPorts(true);
    RunProgram(session, [&] {
        Delay(500);  // all three keys are in the buffer
        EditText(answers.handle, 11, 14, 34, 241);
    });
    EXPECT_EQ(Levels(session.pc().PortLog()), (std::vector<int>{151, 152, 153}));
    EXPECT_EQ(TextAt(session.pc(), 11, 14, 2), "AB");
}

}  // namespace
