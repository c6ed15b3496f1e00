// Start-up: the video mode, the starting colours, the interrupt handlers; and the program end.
#include <gtest/gtest.h>

#include <string>

#include "display/console.h"
#include "host/common/session.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace {

using namespace support;

// Filled in during the run and compared by the tests after Run returns. Columns and rows count
// from 1 here.
PROGRAM_DATA uint8_t startColumn;
PROGRAM_DATA uint8_t startRow;

// The program run by both start-up suites. It records the cursor before PutChar, so that the
// position is the one start-up left, and the 'x' then shows which cell and which attribute the
// console writes with.
void StartAndWrite() {
    StartConsole();
    startColumn = CursorColumn();
    startRow = CursorRow();
    PutChar('x');
    EndProgram(0);
}

struct ModeCase {
    uint8_t mode;  // as the BIOS reports it at start
    bool switched;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << "mode " << std::hex << int(c.mode); }

class StartModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(StartModeTest, SetsMode3OnlyOutOfAGraphicsMode) {
    host::Session session;
    emulated::Pc& pc = session.pc();
    FillRowsWithLetters(pc);
    // 0x9E is 0x1E with the blink bit (0x80) set, so the expected 0x1E below shows both that the
    // colours were taken over and that blink was dropped.
    SetCell(pc, 12, 7, 'm', 0x9E);
    // The BIOS call takes the row first and counts from 0: (6, 11) is column 12, row 7, the cell
    // set above.
    pc.bios().SetCursorPosition(6, 11);
    // Only the mode number changes. The letters, the marked cell and the cursor stay in place for
    // the program to find.
    pc.vga().videoMode = GetParam().mode;
    ASSERT_EQ(session.Run(StartAndWrite), 0);
    if (GetParam().switched) {
        EXPECT_EQ(pc.vga().videoMode, 3);
        // This row held letters and the 'm', so blanks here mean that the mode set cleared the
        // screen.
        EXPECT_EQ(RowText(pc, 7), std::string(80, ' '));
        EXPECT_EQ(CellAt(pc, 1, 1).code, 'x');
        EXPECT_EQ(CellAt(pc, 1, 1).attribute, 0x07)
            << "the cell under the cursor after the mode set";
        EXPECT_EQ((Position{startColumn, startRow}), (Position{1, 1}));
    } else {
        EXPECT_EQ(pc.vga().videoMode, GetParam().mode);
        EXPECT_EQ(RowText(pc, 1), std::string(80, 'A')) << "the screen stays";
        EXPECT_EQ(CellAt(pc, 12, 7).code, 'x');
        EXPECT_EQ(CellAt(pc, 12, 7).attribute, 0x1E) << "starting colours with blink cleared";
        EXPECT_EQ((Position{startColumn, startRow}), (Position{12, 7})) << "the cursor stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StartModeTest,
                         testing::Values(ModeCase{0, false}, ModeCase{1, false}, ModeCase{2, false},
                                         ModeCase{3, false}, ModeCase{7, false},
                                         ModeCase{0x83,
                                                  false},  // mode 3, set with the keep-memory bit
                                         ModeCase{4, true}, ModeCase{6, true}, ModeCase{0x0D, true},
                                         ModeCase{0x12, true}, ModeCase{0x13, true}));

struct ColourCase {
    uint8_t underCursor;
    uint8_t starting;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << "attribute " << std::hex << int(c.underCursor);
}

class StartingColoursTest : public testing::TestWithParam<ColourCase> {};

TEST_P(StartingColoursTest, ComeFromTheCellUnderTheCursorWithoutBlink) {
    host::Session session;
    emulated::Pc& pc = session.pc();
    // If start-up took its colours from the top left corner instead of the cursor's cell, 0x4C
    // would turn up in the result.
    SetCell(pc, 1, 1, ' ', 0x4C);  // a different cell, to be left alone
    SetCell(pc, 40, 20, '?', GetParam().underCursor);
    pc.bios().SetCursorPosition(19, 39);
    ASSERT_EQ(session.Run(StartAndWrite), 0);
    EXPECT_EQ(int(CellAt(pc, 40, 20).attribute), int(GetParam().starting));
}

// The expected value is the attribute with bit 7 cleared: 0xF0 gives 0x70 and 0x80 gives 0x00,
// while 0x7F, with all other bits set, passes unchanged.
INSTANTIATE_TEST_SUITE_P(Attributes, StartingColoursTest,
                         testing::Values(ColourCase{0x07, 0x07}, ColourCase{0x1E, 0x1E},
                                         ColourCase{0x9E, 0x1E}, ColourCase{0xF0, 0x70},
                                         ColourCase{0x80, 0x00}, ColourCase{0x7F, 0x7F}));

void EndWithCode() {
    StartConsole();
    EndProgram(42);
}

TEST(EndProgram, TakesTheInterruptsAtStartAndPutsThemBackAtTheEnd) {
    host::Session session;
    EXPECT_EQ(session.Run(EndWithCode), 42);
    // One take and one restore: a second take or restore would fail here even if the final state
    // looked right.
    EXPECT_EQ(session.pc().InterruptTakes(), 1u);
    EXPECT_EQ(session.pc().InterruptRestores(), 1u);
    EXPECT_FALSE(session.pc().InterruptsTaken());
    EXPECT_EQ(session.Output(), "");
}

}  // namespace
