// The Ctrl+Break stop at each point where the run time acts on it, and where it does not.
#include <gtest/gtest.h>

#include <string>

#include "display/console.h"
#include "host/common/session.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace {

using namespace support;

// Ctrl+Break comes at frame 10, two letters after it at 14 and 18; a wait of one second lets
// them all arrive.
const char* const kBreakThenLetters = "CtrlBreak \"a\" \"b\"";
const uint16_t kPastTheKeys = 1000;

PROGRAM_DATA uint8_t ranOn;  // set by a step that the stop must keep from running

void StartAtFiveThree() {
    StartConsole();
    SetTextColor(14);
    MoveCursor(5, 3);
}

void BreakWhileReadKeyWaits() {
    StartAtFiveThree();
    ReadKey();
    ranOn = 1;
}

void BreakBeforeReadKey() {
    StartAtFiveThree();
    Delay(kPastTheKeys);
    ReadKey();
    ranOn = 1;
}

void BreakBeforePutChar() {
    StartAtFiveThree();
    Delay(kPastTheKeys);
    PutChar('x');
    ranOn = 1;
}

void BreakBeforePutText() {
    StartAtFiveThree();
    Delay(kPastTheKeys);
    PutText("xyz");
    ranOn = 1;
}

void BreakBeforeEmptyPutText() {
    StartAtFiveThree();
    Delay(kPastTheKeys);
    CountedString nothing = {0, {}};
    PutText(nothing);
    ranOn = 1;
}

void BreakBeforeEndProgram() {
    StartAtFiveThree();
    Delay(kPastTheKeys);
    EndProgram(7);
}

struct BreakCase {
    const char* name;
    void (*entry)();
};

TABLE_TEST(CtrlBreakTest, BreakCase);

TEST_P(CtrlBreakTest, EmptiesTheKeyboardWritesCaretCAndExitsWith255) {
    host::Session session;
    session.SetKeys(kBreakThenLetters);
    ASSERT_EQ(session.Run(GetParam().entry), 255);
    emulated::Pc& pc = session.pc();
    EXPECT_EQ(RowText(pc, 3).substr(0, 8), "    ^C  ");
    EXPECT_EQ(CellAt(pc, 5, 3).attribute, 0x0E);
    EXPECT_EQ(CellAt(pc, 6, 3).attribute, 0x0E);
    EXPECT_EQ(Cursor(pc), (Position{1, 4})) << "CR LF after the ^C";
    EXPECT_FALSE(pc.keyboard().buffer().Available()) << "keyboard emptied";
    EXPECT_FALSE(pc.InterruptsTaken());
    EXPECT_EQ(pc.InterruptRestores(), 1u);
    EXPECT_FALSE(pc.BreakPressed());
    EXPECT_EQ(ranOn, 0);
    EXPECT_EQ(session.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Points, CtrlBreakTest,
                         testing::Values(BreakCase{"ReadKeyWaiting", BreakWhileReadKeyWaits},
                                         BreakCase{"ReadKey", BreakBeforeReadKey},
                                         BreakCase{"PutChar", BreakBeforePutChar},
                                         BreakCase{"PutText", BreakBeforePutText},
                                         BreakCase{"EmptyPutText", BreakBeforeEmptyPutText},
                                         BreakCase{"EndProgram", BreakBeforeEndProgram}),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                             return std::string(info.param.name);
                         });

void BreakWithTheScanCodePending() {
    StartAtFiveThree();
    ReadKey();
    Delay(kPastTheKeys);
    ReadKey();
    ranOn = 1;
}

TEST(CtrlBreak, ComesBeforeAPendingScanCode) {
    host::Session session;
    session.SetKeys("Up CtrlBreak");
    EXPECT_EQ(session.Run(BreakWithTheScanCodePending), 255);
    EXPECT_EQ(ranOn, 0);
}

void BreakOnRow25() {
    StartConsole();
    MoveCursor(79, 25);
    Delay(kPastTheKeys);
    PutChar('x');
}

TEST(CtrlBreak, CaretCFollowsTheControlCodeRulesOnRow25) {
    host::Session session;
    session.SetKeys("CtrlBreak");
    ASSERT_EQ(session.Run(BreakOnRow25), 255);
    emulated::Pc& pc = session.pc();
    // ^ in column 79, C in column 80 wraps and scrolls, CR, then LF scrolls once more.
    EXPECT_EQ(CellAt(pc, 79, 23).code, '^');
    EXPECT_EQ(CellAt(pc, 80, 23).code, 'C');
    EXPECT_EQ(RowText(pc, 24), std::string(80, ' '));
    EXPECT_EQ(Cursor(pc), (Position{1, 25}));
}

PROGRAM_DATA uint8_t waitingWithBreak;

// Everything here runs with the break pending; only EndProgram acts on it.
void BreakIgnoredUntilEndProgram() {
    StartConsole();
    Delay(kPastTheKeys);
    machine::FlushKeys();  // leaves the flag alone: KeyWaiting must see the break itself
    waitingWithBreak = KeyWaiting();
    MoveCursor(20, 10);
    SetTextColor(2);
    SetTextBackground(1);
    ClearScreen();
    MoveCursor(20, 10);
    Delay(10);
    ranOn = 1;
    EndProgram(0);
}

TEST(CtrlBreak, CursorColoursClearAndDelayLeaveItForLater) {
    host::Session session;
    session.SetKeys("CtrlBreak");
    ASSERT_EQ(session.Run(BreakIgnoredUntilEndProgram), 255);
    EXPECT_TRUE(waitingWithBreak);
    EXPECT_EQ(ranOn, 1);
    EXPECT_EQ(RowText(session.pc(), 10).substr(18, 4), " ^C ");
    EXPECT_EQ(CellAt(session.pc(), 20, 10).attribute, 0x12);
}

}  // namespace
