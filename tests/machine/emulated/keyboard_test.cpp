// The keyboard buffer, Ctrl+Break, and keys queued for their frames.
#include <gtest/gtest.h>

#include <memory>

#include "machine/emulated/pc.h"

namespace emulated {
namespace {

// Exercises the emulated keyboard at two levels: the ring of 15 keys by itself, then the keyboard
// BIOS inside a PC on a virtual clock, where frames pass by AdvanceTo, by waits and by repeated
// polls. Keys come in through Push, Queue with a frame number, Type or an attached source, and
// leave in order through ReadKey. What finds the ring full is held back outside it and moves in as
// places come free. The Ctrl+Break flag depends on TakeInterrupts having been called first.
TEST(Keyboard, HoldsFifteenKeysInOrder) {
    Keyboard keyboard;
    for (uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(keyboard.Push(k));
    EXPECT_FALSE(keyboard.Push(16));
    EXPECT_TRUE(keyboard.Full());
    EXPECT_EQ(keyboard.Peek(), 1);
    // Taking 1 to 7 leaves eight keys, so the seven pushed next, 16 to 22, fill the ring to 15
    // again and 23 is refused.
    for (uint16_t k = 1; k <= 7; ++k) EXPECT_EQ(keyboard.Take(), k);
    // Around the end of the ring.
    for (uint16_t k = 16; k <= 22; ++k) EXPECT_TRUE(keyboard.Push(k));
    EXPECT_FALSE(keyboard.Push(23));
    for (uint16_t k = 8; k <= 22; ++k) EXPECT_EQ(keyboard.Take(), k);
    EXPECT_FALSE(keyboard.Available());
    // An empty ring gives 0, the same word that Ctrl+Break stores, so only Available tells the two
    // apart.
    EXPECT_EQ(keyboard.Take(), 0);
}

class PcKeys : public testing::Test {
  protected:
    Pc pc{std::make_unique<VirtualClock>(), "/nonexistent"};
};

TEST_F(PcKeys, CtrlBreakEmptiesTheBufferAndStoresAZeroWord) {
    pc.TakeInterrupts();
    pc.keyboard().buffer().Push(0x1E61);
    pc.keyboard().buffer().Push(0x1C0D);
    pc.keyboard().PressCtrlBreak();
    EXPECT_TRUE(pc.BreakPressed());
    EXPECT_TRUE(pc.keyboard().KeyAvailable());
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x0000);
    EXPECT_FALSE(pc.keyboard().buffer().Available());
    pc.ClearBreak();
    EXPECT_FALSE(pc.BreakPressed());
}

// The flag belongs to the handler that TakeInterrupts puts in, so a break before it or after
// RestoreInterrupts leaves it clear.
TEST_F(PcKeys, CtrlBreakSetsTheFlagOnlyWhileTheHandlerIsIn) {
    pc.keyboard().PressCtrlBreak();
    EXPECT_FALSE(pc.BreakPressed());
    pc.TakeInterrupts();
    pc.RestoreInterrupts();
    pc.keyboard().PressCtrlBreak();
    EXPECT_FALSE(pc.BreakPressed());
    EXPECT_EQ(pc.InterruptTakes(), 1u);
    EXPECT_EQ(pc.InterruptRestores(), 1u);
    EXPECT_FALSE(pc.InterruptsTaken());
}

TEST_F(PcKeys, AQueuedKeyArrivesAtTheStartOfItsFrame) {
    pc.keyboard().Queue(10, 0x1E61);
    // One tick short of the boundary is still frame 9.
    pc.AdvanceTo(10 * kTicksPerFrame - 1);
    EXPECT_FALSE(pc.keyboard().KeyAvailable());
    pc.AdvanceTo(10 * kTicksPerFrame);
    EXPECT_TRUE(pc.keyboard().KeyAvailable());
}

// A program that only polls would never reach a queued key on a clock that stands still, so
// repeated polls have to move it.
TEST_F(PcKeys, RepeatedPollsMoveFrameByFrameUntilTheKey) {
    pc.keyboard().Queue(3, 0x011B);
    // Two polls see the present; the third at the same time moves to the next frame.
    EXPECT_FALSE(pc.keyboard().KeyAvailable());
    EXPECT_FALSE(pc.keyboard().KeyAvailable());
    EXPECT_EQ(pc.Now(), 0u);
    // Counts the polls that find nothing, starting with the two above; at most two more for each
    // of three frames makes 8.
    int polls = 2;
    while (!pc.keyboard().KeyAvailable()) ++polls;
    EXPECT_EQ(pc.Now(), 3 * kTicksPerFrame);
    EXPECT_LE(polls, 2 + 3 * 2);
}

TEST_F(PcKeys, ReadKeyWaitsForTheNextQueuedKey) {
    pc.keyboard().Queue(7, 0x3B00);
    pc.keyboard().Queue(5, 0x1C0D);  // queued out of order: kept in frame order
    // The wait itself moves the clock, from frame 0 to 5 here and on to 7 at the next read.
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x1C0D);
    EXPECT_EQ(pc.Frame(), 5u);
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x3B00);
    EXPECT_EQ(pc.Frame(), 7u);
}

TEST_F(PcKeys, AFullBufferHoldsKeysBackSoNoneIsLost) {
    for (uint16_t k = 1; k <= 40; ++k) pc.keyboard().Queue(1, k);
    // Nobody reads during the wait: 15 of the 40 keys fill the buffer and 25 stay queued, each
    // moving in as a read frees a place.
    pc.BiosWait(1000000);
    EXPECT_TRUE(pc.keyboard().buffer().Full());
    for (uint16_t k = 1; k <= 40; ++k) EXPECT_EQ(pc.keyboard().ReadKey(), k);
    EXPECT_EQ(pc.keyboard().Queued(), 0u);
}

TEST_F(PcKeys, FlushEmptiesTheBufferAndLetsHeldKeysIn) {
    for (uint16_t k = 1; k <= 20; ++k) pc.keyboard().Queue(1, k);
    pc.AdvanceTo(2 * kTicksPerFrame);
    // The buffer holds 1 to 15 and 16 to 20 are held back; the flush drops only the first 15, so
    // five move in.
    pc.keyboard().Flush();
    EXPECT_EQ(pc.keyboard().buffer().Count(), 5u);
    EXPECT_EQ(pc.keyboard().ReadKey(), 16);
}

TEST_F(PcKeys, AQueuedCtrlBreakArrivesAtItsFrame) {
    pc.TakeInterrupts();
    pc.keyboard().Queue(1, 0x1E61);
    // The third argument makes this entry a Ctrl+Break, which drops the key of frame 1 and leaves
    // just its zero word.
    pc.keyboard().Queue(2, 0, true);
    pc.AdvanceTo(2 * kTicksPerFrame);
    EXPECT_TRUE(pc.BreakPressed());
    EXPECT_EQ(pc.keyboard().buffer().Count(), 1u);
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x0000);
}

TEST_F(PcKeys, TypedKeysWaitForTheBufferUpToTheBoundThenRingTheBell) {
    const size_t bound = KeyboardBios::kTypeAhead;
    // The low byte runs from 01h to D0h and then repeats, which avoids 00h, E0h and F0h, values
    // that key translation may treat specially.
    auto key = [](size_t k) { return uint16_t(0x1000 | (k % 0xD0 + 1)); };
    for (size_t k = 0; k < Keyboard::kDepth + bound; ++k) {
        EXPECT_TRUE(pc.keyboard().Type(key(k))) << k;
    }
    EXPECT_EQ(pc.bios().beeps, 0u);
    EXPECT_FALSE(pc.keyboard().Type(0xFFFF));
    EXPECT_EQ(pc.bios().beeps, 1u);
    for (size_t k = 0; k < Keyboard::kDepth + bound; ++k) {
        ASSERT_EQ(pc.keyboard().ReadKey(), key(k));
    }
    EXPECT_EQ(pc.keyboard().Queued(), 0u);
}

TEST_F(PcKeys, CtrlBreakDropsTheKeysTypedBeforeIt) {
    pc.TakeInterrupts();
    for (uint16_t k = 1; k <= 40; ++k) pc.keyboard().Type(k);
    pc.keyboard().Queue(5, 0x1E61);  // a key typed later
    // Both the 15 keys in the buffer and the 25 waiting behind them go; the key queued for frame 5
    // has not arrived yet and survives.
    pc.keyboard().PressCtrlBreak();
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x0000);
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x1E61);
}

// A terminal's input, seen waiting by function 01h and read only by function 00h.
struct Input : KeySource {
    KeyboardBios& keyboard;
    int waiting = 0, takes = 0;
    explicit Input(KeyboardBios& k) : keyboard(k) {}
    bool InputWaiting() override { return waiting > 0; }
    // Hands over all the waiting input at once, so one take can serve several later reads.
    void TakeInput() override {
        ++takes;
        for (; waiting > 0; --waiting) keyboard.Type(0x2D78);
    }
};

TEST_F(PcKeys, OnlyReadingAKeyTakesTheSourcesInput) {
    Input input(pc.keyboard());
    pc.keyboard().SetSource(&input);
    EXPECT_FALSE(pc.keyboard().KeyAvailable());
    input.waiting = 2;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(pc.keyboard().KeyAvailable());
    EXPECT_EQ(input.takes, 0);
    EXPECT_FALSE(pc.keyboard().buffer().Available());
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x2D78);
    EXPECT_EQ(input.takes, 1);
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x2D78);  // from the buffer
    EXPECT_EQ(input.takes, 1);
    // The source is a local that is destroyed before the fixture's PC, so it is detached first.
    pc.keyboard().SetSource(nullptr);
}

struct TranslationCase {
    const char* what;
    // The high byte is the scan code and the low byte the character: 1E61h is scan code 1Eh with
    // "a".
    uint16_t buffered;
    uint16_t given;  // 0xFFFF: dropped
};

class KeyTranslation : public testing::TestWithParam<TranslationCase> {};

TEST_P(KeyTranslation, FunctionZeroGivesKeysOfThe84KeyKeyboard) {
    Pc pc(std::make_unique<VirtualClock>(), "/nonexistent");
    pc.keyboard().buffer().Push(GetParam().buffered);
    // Esc stands behind the tested key so that a dropped key still leaves something to read;
    // otherwise the last ReadKey would go on waiting.
    pc.keyboard().buffer().Push(0x011B);
    if (GetParam().given == 0xFFFF) {
        EXPECT_TRUE(pc.keyboard().KeyAvailable());  // the dropped key is gone, Esc is waiting
        EXPECT_EQ(pc.keyboard().buffer().Count(), 1u);
    } else {
        EXPECT_EQ(pc.keyboard().ReadKey(), GetParam().given);
    }
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x011B);
}

// An E0h character beside a scan code becomes 0 (48E0h gives 4800h), and an E0h scan code becomes
// the main key's (E00Dh gives 1C0Dh). With scan code 0, E0h is a character of its own and stays.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(
        TranslationCase{"Letter", 0x1E61, 0x1E61}, TranslationCase{"Up", 0x4800, 0x4800},
        TranslationCase{"GreyUp", 0x48E0, 0x4800}, TranslationCase{"KeypadEnter", 0xE00D, 0x1C0D},
        TranslationCase{"KeypadSlash", 0xE02F, 0x352F}, TranslationCase{"AltF4", 0x6B00, 0x6B00},
        TranslationCase{"F11", 0x8500, 0xFFFF}, TranslationCase{"F12", 0x8600, 0xFFFF},
        TranslationCase{"CtrlUp", 0x8D00, 0xFFFF}, TranslationCase{"MarkedF0", 0x37F0, 0xFFFF},
        TranslationCase{"CtrlBreakWord", 0x0000, 0x0000},
        TranslationCase{"CharacterE0", 0x00E0, 0x00E0}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.what; });

TEST_F(PcKeys, ReadKeyWithoutAScriptKeepsWaitingForOtherInput) {
    // The terminal's keys come from the frame listener side; a key read just waits for them.
    int frames = 0;
    // The 30th call falls in frame 30, so the listener is first called for frame 1, not for frame
    // 0.
    pc.SetFrameListener([&](uint64_t) {
        if (++frames == 30) pc.keyboard().buffer().Push(0x2C7A);
    });
    EXPECT_EQ(pc.keyboard().ReadKey(), 0x2C7A);
    EXPECT_EQ(pc.Frame(), 30u);
}

}  // namespace
}  // namespace emulated
