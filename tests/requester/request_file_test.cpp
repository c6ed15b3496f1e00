// The request file byte for byte for a range of answer sets, and the stops on a refused create,
// write or close.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "requester/request_art.h"
#include "requester/request_file.h"
#include "tests/requester/request_text.h"
#include "tests/support.h"

namespace {

using namespace support;

// The tests put the earlier file under this name and read the request back by it, so it must stay
// the name that WriteRequest creates.
const char* const kFileName = "DALVEK.REQ";

// One answer set with what its file must show. The whole file is compared with RequestBytes, and
// the count and the lines are written out by hand, so that a slip in RequestBytes does not pass
// unseen where they cover it.
struct FileCase {
    // Ends the test's name, so it must differ from the others in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    AnswerSet answers;
    // Lines in the file, when no value holds a CR LF of its own.
    size_t lineCount;
    // Lines the file must hold, by line number counted from 1.
    std::vector<std::pair<size_t, std::string>> lines;
};

// Test names carry the case; the case itself is not printed.

AnswerSet Ticks(std::array<uint16_t, 3> kinds, std::array<uint16_t, 3> extras) {
    // Index i is row i of the tick table: kinds holds the left box, extras the right one, 1 for
    // ticked. {1, 0, 0} with {0, 0, 1} ticks ansi in the first row and the dotted item in the
    // third.
    AnswerSet set;
    set.kinds = kinds;
    set.extras = extras;
    return set;
}

// The ticks stay as AnswerSet sets them, so the third item's name is stored but does not show:
// these cases still have the 40 lines of an empty request.
AnswerSet AllFields(const std::string& value) {
    AnswerSet set;
    set.handle = set.boardName = set.boardNumber = set.voiceNumber = set.realName = value;
    set.thirdItemName = set.artist = value;
    set.info.fill(value);
    return set;
}

// Codes 0 to 127 go into the handle and 128 to 255 into the board name, so that each byte value
// passes through a field once.
AnswerSet AllCodes() {
    AnswerSet set;
    for (int c = 0; c < 128; ++c) set.handle += static_cast<char>(c);
    for (int c = 128; c < 256; ++c) set.boardName += static_cast<char>(c);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // Its CR LF pair breaks the value over two lines of the file, which is why the case that uses
    // it has a line count of 0.
    set.info[0] = std::string("\x07\x0D\x0A\x1A\x00\x09\x08\x1B", 8);
    return set;
}

// Ticks in the third row only: kind is the vga box, extra the box of the item that the user names.
// The name goes into the file only with extra at 1; with (1, 0, "abc") the line ends at "[ ]".
AnswerSet ThirdItem(uint16_t kind, uint16_t extra, const std::string& name) {
    AnswerSet set = Ticks({0, 0, kind}, {0, 0, extra});
    set.thirdItemName = name;
    return set;
}

const FileCase kFileCases[] = {
    {"NothingTyped",
     {},
     40,
     {{17, "  handle []"},
      {18, "  boardname []"},
      {19, "  boardnumber []"},
      {20, "  voicenumber []"},
      {21, "  realname []"},
      {22, ""},
      {23, ""},
      {24, "  preferable"},
      {28, "  []"},
      {35, "  []"},
      {36, ""},
      {37, "  DaLVEK'96 REQUESTER"}}},
    {"AllSixTicked",
     Ticks({1, 1, 1}, {1, 1, 1}),
     43,
     {{23, "  ansi  [\xFE]      login ansi  [\xFE]"},
      {24, "  ascii [\xFE]      advert logo [\xFE]"},
      {25, "  vga   [\xFE]      ........... [\xFE]"},
      {26, ""}}},
    {"AnsiOnly", Ticks({1, 0, 0}, {0, 0, 0}), 41, {{23, "  ansi  [\xFE]      login ansi  [ ]"}}},
    {"AsciiOnly", Ticks({0, 1, 0}, {0, 0, 0}), 41, {{23, "  ascii [\xFE]      advert logo [ ]"}}},
    {"VgaOnly", Ticks({0, 0, 1}, {0, 0, 0}), 41, {{23, "  vga   [\xFE]      ........... [ ]"}}},
    {"LoginAnsiOnly",
     Ticks({0, 0, 0}, {1, 0, 0}),
     41,
     {{23, "  ansi  [ ]      login ansi  [\xFE]"}}},
    {"AdvertLogoOnly",
     Ticks({0, 0, 0}, {0, 1, 0}),
     41,
     {{23, "  ascii [ ]      advert logo [\xFE]"}}},
    {"ThirdItemOnlyWithoutName",
     Ticks({0, 0, 0}, {0, 0, 1}),
     41,
     {{23, "  vga   [ ]      ........... [\xFE]"}}},
    {"RowsOneAndThreeCloseUp",
     Ticks({1, 0, 0}, {0, 0, 1}),
     42,
     {{23, "  ansi  [\xFE]      login ansi  [ ]"},
      {24, "  vga   [ ]      ........... [\xFE]"},
      {25, ""}}},
    {"ThirdItemNameAfterTheLine",
     ThirdItem(0, 1, "abc"),
     41,
     {{23, "  vga   [ ]      ........... [\xFE] abc"}}},
    {"ThirdItemNameWithBothTicked",
     ThirdItem(1, 1, "elevenchars"),
     41,
     {{23, "  vga   [\xFE]      ........... [\xFE] elevenchars"}}},
    {"ThirdItemNameOnlyWhileTicked",
     ThirdItem(1, 0, "abc"),
     41,
     {{23, "  vga   [\xFE]      ........... [ ]"}}},
    // Codes that do not move the cursor on the form leave the line's 32 characters as they are.
    {"ThirdItemNameOfControlCodes",
     ThirdItem(0, 1, std::string("a\x07\x0A\x00b", 5)),
     41,
     {{23, std::string("  vga   [ ]      ........... [\xFE] a\x07\x0A\x00b", 38)}}},
    {"LowerCaseKept",
     AllFields("lower Case"),
     40,
     {{17, "  handle [lower Case]"}, {25, "  artist [lower Case]"}, {28, "  [lower Case]"}}},
    {"ValuesOf255Characters",
     AllFields(std::string(255, 'w')),
     40,
     {{19, "  boardnumber [" + std::string(255, 'w') + "]"},
      {35, "  [" + std::string(255, 'w') + "]"}}},
    {"ControlCodesAndEveryByteStored", AllCodes(), 0, {}},
};

TABLE_TEST(RequestFile, FileCase);

TEST_P(RequestFile, ByteForByte) {
    const FileCase& c = GetParam();
    host::Session session;
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             // WriteRequest takes no arguments: the answers must be stored first,
                             // inside the same run.
                             StoreAnswers(c.answers);
                             WriteRequest();
                         }),
              0);
    const std::string bytes = session.ReadFile(kFileName);
    EXPECT_EQ(bytes, RequestBytes(c.answers));
    // 0 means that the count is not checked.
    if (c.lineCount > 0) {
        EXPECT_EQ(SplitLines(bytes).size(), c.lineCount);
    }
    const std::vector<std::string> lines = SplitLines(bytes);
    for (const auto& [number, text] : c.lines) {
        // Stops the test before the index below can pass the end of a file that came out too
        // short.
        ASSERT_GE(lines.size(), number);
        EXPECT_EQ(lines[number - 1], text) << "line " << number;
    }
    // The file ends with the CR LF of the last credit line: no end-of-file mark.
    EXPECT_EQ(bytes.substr(bytes.size() - 2 - strlen(creditLines[2])),
              std::string(creditLines[2]) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, RequestFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

// Writes from the host's side, not through the program. The stream is a temporary that closes at
// the end of the statement, so the bytes are in the file before the program starts.
void WriteHostFile(host::Session& session, const std::string& contents) {
    std::ofstream(session.Directory() + "/" + kFileName, std::ios::binary) << contents;
}

TEST(RequestFileExisting, IsReplaced) {
    host::Session session;
    // Longer than a request without answers, so that a tail of the old file would show if the new
    // one were only written over its start.
    WriteHostFile(session, std::string(5000, 'x'));
    RunProgram(session, [] { WriteRequest(); });
    EXPECT_EQ(session.ReadFile(kFileName), RequestBytes({}));
}

TEST(RequestFileExisting, ReadOnlyStopsWithError5AndStaysAsItWas) {
    host::Session session;
    WriteHostFile(session, "earlier request");
    chmod((session.Directory() + "/" + kFileName).c_str(), 0444);
    // Set only if WriteRequest comes back. A stop must end the program inside it, so the flag
    // stays false.
    bool returned = false;
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             WriteRequest();
                             returned = true;
                         }),
              5);
    EXPECT_FALSE(returned);
    EXPECT_EQ(session.ReadFile(kFileName), "earlier request");
    // A search backwards from position 0 can match only at the start, so this checks how the
    // output begins. The location after "at " is left open.
    EXPECT_EQ(session.Output().rfind("Runtime error 005 at ", 0), 0u) << session.Output();
}

// A fault in the file services: the program stops at the check after the failing operation,
// with that error as exit code, and the file keeps what DOS took before.
struct FaultCase {
    const char* name;
    emulated::FileFault fault;
    int exitCode;
    // Or one of the two negative marks below. 0 is a count like the others: the file is there and
    // empty.
    long bytesKept;  // the first bytes of the complete file that stay in it
};

// Test names carry the case; the case itself is not printed.

constexpr long kNoFile = -1;
constexpr long kWholeFile = -2;

TABLE_TEST(RequestFileFault, FaultCase);

TEST_P(RequestFileFault, StopsWithTheErrorNumber) {
    const FaultCase& c = GetParam();
    host::Session session;
    // Must come before the run, so that the fault is in place when the program makes its first
    // file call.
    session.pc().files().AddFault(c.fault);
    bool returned = false;
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             WriteRequest();
                             returned = true;
                         }),
              c.exitCode);
    EXPECT_FALSE(returned);
    char report[32];
    snprintf(report, sizeof report, "Runtime error %03d at ", c.exitCode);
    EXPECT_EQ(session.Output().rfind(report, 0), 0u) << session.Output();
    const std::string whole = RequestBytes({});
    if (c.bytesKept == kNoFile) {
        // With the create refused there must be no file at all, not an empty one.
        EXPECT_THROW(session.ReadFile(kFileName), std::runtime_error);
    } else {
        // The mark is replaced before the cast, which would turn -2 into a huge size.
        const size_t kept = c.bytesKept == kWholeFile ? whole.size() : size_t(c.bytesKept);
        EXPECT_EQ(session.ReadFile(kFileName), whole.substr(0, kept));
    }
}

// The file goes out in blocks of 128 bytes. A short write of 7 at the third block leaves 2 * 128 +
// 7 = 263 bytes and stops with 101; a refusal at the second leaves the first 128 and stops with
// the error it was given. A refused close comes after the last write, so the whole file stays.
INSTANTIATE_TEST_SUITE_P(
    Faults, RequestFileFault,
    testing::Values(
        FaultCase{"CreateRefused", emulated::FileFault::Refuse(emulated::FileCall::kCreate, 1, 4),
                  4, kNoFile},
        FaultCase{"FullDiskOnTheFirstBlock", emulated::FileFault::ShortWrite(1, 100), 101, 100},
        FaultCase{"FullDiskOnTheThirdBlock", emulated::FileFault::ShortWrite(3, 7), 101,
                  2 * 128 + 7},
        FaultCase{"WriteRefused", emulated::FileFault::Refuse(emulated::FileCall::kWrite, 2, 5), 5,
                  128},
        FaultCase{"WriteProtected", emulated::FileFault::Device(emulated::FileCall::kWrite, 1, 0),
                  150, 0},
        FaultCase{"CloseRefused", emulated::FileFault::Refuse(emulated::FileCall::kClose, 1, 6), 6,
                  kWholeFile}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
