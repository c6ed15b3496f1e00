#include "machine/emulated/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emulated {

namespace {

uint16_t DosErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
    }
}

bool Writable(const struct stat& status) { return (status.st_mode & 0222) != 0; }

// DOS keeps eight characters of a name and three of its extension.
std::string EightDotThree(const std::string& part) {
    size_t dot = part.find('.');
    std::string name = part.substr(0, dot).substr(0, 8);
    if (dot == std::string::npos) return name;
    std::string extension = part.substr(dot + 1);
    extension = extension.substr(0, extension.find('.')).substr(0, 3);
    return extension.empty() ? name : name + "." + extension;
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

DosFiles::~DosFiles() {
    for (int fd : fds_) {
        if (fd >= 0) close(fd);
    }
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

std::string DosFiles::HostPath(const char* name) const {
    std::string dosName(name);
    if (dosName.size() >= 2 && dosName[1] == ':') dosName.erase(0, 2);
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= dosName.size(); ++i) {
        char c = i < dosName.size() ? dosName[i] : '\\';
        if (c == '\\' || c == '/') {
            if (part == "..") {
                if (parts.empty()) return "";
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(EightDotThree(part));
            }
            part.clear();
        } else {
            part += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    if (parts.empty()) return "";
    std::string path = directory_;
    for (const std::string& p : parts) path += "/" + p;
    return path;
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

    std::string path = HostPath(name);
    if (path.empty()) return kPathNotFound;
    std::string parent = path.substr(0, path.rfind('/'));
    struct stat status;
    if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return kPathNotFound;
    // Checked here and not left to the kernel, which lets root write anywhere.
    if (!Writable(status)) return kAccessDenied;
    if (stat(path.c_str(), &status) == 0 && (S_ISDIR(status.st_mode) || !Writable(status))) {
        return kAccessDenied;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return DosErrorOf(errno);
    fds_[free] = fd;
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
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = write(*slot, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != ENOSPC) return DosErrorOf(errno);
        if (n <= 0) break;  // the disk is full: a short write
        done = uint16_t(done + n);
    }
    *written = done;
    return 0;
}

void DosFiles::WriteStandardOutput(uint8_t character) {
    output_ += char(character);
    console_.Teletype(character);
}

uint16_t DosFiles::Close(uint16_t handle) {
    int* slot = Slot(handle);
    if (!slot) return kInvalidHandle;
    FileFault fault;
    uint16_t error = 0;
    if (TakeFault(FileCall::kClose, &fault)) {
        error = fault.dosError;
        if (fault.deviceError >= 0) {
            int fd = *slot;
            *slot = -1;
            close(fd);
            return Ignored(fault) ? 0 : uint16_t(kFailOnCriticalError);
        }
    }
    if (close(*slot) != 0 && error == 0) error = DosErrorOf(errno);
    *slot = -1;
    return error;
}

}  // namespace emulated
