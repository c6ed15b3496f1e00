// The harness: program runs, program data, key scripts delivered by frame, a spent script.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "host/common/session.h"
#include "machine/machine.h"

namespace host {
namespace {

PROGRAM_DATA uint16_t counter;
PROGRAM_DATA uint8_t bytes[64];

// The exit code carries the counter out of the run. A failed ASSERT_EQ returns from here before
// machine::Exit, so a byte left over from an earlier run also turns the expected code 1 into 0.
void CountAndExit() {
    for (uint8_t b : bytes) ASSERT_EQ(b, 0);
    for (uint8_t& b : bytes) b = 0xAA;
    ++counter;
    machine::Exit(uint8_t(counter));
}

TEST(Session, ZeroesProgramDataBeforeEachRun) {
    // Without the zeroing the first run would exit with 42; with it, each run counts from 0 to 1.
    // The second run also meets the 0xAA bytes that the first left behind.
    counter = 41;
    Session session;
    EXPECT_EQ(session.Run(CountAndExit), 1);
    EXPECT_EQ(session.Run(CountAndExit), 1);
}

PROGRAM_DATA uint16_t keysRead[8];

// Returns without calling machine::Exit, and leaves the words in program data, where the test can
// read them after the run.
void ReadThreeKeys() {
    for (int i = 0; i < 3; ++i) keysRead[i] = machine::ReadKey();
}

TEST(Session, ProgramThatReturnsExitsWithZero) {
    Session session;
    session.SetKeys("\"a\" Enter Up");
    EXPECT_EQ(session.Run(ReadThreeKeys), 0);
    // A key word has the scan code in its high byte and the character in its low byte: 1Eh and 61h
    // for "a". Up has no character, so its low byte is 0.
    EXPECT_EQ(keysRead[0], 0x1E61);
    EXPECT_EQ(keysRead[1], 0x1C0D);
    EXPECT_EQ(keysRead[2], 0x4800);
    // The third key came at frame 18: a key read waits for it frame by frame.
    EXPECT_EQ(session.Frame(), 18u);
}

TEST(Session, KeyReadAfterTheScriptIsSpentFailsAtOnce) {
    Session session;
    // Two keys for three reads, so the third read is the one that fails.
    session.SetKeys("Enter Enter");
    try {
        session.Run(ReadThreeKeys);
        FAIL() << "the run should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("key script is spent"), std::string::npos)
            << error.what();
    }
    // The machine must be uninstalled even when an exception ends the run.
    EXPECT_EQ(emulated::Pc::Installed(), nullptr);
}

// The loop has no exit of its own, so only the exception thrown out of the run can end it.
void WaitForARetraceThatNeverEnds() {
    for (;;) machine::In(0x3DA);
}

TEST(Session, AWaitThatNeverEndsFailsAnHourAfterTheLastKey) {
    Session session;
    // Esc comes in at frame 100000 and is never read: the hour counts from a key's arrival, not
    // from its reading.
    session.SetKeys("@100000 Esc");
    session.pc().keyboard().buffer().Push(0x1C0D);  // before the run: not counted as coming in
    EXPECT_THROW(session.Run(WaitForARetraceThatNeverEnds), std::runtime_error);
    double hour = 3600.0 * emulated::kTicksPerSecond;
    EXPECT_NEAR(double(session.pc().Now()), 100000.0 * emulated::kTicksPerFrame + hour,
                emulated::kTicksPerFrame);
}

void PollForever() {
    while (!machine::KeyAvailable()) {}
}

// No script is set, so the ten minutes count from tick 0. Polling for a key has this shorter
// limit, where the port loop above gets an hour.
TEST(Session, PollingAfterTheScriptIsSpentFailsAfterTenMinutes) {
    Session session;
    EXPECT_THROW(session.Run(PollForever), std::runtime_error);
    double seconds = double(session.pc().Now()) / emulated::kTicksPerSecond;
    EXPECT_NEAR(seconds, 600, 0.1);
}

void FadeLikeLoop() {
    // Four waits for the start of a retrace, each followed by a DAC write.
    for (int i = 0; i < 4; ++i) {
        // Waits out a retrace already under way; without this, several passes could fall within
        // the same retrace.
        while (machine::In(0x3DA) & 0x08) {}
        while (!(machine::In(0x3DA) & 0x08)) {}
        // Selects DAC entry i; the single write after it sets the entry's red. Each pass thus
        // makes two port writes, eight in all.
        machine::Out(0x3C8, uint8_t(i));
        machine::Out(0x3C9, 63);
    }
}

TEST(Session, ProbesSeeTheStateAtTheirFrame) {
    Session session;
    std::vector<uint8_t> reds;
    for (uint64_t frame = 0; frame < 4; ++frame) {
        // Probe n reads the entry that the program writes in retrace n, so a red of 63 would mean
        // that the probe ran too late.
        session.AtFrame(frame, [&session, &reds, frame] {
            reds.push_back(session.pc().vga().Dac(uint8_t(frame)).r);
            EXPECT_EQ(session.Frame(), frame);
        });
    }
    session.pc().LogPorts(true);
    EXPECT_EQ(session.Run(FadeLikeLoop), 0);
    // Each probe runs at its retrace start, before the program's write in that retrace.
    EXPECT_EQ(reds, (std::vector<uint8_t>{0, 0, 0, 0}));
    const auto& log = session.pc().PortLog();
    ASSERT_EQ(log.size(), 8u);
    // Pass 3 begins at index 2 * 3 = 6, with the write that selects entry 3 on the very tick the
    // retrace starts.
    EXPECT_EQ(log[6],
              (emulated::PortWrite{emulated::VgaAdapter::RetraceStartOfFrame(3), 0x3C8, 3}));
    EXPECT_EQ(session.pc().vga().Dac(3).r, 63);
}

TEST(Session, AProbeBeyondTheProgramsEndFailsTheRun) {
    Session session;
    bool ran = false;
    // Registered latest first, so that the frame named in the message must come from the frames'
    // order, not the order of the calls.
    session.AtFrame(2000, [&ran] { ran = true; });
    session.AtFrame(1000, [&ran] { ran = true; });
    try {
        session.Run(FadeLikeLoop);
        ADD_FAILURE() << "the run did not fail";
    } catch (const std::runtime_error& error) {
        // The first frame that did not come, once.
        EXPECT_EQ(std::string(error.what()), "the program ended at frame " +
                                                 std::to_string(session.Frame()) +
                                                 ", before frame 1000");
    }
    EXPECT_FALSE(ran);
    EXPECT_THROW(session.AtFrame(Session::kLastFrame + 1, [] {}), std::out_of_range);
}

TEST(Session, PortLogIsOffUnlessTurnedOn) {
    Session session;
    session.Run(FadeLikeLoop);
    EXPECT_TRUE(session.pc().PortLog().empty());
}

void ReportAndExit() {
    machine::TakeInterrupts();
    for (char c : std::string("Runtime error 005 at 003C:0000.\r\n")) {
        machine::WriteStandardOutput(uint8_t(c));
    }
    machine::RestoreInterrupts();
    machine::Exit(5);
}

TEST(Session, StandardOutputIsKeptAndShownAtTheCursor) {
    Session session;
    session.pc().bios().SetCursorPosition(3, 0);
    EXPECT_EQ(session.Run(ReportAndExit), 5);
    EXPECT_EQ(session.Output(), "Runtime error 005 at 003C:0000.\r\n");
    EXPECT_EQ(session.pc().vga().Cell(3, 0), 'R');
    // Row 4 in the high byte, column 0 in the low one: the 31 characters fit on row 3, then CR and
    // LF move to the start of the next row.
    EXPECT_EQ(session.pc().bios().CursorPosition(), 0x0400);
    EXPECT_EQ(session.pc().InterruptTakes(), 1u);
    EXPECT_FALSE(session.pc().InterruptsTaken());
}

// Codes 1 to 3 tell which file call failed; a full pass exits with the character under the cursor,
// 'r' (114), which can't be mistaken for them.
void TouchEverything() {
    static const uint8_t cells[4] = {'h', 0x1E, 'i', 0x1F};
    machine::TextCopy(0x7FFE, cells, 4);  // wraps at the end of the 32 KB
    // Offset 160 is 80 cells of two bytes, the start of row 1, where the cursor is put next.
    machine::TextPoke(160, 'r');
    machine::SetCursorPosition(1, 0);
    machine::Beep();
    machine::BiosWait(1000);
    uint16_t handle = 0, written = 0;
    if (machine::CreateFile("OUT.TXT", &handle) != 0) machine::Exit(1);
    if (machine::WriteFile(handle, cells, 4, &written) != 0 || written != 4) machine::Exit(2);
    if (machine::CloseFile(handle) != 0) machine::Exit(3);
    machine::Exit(uint8_t(machine::CellAtCursor()));
}

TEST(Session, TheMachineInterfaceReachesTheInstalledPc) {
    Session session;
    EXPECT_EQ(session.Run(TouchEverything), 'r');
    const uint8_t* text = session.pc().vga().TextMemory();
    EXPECT_EQ(text[0x7FFE], 'h');
    EXPECT_EQ(text[0x7FFF], 0x1E);
    EXPECT_EQ(text[0], 'i');
    EXPECT_EQ(text[1], 0x1F);
    EXPECT_EQ(session.pc().bios().beeps, 1u);
    // The clock shows exactly the BIOS wait: the other calls of this program take no machine time.
    EXPECT_EQ(session.pc().Now(), emulated::MicrosecondsToTicks(1000));
    EXPECT_EQ(session.ReadFile("OUT.TXT"), "h\x1Ei\x1F");
    EXPECT_THROW(session.ReadFile("NONE.TXT"), std::runtime_error);
}

TEST(Session, TheDirectoryGoesWithTheSession) {
    std::string directory;
    {
        Session session;
        directory = session.Directory();
        // The directory must go even with a subfolder in it that has no write or search
        // permission.
        std::filesystem::create_directory(directory + "/LOCKED");
        std::filesystem::permissions(directory + "/LOCKED", std::filesystem::perms::owner_read);
        EXPECT_TRUE(std::filesystem::is_directory(directory));
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(Session, AGivenDirectoryStaysWithItsFiles) {
    std::string directory;
    {
        // The outer session lends a place for the drive and outlives the inner one, so the file
        // can be checked before everything is removed.
        Session temporary;
        directory = temporary.Directory() + "/drive";
        std::filesystem::create_directory(directory);
        {
            Session session(directory);
            session.Run([] {
                uint16_t handle;
                machine::CreateFile("KEPT.TXT", &handle);
                machine::CloseFile(handle);
            });
            EXPECT_EQ(session.Directory(), directory);
        }
        EXPECT_TRUE(std::filesystem::exists(directory + "/KEPT.TXT"));
    }
}

TEST(Session, NothingIsInstalledOutsideARun) {
    Session session;
    EXPECT_EQ(emulated::Pc::Installed(), nullptr);
    // Outside a run a machine call throws, as no machine is there to answer it.
    EXPECT_THROW(machine::VideoMode(), std::logic_error);
}

}  // namespace
}  // namespace host
