// DOS file services over a host directory: contents, DOS error numbers, the fault hook.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/session.h"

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

}  // namespace
}  // namespace emulated
