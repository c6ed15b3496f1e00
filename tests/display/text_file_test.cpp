// Text files: contents, the 128-byte buffer, and each I/O error with its report and what it
// leaves on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/text_file.h"
#include "host/session.h"
#include "machine/machine.h"

namespace {

using emulated::FileCall;
using emulated::FileFault;

// Shared by the programs below. Each one calls CreateTextFile on it before any other operation.
PROGRAM_DATA TextFile file;

void WriteMixedText() {
    StartConsole();
    CreateTextFile(file, "OUT.TXT");
    CheckIo();
    WriteText(file, "ab");
    CheckIo();
    WriteChar(file, 'c');
    CheckIo();
    EndLine(file);
    CheckIo();
    // The length is 5 although seven characters are given: 'N' and 'O' lie past the end and must
    // not reach the file. The 0, 26, 255 and lone 13 check that no character is treated as an end
    // or translated.
    CountedString text = {5, {0, 26, 255, 13, 'z', 'N', 'O'}};
    WriteText(file, text);
    CheckIo();
    CloseTextFile(file);
    CheckIo();
    EndProgram(0);
}

TEST(TextFile, WritesTheCharactersAsGivenWithCrLfAndNoEndOfFileMark) {
    host::Session session;
    // The old content is 35 bytes long and the new one 10, so any remainder of the old file would
    // show in the comparison. The temporary stream closes at the end of the statement, before the
    // run.
    std::ofstream(session.Directory() + "/OUT.TXT") << "a longer file that was there before";
    ASSERT_EQ(session.Run(WriteMixedText), 0);
    // The explicit length is needed because the literal contains a zero byte, where a plain
    // conversion would stop. It is 3 letters, CR LF and the 5 counted characters.
    EXPECT_EQ(session.ReadFile("OUT.TXT"), std::string("abc\r\n\0\x1A\xFF\rz", 10));
    EXPECT_EQ(session.Output(), "");
    EXPECT_EQ(session.pc().files().OpenFiles(), 0u);
}

// In order: the size after 127 characters, after 128, after 130, and after the close.
PROGRAM_DATA uint16_t sizesOnDisk[4];

void WriteAroundTheBufferSize(const std::string& directory) {
    // The file being written is the directory's one file, under whatever name it has until its
    // close.
    auto SizeOnDisk = [&directory] {
        // Takes the first entry without checking that there is one, so this may be called only
        // once the file has been created, and no other file may be put in the directory.
        std::filesystem::directory_iterator only(directory);
        return uint16_t(only->file_size());
    };
    StartConsole();
    CreateTextFile(file, "BUF.TXT");
    CheckIo();
    // One character short of a full buffer, so the size on disk is still 0.
    for (int i = 0; i < 127; ++i) WriteChar(file, 'a');
    CheckIo();
    sizesOnDisk[0] = SizeOnDisk();
    // The 128th character fills the buffer and is expected to send it out at once, not when the
    // next character comes.
    WriteChar(file, 'b');
    CheckIo();
    sizesOnDisk[1] = SizeOnDisk();
    // These two stay in the buffer, so the size remains 128 until the close writes them and makes
    // it 130.
    WriteText(file, "cd");
    CheckIo();
    sizesOnDisk[2] = SizeOnDisk();
    CloseTextFile(file);
    CheckIo();
    sizesOnDisk[3] = SizeOnDisk();
    EndProgram(0);
}

TEST(TextFile, ReachesTheDiskWhen128BytesAreBufferedAndAtTheClose) {
    host::Session session;
    // The directory belongs to the session and is known only at run time, so a lambda passes it
    // in.
    ASSERT_EQ(session.Run([&session] { WriteAroundTheBufferSize(session.Directory()); }), 0);
    EXPECT_EQ(std::vector<uint16_t>(sizesOnDisk, sizesOnDisk + 4),
              (std::vector<uint16_t>{0, 128, 128, 130}));
    EXPECT_EQ(session.ReadFile("BUF.TXT"), std::string(127, 'a') + "bcd");
}

// Each I/O case writes `bytes` characters 'a' + i % 26 to ERR.TXT and closes it, with a check
// after every operation.
struct IoCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters
    // and digits. The test body compares it with "ReadOnlyFile" to prepare that case.
    const char* name;
    const char* fileName;
    // Given to the emulated file system before the run. The first number in each is which call of
    // its kind fails, counted from 1.
    std::vector<FileFault> faults;
    int bytes;
    // The same number that the report shows in decimal, padded to three digits.
    int exitCode;
    const char* report;
    std::string onDisk;  // or "-" for no file
};

void PrintTo(const IoCase& c, std::ostream* out) { *out << c.name; }

// Builds the expected content with the formula that WriteLettersChecked uses: Letters(28) is a to
// z, then "ab". As neighbouring bytes differ, a lost or repeated byte shows up as well as a wrong
// length.
std::string Letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char('a' + i % 26);
    return text;
}

// Checking after each character makes the program stop at the very one whose write fails. With a
// fault on the second write that is character 256, so the 300 asked for are not reached.
void WriteLettersChecked(const IoCase& c) {
    StartConsole();
    CreateTextFile(file, c.fileName);
    CheckIo();
    for (int i = 0; i < c.bytes; ++i) {
        WriteChar(file, uint8_t('a' + i % 26));
        CheckIo();
    }
    CloseTextFile(file);
    CheckIo();
    EndProgram(0);
}

class IoErrorTest : public testing::TestWithParam<IoCase> {};

TEST_P(IoErrorTest, ReportsTheErrorAndExitsWithItsNumber) {
    const IoCase& c = GetParam();
    host::Session session;
    for (const FileFault& fault : c.faults) session.pc().files().AddFault(fault);
    std::string path = session.Directory() + "/ERR.TXT";
    // The file has to exist with its content before it is made read-only; "kept bytes" then proves
    // that the refused create did not empty it.
    if (std::string(c.name) == "ReadOnlyFile") {
        std::ofstream(path) << "kept bytes";
        chmod(path.c_str(), 0444);
    }
    EXPECT_EQ(session.Run([&c] { WriteLettersChecked(c); }), c.exitCode);
    EXPECT_EQ(session.Output(), c.report);
    if (c.onDisk == "-") {
        EXPECT_FALSE(std::filesystem::exists(path));
    } else {
        EXPECT_EQ(session.ReadFile("ERR.TXT"), c.onDisk);
    }
    // An exit through a runtime error must put the interrupts back just as a normal end does.
    EXPECT_FALSE(session.pc().InterruptsTaken());
}

// A refused call's code is the exit code itself, a device error's code has 150 added (2 gives
// 152), and a short write gives 101. ShortWrite(3, 50) lets two full buffers through and 50 bytes
// of the third, hence 256 + 50 on disk; with 200 bytes, the second write is the 72 left for the
// close. In the write and close reports the number after the colon equals the bytes of the writes
// that succeeded in full: 0x80 is 128, 0xC8 is 200.
INSTANTIATE_TEST_SUITE_P(Errors, IoErrorTest,
                         testing::Values(IoCase{"ReadOnlyFile",
                                                "ERR.TXT",
                                                {},
                                                10,
                                                5,
                                                "Runtime error 005 at 003C:0000.\r\n",
                                                "kept bytes"},
                                         IoCase{"PathNotFound",
                                                "NOWHERE\\ERR.TXT",
                                                {},
                                                10,
                                                3,
                                                "Runtime error 003 at 003C:0000.\r\n",
                                                "-"},
                                         IoCase{"TooManyOpenFiles",
                                                "ERR.TXT",
                                                {FileFault::Refuse(FileCall::kCreate, 1, 4)},
                                                10,
                                                4,
                                                "Runtime error 004 at 003C:0000.\r\n",
                                                "-"},
                                         IoCase{"CreateNotReady",
                                                "ERR.TXT",
                                                {FileFault::Device(FileCall::kCreate, 1, 2)},
                                                10,
                                                152,
                                                "Runtime error 152 at 003C:0000.\r\n",
                                                "-"},
                                         IoCase{"WriteRefused",
                                                "ERR.TXT",
                                                {FileFault::Refuse(FileCall::kWrite, 1, 5)},
                                                300,
                                                5,
                                                "Runtime error 005 at 0040:0000.\r\n",
                                                ""},
                                         IoCase{"WriteProtected",
                                                "ERR.TXT",
                                                {FileFault::Device(FileCall::kWrite, 2, 0)},
                                                300,
                                                150,
                                                "Runtime error 150 at 0040:0080.\r\n",
                                                Letters(128)},
                                         IoCase{"DiskFullAtTheThirdWrite",
                                                "ERR.TXT",
                                                {FileFault::ShortWrite(3, 50)},
                                                500,
                                                101,
                                                "Runtime error 101 at 0040:0100.\r\n",
                                                Letters(256 + 50)},
                                         IoCase{"DiskFullAtTheClose",
                                                "ERR.TXT",
                                                {FileFault::ShortWrite(2, 0)},
                                                200,
                                                101,
                                                "Runtime error 101 at 0040:0080.\r\n",
                                                Letters(128)},
                                         IoCase{"CloseRefused",
                                                "ERR.TXT",
                                                {FileFault::Refuse(FileCall::kClose, 1, 6)},
                                                200,
                                                6,
                                                "Runtime error 006 at 003E:00C8.\r\n",
                                                Letters(200)},
                                         IoCase{"CloseNotReady",
                                                "ERR.TXT",
                                                {FileFault::Device(FileCall::kClose, 1, 2)},
                                                10,
                                                152,
                                                "Runtime error 152 at 003E:000A.\r\n",
                                                Letters(10)}),
                         [](const testing::TestParamInfo<IoCase>& info) {
                             return std::string(info.param.name);
                         });

// The 128th character triggers the write that the test makes fail. No check follows until the end,
// so the calls in between run with the error pending.
void WriteOnAfterAFailureThenCheck() {
    StartConsole();
    CreateTextFile(file, "ERR.TXT");
    for (int i = 0; i < 128; ++i) WriteChar(file, 'a');
    WriteText(file, "more text that would fill the next buffer");
    EndLine(file);
    CloseTextFile(file);
    TextFile other = {};
    // A different file, to show that the pending error holds back operations on every file and not
    // just on the one that failed.
    CreateTextFile(other, "OTHER.TXT");
    // The program ends here with the first error's number, so the EndProgram(0) below is not
    // reached.
    CheckIo();
    EndProgram(0);
}

TEST(IoError, LaterOperationsDoNothingUntilTheCheck) {
    host::Session session;
    session.pc().files().AddFault(FileFault::Refuse(FileCall::kWrite, 1, 5));
    EXPECT_EQ(session.Run(WriteOnAfterAFailureThenCheck), 5);
    // The report is for the failed write itself: the later calls have not replaced the error or
    // its address.
    EXPECT_EQ(session.Output(), "Runtime error 005 at 0040:0000.\r\n");
    EXPECT_EQ(session.ReadFile("ERR.TXT"), "") << "no later write reached the disk";
    EXPECT_FALSE(std::filesystem::exists(session.Directory() + "/OTHER.TXT"));
}

}  // namespace
