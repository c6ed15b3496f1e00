// Key input: character codes, extended keys as 0 and the scan code, KeyWaiting.
#include <gtest/gtest.h>

#include <vector>

#include "display/console.h"
#include "host/key_script.h"
#include "host/session.h"
#include "machine/machine.h"

namespace {

// Feeds scripted keystrokes to an emulated PC, runs a small console program on it and compares
// what the program read with what the keys should give. The program bodies store what they see in
// the PROGRAM_DATA variables, and the tests check these once Run has returned. Each body calls
// StartConsole before it touches the keyboard and finishes with EndProgram(0), which the tests
// expect back as the result of Run.
struct KeyCase {
    const char* name;
    std::vector<uint16_t> keys;  // BIOS key words: scan code << 8 | character
    std::vector<uint8_t> expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Must be at least as long as the longest expected list, since the reading loop has no check of
// its own; the longest now is four bytes, for Up between two letters.
PROGRAM_DATA uint8_t codesRead[8];

// Calls ReadKey once per expected byte, not once per key: Up is a single key word but takes two
// reads, 0 and then 72.
void ReadExpectedCount(const KeyCase& c) {
    StartConsole();
    for (size_t i = 0; i < c.expected.size(); ++i) codesRead[i] = ReadKey();
    EndProgram(0);
}

class ReadKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ReadKeyTest, GivesTheCharacterOrZeroAndTheScanCode) {
    host::Session session;
    uint64_t frame = host::kFirstKeyFrame;
    // Each key gets a frame of its own, one after another, so the keys arrive in the order listed.
    for (uint16_t key : GetParam().keys) session.pc().keyboard().Queue(frame++, key);
    ASSERT_EQ(session.Run([] { ReadExpectedCount(GetParam()); }), 0);
    std::vector<uint8_t> read(codesRead, codesRead + GetParam().expected.size());
    EXPECT_EQ(read, GetParam().expected);
    EXPECT_FALSE(session.pc().keyboard().buffer().Available()) << "each key was taken";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadKeyTest,
    testing::Values(
        KeyCase{"Letter", {host::CharacterKey('a')}, {97}},
        KeyCase{"Enter", {host::KeyCode("Enter")}, {13}},
        KeyCase{"Esc", {host::KeyCode("Esc")}, {27}},
        KeyCase{"CtrlC", {host::KeyCode("Ctrl+C")}, {3}},
        KeyCase{"Up", {host::KeyCode("Up")}, {0, 72}},
        KeyCase{"Down", {host::KeyCode("Down")}, {0, 80}},
        KeyCase{"Left", {host::KeyCode("Left")}, {0, 75}},
        KeyCase{"Right", {host::KeyCode("Right")}, {0, 77}},
        KeyCase{"F10", {host::KeyCode("F10")}, {0, 68}},
        // The grey cursor keys of an enhanced keyboard: character E0h and the scan code.
        KeyCase{"GreyUp", {0x48E0}, {0, 72}}, KeyCase{"GreyDelete", {0x53E0}, {0, 83}},
        // Character E0h typed with Alt and the keypad has no scan code: it is the character alpha.
        KeyCase{"AltTyped224", {0x00E0}, {224}}, KeyCase{"AltTyped255", {0x00FF}, {255}},
        KeyCase{"CharacterZeroScanZero", {0x0000}, {0, 0}},
        KeyCase{"ExtendedBetweenLetters",
                {host::CharacterKey('x'), host::KeyCode("Up"), host::CharacterKey('y')},
                {'x', 0, 72, 'y'}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// These are filled in during a run and checked after it; firstCode is shared by the three programs
// below.
PROGRAM_DATA uint8_t waitingAtStart;
PROGRAM_DATA uint8_t firstCode;
PROGRAM_DATA uint8_t waitingWithScanCode;
PROGRAM_DATA uint8_t bufferEmptyThen;
PROGRAM_DATA uint8_t secondCode;
PROGRAM_DATA uint64_t ticksBetween;
PROGRAM_DATA uint8_t waitingAfter;

void ReadUpWatchingKeyWaiting() {
    StartConsole();
    waitingAtStart = KeyWaiting();
    // Polls without reading, so the loop ends only when KeyWaiting itself reports the key.
    while (!KeyWaiting()) {}
    firstCode = ReadKey();
    // Taken after the first read, so that the wait for the key itself is not counted.
    uint64_t before = emulated::Pc::Installed()->Now();
    // Has to stand between the two reads, because the second one takes the pending scan code.
    // KeyWaiting must say yes here while the machine's own key buffer is already empty.
    waitingWithScanCode = KeyWaiting();
    bufferEmptyThen = !machine::KeyAvailable();
    secondCode = ReadKey();
    ticksBetween = emulated::Pc::Installed()->Now() - before;
    waitingAfter = KeyWaiting();
    EndProgram(0);
}

TEST(KeyWaiting, IsTrueWhileTheScanCodeOfAnExtendedKeyIsPending) {
    host::Session session;
    session.SetKeys("Up");
    ASSERT_EQ(session.Run(ReadUpWatchingKeyWaiting), 0);
    EXPECT_FALSE(waitingAtStart);
    EXPECT_EQ(firstCode, 0);
    EXPECT_TRUE(bufferEmptyThen);
    EXPECT_TRUE(waitingWithScanCode);
    EXPECT_EQ(secondCode, 72);
    EXPECT_EQ(ticksBetween, 0u) << "the scan code comes without waiting";
    EXPECT_FALSE(waitingAfter);
}

PROGRAM_DATA uint8_t waitingChecks;

void KeyWaitingTwiceThenRead() {
    StartConsole();
    while (!KeyWaiting()) {}
    // The sum is 2 only if both calls answer 1, so the first call must not use up the key.
    waitingChecks = KeyWaiting() + KeyWaiting();
    firstCode = ReadKey();
    EndProgram(0);
}

TEST(KeyWaiting, TakesNothing) {
    host::Session session;
    session.SetKeys("\"q\"");
    ASSERT_EQ(session.Run(KeyWaitingTwiceThenRead), 0);
    EXPECT_EQ(waitingChecks, 2);
    EXPECT_EQ(firstCode, 'q');
}

void ReadOneKey() {
    StartConsole();
    firstCode = ReadKey();
    EndProgram(0);
}

TEST(ReadKey, WaitsForTheKey) {
    host::Session session;
    session.SetKeys("@40 \"k\"");
    ASSERT_EQ(session.Run(ReadOneKey), 0);
    EXPECT_EQ(firstCode, 'k');
    // The program ends in the very frame the script gives for the key, so ReadKey returned neither
    // early nor late.
    EXPECT_EQ(session.Frame(), 40u);
}

}  // namespace
