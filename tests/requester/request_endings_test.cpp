// The request file when the requester ends while it writes it, on each front end: a signal
// (SIGTERM, SIGHUP, SIGKILL) or a hang-up at a write of the file leaves the request file that was
// there byte for byte, and after SIGKILL the one unfinished file beside it, which the next run
// removes. Two runs that write the file at once leave one of their two files, whole. Losing the X
// server ends the window program as a hang-up. Each program runs under ptrace, held at the chosen
// write into its directory (tests/requester/held_program.h), so that every write is reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/dos/x_display.h"
#include "tests/requester/held_program.h"

namespace {

namespace fs = std::filesystem;
using xdisplay::ReadWholeFile;

// The intro's key and Esc in the form: a request with no answers, whose 1,434 bytes go to the
// disk in 12 writes of up to 128.
const char kKeys[] = "@140 Space @300 Esc";
constexpr int kWrites = 12;
const char kEarlier[] = "the request file of an earlier run\r\n";

std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The headless runner's request file for the keys, from a run to its end in directory.
std::string RunToTheEnd(const fs::path& directory, const std::string& keys) {
    xdisplay::RunTool({REQUESTER_HEADLESS, "--drive", directory.string(), "--key-script", keys}, {},
                      directory.parent_path() / "headless.log");
    return ReadWholeFile(directory / "DALVEK.REQ");
}

// A folder for one case, with the drive's directory in it, which holds an earlier request file.
struct Drive {
    xdisplay::WorkFolder work{"request-endings"};
    fs::path directory = work.Path() / "drive";
    Drive() {
        fs::create_directory(directory);
        xdisplay::WriteWholeFile(directory / "DALVEK.REQ", kEarlier);
    }
};

struct Ending {
    const char* name;
    int signal;                  // sent to the program, or by the kernel for a closed terminal
    bool closeTerminal = false;  // instead of sending it
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

const Ending kEndings[] = {{"Terminated", SIGTERM}, {"HungUp", SIGHUP}, {"Killed", SIGKILL}};

// Holds the program at the write, ends it so, and checks what it leaves in the drive: the
// earlier file alone, or after SIGKILL with its unfinished file, which a run to the end then
// removes.
void EndAtTheWrite(const held::Start& start, int write, const Ending& ending, const Drive& drive,
                   const std::string& typed = "") {
    held::HeldProgram program(start, drive.directory.string());
    if (!typed.empty()) program.Type(typed);
    ASSERT_TRUE(program.RunToWrite(write)) << "the program ended before write " << write;
    const pid_t pid = program.Pid();
    if (ending.closeTerminal) {
        program.CloseTerminal();
    } else {
        kill(pid, ending.signal);
    }
    const int status = program.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal) << "status " << status;
    EXPECT_EQ(ReadWholeFile(drive.directory / "DALVEK.REQ"), kEarlier);
    std::vector<std::string> left = {"DALVEK.REQ"};
    if (ending.signal == SIGKILL)
        left.push_back("DALVEK.REQ.unfinished-" + std::to_string(pid) + "-1");
    EXPECT_EQ(Entries(drive.directory), left);

    Drive other;
    const std::string whole = RunToTheEnd(other.directory, kKeys);
    EXPECT_EQ(RunToTheEnd(drive.directory, kKeys), whole);
    EXPECT_EQ(Entries(drive.directory), std::vector<std::string>{"DALVEK.REQ"});
}

// The headless runner, ended at each write of the file by each signal.
class HeadlessEnded : public testing::TestWithParam<std::tuple<Ending, int>> {};

TEST_P(HeadlessEnded, LeavesTheEarlierFile) {
    const auto& [ending, write] = GetParam();
    Drive drive;
    EndAtTheWrite({{REQUESTER_HEADLESS, "--key-script", kKeys}}, write, ending, drive);
}

INSTANTIATE_TEST_SUITE_P(EachWrite, HeadlessEnded,
                         testing::Combine(testing::ValuesIn(kEndings),
                                          testing::Range(1, kWrites + 1)),
                         [](const testing::TestParamInfo<HeadlessEnded::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "AtWrite" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(HeadlessEnded, TheRequestTakesTwelveWrites) {
    Drive drive;
    held::HeldProgram program({{REQUESTER_HEADLESS, "--key-script", kKeys}},
                              drive.directory.string());
    EXPECT_TRUE(program.RunToWrite(kWrites));
    EXPECT_FALSE(program.RunToWrite(kWrites + 1));
}

// The terminal program in a pseudo-terminal, ended in the middle of the file by the signals that
// its handlers take: SIGTERM, and the hang-up of the terminal's going away, which the kernel
// tells it by SIGHUP. (What SIGKILL leaves is the drive's alone, as above.)
class TerminalEnded : public testing::TestWithParam<Ending> {};

TEST_P(TerminalEnded, LeavesTheEarlierFile) {
    Drive drive;
    held::Start start{{REQUESTER}, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}};
    start.terminal = true;
    // The intro's key and Esc, typed at once: they wait for the program.
    EndAtTheWrite(start, kWrites / 2, GetParam(), drive, " \x1b");
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalEnded,
                         testing::Values(kEndings[0], Ending{"TerminalClosed", SIGHUP, true}),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param.name;
                         });

// The window program on a private X server, its key script given to it, ended by the signals
// that its handlers take.
class WindowEnded : public testing::TestWithParam<Ending> {};

TEST_P(WindowEnded, LeavesTheEarlierFile) {
    Drive drive;
    xdisplay::Child xvfb;
    const std::string display = xdisplay::StartXvfb(xvfb, drive.work.Path());
    EndAtTheWrite({{REQUESTER_WINDOW, "--key-script", kKeys}, {"DISPLAY=" + display}}, kWrites / 2,
                  GetParam(), drive);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowEnded, testing::Values(kEndings[0], kEndings[1]),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param.name;
                         });

// The X server goes while the form waits for a key: the window program ends as a closed window
// ends it, by SIGHUP, without Xlib's message, and the earlier file stays.
TEST(WindowEnded, XServerGoneIsAHangUp) {
    Drive drive;
    xdisplay::Child xvfb;
    const std::string display = xdisplay::StartXvfb(xvfb, drive.work.Path());
    int output[2], input[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    xdisplay::Child window;
    const fs::path log = drive.work.Path() / "window.log";
    window.Start({REQUESTER_WINDOW, "--key-script", "@140 Space @300 \"ab\"", "--pause-at", "400"},
                 {"DISPLAY=" + display}, log.string(), output[1], input[0],
                 drive.directory.string());
    close(output[1]);
    close(input[0]);
    std::string said;
    char bytes[256];
    for (ssize_t n; said.find("frame 400\n") == std::string::npos &&
                    (n = read(output[0], bytes, sizeof bytes)) > 0;) {
        said.append(bytes, size_t(n));
    }
    close(output[0]);
    ASSERT_EQ(said, "frame 400\n");
    xvfb.Stop();
    ASSERT_TRUE(window.WaitUntil(xdisplay::Clock::now() + std::chrono::seconds(30)));
    close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(window.Status()) && WTERMSIG(window.Status()) == SIGHUP)
        << "status " << window.Status() << ": " << ReadWholeFile(log);
    EXPECT_EQ(ReadWholeFile(log).find("X connection"), std::string::npos) << ReadWholeFile(log);
    EXPECT_EQ(Entries(drive.directory), std::vector<std::string>{"DALVEK.REQ"});
    EXPECT_EQ(ReadWholeFile(drive.directory / "DALVEK.REQ"), kEarlier);
}

// Two runs in one directory, each held at a write of its own and let go together, so that their
// writes overlap: the file is then one of the two, whole. Where the second runs to its end
// while the first is held, the first closes last and leaves its file. The first's request is
// the shorter, so that no mixture of the two can pass for it. Ten blocks of 10 pairs.
class WritersAtOnce : public testing::TestWithParam<int> {};

TEST_P(WritersAtOnce, LeaveOneWholeFile) {
    Drive reference;
    const std::string keysA = "@140 Space @300 \"a\" Esc";
    const std::string keysB = "@140 Space @300 \"" + std::string(200, 'b') + "\" Esc";
    const std::string fileA = RunToTheEnd(reference.directory, keysA);
    const std::string fileB = RunToTheEnd(reference.directory, keysB);
    ASSERT_LT(fileA.size(), fileB.size());
    Drive drive;
    for (int pair = GetParam() * 10; pair < (GetParam() + 1) * 10; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        const bool together = pair % 2 == 0;
        held::HeldProgram a({{REQUESTER_HEADLESS, "--key-script", keysA}}, drive.directory);
        held::HeldProgram b({{REQUESTER_HEADLESS, "--key-script", keysB}}, drive.directory);
        ASSERT_TRUE(a.RunToWrite(1 + pair % kWrites));
        ASSERT_TRUE(b.RunToWrite(1 + pair * 5 % kWrites));
        if (together) {
            a.Release();
            b.Release();
        } else {
            EXPECT_EQ(b.Wait(), 0);
        }
        EXPECT_EQ(a.Wait(), 0);
        EXPECT_EQ(b.Wait(), 0);
        const std::string left = ReadWholeFile(drive.directory / "DALVEK.REQ");
        if (together) {
            EXPECT_TRUE(left == fileA || left == fileB) << left.size() << " bytes";
        } else {
            EXPECT_EQ(left, fileA);
        }
        EXPECT_EQ(Entries(drive.directory), std::vector<std::string>{"DALVEK.REQ"});
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, WritersAtOnce, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Block" + std::to_string(info.param);
                         });

}  // namespace
