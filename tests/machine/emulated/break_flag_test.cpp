// Ctrl+Break as the BIOS and DOS see it: the keyboard BIOS sets its break flag (0040:0071h bit 7)
// and calls INT 1Bh; DOS looks at that flag as it takes each INT 21h call and, finding it set,
// writes "^C" and calls INT 23h, whose handler either lets the call go on or ends the program.
#include <gtest/gtest.h>

#include <string>

#include "host/common/session.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace {

using emulated::Pc;
using emulated::Termination;

PROGRAM_DATA uint8_t biosFlagAfterBreak;
PROGRAM_DATA uint8_t wentOn;

// Ctrl+Break while the run time's handlers are in, then an INT 21h call and the exit.
void BreakWithTheHandlersIn() {
    machine::TakeInterrupts();
    Pc::Installed()->keyboard().PressCtrlBreak();
    biosFlagAfterBreak = Pc::Installed()->BiosBreakFlag();
    machine::WriteStandardOutput('x');
    wentOn = 1;
    machine::RestoreInterrupts();
    machine::Exit(255);
}

// Ctrl+Break before any handler is in: nobody clears the BIOS's flag.
void BreakBeforeTheHandlers() {
    Pc::Installed()->keyboard().PressCtrlBreak();
    biosFlagAfterBreak = Pc::Installed()->BiosBreakFlag();
    machine::TakeInterrupts();
    machine::WriteStandardOutput('x');
    wentOn = 1;
    machine::RestoreInterrupts();
    machine::Exit(7);
}

// The same after the handlers are back, as between putting them back and the exit call.
void BreakAfterTheHandlers() {
    machine::TakeInterrupts();
    machine::RestoreInterrupts();
    Pc::Installed()->keyboard().PressCtrlBreak();
    biosFlagAfterBreak = Pc::Installed()->BiosBreakFlag();
    wentOn = 1;
    machine::Exit(255);
}

struct BreakCase {
    const char* name;
    void (*entry)();
    bool biosFlag;     // the BIOS's flag after the break
    const char* row1;  // the screen's first characters: DOS's "^C", the output
    const char* output;
    int exitCode;
    Termination termination;
};

TABLE_TEST(BreakFlag, BreakCase);

TEST_P(BreakFlag, DosActsOnTheBiosFlagAtItsNextCall) {
    const BreakCase& c = GetParam();
    host::Session session;
    EXPECT_EQ(session.Run(c.entry), c.exitCode);
    Pc& pc = session.pc();
    EXPECT_EQ(pc.LastTermination(), c.termination);
    EXPECT_EQ(bool(biosFlagAfterBreak), c.biosFlag);
    EXPECT_FALSE(pc.BiosBreakFlag()) << "DOS clears the flag as it acts on it";
    EXPECT_EQ(support::RowText(pc, 1).substr(0, 4), c.row1);
    EXPECT_EQ(session.Output(), c.output);
    EXPECT_EQ(wentOn, 1);
    EXPECT_FALSE(pc.InterruptsTaken());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakFlag,
    testing::Values(
        // The handler clears the flag: DOS sees nothing, the exit is the program's own.
        BreakCase{"HandlerIn", BreakWithTheHandlersIn, false, "x   ", "x", 255,
                  Termination::kNormal},
        // DOS acts on it at the output call; the run time's INT 23h lets the call go on.
        BreakCase{"HandlerNotYetIn", BreakBeforeTheHandlers, true, "^C  ", "x", 7,
                  Termination::kNormal},
        // At the exit call the parent's INT 23h is back: it ends the program, as by Ctrl+C.
        BreakCase{"HandlersBack", BreakAfterTheHandlers, true, "^C  ", "", 0, Termination::kCtrlC}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
