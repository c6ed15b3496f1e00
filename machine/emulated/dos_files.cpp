#include "machine/emulated/dos_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emulated {

namespace {

// What a DOS machine gives where the host refuses a create, a write or a close.
enum class Outcome {
    kRefused,      // the DOS error number
    kDiskFull,     // a write stores what fits: a short write; a create or a close is refused (5)
    kDeviceError,  // a critical device error, answered "fail"
};

struct HostError {
    int error;
    Outcome outcome;
    uint16_t number;  // the DOS error number, or the device error code
};

// EINTR is none of these: each call is made again when a signal cut it short. Any error not
// here is access denied (5): what DOS answers for a refusal it has no more particular number
// for. That covers what is not a regular file (ELOOP for a link, ENXIO for a FIFO, EISDIR).
constexpr HostError kHostErrors[] = {
    {ENOSPC, Outcome::kDiskFull, 0},
    {EDQUOT, Outcome::kDiskFull, 0},
    {EFBIG, Outcome::kDiskFull, 0},  // a file-size limit (ulimit -f)
    {EROFS, Outcome::kDeviceError, kWriteProtected},
    {EIO, Outcome::kDeviceError, kWriteFault},
    {EACCES, Outcome::kRefused, kAccessDenied},
    {EPERM, Outcome::kRefused, kAccessDenied},
    {ENOENT, Outcome::kRefused, kPathNotFound},
    {ENOTDIR, Outcome::kRefused, kPathNotFound},
    {ENAMETOOLONG, Outcome::kRefused, kPathNotFound},
    {EMFILE, Outcome::kRefused, kTooManyOpenFiles},
    {ENFILE, Outcome::kRefused, kTooManyOpenFiles},
};

HostError HostErrorOf(int error) {
    for (const HostError& known : kHostErrors) {
        if (known.error == error) return known;
    }
    return HostError{error, Outcome::kRefused, kAccessDenied};
}

// A host call made again while a signal cuts it short.
template <typename Call>
auto Retrying(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

// A descriptor that is closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

bool Writable(const struct stat& status) { return (status.st_mode & 0222) != 0; }

// DOS folds the case of the letters a to z in names, and of nothing else.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return text;
}

// DOS keeps eight characters of a name and three of its extension.
std::string EightDotThree(const std::string& part) {
    size_t dot = part.find('.');
    std::string name = part.substr(0, dot).substr(0, 8);
    if (dot == std::string::npos) return name;
    std::string extension = part.substr(dot + 1);
    extension = extension.substr(0, extension.find('.')).substr(0, 3);
    return extension.empty() ? name : name + "." + extension;
}

// The directories and file of a DOS name from the drive's top, or false when it names nothing
// on the drive (empty, or above its top).
bool DosPath(const char* name, std::vector<std::string>* parts) {
    std::string dosName(name);
    if (dosName.size() >= 2 && dosName[1] == ':') dosName.erase(0, 2);
    std::string part;
    for (size_t i = 0; i <= dosName.size(); ++i) {
        char c = i < dosName.size() ? dosName[i] : '\\';
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (parts->empty()) return false;
            parts->pop_back();
        } else if (!part.empty() && part != ".") {
            parts->push_back(EightDotThree(Upper(part)));
        }
        part.clear();
    }
    return !parts->empty();
}

// The entry of the directory that a DOS name stands for: the one of that name, else one whose
// name matches it without regard to case (the first in byte order when several do), else the
// name itself, for a new entry. A directory that may not be read is matched by the name alone.
std::string EntryName(int directory, const std::string& dosName) {
    struct stat status;
    if (fstatat(directory, dosName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return dosName;
    int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return dosName;
    DIR* entries = fdopendir(listing);
    if (!entries) {
        close(listing);
        return dosName;
    }
    std::string found;
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (Upper(name) == dosName && (found.empty() || name < found)) found = name;
    }
    closedir(entries);
    return found.empty() ? dosName : found;
}

// Whether a new file can take the place of the existing one: the directory takes new files,
// and, when sticky, lets this user rename over that file.
bool Replaceable(const struct stat& directory, const struct stat& file) {
    if (!Writable(directory)) return false;
    if (!(directory.st_mode & S_ISVTX)) return true;
    const uid_t user = geteuid();
    return user == 0 || file.st_uid == user || directory.st_uid == user;
}

// The new file gets the old one's permission bits, which the umask cut at its making, and its
// owner and group where the host lets this user give them.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    fchmod(fd, old.st_mode & 0777);
    if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
    if (fchown(fd, uid_t(-1), old.st_gid) == 0) return;
    // Else the new file is this user's, in this user's group.
}

// The existing file, opened and cut to 0 bytes to be written in place; -1 with errno set, and
// EACCES for what is not a regular file.
int InPlace(int directory, const std::string& entry) {
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open does not wait for a
    // reader. It changes nothing for a regular file.
    Descriptor file(Retrying([&] {
        return openat(directory, entry.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }));
    if (file.Get() < 0) return -1;
    struct stat status;
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EACCES;
        return -1;
    }
    if (Retrying([&] { return ftruncate(file.Get(), 0); }) != 0) return -1;
    return file.Release();
}

}  // namespace

FileFault FileFault::Refuse(FileCall call, unsigned occurrence, uint16_t dosError) {
    FileFault fault;
    fault.call = call;
    fault.occurrence = occurrence;
    fault.dosError = dosError;
    return fault;
}

FileFault FileFault::ShortWrite(unsigned occurrence, unsigned stored) {
    FileFault fault;
    fault.call = FileCall::kWrite;
    fault.occurrence = occurrence;
    fault.stored = int(stored);
    return fault;
}

FileFault FileFault::Device(FileCall call, unsigned occurrence, uint8_t code, uint8_t allowed) {
    FileFault fault;
    fault.call = call;
    fault.occurrence = occurrence;
    fault.deviceError = code;
    fault.allowed = allowed;
    return fault;
}

DosFiles::DosFiles(const std::string& directory, VideoBios& console) : console_(console) {
    drive_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may not be read may still be written to; held so, it is not listed.
    if (drive_ < 0) drive_ = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (drive_ >= 0) RemoveLeftovers(drive_);
    signal(SIGXFSZ, SIG_IGN);
}

// A file still open here was never closed, by the program or by DOS at its end: a new file is
// removed, and the entry it was to replace keeps its old one.
DosFiles::~DosFiles() {
    for (unsigned i = 0; i < kHandles; ++i) {
        if (unfinished_[i]) {
            unfinished_[i].reset();
        } else if (fds_[i] >= 0) {
            close(fds_[i]);
        }
    }
    if (drive_ >= 0) close(drive_);
}

uint16_t DosFiles::Refusal(int error) {
    const HostError known = HostErrorOf(error);
    switch (known.outcome) {
    case Outcome::kRefused: return known.number;
    case Outcome::kDiskFull: return kAccessDenied;
    case Outcome::kDeviceError: deviceError_ = known.number; return kFailOnCriticalError;
    }
    return kAccessDenied;
}

void DosFiles::AddFault(const FileFault& fault) {
    faults_.push_back(Pending{fault, fault.occurrence});
}

bool DosFiles::TakeFault(FileCall call, FileFault* fault) {
    bool hit = false;
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (it->fault.call == call && --it->remaining == 0) {
            if (!hit) *fault = it->fault;
            hit = true;
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    if (hit && fault->deviceError >= 0) deviceError_ = fault->deviceError;
    return hit;
}

bool DosFiles::Ignored(const FileFault& fault) {
    if (fault.allowed & kFailAllowed) return false;
    if (fault.allowed & kIgnoreAllowed) return true;
    throw DosAbort{};
}

bool DosFiles::TakeDeviceError(uint8_t* code) {
    if (deviceError_ < 0) return false;
    *code = uint8_t(deviceError_);
    deviceError_ = -1;
    return true;
}

unsigned DosFiles::OpenFiles() const {
    unsigned open = 0;
    for (int fd : fds_) open += fd >= 0;
    return open;
}

int* DosFiles::Slot(uint16_t handle) {
    if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
    int* slot = &fds_[handle - kFirstHandle];
    return *slot >= 0 ? slot : nullptr;
}

uint16_t DosFiles::Create(const char* name, uint16_t* handle) {
    FileFault fault;
    bool ignored = false;
    if (TakeFault(FileCall::kCreate, &fault)) {
        if (fault.deviceError < 0) return fault.dosError;
        if (!Ignored(fault)) return kFailOnCriticalError;
        ignored = true;
    }
    unsigned free = 0;
    while (free < kHandles && fds_[free] >= 0) ++free;
    if (free == kHandles) return kTooManyOpenFiles;
    if (ignored) {
        // DOS believes the file made; what is written to it goes nowhere.
        fds_[free] = open("/dev/null", O_WRONLY | O_CLOEXEC);
        *handle = uint16_t(kFirstHandle + free);
        return 0;
    }

    std::vector<std::string> parts;
    if (drive_ < 0 || !DosPath(name, &parts)) return kPathNotFound;
    // Down the directories of the path, each a directory of the drive and none a link.
    Descriptor directory;
    int at = drive_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        int next = Retrying([&] {
            return openat(at, EntryName(at, parts[i]).c_str(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        });
        // A link to a directory is no directory here.
        if (next < 0) return errno == ELOOP ? uint16_t(kPathNotFound) : Refusal(errno);
        directory.Reset(next);
        at = next;
    }

    const std::string entry = EntryName(at, parts.back());
    RemoveLeftovers(at);
    struct stat status, place;
    if (fstat(at, &place) != 0) return kAccessDenied;
    auto replacement = std::make_unique<UnfinishedFile>();
    Descriptor file;
    if (fstatat(at, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        // An existing file is replaced, unless it is read-only or no regular file.
        if (!S_ISREG(status.st_mode) || !Writable(status)) return kAccessDenied;
        const bool beside = Replaceable(place, status);
        if (beside && replacement->Make(at, entry, status.st_mode & 0777, &status)) {
            KeepOwnerAndMode(replacement->Descriptor(), status);
        } else if (!beside || errno == EACCES || errno == EPERM) {
            replacement.reset();
            file.Reset(InPlace(at, entry));
            if (file.Get() < 0) return Refusal(errno);
        } else {
            return Refusal(errno);
        }
    } else if (errno == ENOENT) {
        if (!Writable(place)) return kAccessDenied;
        if (!replacement->Make(at, entry, 0666)) return Refusal(errno);
    } else {
        return Refusal(errno);
    }
    if (replacement) {
        fds_[free] = replacement->Descriptor();
        unfinished_[free] = std::move(replacement);
    } else {
        fds_[free] = file.Release();
    }
    *handle = uint16_t(kFirstHandle + free);
    return 0;
}

uint16_t DosFiles::Write(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    if (handle == 1 || handle == 2) {
        for (uint16_t i = 0; i < count; ++i) WriteStandardOutput(data[i]);
        *written = count;
        return 0;
    }
    *written = 0;
    int* slot = Slot(handle);
    if (!slot) return kInvalidHandle;
    FileFault fault;
    if (TakeFault(FileCall::kWrite, &fault)) {
        if (fault.deviceError >= 0) {
            if (!Ignored(fault)) return kFailOnCriticalError;
            *written = count;  // as if stored
            return 0;
        }
        if (fault.stored < 0) return fault.dosError;
        if (fault.stored < count) count = uint16_t(fault.stored);
    }
    UnfinishedFile* replacement = unfinished_[slot - fds_].get();
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = Retrying([&] { return write(*slot, data + done, count - done); });
        if (n < 0 && HostErrorOf(errno).outcome != Outcome::kDiskFull) return Refusal(errno);
        if (n < 0 && errno != EFBIG && replacement && replacement->FreeReplaced()) continue;
        if (n <= 0) break;  // the disk takes no more: a short write
        done = uint16_t(done + n);
    }
    *written = done;
    return 0;
}

void DosFiles::WriteStandardOutput(uint8_t character) {
    output_ += char(character);
    if (redirection_ < 0) {
        console_.Teletype(character);
        return;
    }
    // Output to a device or a file that fails is lost, as DOS loses it.
    Retrying([&] { return write(redirection_, &character, 1); });
}

uint16_t DosFiles::Close(uint16_t handle) {
    int* slot = Slot(handle);
    if (!slot) return kInvalidHandle;
    FileFault fault;
    if (TakeFault(FileCall::kClose, &fault)) {
        Finish(slot);
        if (fault.deviceError < 0) return fault.dosError;
        return Ignored(fault) ? 0 : uint16_t(kFailOnCriticalError);
    }
    return Finish(slot);
}

void DosFiles::CloseEveryFile() {
    for (int& fd : fds_) {
        if (fd >= 0) Finish(&fd);
    }
}

uint16_t DosFiles::Finish(int* slot) {
    std::unique_ptr<UnfinishedFile>& replacement = unfinished_[slot - fds_];
    int fd = *slot;
    *slot = -1;
    if (replacement) {
        int error = replacement->PutInPlace();
        replacement.reset();
        return error == 0 ? 0 : Refusal(error);
    }
    // Linux closes the descriptor also when a signal cuts the close short.
    if (close(fd) != 0 && errno != EINTR) return Refusal(errno);
    return 0;
}

}  // namespace emulated
