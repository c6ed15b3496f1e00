#include "machine/emulated/unfinished_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace emulated {

namespace {

const char kMark[] = ".unfinished-";

// The files being written, where a signal handler can reach them without allocating: a
// directory descriptor and a name each. A note is in use while its directory is not -1; it is
// set last, after the name.
constexpr size_t kNotes = 64;
constexpr size_t kNameSize = 64;  // a DOS name of 12, the mark, a PID and a count
struct Note {
    std::atomic<int> directory{-1};
    char name[kNameSize];
};
Note notes[kNotes];

int Take(int directory, const std::string& name) {
    if (name.size() >= kNameSize) return -1;
    for (size_t i = 0; i < kNotes; ++i) {
        if (notes[i].directory.load() != -1) continue;
        memcpy(notes[i].name, name.c_str(), name.size() + 1);
        notes[i].directory.store(directory);
        return int(i);
    }
    return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the descriptor's file still has that name in the directory.
bool StillNamed(int directory, const char* name, int fd) {
    struct stat named, held;
    return fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 &&
           SameFile(named, held);
}

bool Digits(const char* text, const char* end) {
    if (text == end) return false;
    for (; text != end; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// "NAME.unfinished-PID-N".
bool IsUnfinishedName(const char* name) {
    const char* mark = strstr(name, kMark);
    if (!mark || mark == name) return false;
    const char* pid = mark + strlen(kMark);
    const char* dash = strchr(pid, '-');
    return dash && Digits(pid, dash) && Digits(dash + 1, name + strlen(name));
}

// Removes the leftover unless a live writer holds its lock. The file is opened only once it is
// known to be a regular file, and removed only while locked and still under that name.
void RemoveIfLeftOver(int directory, const char* name) {
    struct stat status;
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return;
    int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = openat(directory, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(directory, name, fd)) {
        unlinkat(directory, name, 0);
    }
    close(fd);
}

}  // namespace

bool UnfinishedFile::Make(int directory, const std::string& entry, mode_t mode,
                          const struct stat* replaced) {
    static unsigned made = 0;
    Remove();
    replacesOne_ = replaced != nullptr;
    if (replaced) {
        replacedDevice_ = replaced->st_dev;
        replacedInode_ = replaced->st_ino;
    }
    directory_ = fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (directory_ < 0) return false;
    entry_ = entry;
    int error = EEXIST;
    for (int tries = 0; tries < 1000; ++tries) {
        name_ = entry + kMark + std::to_string(getpid()) + "-" + std::to_string(++made);
        do
            fd_ = openat(directory_, name_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) {
            error = errno;
            break;
        }
        note_ = Take(directory_, name_);
        if (note_ < 0) {
            Remove();
            errno = EMFILE;
            return false;
        }
        // Another run's sweep may take the file between its making and its lock: it is then
        // that sweep's to remove, and another name is tried. A file system without locks keeps
        // the file unlocked, and its leftovers are never swept.
        int locked;
        do locked = flock(fd_, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if ((locked == 0 || errno != EWOULDBLOCK) && StillNamed(directory_, name_.c_str(), fd_))
            return true;
        Forget();
        close(fd_);
        fd_ = -1;
    }
    close(directory_);
    directory_ = -1;
    errno = error;
    return false;
}

int UnfinishedFile::PutInPlace() {
    int error = 0;
    // EINVAL: a file system that has nothing to make durable.
    auto Sync = [&error](int fd) {
        int synced;
        do synced = fsync(fd);
        while (synced != 0 && errno == EINTR);
        if (synced != 0 && errno != EINVAL && error == 0) error = errno;
    };
    Sync(fd_);
    int renamed;
    do renamed = renameat(directory_, name_.c_str(), directory_, entry_.c_str());
    while (renamed != 0 && errno == EINTR);
    if (renamed != 0) {
        if (error == 0) error = errno;
        Remove();
        return error;
    }
    Forget();
    close(fd_);
    fd_ = -1;
    // A directory that may not be read cannot be opened to be synced; its rename stays where the
    // kernel puts it.
    int listing = openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
        Sync(listing);
        close(listing);
    }
    close(directory_);
    directory_ = -1;
    return error;
}

bool UnfinishedFile::FreeReplaced() {
    if (!replacesOne_) return false;
    replacesOne_ = false;
    struct stat old;
    if (fstatat(directory_, entry_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
        old.st_dev != replacedDevice_ || old.st_ino != replacedInode_ || old.st_nlink != 1) {
        return false;
    }
    return unlinkat(directory_, entry_.c_str(), 0) == 0;
}

void UnfinishedFile::Remove() {
    if (fd_ >= 0) {
        unlinkat(directory_, name_.c_str(), 0);
        Forget();
        close(fd_);
        fd_ = -1;
    }
    if (directory_ >= 0) close(directory_);
    directory_ = -1;
}

void UnfinishedFile::Forget() {
    if (note_ >= 0) notes[note_].directory.store(-1);
    note_ = -1;
}

void RemoveUnfinishedFiles() {
    for (Note& note : notes) {
        int directory = note.directory.exchange(-1);
        if (directory >= 0) unlinkat(directory, note.name, 0);
    }
}

void RemoveLeftovers(int directory) {
    int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (!entries) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (IsUnfinishedName(entry->d_name)) RemoveIfLeftOver(directory, entry->d_name);
    }
    closedir(entries);
}

}  // namespace emulated
