// The emulated PC: its clock and event loop, and its devices wired to the machine interface.
//
// One thread, no locks: the program calls in through machine/machine.h, and the calls that wait
// (a repeated poll of input status 1 or of the keyboard, a key read, a delay) are where time
// passes, queued keys arrive and frames are presented.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/emulated/clock.h"
#include "machine/emulated/dos_files.h"
#include "machine/emulated/keyboard_bios.h"
#include "machine/emulated/poll.h"
#include "machine/emulated/program_vectors.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/emulated/video_bios.h"
#include "machine/vga_ports.h"

namespace emulated {

// Thrown by machine::Exit; the harness or the front end catches it.
struct ProgramExit {
    uint8_t code;
};

struct PortWrite {
    uint64_t tick;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite& other) const {
        return tick == other.tick && port == other.port && value == other.value;
    }
};

// What the program waits on when the PC lets time pass, as the wait hook hears of it.
enum class Waiting {
    kClock,    // the clock moves on to a tick: a delay, a busy-wait, a wait for a key
    kKeyPoll,  // INT 16h function 01h found no key
    kKeyRead,  // function 00h found no key and waits a frame for one
    kNone,     // function 00h or 01h found a key: a wait for one is over
};

class Pc {
  public:
    // Powers on with the given clock and host directory as drive and current directory; the
    // start-up sets mode 3, as the BIOS does.
    Pc(std::unique_ptr<Clock> clock, std::string directory);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    // Loads and runs a program: zeroes its program data, installs this PC for the run (the one
    // installed before comes back after) and calls entry. Returns the exit code, 0 when entry
    // returns (after the run time's vectors go back, as the DOS start-up does) and 0 when DOS
    // ends the program on an Abort answer; any exception but ProgramExit and DosAbort passes
    // through. Every way of ending goes through DOS's own end of a program: the files still open
    // are closed (DosFiles::CloseEveryFile), the vectors put back (ProgramVectors). A file left
    // open by an exception that passes through is never put in place.
    int Run(const std::function<void()>& entry);

    // The PC that the machine interface acts on: the one whose Run is under way.
    static Pc* Installed() { return installed_; }

    VgaAdapter& vga() { return vga_; }
    VideoBios& bios() { return bios_; }
    KeyboardBios& keyboard() { return keyboard_; }
    DosFiles& files() { return files_; }
    const ProgramVectors& vectors() const { return vectors_; }
    const DosFiles& files() const { return files_; }

    // Time. A frame starts at a multiple of kTicksPerFrame; its retrace comes near its end.
    uint64_t Now() const { return now_; }
    uint64_t Frame() const { return now_ / kTicksPerFrame; }
    // Moves the clock, running the timed events, delivering the queued keys on the way, and
    // then presents the latest frame whose retrace has started, if it is new.
    void AdvanceTo(uint64_t tick);
    // Runs probe when the clock reaches tick (at once on the next advance if it has passed).
    void At(uint64_t tick, std::function<void()> probe);
    bool ProbesPending() const { return !events_.empty(); }
    // Called with the frame number each time an advance passes the start of a retrace: once
    // per advance, with the latest frame.
    void SetFrameListener(std::function<void(uint64_t frame)> listener);
    // Called at each wait of the program's, with the tick the clock moves to (kClock) or the
    // present tick. A harness that knows the wait can never end throws from it, so that the
    // program fails instead of hanging; with none, every wait goes on.
    void SetWaitHook(std::function<void(Waiting waiting, uint64_t tick)> hook);
    // What the devices call as the program waits: tells the hook.
    void NoteWait(Waiting waiting) {
        if (waitHook_) waitHook_(waiting, Now());
    }

    // INT 1Bh, which the keyboard interrupt calls on Ctrl+Break: the program's handler, while it
    // is in, sets the break flag.
    void BreakInterrupt() {
        if (vectors_.Taken(0x1B)) breakFlag_ = true;
    }

    // The machine interface. The DAC ports go straight to the adapter; input status 1 is where
    // a busy-wait lets time pass.
    uint8_t In(uint16_t port) {
        if (port == vga::kInputStatus1) return PollInputStatus();
        return vga_.In(port, now_);
    }
    void Out(uint16_t port, uint8_t value) {
        if (logPorts_) return LoggedOut(port, value);
        vga_.Out(port, value);
    }
    [[noreturn]] void Exit(uint8_t code);
    void Wait(uint32_t microseconds);
    void TakeInterrupts();
    void RestoreInterrupts();
    bool BreakPressed() const { return breakFlag_; }
    void ClearBreak() { breakFlag_ = false; }

    // Records for tests and front ends.
    bool InterruptsTaken() const { return vectors_.AnyTaken(); }
    unsigned InterruptTakes() const { return interruptTakes_; }
    unsigned InterruptRestores() const { return interruptRestores_; }
    // The log of port writes, off until turned on.
    void LogPorts(bool on) { logPorts_ = on; }
    const std::vector<PortWrite>& PortLog() const { return portLog_; }

  private:
    uint8_t PollInputStatus();
    // Out with the log on; out of line, so that the port path needs no stack frame.
    [[gnu::noinline]] void LoggedOut(uint16_t port, uint8_t value);
    void RunDueEvents();
    void PresentFrame();

    inline static Pc* installed_ = nullptr;

    std::unique_ptr<Clock> clock_;
    uint64_t now_;  // the clock's tick since it last moved, read without asking the clock
    VgaAdapter vga_;
    VideoBios bios_{vga_};
    KeyboardBios keyboard_{*this};
    DosFiles files_;

    std::multimap<uint64_t, std::function<void()>> events_;
    std::function<void(uint64_t)> frameListener_;
    std::function<void(Waiting, uint64_t)> waitHook_;
    uint64_t retracesPresented_ = 0;  // retrace starts up to the last presentation

    Poll statusPoll_;

    bool breakFlag_ = false;
    ProgramVectors vectors_;
    unsigned interruptTakes_ = 0;
    unsigned interruptRestores_ = 0;
    bool logPorts_ = false;
    std::vector<PortWrite> portLog_;
};

// Sets the program's global data (the program_data section) to zero, as a program load does.
void ZeroProgramData();

}  // namespace emulated
