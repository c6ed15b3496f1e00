// DOS file services over a host directory: contents, DOS error numbers, the fault hook, and a
// created file that replaces its entry only at its close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/session.h"
#include "machine/emulated/pc.h"

namespace emulated {
namespace {

class DosFilesTest : public testing::Test {
  protected:
    host::Session session;
    DosFiles& files = session.pc().files();

    std::string Path(const std::string& name) const { return session.Directory() + "/" + name; }
    void MakeFile(const std::string& name, const std::string& contents, mode_t mode) {
        std::ofstream(Path(name), std::ios::binary) << contents;
        chmod(Path(name).c_str(), mode);
    }
    uint16_t Write(uint16_t handle, const std::string& text, uint16_t* written) {
        return files.Write(handle, reinterpret_cast<const uint8_t*>(text.data()),
                           uint16_t(text.size()), written);
    }
    // The names in the drive's directory (or a folder of it), in byte order.
    std::vector<std::string> Entries(const std::string& folder = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Create, write each piece, close: the DOS error of each step, 0 for success.
    std::vector<uint16_t> WriteFile(const char* name, std::vector<std::string> pieces,
                                    std::vector<uint16_t>* written = nullptr) {
        std::vector<uint16_t> errors;
        uint16_t handle = 0;
        errors.push_back(files.Create(name, &handle));
        if (errors.back() != 0) return errors;
        for (const std::string& piece : pieces) {
            uint16_t count = 0;
            errors.push_back(Write(handle, piece, &count));
            if (written) written->push_back(count);
        }
        errors.push_back(files.Close(handle));
        return errors;
    }
};

TEST_F(DosFilesTest, CreateTruncatesAndWritesAppend) {
    MakeFile("DALVEK.REQ", "old contents that are longer", 0644);
    EXPECT_EQ(WriteFile("DALVEK.REQ", {"ab", "c\r\n"}), (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "abc\r\n");
}

TEST_F(DosFilesTest, NamesAreUpperCasedDosPaths) {
    std::filesystem::create_directory(Path("SUB"));
    EXPECT_EQ(WriteFile("c:sub\\x.txt", {"1"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(session.ReadFile("SUB/X.TXT"), "1");
    EXPECT_EQ(WriteFile("SUB\\..\\Y", {}), (std::vector<uint16_t>{0, 0}));
    EXPECT_TRUE(std::filesystem::exists(Path("Y")));
    EXPECT_EQ(WriteFile("longfilename.text", {}), (std::vector<uint16_t>{0, 0}));
    EXPECT_TRUE(std::filesystem::exists(Path("LONGFILE.TEX")));
}

// Names match the directory's entries without regard to case, as DOS matches its own: the entry
// of the DOS name itself first, else the first in byte order; a new file gets the DOS name.
TEST_F(DosFilesTest, NamesMatchEntriesOfAnyCase) {
    std::filesystem::create_directory(Path("sub"));
    EXPECT_EQ(WriteFile("SUB\\Dos.Txt", {"1"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(session.ReadFile("sub/DOS.TXT"), "1");
    MakeFile("sub/dos.txt", "lower", 0644);
    MakeFile("sub/Dos.txt", "mixed", 0644);
    EXPECT_EQ(WriteFile("sub\\dos.txt", {"2"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(session.ReadFile("sub/DOS.TXT"), "2");
    std::filesystem::remove(Path("sub/DOS.TXT"));
    EXPECT_EQ(WriteFile("SUB\\DOS.TXT", {"3"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(session.ReadFile("sub/Dos.txt"), "3");
    EXPECT_EQ(session.ReadFile("sub/dos.txt"), "lower");
}

struct RefusalCase {
    const char* what;
    const char* name;
    uint16_t error;
};

class DosFileRefusals : public DosFilesTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DosFileRefusals, CreateGivesTheDosError) {
    MakeFile("RDONLY.TXT", "kept", 0444);
    std::filesystem::create_directory(Path("LOCKED"));
    chmod(Path("LOCKED").c_str(), 0555);
    std::filesystem::create_directory(Path("DIR"));
    std::filesystem::create_directory_symlink(Path("DIR"), Path("LINKED"));
    uint16_t handle = 0xFFFF;
    EXPECT_EQ(files.Create(GetParam().name, &handle), GetParam().error);
    EXPECT_EQ(handle, 0xFFFF);
    EXPECT_EQ(files.OpenFiles(), 0u);
    EXPECT_EQ(session.ReadFile("RDONLY.TXT"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, DosFileRefusals,
                         testing::Values(RefusalCase{"ReadOnlyFile", "RDONLY.TXT", 5},
                                         RefusalCase{"UnwritableDirectory", "LOCKED\\NEW.TXT", 5},
                                         RefusalCase{"Directory", "DIR", 5},
                                         RefusalCase{"MissingDirectory", "NOWHERE\\NEW.TXT", 3},
                                         RefusalCase{"FileAsDirectory", "RDONLY.TXT\\NEW.TXT", 3},
                                         RefusalCase{"OutsideTheDrive", "..\\NEW.TXT", 3},
                                         RefusalCase{"LinkedDirectory", "LINKED\\NEW.TXT", 3},
                                         RefusalCase{"LinkAsFile", "LINKED", 5},
                                         RefusalCase{"EmptyName", "", 3}),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             return info.param.what;
                         });

TEST_F(DosFilesTest, FifteenHandlesThenTooManyOpenFiles) {
    std::vector<uint16_t> handles;
    for (int i = 0; i < 15; ++i) {
        uint16_t handle = 0;
        ASSERT_EQ(files.Create(("F" + std::to_string(i)).c_str(), &handle), 0);
        handles.push_back(handle);
    }
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    uint16_t handle = 0;
    EXPECT_EQ(files.Create("ONE.MORE", &handle), 4);
    EXPECT_FALSE(std::filesystem::exists(Path("ONE.MORE")));
    EXPECT_EQ(files.Close(handles[3]), 0);
    EXPECT_EQ(files.Create("ONE.MORE", &handle), 0);
    EXPECT_EQ(handle, handles[3]);
}

// The process's descriptors run out before DOS's handles do.
TEST_F(DosFilesTest, NoHostDescriptorIsTooManyOpenFiles) {
    // Nothing but the create while no descriptor is left: the sanitizers' own checks need some.
    DosFiles& drive = files;
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    uint16_t handle = 0;
    const uint16_t error = drive.Create("F", &handle);
    for (int fd : taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(error, 4);
    EXPECT_FALSE(std::filesystem::exists(Path("F")));
}

TEST_F(DosFilesTest, AClosedOrUnknownHandleIsInvalid) {
    uint16_t handle = 0, written = 9;
    ASSERT_EQ(files.Create("A", &handle), 0);
    ASSERT_EQ(files.Close(handle), 0);
    EXPECT_EQ(files.Close(handle), 6);
    EXPECT_EQ(Write(handle, "x", &written), 6);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(files.Close(0), 6);
    EXPECT_EQ(files.Close(20), 6);
}

TEST_F(DosFilesTest, FaultsHitTheChosenCall) {
    files.AddFault(FileFault::Refuse(FileCall::kWrite, 2, 29));
    files.AddFault(FileFault::Refuse(FileCall::kClose, 1, 5));
    EXPECT_EQ(WriteFile("F", {"one", "two", "three"}), (std::vector<uint16_t>{0, 0, 29, 0, 5}));
    EXPECT_EQ(session.ReadFile("F"), "onethree");
    // Each fault hits once.
    EXPECT_EQ(WriteFile("F", {"again"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(files.OpenFiles(), 0u);

    MakeFile("G", "before", 0644);
    files.AddFault(FileFault::Refuse(FileCall::kCreate, 1, 3));
    EXPECT_EQ(WriteFile("G", {"x"}), (std::vector<uint16_t>{3}));
    EXPECT_EQ(session.ReadFile("G"), "before");
}

TEST_F(DosFilesTest, AShortWriteStoresWhatTheDiskTakes) {
    files.AddFault(FileFault::ShortWrite(2, 3));
    std::vector<uint16_t> written;
    EXPECT_EQ(WriteFile("F", {"first", "second", "third"}, &written),
              (std::vector<uint16_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(written, (std::vector<uint16_t>{5, 3, 5}));
    EXPECT_EQ(session.ReadFile("F"), "firstsecthird");
}

TEST_F(DosFilesTest, ACriticalErrorFailsTheCallAndIsTakenOnce) {
    uint8_t code = 0xFF;
    EXPECT_FALSE(files.TakeDeviceError(&code));
    files.AddFault(FileFault::Device(FileCall::kWrite, 1, 2));
    EXPECT_EQ(WriteFile("F", {"lost"}), (std::vector<uint16_t>{0, 83, 0}));
    EXPECT_TRUE(files.TakeDeviceError(&code));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(files.TakeDeviceError(&code));
    EXPECT_EQ(session.ReadFile("F"), "");

    files.AddFault(FileFault::Device(FileCall::kCreate, 1, 0));
    EXPECT_EQ(WriteFile("H", {}), (std::vector<uint16_t>{83}));
    EXPECT_TRUE(files.TakeDeviceError(&code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("H")));
}

// The name of the file being written, beside its entry: "ENTRY.unfinished-PID-N".
bool IsUnfinishedFileOf(const std::string& name, const std::string& entry) {
    const std::string start = entry + ".unfinished-" + std::to_string(getpid()) + "-";
    return name.rfind(start, 0) == 0 && name.size() > start.size() &&
           name.find_first_not_of("0123456789", start.size()) == std::string::npos;
}

// Until the close the entry holds its old file, and the new one is written beside it.
TEST_F(DosFilesTest, TheEntryKeepsItsOldFileUntilTheClose) {
    MakeFile("DALVEK.REQ", "old", 0644);
    uint16_t handle = 0, written = 0;
    ASSERT_EQ(files.Create("DALVEK.REQ", &handle), 0);
    ASSERT_EQ(Write(handle, "new contents", &written), 0);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "old");
    const std::vector<std::string> writing = Entries();
    ASSERT_EQ(writing.size(), 2u);
    EXPECT_EQ(writing[0], "DALVEK.REQ");
    EXPECT_TRUE(IsUnfinishedFileOf(writing[1], "DALVEK.REQ")) << writing[1];
    ASSERT_EQ(files.Close(handle), 0);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "new contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"DALVEK.REQ"});
}

// How the program's run ends with the file still open: through DOS, which closes it and so puts
// it in place; or not at all, by an exception of the host's that passes through the PC, or by a
// signal, whose handler removes the files being written before the process goes. Either of the
// last two leaves the entry as it was.
enum class Ending { kProgramEnd, kHostException, kSignal };

struct OpenEndingCase {
    const char* name;
    Ending ending;
    bool earlier;        // an earlier file of the name is there
    const char* result;  // what the name holds after, or nullptr for no file
};

void PrintTo(const OpenEndingCase& c, std::ostream* os) { *os << c.name; }

class OpenAtTheEnd : public DosFilesTest, public testing::WithParamInterface<OpenEndingCase> {};

TEST_P(OpenAtTheEnd, PutsTheFileInPlaceOnlyThroughDos) {
    const OpenEndingCase& c = GetParam();
    if (c.earlier) MakeFile("OUT.TXT", "earlier", 0644);
    std::vector<std::string> entries;
    {
        // A PC of its own on the drive, which goes at the end of this block, as the process does.
        host::Session run(session.Directory());
        DosFiles& drive = run.pc().files();
        try {
            EXPECT_EQ(run.pc().Run([&] {
                uint16_t handle = 0, written = 0;
                ASSERT_EQ(drive.Create("OUT.TXT", &handle), 0);
                ASSERT_EQ(
                    drive.Write(handle, reinterpret_cast<const uint8_t*>("written"), 7, &written),
                    0);
                if (c.ending == Ending::kProgramEnd) Pc::Installed()->Exit(7);
                if (c.ending == Ending::kSignal) {
                    RemoveUnfinishedFiles();
                    entries = Entries();
                }
                throw std::runtime_error("the host's");
            }),
                      7);
        } catch (const std::runtime_error&) {
            EXPECT_NE(c.ending, Ending::kProgramEnd);
        }
        if (c.ending == Ending::kHostException) {
            EXPECT_EQ(drive.OpenFiles(), 1u);
        }
    }
    if (c.ending != Ending::kSignal) entries = Entries();
    EXPECT_EQ(entries, c.result ? std::vector<std::string>{"OUT.TXT"} : std::vector<std::string>{});
    if (c.result) {
        EXPECT_EQ(session.ReadFile("OUT.TXT"), c.result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OpenAtTheEnd,
    testing::Values(
        OpenEndingCase{"ProgramEndOverAnEarlierFile", Ending::kProgramEnd, true, "written"},
        OpenEndingCase{"ProgramEnd", Ending::kProgramEnd, false, "written"},
        OpenEndingCase{"HostExceptionOverAnEarlierFile", Ending::kHostException, true, "earlier"},
        OpenEndingCase{"HostException", Ending::kHostException, false, nullptr},
        OpenEndingCase{"SignalOverAnEarlierFile", Ending::kSignal, true, "earlier"},
        OpenEndingCase{"Signal", Ending::kSignal, false, nullptr}),
    [](const testing::TestParamInfo<OpenEndingCase>& info) { return info.param.name; });

// The new file takes the old one's permission bits, whatever the umask; a file with no old one
// gets the umask's.
TEST_F(DosFilesTest, TheNewFileKeepsTheOldOnesPermissions) {
    const mode_t before = umask(022);
    for (mode_t mode : {0600, 0640, 0666, 0604}) {
        SCOPED_TRACE(mode);
        MakeFile("F", "old", mode);
        EXPECT_EQ(WriteFile("F", {"new"}), (std::vector<uint16_t>{0, 0, 0}));
        EXPECT_EQ(std::filesystem::status(Path("F")).permissions(), std::filesystem::perms(mode));
    }
    EXPECT_EQ(WriteFile("G", {"new"}), (std::vector<uint16_t>{0, 0, 0}));
    umask(before);
    EXPECT_EQ(std::filesystem::status(Path("G")).permissions(), std::filesystem::perms(0644));
}

// Two handles on one name: each writes a file of its own, and the last to close leaves its file
// whole.
TEST_F(DosFilesTest, OfTwoWritersOfOneNameTheLastToCloseLeavesItsFile) {
    uint16_t first = 0, second = 0, written = 0;
    ASSERT_EQ(files.Create("DALVEK.REQ", &first), 0);
    ASSERT_EQ(Write(first, "first ", &written), 0);
    ASSERT_EQ(files.Create("dalvek.req", &second), 0);
    ASSERT_EQ(Write(second, "the second, longer", &written), 0);
    ASSERT_EQ(files.Close(second), 0);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "the second, longer");
    ASSERT_EQ(Write(first, "and last", &written), 0);
    ASSERT_EQ(files.Close(first), 0);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "first and last");
    EXPECT_EQ(Entries(), std::vector<std::string>{"DALVEK.REQ"});
}

// A directory without write permission takes no new file, but an existing writable file in it
// is written, as DOS writes it: cut to 0 bytes and written in place, as no new file can be made
// beside it.
TEST_F(DosFilesTest, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    MakeFile("DALVEK.REQ", "old contents", 0644);
    struct stat before, after;
    ASSERT_EQ(stat(Path("DALVEK.REQ").c_str(), &before), 0);
    chmod(session.Directory().c_str(), 0555);
    EXPECT_EQ(WriteFile("DALVEK.REQ", {"new"}), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(WriteFile("NEW.TXT", {"x"}), (std::vector<uint16_t>{5}));
    chmod(session.Directory().c_str(), 0755);
    ASSERT_EQ(stat(Path("DALVEK.REQ").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"DALVEK.REQ"});
}

// What a killed writer left: its unfinished file, which no process holds locked. The next run
// removes such files from the drive at its power-on and from a folder when it creates a file
// there; a file that a live writer holds, and whatever only looks like one, stay.
TEST_F(DosFilesTest, TheNextRunRemovesTheLeftoversOfKilledWriters) {
    MakeFile("DALVEK.REQ", "earlier", 0644);
    MakeFile("DALVEK.REQ.unfinished-4194305-1", "left by a killed run", 0644);
    MakeFile("OTHER.TXT.unfinished-17-3", "left by a killed run", 0644);
    MakeFile("DALVEK.REQ.unfinished-4194305-2", "held by a live run", 0644);
    MakeFile("DALVEK.REQ.unfinished-x-1", "not one", 0644);
    MakeFile("DALVEK.REQ.unfinished-1-2.bak", "not one", 0644);
    std::filesystem::create_directory(Path("DALVEK.REQ.unfinished-1-3"));
    std::filesystem::create_symlink("DALVEK.REQ", Path("DALVEK.REQ.unfinished-1-4"));
    std::filesystem::create_directory(Path("SUB"));
    MakeFile("SUB/X.TXT.unfinished-1-5", "left by a killed run", 0644);
    int held = open(Path("DALVEK.REQ.unfinished-4194305-2").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::vector<std::string> kept = {"DALVEK.REQ",
                                           "DALVEK.REQ.unfinished-1-2.bak",
                                           "DALVEK.REQ.unfinished-1-3",
                                           "DALVEK.REQ.unfinished-1-4",
                                           "DALVEK.REQ.unfinished-4194305-2",
                                           "DALVEK.REQ.unfinished-x-1",
                                           "SUB"};
    {
        host::Session next(session.Directory());
        EXPECT_EQ(Entries(), kept);
        EXPECT_EQ(Entries("SUB"), std::vector<std::string>{"X.TXT.unfinished-1-5"});
        uint16_t handle = 0;
        ASSERT_EQ(next.pc().files().Create("SUB\\Y.TXT", &handle), 0);
        ASSERT_EQ(next.pc().files().Close(handle), 0);
        EXPECT_EQ(Entries("SUB"), std::vector<std::string>{"Y.TXT"});
    }
    close(held);
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), "earlier");
    host::Session after(session.Directory());
    EXPECT_FALSE(std::filesystem::exists(Path("DALVEK.REQ.unfinished-4194305-2")));
}

}  // namespace
}  // namespace emulated
