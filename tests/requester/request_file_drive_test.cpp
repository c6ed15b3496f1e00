// The request file on a drive whose directory holds what DOS never has (links, FIFOs, names in
// other cases), whose directory is deleted or renamed under the program, with a file-size
// limit, on a read-only mount, on a full disk, and with standard output redirected. Each run writes
// the file where DOS would or stops with the DOS error number and the run time's report, and
// nothing outside the drive's directory changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "requester/request_file.h"
#include "tests/requester/request_text.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;
using support::RunProgram;

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void MakeFile(const fs::path& path, const std::string& contents, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << contents;
    chmod(path.c_str(), mode);
}

// The names in a directory, in byte order.
std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary directory that goes with the object.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "dalvek-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

constexpr char kOutsideContents[] = "a file outside the drive";

// The run time's report for an error number, up to its location.
std::string ReportStart(int error) {
    char report[32];
    snprintf(report, sizeof report, "Runtime error %03d at ", error);
    return report;
}

// What the drive's directory holds before the run; the folder beside it holds "target".
struct DriveCase {
    const char* name;
    std::function<void(const fs::path& drive, const fs::path& outside)> setUp;
    int exitCode;
    const char* file;  // the entry that gets the request (exit code 0) or keeps what it held
    const char* kept;  // what it keeps, or nullptr when it is a link or no file
    std::vector<std::string> entries;  // the drive's entries after the run
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class RequestOnTheDrive : public testing::TestWithParam<DriveCase> {};

TEST_P(RequestOnTheDrive, StaysInsideTheDirectory) {
    const DriveCase& c = GetParam();
    host::Session session;
    Folder outside;
    const fs::path drive = session.Directory();
    MakeFile(outside.Path() / "target", kOutsideContents);
    c.setUp(drive, outside.Path());

    EXPECT_EQ(RunProgram(session, [] { WriteRequest(); }), c.exitCode);
    if (c.exitCode == 0) {
        EXPECT_EQ(session.Output(), "");
        EXPECT_EQ(Contents(drive / c.file), RequestBytes({}));
    } else {
        EXPECT_EQ(session.Output().rfind(ReportStart(c.exitCode), 0), 0u) << session.Output();
        if (c.kept) {
            EXPECT_EQ(Contents(drive / c.file), c.kept);
        }
    }
    EXPECT_EQ(Entries(drive), c.entries);
    EXPECT_EQ(Entries(outside.Path()), std::vector<std::string>{"target"});
    EXPECT_EQ(Contents(outside.Path() / "target"), kOutsideContents);
}

void Link(const fs::path& to, const fs::path& at) { fs::create_symlink(to, at); }

INSTANTIATE_TEST_SUITE_P(
    Drives, RequestOnTheDrive,
    testing::Values(
        DriveCase{
            "LinkToAFileOutside",
            [](const fs::path& d, const fs::path& o) { Link(o / "target", d / "DALVEK.REQ"); },
            5,
            "DALVEK.REQ",
            nullptr,
            {"DALVEK.REQ"}},
        DriveCase{"DanglingLink",
                  [](const fs::path& d, const fs::path& o) { Link(o / "new", d / "DALVEK.REQ"); },
                  5,
                  "DALVEK.REQ",
                  nullptr,
                  {"DALVEK.REQ"}},
        DriveCase{
            "LowerCaseLink",
            [](const fs::path& d, const fs::path& o) { Link(o / "target", d / "dalvek.req"); },
            5,
            "dalvek.req",
            nullptr,
            {"dalvek.req"}},
        DriveCase{
            "Fifo",
            [](const fs::path& d, const fs::path&) { mkfifo((d / "DALVEK.REQ").c_str(), 0666); },
            5,
            "DALVEK.REQ",
            nullptr,
            {"DALVEK.REQ"}},
        DriveCase{
            "LowerCaseFifo",
            [](const fs::path& d, const fs::path&) { mkfifo((d / "dalvek.req").c_str(), 0666); },
            5,
            "dalvek.req",
            nullptr,
            {"dalvek.req"}},
        DriveCase{
            "LowerCaseDirectory",
            [](const fs::path& d, const fs::path&) { fs::create_directory(d / "dalvek.req"); },
            5,
            "dalvek.req",
            nullptr,
            {"dalvek.req"}},
        DriveCase{"LowerCaseFileIsTheFile",
                  [](const fs::path& d, const fs::path&) { MakeFile(d / "dalvek.req", "old"); },
                  0,
                  "dalvek.req",
                  nullptr,
                  {"dalvek.req"}},
        DriveCase{
            "MixedCaseReadOnlyFile",
            [](const fs::path& d, const fs::path&) { MakeFile(d / "Dalvek.Req", "old", 0444); },
            5,
            "Dalvek.Req",
            "old",
            {"Dalvek.Req"}},
        // The request replaces the name and is not written into the file: the link's other
        // name keeps its bytes.
        DriveCase{"HardLinkToAFileOutside",
                  [](const fs::path& d, const fs::path& o) {
                      fs::create_hard_link(o / "target", d / "DALVEK.REQ");
                  },
                  0,
                  "DALVEK.REQ",
                  nullptr,
                  {"DALVEK.REQ"}},
        DriveCase{"OtherNamesStay",
                  [](const fs::path& d, const fs::path&) {
                      MakeFile(d / "dalvek.req.txt", "other");
                      MakeFile(d / "DALVEK", "other");
                  },
                  0,
                  "DALVEK.REQ",
                  nullptr,
                  {"DALVEK", "DALVEK.REQ", "dalvek.req.txt"}}),
    [](const testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

TEST(RequestOnTheDrive, DeletedDirectoryFindsNoPath) {
    host::Session session;
    fs::remove(session.Directory());
    EXPECT_EQ(RunProgram(session, [] { WriteRequest(); }), 3);
    EXPECT_EQ(session.Output().rfind(ReportStart(3), 0), 0u) << session.Output();
    EXPECT_FALSE(fs::exists(session.Directory()));
}

// The drive is the directory, not its name: renamed before the file is made, it gets the file,
// and nothing comes of the old name.
TEST(RequestOnTheDrive, RenamedDirectoryKeepsTheFile) {
    host::Session session;
    const fs::path drive = session.Directory();
    const fs::path moved = drive.string() + ".moved";
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             fs::rename(drive, moved);
                             WriteRequest();
                         }),
              0);
    EXPECT_FALSE(fs::exists(drive));
    EXPECT_EQ(Contents(moved / "DALVEK.REQ"), RequestBytes({}));
    fs::remove_all(moved);
}

// A file-size limit (ulimit -f) fails the write that passes it: a short write, as a full disk
// gives, and not SIGXFSZ.
TEST(RequestOnTheDrive, FileSizeLimitIsAFullDisk) {
    host::Session session;
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int code = RunProgram(session, [] { WriteRequest(); });
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(session.Output().rfind(ReportStart(101), 0), 0u) << session.Output();
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), RequestBytes({}).substr(0, 1000));
}

// With standard output redirected, the report goes there, as DOS redirection sends it, and not
// onto the screen.
TEST(RequestOnTheDrive, RedirectedStandardOutputGetsTheReport) {
    host::Session session;
    Folder logs;
    const fs::path log = logs.Path() / "log";
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    session.pc().files().RedirectStandardOutput(fd);
    chmod(session.Directory().c_str(), 0555);
    std::vector<uint8_t> screen;
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             screen = support::ScreenImage(support::RunningPc());
                             WriteRequest();
                         }),
              5);
    close(fd);
    EXPECT_EQ(Contents(log).rfind(ReportStart(5), 0), 0u) << Contents(log);
    EXPECT_EQ(Contents(log), session.Output());
    EXPECT_EQ(support::ScreenImage(session.pc()), screen);
}

// A read-only mount is a write-protected disk: the critical error, answered "fail", gives 150,
// for a new file and for one that is there. Mounting needs root (tools/check runs this through
// sudo).
TEST(RequestOnTheReadOnlyMount, IsAWriteProtectedDisk) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only bind mount";
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        Folder folder;
        const fs::path disk = folder.Path() / "disk";
        fs::create_directory(disk);
        if (existing) MakeFile(disk / "DALVEK.REQ", "old");
        ASSERT_EQ(mount(disk.c_str(), disk.c_str(), nullptr, MS_BIND, nullptr), 0);
        struct Unmount {
            const fs::path& at;
            ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
        } unmount{disk};
        ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                  0);
        int code;
        std::string output;
        {
            host::Session session(disk.string());
            code = RunProgram(session, [] { WriteRequest(); });
            output = session.Output();
        }
        EXPECT_EQ(code, 150);
        EXPECT_EQ(output.rfind(ReportStart(150), 0), 0u) << output;
        EXPECT_EQ(Entries(disk),
                  existing ? std::vector<std::string>{"DALVEK.REQ"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_EQ(Contents(disk / "DALVEK.REQ"), "old");
        }
    }
}

// A full disk (a tmpfs, filled) takes what fits and stops the program with 101, what it took put
// in place at the end, as DOS keeps it. The old request file's space goes to the new one, as DOS
// frees it when it cuts the file: unless the old file has a second name, which keeps it.
// Mounting needs root (tools/check runs this through sudo).
struct FullDiskCase {
    const char* name;
    bool earlier;  // an earlier request file is there
    bool linked;   // with a second name, OTHER
    int exitCode;
    bool whole;  // DALVEK.REQ is the whole request, else what fitted: nothing
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class RequestOnAFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(RequestOnAFullDisk, TakesWhatFits) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    const FullDiskCase& c = GetParam();
    Folder folder;
    const fs::path disk = folder.Path() / "disk";
    fs::create_directory(disk);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k"), 0);
    struct Unmount {
        const fs::path& at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string earlier = RequestBytes({}) + "of an earlier run\r\n";
    if (c.earlier) MakeFile(disk / "DALVEK.REQ", earlier);
    if (c.linked) fs::create_hard_link(disk / "DALVEK.REQ", disk / "OTHER");
    {
        // Filled to the last byte.
        int fd = open((disk / "FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        for (size_t size = block.size(); size > 0; size /= 2) {
            while (write(fd, block.data(), size) == ssize_t(size)) {}
        }
        close(fd);
    }
    int code;
    std::string output;
    {
        host::Session session(disk.string());
        code = RunProgram(session, [] { WriteRequest(); });
        output = session.Output();
    }
    EXPECT_EQ(code, c.exitCode);
    if (c.exitCode != 0) {
        EXPECT_EQ(output.rfind(ReportStart(c.exitCode), 0), 0u) << output;
    }
    EXPECT_EQ(Contents(disk / "DALVEK.REQ"), c.whole ? RequestBytes({}) : "");
    if (c.linked) {
        EXPECT_EQ(Contents(disk / "OTHER"), earlier);
    }
    std::vector<std::string> entries = {"DALVEK.REQ", "FILLER"};
    if (c.linked) entries.push_back("OTHER");
    EXPECT_EQ(Entries(disk), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RequestOnAFullDisk,
    testing::Values(FullDiskCase{"NoEarlierFile", false, false, 101, false},
                    FullDiskCase{"AnEarlierFileMakesRoom", true, false, 0, true},
                    FullDiskCase{"AnEarlierFileWithASecondNameStays", true, true, 101, false}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// In a sticky directory (as /tmp is), another user's writable request file cannot be replaced
// by a new one: it is written in place, as DOS writes it, and stays that user's. The writer is
// a child process that is made another user, which needs root (tools/check runs this through
// sudo).
TEST(RequestAsAnotherUser, AnotherUsersFileInAStickyDirectoryIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
    Folder folder;
    const fs::path shared = folder.Path() / "shared";
    fs::create_directory(shared);
    chmod(folder.Path().c_str(), 0755);
    chmod(shared.c_str(), 01777);
    MakeFile(shared / "DALVEK.REQ", "root's earlier request", 0666);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        host::Session session(shared.string());
        _exit(RunProgram(session, [] { WriteRequest(); }));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(shared / "DALVEK.REQ"), RequestBytes({}));
    struct stat written;
    ASSERT_EQ(stat((shared / "DALVEK.REQ").c_str(), &written), 0);
    EXPECT_EQ(written.st_uid, 0u);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{"DALVEK.REQ"});
}

}  // namespace
