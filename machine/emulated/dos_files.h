// DOS file services (INT 21h create, write, close) over the host file system, and standard
// output.
//
// The emulated drive is a host directory, which is also the current directory. It is opened
// once, when the PC is made, and held by its descriptor: every file is opened relative to it, so
// the drive stays that directory when it is renamed or deleted, and a path too long to name
// does not matter. Nothing outside it is ever touched: no symbolic link is followed and nothing
// but a regular file is opened (a link, a FIFO, a device or a directory in the way is refused
// with access denied, 5).
//
// Names are DOS names: upper-cased, cut to eight characters and a three-character extension,
// "\" or "/" between directories, a drive letter ignored. They are matched without regard to
// case against the host directory's entries, as DOS matches its own: an existing "dalvek.req"
// is the file that "DALVEK.REQ" opens; a new file gets the upper-case name. A host file without
// any write permission bit carries the DOS read-only attribute, a directory without any the
// attribute of a write-protected one; both are checked here, not left to the kernel, which lets
// root write anywhere.
//
// A created file is written beside the entry it replaces, under a temporary name
// (machine/emulated/unfinished_files.h), and takes the entry's name at its close: the entry
// holds its old file, untouched, until the new one is complete. So an ending before the close
// leaves the old file, a hard link's other name keeps its bytes, and of two programs that write
// one name at once, the last to close leaves its whole file. The new file gets the old one's
// permission bits (and its owner, where the host allows). Where the directory lets no new file
// be made beside a writable one (no write bit, or a sticky directory and another's file), the
// file is cut to 0 bytes and written in place, as DOS writes it. At the end of a program DOS
// closes every file that is still open, so what a full disk took stays.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/emulated/unfinished_files.h"
#include "machine/emulated/video_bios.h"

namespace emulated {

// DOS error numbers that the file services give.
enum DosError : uint16_t {
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kFailOnCriticalError = 83,  // the critical-error handler answered "fail"
};

// Critical device error codes, as INT 24h gets them in DI.
enum DeviceError : uint8_t {
    kWriteProtected = 0x00,
    kDriveNotReady = 0x02,
    kWriteFault = 0x0A,
};

enum class FileCall { kCreate, kWrite, kClose };

// The actions that DOS allows the critical-error handler, as the bits of AH give them.
enum CriticalActions : uint8_t {
    kFailAllowed = 0x08,
    kRetryAllowed = 0x10,
    kIgnoreAllowed = 0x20,
    kAllActions = kFailAllowed | kRetryAllowed | kIgnoreAllowed,
};

// Thrown when the run time's critical-error handler answers Abort: DOS ends the program.
struct DosAbort {};

// A fault that a test puts into the file services: the occurrence-th call of its kind (counted
// from 1 since the fault was added) fails in the chosen way instead of reaching the disk.
struct FileFault {
    FileCall call = FileCall::kCreate;
    unsigned occurrence = 1;
    uint16_t dosError = 0;          // refused with this DOS error number
    int stored = -1;                // a write stores only this many bytes (a full disk)
    int deviceError = -1;           // a critical device error with this code (DeviceError)
    uint8_t allowed = kAllActions;  // what DOS allows the handler for that error

    static FileFault Refuse(FileCall call, unsigned occurrence, uint16_t dosError);
    static FileFault ShortWrite(unsigned occurrence, unsigned stored);
    static FileFault Device(FileCall call, unsigned occurrence, uint8_t code,
                            uint8_t allowed = kAllActions);
};

class DosFiles {
  public:
    static constexpr unsigned kHandles = 15;  // handles 5 to 19; 0 to 4 are the standard ones
    static constexpr uint16_t kFirstHandle = 5;

    // The drive is the host directory at that path; when it cannot be opened, every create
    // finds no path (3). The console device shows standard output through the video BIOS.
    // SIGXFSZ is ignored from here on, so that a file-size limit fails a write (a short write,
    // as a full disk gives) instead of ending the process.
    DosFiles(const std::string& directory, VideoBios& console);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // Each returns 0 or the DOS error number. Handles 1 and 2 write to standard output.
    uint16_t Create(const char* name, uint16_t* handle);
    uint16_t Write(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written);
    uint16_t Close(uint16_t handle);
    // What DOS does at the end of a program: closes every file that is still open.
    void CloseEveryFile();
    // Standard output: kept in Output(), and shown on the screen as the console device does,
    // or written to a host descriptor instead, as a redirection on DOS sends it to a file.
    void WriteStandardOutput(uint8_t character);
    const std::string& Output() const { return output_; }
    void RedirectStandardOutput(int descriptor) { redirection_ = descriptor; }

    void AddFault(const FileFault& fault);
    // True once after a critical device error, with its code.
    bool TakeDeviceError(uint8_t* code);
    unsigned OpenFiles() const;

  private:
    struct Pending {
        FileFault fault;
        unsigned remaining;
    };
    // The fault that hits this call, if any: true with it in *fault.
    bool TakeFault(FileCall call, FileFault* fault);
    // What the run time's handler answers a critical error, as on DOS: Fail where allowed,
    // else Ignore (true: the call goes on as if it had reached the disk), else Abort (throws
    // DosAbort).
    static bool Ignored(const FileFault& fault);
    int* Slot(uint16_t handle);
    // The DOS error for a host error; a device error is kept for TakeDeviceError.
    uint16_t Refusal(int error);
    // Closes the file of that slot (its new file put in place); 0 or the DOS error.
    uint16_t Finish(int* slot);

    int drive_ = -1;
    VideoBios& console_;
    std::string output_;
    int redirection_ = -1;
    int fds_[kHandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // For each handle whose file replaces an entry at its close, the new file.
    std::unique_ptr<UnfinishedFile> unfinished_[kHandles];
    std::vector<Pending> faults_;
    int deviceError_ = -1;
};

}  // namespace emulated
