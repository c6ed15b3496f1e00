// Files that the emulated drive is writing under a temporary name, beside the entry that they
// replace at their close: "DALVEK.REQ.unfinished-PID-N", the process's PID and a count.
//
// Each is noted here while it is being written, so that every ending of the process that never
// reaches its close (a signal, a hang-up) removes it: the front ends call RemoveUnfinishedFiles
// on their way out, also from a signal handler. The writer holds an exclusive lock (flock) on
// its file for as long as it lives, so that the file of a process that was killed outright
// (SIGKILL) is known by its free lock: the next run in that directory removes such leftovers,
// and never a file that another process is still writing.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace emulated {

// A new, empty file under a temporary name beside entry in directory (a descriptor that stays
// open while the file is written), made with O_EXCL and no link followed, locked and noted for
// RemoveUnfinishedFiles.
class UnfinishedFile {
  public:
    UnfinishedFile() = default;
    ~UnfinishedFile() { Remove(); }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    // Makes it with mode (less the umask); false, with errno set, when the host refuses, and
    // with EMFILE when too many are being written at once. replaced is the entry's file, when
    // there is one.
    bool Make(int directory, const std::string& entry, mode_t mode,
              const struct stat* replaced = nullptr);
    int Descriptor() const { return fd_; }
    // On a full disk: removes the file that this one replaces, so that its space goes to this
    // one, as DOS frees it when it cuts a file at its create. Once, and only while the entry
    // still holds that file and it has no other name; true when it was removed.
    bool FreeReplaced();
    // Puts it in place of its entry and closes it: its bytes to the disk (fsync), the rename over
    // the entry (renameat), the directory to the disk, so that after a crash the entry holds the
    // old file or the new one, whole. Returns 0 or the first host error; when the rename itself
    // is refused, the file is removed.
    int PutInPlace();
    // Removes and closes it, if it is there.
    void Remove();

  private:
    void Forget();

    int directory_ = -1;
    int fd_ = -1;
    int note_ = -1;
    std::string entry_;
    std::string name_;
    bool replacesOne_ = false;
    dev_t replacedDevice_ = 0;
    ino_t replacedInode_ = 0;
};

// Removes every file that is being written under a temporary name. Safe inside a signal
// handler: it calls unlinkat alone.
void RemoveUnfinishedFiles();

// Removes, from directory, the unfinished files that no live process holds: what a process
// that was killed left there.
void RemoveLeftovers(int directory);

}  // namespace emulated
