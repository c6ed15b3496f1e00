// The cursor's bounds and the colour rules of the current attribute.
#include <gtest/gtest.h>

#include <vector>

#include "display/console.h"
#include "host/session.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace {

using namespace support;

// Runs small programs on the emulated PC to test where the cursor may go and how colour calls
// build the attribute. Each case is a row of parameters: the program makes the calls, ends with
// code 0, and the test then reads the machine's screen and cursor. The cursor position also comes
// back through two variables that the program fills before it ends.
struct MoveCase {
    int column, row;
    Position expected;  // from (10, 5)
};

// GoogleTest finds this overload through the namespace of MoveCase and uses it to print a failing
// case.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << "MoveCursor(" << c.column << ", " << c.row << ")";
}

PROGRAM_DATA uint8_t reportedColumn;
PROGRAM_DATA uint8_t reportedRow;

void MoveFromTenFive(const MoveCase& c) {
    StartConsole();
    MoveCursor(10, 5);
    MoveCursor(uint8_t(c.column), uint8_t(c.row));
    reportedColumn = CursorColumn();
    reportedRow = CursorRow();
    EndProgram(0);
}

class MoveCursorTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveCursorTest, MovesInsideTheScreenAndIgnoresTheRest) {
    host::Session session;
    // GetParam is static, so the lambda can reach the case without capturing anything.
    ASSERT_EQ(session.Run([] { MoveFromTenFive(GetParam()); }), 0);
    EXPECT_EQ(Cursor(session.pc()), GetParam().expected) << "hardware cursor";
    EXPECT_EQ((Position{reportedColumn, reportedRow}), GetParam().expected) << "CursorColumn/Row";
}

// One bad coordinate cancels the whole call: (255, 3) leaves the cursor on row 5 although row 3 is
// valid.
INSTANTIATE_TEST_SUITE_P(Bounds, MoveCursorTest,
                         testing::Values(MoveCase{1, 1, {1, 1}}, MoveCase{80, 25, {80, 25}},
                                         MoveCase{80, 1, {80, 1}}, MoveCase{1, 25, {1, 25}},
                                         MoveCase{0, 5, {10, 5}}, MoveCase{81, 5, {10, 5}},
                                         MoveCase{20, 0, {10, 5}}, MoveCase{20, 26, {10, 5}},
                                         MoveCase{81, 26, {10, 5}}, MoveCase{255, 3, {10, 5}}));

// A colour call: 'f' SetTextColor, 'b' SetTextBackground.
struct ColourCall {
    char which;
    uint8_t value;
};

struct ColourCase {
    uint8_t starting;  // the attribute under the cursor at start
    std::vector<ColourCall> calls;
    uint8_t expected;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << "from " << std::hex << int(c.starting) << std::dec;
    for (const ColourCall& call : c.calls) {
        *out << (call.which == 'f' ? ", SetTextColor(" : ", SetTextBackground(") << int(call.value)
             << ")";
    }
}

void SetColoursAndWrite(const ColourCase& c) {
    StartConsole();
    for (const ColourCall& call : c.calls) {
        if (call.which == 'f')
            SetTextColor(call.value);
        else
            SetTextBackground(call.value);
    }
    PutChar('x');
    EndProgram(0);
}

class ColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, GivesTheAttributeThatPutCharWrites) {
    host::Session session;
    // Has to come before the run: the console takes its first attribute from this cell, as the
    // case without calls shows, and PutChar writes to the same cell.
    SetCell(session.pc(), 1, 1, ' ', GetParam().starting);
    ASSERT_EQ(session.Run([] { SetColoursAndWrite(GetParam()); }), 0);
    EXPECT_EQ(CellAt(session.pc(), 1, 1).code, 'x');
    EXPECT_EQ(int(CellAt(session.pc(), 1, 1).attribute), int(GetParam().expected));
}

// A foreground above 15 keeps its low four bits and sets bit 7: 143 is 0x8F, which turns 0x2E into
// 0xAF, and a later 9 clears the bit again, giving 0x29. A background keeps its low three bits, so
// 9 acts as 1, and leaves bit 7 alone: 140 and then 3 give 0xBC.
INSTANTIATE_TEST_SUITE_P(
    Rules, ColourTest,
    testing::Values(ColourCase{0x2E, {}, 0x2E}, ColourCase{0x2E, {{'f', 0}}, 0x20},
                    ColourCase{0x2E, {{'f', 15}}, 0x2F}, ColourCase{0x2E, {{'f', 16}}, 0xA0},
                    ColourCase{0x2E, {{'f', 143}}, 0xAF}, ColourCase{0x2E, {{'f', 255}}, 0xAF},
                    ColourCase{0x2E, {{'f', 143}, {'f', 9}}, 0x29},
                    ColourCase{0x2E, {{'b', 9}}, 0x1E}, ColourCase{0x2E, {{'b', 0}}, 0x0E},
                    ColourCase{0x2E, {{'b', 7}}, 0x7E}, ColourCase{0x2E, {{'b', 255}}, 0x7E},
                    ColourCase{0x2E, {{'f', 140}, {'b', 3}}, 0xBC},
                    ColourCase{0x2E, {{'b', 4}, {'f', 1}}, 0x41}));

}  // namespace
