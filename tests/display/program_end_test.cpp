// Every way a program ends puts back the vectors that the run time took: the run time's own
// endings before DOS ends the program, and an ending that DOS makes on its own through the
// terminate address. The handlers go in with INT 23h and 24h before 1Bh.
#include <gtest/gtest.h>

#include <string>

#include "display/console.h"
#include "display/text_file.h"
#include "host/common/session.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace display_test {
namespace {

using emulated::FileCall;
using emulated::FileFault;

PROGRAM_DATA TextFile file;

void EndWithSeven() {
    StartConsole();
    EndProgram(7);
}

void WaitForAKey() {
    StartConsole();
    ReadKey();
    EndProgram(0);
}

void WriteAFile() {
    StartConsole();
    CreateTextFile(file, "ENDING.TXT");
    CheckIo();
    WriteText(file, "text");
    CloseTextFile(file);
    CheckIo();
    EndProgram(0);
}

void CreateInAMissingFolder() {
    StartConsole();
    CreateTextFile(file, "NOWHERE\\ENDING.TXT");
    CheckIo();
    EndProgram(0);
}

void ReturnFromTheEntry() { StartConsole(); }

const char kRunTimeEnding[] = "+23 +24 +22 +1B -1B -22 -24 -23 end";

struct EndingCase {
    const char* name;
    void (*entry)();
    const char* keys;
    bool fault;  // a critical error, drive not ready, on the create
    uint8_t allowed;
    int exitCode;
    const char* vectors;
    // Ended by the program's own exit, or by DOS on an Abort answer.
    emulated::Termination termination = emulated::Termination::kNormal;
};

TABLE_TEST(ProgramEndTest, EndingCase);

TEST_P(ProgramEndTest, PutsBackEveryVectorTaken) {
    const EndingCase& ending = GetParam();
    host::Session session;
    session.SetKeys(ending.keys);
    if (ending.fault) {
        session.pc().files().AddFault(FileFault::Device(FileCall::kCreate, 1, 2, ending.allowed));
    }
    EXPECT_EQ(session.Run(ending.entry), ending.exitCode) << session.Output();
    EXPECT_EQ(session.pc().LastTermination(), ending.termination);
    EXPECT_EQ(session.pc().vectors().Log(), ending.vectors);
    EXPECT_FALSE(session.pc().InterruptsTaken());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramEndTest,
    testing::Values(
        EndingCase{"EndProgram", EndWithSeven, "", false, 0, 7, kRunTimeEnding},
        EndingCase{"CtrlBreakStop", WaitForAKey, "CtrlBreak", false, 0, 255, kRunTimeEnding},
        EndingCase{"IoErrorStop", CreateInAMissingFolder, "", false, 0, 3, kRunTimeEnding},
        EndingCase{"ReturnFromProgramEntry", ReturnFromTheEntry, "", false, 0, 0, kRunTimeEnding},
        // A drive not ready where DOS allows Fail: the run time reports 152.
        EndingCase{"CriticalErrorFailed", WriteAFile, "", true, emulated::kAllActions, 152,
                   kRunTimeEnding},
        // Where it allows no Fail, Ignore lets DOS go on and the run time still reports 152.
        EndingCase{"CriticalErrorIgnored", WriteAFile, "", true,
                   emulated::kRetryAllowed | emulated::kIgnoreAllowed, 152, kRunTimeEnding},
        // Where it allows neither, the answer is Abort and DOS ends the program itself.
        EndingCase{"DosAbort", WriteAFile, "", true, emulated::kRetryAllowed, 0,
                   "+23 +24 +22 +1B end -22 -23 -24 -1B", emulated::Termination::kCriticalError}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace display_test
